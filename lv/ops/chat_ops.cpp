// Speaking, whispering, presence and acting on other avatars.
#include <cstring>

#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// The only channel sent through the universe connection instead of the world, and allowed only
// when LoginOwner() is 1.
constexpr int kGlobalChannel = 0x1000000;

// Checks run in order: in world, non-empty text, then a slot from the instance's chat window.
// Empty text is therefore rejected before it uses a slot. Channel 0 becomes 1; any other value
// must be one of the single channels listed below.
int Say(const char *text, int channel) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    if (text == nullptr || *text == '\0') return LV_RC_MESSAGE_LENGTH_BAD;
    if (!TakeChatSlot(instance.chatWindowStart, instance.chatWindowCount)) return LV_RC_NOT_YET;
    if (channel == 0) channel = 1;
    const bool allowed = channel == 1 || channel == 2 || channel == 0x10 || channel == 0x20 || channel == 0x40 ||
                         channel == 0x80 || channel == 0x100 ||
                         (channel == kGlobalChannel && engine.LoginOwner() == 1);
    if (!allowed) return LV_RC_INVALID_ARGUMENT;
    CLVPacket say(MSG_SAY);
    say.AddString(var::kChatMessage, text);
    say.AddInt(var::kChatChannel, channel);
    AddIntAttribute(say, var::kChatTargetTypes, instance, LV_CHAT_TARGET_TYPES);
    // The global message also carries the target session. That attribute is reset to 0 after
    // sending, so it does not carry over to the next global say.
    if (channel == kGlobalChannel) {
      AddIntAttribute(say, var::kChatTargetSession, instance, LV_CHAT_TARGET_SESSION);
      engine.SendUniverse(say);
      instance.attributes.StoreInt(LV_CHAT_TARGET_SESSION, 0);
    } else {
      engine.SendWorld(say);
    }
    return 0;
  });
}

// Uses the engine's own whisper window, separate from the instance's chat window, so says and
// whispers are limited independently.
int Whisper(int session, const char *text) {
  return RunOperation([&](CLVSDK &, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    if (text == nullptr || *text == '\0') return LV_RC_MESSAGE_LENGTH_BAD;
    if (!TakeChatSlot(engine.whisperWindowStart, engine.whisperWindowCount)) return LV_RC_NOT_YET;
    CLVPacket whisper(MSG_WHISPER);
    whisper.AddInt(var::kAvatarSession, session);
    whisper.AddString(var::kChatMessage, text);
    engine.SendWorld(whisper);
    return 0;
  });
}

int AvatarLocation(int citizen, int session, const char *name) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    // Only caretakers may ask. The result comes from FinishWorldReply, given the avatar location
    // callback and message.
    if (!IsCaretaker(instance)) return LV_RC_UNAUTHORIZED;
    CLVPacket packet(MSG_AVATAR_LOCATION);
    packet.AddInt(var::kAvatarCitizen, citizen);
    packet.AddInt(var::kAvatarSession, session);
    // A null name is sent as an empty string.
    packet.AddString(var::kAvatarName, name ? name : "");
    engine.SendWorld(packet);
    return FinishWorldReply(instance, engine, LV_CALLBACK_AVATAR_LOCATION, MSG_AVATAR_LOCATION);
  });
}

int UrlSend(int session, const char *url, const char *target) {
  return WorldNotice(MSG_URL, [&](CLVPacket &p, CLVSDK &instance) {
    p.AddInt(var::kAvatarSession, session);
    // A null url or target is sent as an empty string.
    p.AddString(var::kUrlName, url ? url : "");
    p.AddString(var::kUrlTarget, target ? target : "");
    AddByteAttribute(p, var::kUrlTarget3d, instance, LV_URL_TARGET_3D);
    AddStringAttribute(p, var::kUrlPost, instance, LV_URL_POST);
    return 0;
  });
}

int UrlClick(const char *url) {
  return WorldNotice(MSG_URL_CLICK, [&](CLVPacket &p, CLVSDK &) -> int {
    // The length limit is checked on the UTF-8 text, after the exports have converted it; null is
    // rejected the same way.
    if (url == nullptr || std::strlen(url) >= 3003) return LV_RC_INVALID_ARGUMENT;
    p.AddString(var::kUrlName, url);
    return 0;
  });
}

}  // namespace

