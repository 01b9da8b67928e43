// World extensions: movers and their riders, heads-up display elements,
// laser beams, custom avatars held by the world, bot menus; plus the traffic
// counters and the proxy credentials.
#include <strings.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/tcp.h"
#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// Entity type that AddMoverEntity writes ahead of every mover's identifier, so each mover message
// names its target the same way.
constexpr int kMoverEntityType = 1;
// Byte limit handed to CutUtf8 for both the proxy user name and the password.
constexpr size_t kProxyFieldLimit = 767;

// Writes the entity type and then the identifier; every mover notice starts its body with this
// pair.
void AddMoverEntity(CLVPacket &p, int entity) {
  p.AddInt(var::kEntityType, kMoverEntityType);
  p.AddInt(var::kEntityId, entity);
}

// Shared body for rider add and change: the mover, the rider's session, then its placement
// relative to the mover as distance, angle and the three deltas, in that order. The trailing true
// makes WorldNotice refuse with LV_RC_UNAUTHORIZED unless the instance holds caretaker capability.
int RiderNotice(uint16_t type, int entity, int session, int distance, int angle, int yDelta, int yawDelta,
                int pitchDelta) {
  return WorldNotice(
      type,
      [&](CLVPacket &p, CLVSDK &) {
        AddMoverEntity(p, entity);
        p.AddInt(var::kAvatarSession, session);
        p.AddInt(var::kAvatarDistance, distance);
        p.AddInt(var::kAvatarAngle, angle);
        p.AddInt(var::kAvatarYDelta, yDelta);
        p.AddInt(var::kAvatarYawDelta, yawDelta);
        p.AddInt(var::kAvatarPitchDelta, pitchDelta);
      },
      true);
}

// A caller's list of numbers separated by blanks or commas, as 16-bit
// little-endian values.
std::vector<uint8_t> MenuNumbers(const char *text) {
  std::vector<uint8_t> out;
  // A null list yields no bytes, so the packet gets an empty data field.
  if (text == nullptr) return out;
  const char *p = text;
  while (*p != '\0') {
    while (*p == ' ' || *p == ',') ++p;
    // Stops when only separators remained, for example after the trailing comma in "1,2,".
    if (*p == '\0') break;
    const char *end = p;
    while (*end != '\0' && *end != ' ' && *end != ',') ++end;
    const std::string item(p, end);
    // strtol reads base 10 and gives 0 for an item that starts with no digits. The cast keeps the
    // low 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
    const auto value = static_cast<uint16_t>(std::strtol(item.c_str(), nullptr, 10));
    // Low byte first: "1, 300" yields the bytes 01 00 2C 01.
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
    p = end;
  }
  return out;
}

// Null becomes empty; otherwise the result keeps the prefix whose length Utf8Cut returns for the
// given limit.
std::string CutUtf8(const char *text, size_t limit) {
  const std::string_view s = text ? text : "";
  return std::string(s.substr(0, Utf8Cut(s, limit)));
}

int ProxyLogin(const char *user, const char *password) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    LibraryState &s = State();
    // Both fields are replaced together under the lock; a null argument clears that field.
    s.proxyUser = CutUtf8(user, kProxyFieldLimit);
    s.proxyPassword = CutUtf8(password, kProxyFieldLimit);
    return 0;
  });
}

// The proxy for connections opened from now on. `host` is UTF-8, optionally
// prefixed "socks5://" (SOCKS5) or "http://" (HTTP CONNECT, also without a
// prefix); null or empty switches the proxy off.
int SetProxy(const char *host, int port) {
  ApiLock lock;
  LibraryState &s = State();
  // Null and empty hosts take the same path, resetting the proxy to default ProxySettings.
  std::string_view text = host ? host : "";
  if (text.empty()) {
    s.proxy = ProxySettings{};
    return 0;
  }
  ProxyKind kind = ProxyKind::kHttp;
  auto strip = [&text](std::string_view prefix) {
    if (text.size() < prefix.size() || strncasecmp(text.data(), prefix.data(), prefix.size()) != 0) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  if (strip("socks5://")) kind = ProxyKind::kSocks5;
  else strip("http://");
  // Only one trailing slash is dropped.
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.empty() || port < 1 || port > 65535) return static_cast<int>(LV_RC_INVALID_ARGUMENT);
  uint32_t address = 0;
  // A failed lookup returns before any state changes, so the previous proxy stays in force.
  if (!ResolveIPv4(std::string(text).c_str(), &address)) return static_cast<int>(LV_RC_CANT_RESOLVE_PROXY_HOST);
  // The three fields are written only after every check has passed.
  s.proxy.kind = kind;
  s.proxy.address = address;
  s.proxy.port = port;
  return 0;
}

}  // namespace