extern "C" {

LV_API int lv_say(const char *text) {
  ApiLock lock;
  return Say(NarrowArgToUtf8(text), 1);
}
// A null wide text is passed on as null, so Say answers LV_RC_MESSAGE_LENGTH_BAD.
LV_API int lv_sayW(const char16_t *text) {
  ApiLock lock;
  return Say(text ? WideToUtf8Ring(text) : nullptr, 1);
}
LV_API int lv_say_channel(const char *text, int channel) {
  ApiLock lock;
  return Say(NarrowArgToUtf8(text), channel);
}
LV_API int lv_say_channelW(const char16_t *text, int channel) {
  ApiLock lock;
  return Say(text ? WideToUtf8Ring(text) : nullptr, channel);
}
LV_API int lv_whisper(int session, const char *text) {
  ApiLock lock;
  return Whisper(session, NarrowArgToUtf8(text));
}
LV_API int lv_whisperW(int session, const char16_t *text) {
  ApiLock lock;
  return Whisper(session, text ? WideToUtf8Ring(text) : nullptr);
}

LV_API int lv_console_message(int session) {
  return WorldNotice(MSG_CONSOLE_MESSAGE, [&](CLVPacket &p, CLVSDK &instance) -> int {
    // The text comes from the instance's attribute rather than an argument; an unset or empty one
    // is refused.
    const char *message = instance.attributes.String(LV_CONSOLE_MESSAGE);
    if (message == nullptr || *message == '\0') return LV_RC_MESSAGE_LENGTH_BAD;
    p.AddInt(var::kAvatarSession, session);
    p.AddString(var::kChatMessage, message);
    AddIntAttribute(p, var::kConsoleRed, instance, LV_CONSOLE_RED);
    AddIntAttribute(p, var::kConsoleGreen, instance, LV_CONSOLE_GREEN);
    AddIntAttribute(p, var::kConsoleBlue, instance, LV_CONSOLE_BLUE);
    AddIntAttribute(p, var::kConsoleBold, instance, LV_CONSOLE_BOLD);
    AddIntAttribute(p, var::kConsoleItalics, instance, LV_CONSOLE_ITALICS);
    return 0;
  });
}

// Requires only a connected world socket, not being in a world. Channel 1 is always included and
// bits other than the listed channels are dropped. Example: 0x12 | 0x400 sends 0x13.
LV_API int lv_listen(int channels) {
  return RunOperation([&](CLVSDK &, CSessionEngine &engine) -> int {
    if (!engine.world().Connected()) return LV_RC_NO_CONNECTION;
    CLVPacket packet(MSG_LISTEN);
    packet.AddInt(var::kChatChannel, 1 | (channels & (0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100)));
    engine.SendWorld(packet);
    return 0;
  });
}

LV_API int lv_state_change(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CAttributeStore &a = instance.attributes;
    // A special avatar type (low 16 bits 0xFFFD, 0xFFFE or 0xFFFF) is reset to 0 when it is not
    // permitted. 0xFFFD needs an object or CAV path plus the world's enable bit for this login
    // kind: 0x40 for tourists (checked first), 0x20 for bots, 0x10 otherwise. 0xFFFE needs the
    // universe's permission. 0xFFFF is refused to bots and tourists.
    int type = a.Int(LV_MY_TYPE) & 0xFFFF;
    bool tourist = engine.IsTourist(), bot = engine.IsBot();
    if (type == 0xFFFD) {
      const char *cav = a.String(LV_WORLD_CAV_OBJECT_PATH), *objects = a.String(LV_WORLD_OBJECT_PATH);
      int enable = a.Int(LV_WORLD_ENABLE_CAV);
      bool noPaths = (cav == nullptr || !*cav) && (objects == nullptr || !*objects);
      bool refused = tourist ? !(enable & 0x40) : bot ? !(enable & 0x20) : !(enable & 0x10);
      if (noPaths || refused) a.StoreInt(LV_MY_TYPE, 0);
    } else if (type == 0xFFFE) {
      if (!engine.UniverseAllowsCav()) a.StoreInt(LV_MY_TYPE, 0);
    } else if (type == 0xFFFF) {
      if (bot || tourist) a.StoreInt(LV_MY_TYPE, 0);
    }
    engine.ReportState();
    return 0;
  });
}

LV_API int lv_teleport(int session) {
  return WorldNotice(MSG_TELEPORT, [&](CLVPacket &p, CLVSDK &instance) {
    p.AddInt(var::kAvatarSession, session);
    AddStringAttribute(p, var::kTeleportWorld, instance, LV_TELEPORT_WORLD);
    AddIntAttribute(p, var::kTeleportX, instance, LV_TELEPORT_X);
    AddIntAttribute(p, var::kTeleportY, instance, LV_TELEPORT_Y);
    AddIntAttribute(p, var::kTeleportZ, instance, LV_TELEPORT_Z);
    AddIntAttribute(p, var::kTeleportYaw, instance, LV_TELEPORT_YAW);
    AddByteAttribute(p, var::kTeleportWarp, instance, LV_TELEPORT_WARP);
    return 0;
  });
}