extern "C" {

// ---- movers

LV_API int lv_mover_set_state(int entity, int state, int model) {
  // Caretaker-only, like every mover notice; sends the mover's new state and model number.
  return WorldNotice(
      MSG_MOVER_SET_STATE,
      [&](CLVPacket &p, CLVSDK &) {
        AddMoverEntity(p, entity);
        p.AddInt(var::kEntityState, state);
        p.AddInt(var::kEntityModelNum, model);
      },
      true);
}

LV_API int lv_mover_set_position(int entity, int x, int y, int z, int yaw, int pitch, int roll) {
  // Absolute position and orientation of the mover, each sent as the integer given.
  return WorldNotice(
      MSG_MOVER_SET_POSITION,
      [&](CLVPacket &p, CLVSDK &) {
        AddMoverEntity(p, entity);
        p.AddInt(var::kEntityX, x);
        p.AddInt(var::kEntityY, y);
        p.AddInt(var::kEntityZ, z);
        p.AddInt(var::kEntityYaw, yaw);
        p.AddInt(var::kEntityPitch, pitch);
        p.AddInt(var::kEntityRoll, roll);
      },
      true);
}

LV_API int lv_mover_rider_add(int entity, int session, int distance, int angle, int y_delta, int yaw_delta,
                              int pitch_delta) {
  return RiderNotice(MSG_MOVER_RIDER_ADD, entity, session, distance, angle, y_delta, yaw_delta, pitch_delta);
}

LV_API int lv_mover_rider_change(int entity, int session, int distance, int angle, int y_delta, int yaw_delta,
                                 int pitch_delta) {
  return RiderNotice(MSG_MOVER_RIDER_CHANGE, entity, session, distance, angle, y_delta, yaw_delta, pitch_delta);
}

LV_API int lv_mover_rider_delete(int entity, int session) {
  // Deleting a rider needs only the mover and the rider's session, not its placement.
  return WorldNotice(
      MSG_MOVER_RIDER_DELETE,
      [&](CLVPacket &p, CLVSDK &) {
        AddMoverEntity(p, entity);
        p.AddInt(var::kAvatarSession, session);
      },
      true);
}

LV_API int lv_mover_links(int entity) {
  // Sends just the mover reference; caretaker capability is still required.
  return WorldNotice(MSG_MOVER_LINKS, [&](CLVPacket &p, CLVSDK &) { AddMoverEntity(p, entity); }, true);
}

// ---- heads-up display

LV_API int lv_hud_create(void) {
  // Waits for MSG_HUD_RESULT unless the HUD result callback is set, in which case it returns 0
  // right after sending. No HUD call here asks for caretaker capability.
  return WorldRequest(MSG_HUD_CREATE, LV_CALLBACK_HUD_RESULT, MSG_HUD_RESULT, [](CLVPacket &p, CLVSDK &instance) {
    const struct {
      uint16_t var;
      int attribute;
    } ints[] = {{var::kHudElementType, LV_HUD_ELEMENT_TYPE},     {var::kHudElementId, LV_HUD_ELEMENT_ID},
                {var::kHudElementSession, LV_HUD_ELEMENT_SESSION}, {var::kHudElementOrigin, LV_HUD_ELEMENT_ORIGIN},
                {var::kHudElementX, LV_HUD_ELEMENT_X},           {var::kHudElementY, LV_HUD_ELEMENT_Y},
                {var::kHudElementZ, LV_HUD_ELEMENT_Z},           {var::kHudElementFlags, LV_HUD_ELEMENT_FLAGS}};
    // The table fixes the send order of the first eight integer fields; text, colour, opacity,
    // sizes and texture offsets follow in the order below.
    for (const auto &f : ints) AddIntAttribute(p, f.var, instance, f.attribute);
    AddStringAttribute(p, var::kHudElementText, instance, LV_HUD_ELEMENT_TEXT);
    AddIntAttribute(p, var::kHudElementColor, instance, LV_HUD_ELEMENT_COLOR);
    // Opacity is read as a float straight from the store rather than through a type-checked
    // helper.
    p.AddFloat(var::kHudElementOpacity, instance.attributes.Float(LV_HUD_ELEMENT_OPACITY));
    AddIntAttribute(p, var::kHudElementSizeX, instance, LV_HUD_ELEMENT_SIZE_X);
    AddIntAttribute(p, var::kHudElementSizeY, instance, LV_HUD_ELEMENT_SIZE_Y);
    AddIntAttribute(p, var::kHudElementSizeZ, instance, LV_HUD_ELEMENT_SIZE_Z);
    AddIntAttribute(p, var::kHudElementTextureOffsetX, instance, LV_HUD_ELEMENT_TEXTURE_OFFSET_X);
    AddIntAttribute(p, var::kHudElementTextureOffsetY, instance, LV_HUD_ELEMENT_TEXTURE_OFFSET_Y);
  });
}

LV_API int lv_hud_click(void) {
  // Sends the element identifier and the click's three coordinates, with no reply awaited.
  return WorldNotice(MSG_HUD_CLICK, [](CLVPacket &p, CLVSDK &instance) {
    AddIntAttribute(p, var::kHudElementId, instance, LV_HUD_ELEMENT_ID);
    AddIntAttribute(p, var::kHudElementClickX, instance, LV_HUD_ELEMENT_CLICK_X);
    AddIntAttribute(p, var::kHudElementClickY, instance, LV_HUD_ELEMENT_CLICK_Y);
    AddIntAttribute(p, var::kHudElementClickZ, instance, LV_HUD_ELEMENT_CLICK_Z);
  });
}

LV_API int lv_hud_destroy(int session, int id) {
  return WorldNotice(MSG_HUD_DESTROY, [&](CLVPacket &p, CLVSDK &) {
    p.AddInt(var::kHudElementSession, session);
    p.AddInt(var::kHudElementId, id);
  });
}

LV_API int lv_hud_clear(int session) {
  // Names only the session, with no element identifier.
  return WorldNotice(MSG_HUD_CLEAR, [&](CLVPacket &p, CLVSDK &) { p.AddInt(var::kHudElementSession, session); });
}

// ---- laser beams

LV_API int lv_laser_beam(void) {
  // Caretaker-only; sends twelve integer fields in table order, then the beam's definition string.
  return WorldNotice(
      MSG_LASER_BEAM,
      [](CLVPacket &p, CLVSDK &instance) {
        const struct {
          uint16_t var;
          int attribute;
        } ints[] = {{var::kLaserBeamSourceType, LV_LASER_BEAM_SOURCE_TYPE},
                    {var::kLaserBeamSourceId, LV_LASER_BEAM_SOURCE_ID},
                    {var::kLaserBeamSourceX, LV_LASER_BEAM_SOURCE_X},
                    {var::kLaserBeamSourceY, LV_LASER_BEAM_SOURCE_Y},
                    {var::kLaserBeamSourceZ, LV_LASER_BEAM_SOURCE_Z},
                    {var::kLaserBeamTargetType, LV_LASER_BEAM_TARGET_TYPE},
                    {var::kLaserBeamTargetId, LV_LASER_BEAM_TARGET_ID},
                    {var::kLaserBeamTargetX, LV_LASER_BEAM_TARGET_X},
                    {var::kLaserBeamTargetY, LV_LASER_BEAM_TARGET_Y},
                    {var::kLaserBeamTargetZ, LV_LASER_BEAM_TARGET_Z},
                    {var::kLaserBeamStyle, LV_LASER_BEAM_STYLE},
                    {var::kLaserBeamColor, LV_LASER_BEAM_COLOR}};
        for (const auto &f : ints) AddIntAttribute(p, f.var, instance, f.attribute);
        AddStringAttribute(p, var::kLaserBeamDefinition, instance, LV_LASER_BEAM_DEFINITION);
      },
      true);
}

// ---- custom avatars held by the world

LV_API int lv_world_cav_request(int citizen, int session) {
  // Request and reply share type MSG_CAV. When LV_CALLBACK_WORLD_CAV is set, the result arrives
  // through that callback.
  return WorldRequest(MSG_CAV, LV_CALLBACK_WORLD_CAV, MSG_CAV, [&](CLVPacket &p, CLVSDK &) {
    p.AddInt(var::kCavCitizen, citizen);
    p.AddInt(var::kCavSession, session);
  });
}

LV_API int lv_world_cav_change(void) {
  return WorldRequest(MSG_CAV_CHANGE, LV_CALLBACK_WORLD_CAV_RESULT, MSG_CAV_RESULT, [](CLVPacket &p, CLVSDK &instance) {
    AddIntAttribute(p, var::kCavCitizen, instance, LV_CAV_CITIZEN);
    AddIntAttribute(p, var::kCavSession, instance, LV_CAV_SESSION);
    uint32_t length = 0;
    const uint8_t *bytes = instance.attributes.Data(LV_CAV_DEFINITION, &length);
    // A missing definition goes out as a zero-length data field; the length is used only when Data
    // returned a pointer.
    p.AddData(var::kCavDefinition, bytes, bytes ? length : 0);
  });
}

LV_API int lv_world_cav_delete(void) {
  // Uses the same result path as a change, naming the avatar only by citizen and session.
  return WorldRequest(MSG_CAV_DELETE, LV_CALLBACK_WORLD_CAV_RESULT, MSG_CAV_RESULT, [](CLVPacket &p, CLVSDK &instance) {
    AddIntAttribute(p, var::kCavCitizen, instance, LV_CAV_CITIZEN);
    AddIntAttribute(p, var::kCavSession, instance, LV_CAV_SESSION);
  });
}

// ---- bot menus

LV_API int lv_botmenu_send(void) {
  return WorldRequest(MSG_BOTMENU, LV_CALLBACK_BOTMENU_RESULT, MSG_BOTMENU_RESULT, [](CLVPacket &p, CLVSDK &instance) {
    AddIntAttribute(p, var::kBotmenuToSession, instance, LV_BOTMENU_TO_SESSION);
    // Both attributes are number lists, separated by blanks or commas, that MenuNumbers converts;
    // an unset one gives an empty field.
    const std::vector<uint8_t> question = MenuNumbers(instance.attributes.String(LV_BOTMENU_QUESTION));
    const std::vector<uint8_t> answer = MenuNumbers(instance.attributes.String(LV_BOTMENU_ANSWER));
    p.AddData(var::kVoipData, question.data(), question.size());  // 16 carries the question here
    p.AddData(var::kBotmenuAnswer, answer.data(), answer.size());
  });
}

// ---- utilities

LV_API int lv_traffic_count(int *received, int *sent) {
  return Guarded(0, [&] {
    ApiLock lock;
    // Outputs are zeroed first, so every early return leaves them at 0; either pointer may be
    // null.
    if (received) *received = 0;
    if (sent) *sent = 0;
    LibraryState &s = State();
    // Without initialisation, a current instance or a session engine, the call reports no traffic
    // rather than an error.
    if (!s.initialised || s.current == nullptr) return 0;
    CSessionEngine *engine = CSessionEngine::Of(*s.current);
    if (engine == nullptr) return 0;
    uint64_t in = 0, out = 0;
    engine->TakeTraffic(&in, &out);
    if (received) *received = static_cast<int>(in);
    if (sent) *sent = static_cast<int>(out);
    // Returns the sum of both directions, computed in 64 bits and then narrowed to int.
    return static_cast<int>(in + out);
  });
}

LV_API int lv_proxy_set(const char *host, int port) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    // The narrow argument is converted to UTF-8 before parsing; null stays null, so SetProxy
    // switches the proxy off.
    return SetProxy(host ? NarrowArgToUtf8(host) : nullptr, port);
  });
}

LV_API int lv_proxy_setW(const char16_t *host, int port) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    // Same as the narrow form once the UTF-16 host has been converted to UTF-8.
    return SetProxy(host ? WideToUtf8Ring(host) : nullptr, port);
  });
}

LV_API int lv_proxy_set_resolved(uint32_t address, int port) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    LibraryState &s = State();
    // An address of 0 switches the proxy off, and the port is not checked in that case.
    if (address == 0) {
      s.proxy = ProxySettings{};
      return 0;
    }
    // An all-ones address is refused; a proxy set by address always uses the HTTP kind.
    if (address == 0xFFFFFFFFu || port < 1 || port > 65535) return static_cast<int>(LV_RC_INVALID_ARGUMENT);
    s.proxy.kind = ProxyKind::kHttp;
    s.proxy.address = address;
    s.proxy.port = port;
    return 0;
  });
}

LV_API int lv_proxy_set_login(const char *user, const char *password) { return ProxyLogin(user, password); }

LV_API int lv_proxy_set_loginW(const char16_t *user, const char16_t *password) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    // Null becomes an empty string here, so ProxyLogin stores empty credentials just as the narrow
    // form does for null.
    std::string u = user ? WideToUtf8Ring(user) : "";
    std::string pw = password ? WideToUtf8Ring(password) : "";
    return ProxyLogin(u.c_str(), pw.c_str());
  });
}

LV_API int lv_xfer_request_showW(const char16_t *, const char16_t *, const char16_t *, const char16_t *, int) {
  // Answers LV_RC_UNAUTHORIZED for every input without sending anything.
  return LV_RC_UNAUTHORIZED;
}

}  // extern "C"