LV_API int lv_avatar_set(int session) {
  return WorldNotice(
      MSG_AVATAR_SET,
      [&](CLVPacket &p, CLVSDK &instance) {
        p.AddInt(var::kAvatarSession, session);
        const struct {
          uint16_t id;
          int attribute;
        } fields[] = {{var::kX, LV_AVATAR_X},         {var::kY, LV_AVATAR_Y},
                      {var::kZ, LV_AVATAR_Z},         {var::kYaw, LV_AVATAR_YAW},
                      {var::kAvatarPitch, LV_AVATAR_PITCH}, {var::kAvatarState, LV_AVATAR_STATE},
                      {var::kAvatarType, LV_AVATAR_TYPE},   {var::kAvatarGesture, LV_AVATAR_GESTURE},
                      {var::kAvatarFlags, LV_AVATAR_FLAGS}};
        // Nine int attributes go through the table, followed by the lock byte. Like
        // lv_avatar_reload, this call passes true as WorldNotice's third argument.
        for (const auto &f : fields) AddIntAttribute(p, f.id, instance, f.attribute);
        AddByteAttribute(p, var::kAvatarLock, instance, LV_AVATAR_LOCK);
        return 0;
      },
      true);
}

LV_API int lv_avatar_reload(int citizen, int session) {
  return WorldNotice(
      MSG_AVATAR_RELOAD,
      [&](CLVPacket &p, CLVSDK &) {
        p.AddInt(var::kAvatarCitizen, citizen);
        p.AddInt(var::kAvatarSession, session);
        return 0;
      },
      true);
}

LV_API int lv_avatar_location(int citizen, int session, const char *name) {
  ApiLock lock;
  return AvatarLocation(citizen, session, NarrowArgToUtf8(name));
}
LV_API int lv_avatar_locationW(int citizen, int session, const char16_t *name) {
  ApiLock lock;
  return AvatarLocation(citizen, session, name ? WideToUtf8Ring(name) : nullptr);
}

LV_API int lv_avatar_click(int session) {
  return WorldNotice(MSG_AVATAR_CLICK, [&](CLVPacket &p, CLVSDK &) {
    p.AddInt(var::kAvatarSession, session);
    return 0;
  });
}

LV_API int lv_url_send(int session, const char *url, const char *target) {
  ApiLock lock;
  // The converted strings live in locals, so the c_str pointers passed to UrlSend stay valid for
  // the whole call. Null arguments become empty strings.
  std::string u = url ? NarrowArgToUtf8(url) : "", t = target ? NarrowArgToUtf8(target) : "";
  return UrlSend(session, u.c_str(), t.c_str());
}
LV_API int lv_url_sendW(int session, const char16_t *url, const char16_t *target) {
  ApiLock lock;
  std::string u = url ? WideToUtf8Ring(url) : "", t = target ? WideToUtf8Ring(target) : "";
  return UrlSend(session, u.c_str(), t.c_str());
}
LV_API int lv_url_click(const char *url) {
  ApiLock lock;
  return UrlClick(NarrowArgToUtf8(url));
}
LV_API int lv_url_clickW(const char16_t *url) {
  ApiLock lock;
  return UrlClick(url ? WideToUtf8Ring(url) : nullptr);
}

LV_API int lv_noise(int session) {
  return WorldNotice(MSG_NOISE, [&](CLVPacket &p, CLVSDK &instance) {
    p.AddInt(var::kAvatarSession, session);
    AddStringAttribute(p, var::kSoundName, instance, LV_SOUND_NAME);
    return 0;
  });
}

LV_API int lv_camera_set(int session) {
  return WorldNotice(MSG_CAMERA_SET, [&](CLVPacket &p, CLVSDK &instance) {
    p.AddInt(var::kAvatarSession, session);
    AddByteAttribute(p, var::kCameraLocationType, instance, LV_CAMERA_LOCATION_TYPE);
    AddIntAttribute(p, var::kCameraLocationSession, instance, LV_CAMERA_LOCATION_SESSION);
    AddStringAttribute(p, var::kCameraLocationObject, instance, LV_CAMERA_LOCATION_OBJECT);
    AddByteAttribute(p, var::kCameraTargetType, instance, LV_CAMERA_TARGET_TYPE);
    AddIntAttribute(p, var::kCameraTargetSession, instance, LV_CAMERA_TARGET_SESSION);
    AddStringAttribute(p, var::kCameraTargetObject, instance, LV_CAMERA_TARGET_OBJECT);
    return 0;
  });
}

LV_API int lv_toolbar_click(void) {
  return WorldNotice(MSG_TOOLBAR_CLICK, [&](CLVPacket &p, CLVSDK &instance) {
    AddIntAttribute(p, var::kToolbarId, instance, LV_TOOLBAR_ID);
    return 0;
  });
}

// Unlike AvatarLocation there is no caretaker check. The answer is collected by FinishWorldReply
// with the address callback.
LV_API int lv_address(int session) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket packet(MSG_ADDRESS);
    packet.AddInt(var::kAvatarSession, session);
    engine.SendWorld(packet);
    return FinishWorldReply(instance, engine, LV_CALLBACK_ADDRESS, MSG_ADDRESS);
  });
}

}  // extern "C"
