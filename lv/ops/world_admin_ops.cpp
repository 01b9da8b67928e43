// World administration: the world's settings, its rights lists, ejections,
// the registry and world instances.
#include <cstring>
#include <string>

#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

constexpr size_t kNarrowValueLimit = 256;     // narrow set: 256 bytes or more is refused
// AttributeSet compares this with half the hex digit count: 510 digits decode to 255 bytes and
// pass, while 512 digits would give 256 and are refused.
constexpr size_t kPasswordBytes = 255;        // what a password setting holds

// Adds one setting of the world family as its text, a password as its bytes.
void AddSetting(CLVPacket &p, uint16_t id, const IndexedAttribute &s, CLVSDK &instance) {
  // Settings flagged asData go out as raw bytes. A setting with no stored data is sent as an empty
  // block, not skipped, so each setting passed in still adds one field.
  if (s.asData) {
    uint32_t length = 0;
    const uint8_t *bytes = instance.attributes.Data(s.attribute, &length);
    p.AddData(id, bytes, bytes ? length : 0);
    return;
  }
  const char *text = instance.attributes.TextOf(s.attribute);
  p.AddString(id, text ? text : "");
}

// Maps one hexadecimal digit of either case to its value, so 'b' or 'B' gives 11. Any other
// character gives -1, which lets the caller refuse the whole value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int AttributeSet(int setting, const char *utf8) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &) -> int {
    const IndexedAttribute *s = FindByIndex(WorldAttributes(), setting);
    // The setting must lie in 0 to kWorldAttributeSlots-1 and be listed in the world table. Either
    // failure gives the same invalid-attribute code.
    if (setting < 0 || setting >= kWorldAttributeSlots || s == nullptr) return LV_RC_INVALID_ATTRIBUTE;
    // Read-only settings are refused before the value is examined, so a malformed value for such a
    // setting still reports read-only.
    if (CAttributeStore::ReadOnly(s->attribute)) return LV_RC_READ_ONLY;
    CAttributeStore &a = instance.attributes;
    if (s->asData) {
      const size_t digits = utf8 ? std::strlen(utf8) : 0;
      // A password longer than the setting holds is refused, not cut.
      if (digits / 2 > kPasswordBytes) return LV_RC_STRING_TOO_LONG;
      std::string bytes;
      // Digits are consumed in pairs, high nibble first: "0aFF" becomes the bytes 0x0a and 0xff.
      // One bad digit rejects the whole value and nothing is stored.
      for (size_t i = 0; i + 1 < digits; i += 2) {
        const int hi = HexValue(utf8[i]), lo = HexValue(utf8[i + 1]);
        if (hi < 0 || lo < 0) return LV_RC_INVALID_ARGUMENT;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
      }
      return a.StoreData(s->attribute, bytes.data(), bytes.size());
    }
    // Only string and text settings keep the value as given, with null becoming empty. Every other
    // type is converted from text by the store.
    const int type = CAttributeStore::Type(s->attribute);
    if (type == LV_TYPE_STRING || type == LV_TYPE_TEXT)
      return a.StoreString(s->attribute, utf8 ? utf8 : "");  // 450 when it cannot be held whole
    return a.StoreFromText(s->attribute, utf8);
  });
}

// The text of a setting in UTF-8: a password as lowercase hexadecimal.
int AttributeText(int setting, int *readOnly, bool haveBuffer, std::string &out) {
  // Shared by the narrow and wide getters. The text is produced here in UTF-8, and each caller
  // converts it and checks it against its own buffer.
  return RunOperation([&](CLVSDK &instance, CSessionEngine &) -> int {
    const IndexedAttribute *s = FindByIndex(WorldAttributes(), setting);
    if (setting < 0 || setting >= kWorldAttributeSlots || s == nullptr) return LV_RC_INVALID_ATTRIBUTE;
    // A null caller buffer is reported only after the setting number is checked, so a bad number
    // takes precedence over a missing buffer.
    if (!haveBuffer) return LV_RC_OUT_OF_MEMORY;
    if (readOnly) *readOnly = CAttributeStore::ReadOnly(s->attribute) ? 1 : 0;
    if (s->asData) {
      static const char *kDigits = "0123456789abcdef";
      uint32_t length = 0;
      const uint8_t *bytes = instance.attributes.Data(s->attribute, &length);
      out.clear();
      // Each byte becomes two lowercase digits, high nibble first, so 0xA7 gives "a7". This is the
      // inverse of the parsing in AttributeSet.
      for (uint32_t i = 0; bytes && i < length; ++i) out += kDigits[bytes[i] >> 4], out += kDigits[bytes[i] & 15];
    } else {
      const char *text = instance.attributes.TextOf(s->attribute);
      out = text ? text : "";
    }
    return 0;
  });
}

// Lookup, next and previous share this body and differ only in the request type. Each sends the
// ejection type and address and is answered through the world-ejection callback.
int EjectionQuery(uint16_t type) {
  return WorldRequest(type, LV_CALLBACK_WORLD_EJECTION, MSG_EJECTION, [](CLVPacket &p, CLVSDK &instance) {
    AddByteAttribute(p, var::kEjectionType, instance, LV_EJECTION_TYPE);
    AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
  });
}

// The scratch list lives in the first instance ever listed, current or not.
int CheckRight(int citizen, const char *rights, bool everyone) {
  // Parse clears the scratch list first, so each check sees only the rights text passed in. With
  // no instance or no engine the answer is 0, not an error code.
  ApiLock lock;
  LibraryState &s = State();
  if (s.instances.empty()) return 0;
  CSessionEngine *engine = CSessionEngine::Of(*s.instances.front());
  if (engine == nullptr) return 0;
  CRightsList &list = engine->ScratchRights();
  list.Parse(rights);
  // With everyone set, the answer is only whether the text holds "*". Otherwise Grants applies
  // with the scratch kind: for "1~100, -50", citizen 60 is granted, citizen 50 is refused by the
  // negative entry, and citizen 1 is always granted.
  return everyone ? (list.HasEveryone() ? 1 : 0) : (list.Grants(citizen, CRightsList::kScratch) ? 1 : 0);
}

// The rights list kind of a rights setting's attribute, or 0.
int RightsKind(int attribute) {
  static constexpr struct {
    int attribute;
    int kind;
  } kKinds[] = {{LV_WORLD_BOTS_RIGHT, CRightsList::kBots},
                {LV_WORLD_BUILD_RIGHT, CRightsList::kBuild},
                {LV_WORLD_TERRAIN_RIGHT, CRightsList::kTerrain},
                {LV_WORLD_EJECT_RIGHT, CRightsList::kEject},
                {LV_WORLD_EMINENT_DOMAIN_RIGHT, CRightsList::kEminentDomain},
                {LV_WORLD_ENTER_RIGHT, CRightsList::kEnter},
                {LV_WORLD_PUBLIC_SPEAKER_RIGHT, CRightsList::kPublicSpeaker},
                {LV_WORLD_SPEAK_RIGHT, CRightsList::kSpeak},
                {LV_WORLD_SPECIAL_COMMANDS_RIGHT, CRightsList::kSpecialCommands},
                {LV_WORLD_SPECIAL_OBJECTS_RIGHT, CRightsList::kSpecialObjects},
                {LV_WORLD_VOIP_RIGHT, CRightsList::kVoip},
                {LV_WORLD_V4_OBJECTS_RIGHT, CRightsList::kV4Objects}};
  // A linear search over the twelve rights settings. Any other attribute gives 0, the scratch
  // kind, which WorldRight treats as no right.
  for (const auto &k : kKinds)
    if (k.attribute == attribute) return k.kind;
  return 0;
}

template <typename Check>
int WorldRight(int right, Check &&check) {
  ApiLock lock;
  LibraryState &s = State();
  // Unlike CheckRight, this reads the current instance's stored rights lists. Every failure (not
  // initialised, no current instance, unknown right, no engine) returns 0, never an error code.
  if (!s.initialised || s.current == nullptr) return 0;
  const int kind = RightsKind(right);
  CSessionEngine *engine = CSessionEngine::Of(*s.current);
  if (kind == 0 || engine == nullptr) return 0;
  return check(engine->Rights(kind), kind) ? 1 : 0;
}

}  // namespace

extern "C" {

LV_API int lv_world_attributes_change(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_ATTRIBUTES_CHANGE);
    // Every setting in the world table goes into one packet, with its own index as the field id.
    for (const IndexedAttribute &s : WorldAttributes()) AddSetting(p, s.index, s, instance);
    engine.SendWorld(p);
    return 0;
  });
}

LV_API int lv_world_attributes_send(int session) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_WORLD_ATTRIBUTES_SEND);
    p.AddInt(var::kAddressedSession, session);
    for (const IndexedAttribute &s : WorldAttributes())
      if (s.inWorldAttributesSend) AddSetting(p, static_cast<uint16_t>(s.index + 1), s, instance);
    engine.SendWorld(p);
    return 0;
  });
}

LV_API int lv_world_attributes_reset(void) {
  return WorldRequest(MSG_ATTRIBUTES_RESET, LV_CALLBACK_ATTRIBUTES_RESET, MSG_ATTRIBUTES_RESET,
                      [](CLVPacket &, CLVSDK &) {});
}

LV_API int lv_world_attribute_set(int setting, const char *value) {
  ApiLock lock;
  // Only the narrow form has this byte limit: 255 bytes pass and 256 are refused. The
  // initialisation and instance checks run first, so those states report their own codes instead
  // of the too-long code.
  if (value != nullptr && std::strlen(value) >= kNarrowValueLimit) {
    LibraryState &s = State();
    if (!s.initialised) return LV_RC_NOT_INITIALIZED;
    if (s.current == nullptr) return LV_RC_NO_INSTANCE;
    return LV_RC_STRING_TOO_LONG;
  }
  return AttributeSet(setting, NarrowArgToUtf8(value));
}

LV_API int lv_world_attribute_setW(int setting, const char16_t *value) {
  ApiLock lock;
  // A null value stays null when it reaches AttributeSet.
  return AttributeSet(setting, value ? WideToUtf8Ring(value) : nullptr);
}

// value must hold LV_WORLD_ATTRIBUTE_TEXT_SIZE bytes; a text that would not
// fit whole is refused with 450 and value receives "".
LV_API int lv_world_attribute_get(int setting, int *read_only, char *value) {
  ApiLock lock;
  std::string text;
  // Passing only whether value is non-null lets AttributeText refuse a null buffer before
  // read_only or the text is filled.
  int rc = AttributeText(setting, read_only, value != nullptr, text);
  if (rc != 0) return rc;
  const char *narrow = Utf8ToCallerNarrow(text.c_str());
  const size_t length = std::strlen(narrow);
  // The terminator needs a byte as well, so a text whose length equals
  // LV_WORLD_ATTRIBUTE_TEXT_SIZE is already refused.
  if (length >= LV_WORLD_ATTRIBUTE_TEXT_SIZE) {
    *value = '\0';
    return LV_RC_STRING_TOO_LONG;
  }
  std::memcpy(value, narrow, length + 1);
  return 0;
}

LV_API int lv_world_attribute_getW(int setting, int *read_only, char16_t *value) {
  ApiLock lock;
  std::string text;
  int rc = AttributeText(setting, read_only, value != nullptr, text);
  if (rc != 0) return rc;
  const char16_t *wide = Utf8ToWideRing(text.c_str());
  // The limit counts UTF-16 units, so a character outside the basic plane uses two of them.
  const size_t units = WideLength(wide);
  if (units >= LV_WORLD_ATTRIBUTE_TEXT_SIZE) {
    *value = u'\0';
    return LV_RC_STRING_TOO_LONG;
  }
  std::memcpy(value, wide, (units + 1) * sizeof(char16_t));
  return 0;
}

// The narrow form passes the text as given. The wide forms convert to UTF-8 first and keep null as
// null.
LV_API int lv_check_right(int citizen, const char *rights) { return CheckRight(citizen, rights, false); }
LV_API int lv_check_rightW(int citizen, const char16_t *rights) {
  ApiLock lock;
  return CheckRight(citizen, rights ? WideToUtf8Ring(rights) : nullptr, false);
}
LV_API int lv_check_right_all(const char *rights) { return CheckRight(0, rights, true); }
LV_API int lv_check_right_allW(const char16_t *rights) {
  ApiLock lock;
  return CheckRight(0, rights ? WideToUtf8Ring(rights) : nullptr, true);
}

LV_API int lv_has_world_right(int citizen, int right) {
  return WorldRight(right, [&](const CRightsList &list, int kind) { return list.Grants(citizen, kind); });
}
LV_API int lv_has_world_right_all(int right) {
  // True only when the chosen world rights list contains "*".
  return WorldRight(right, [](const CRightsList &list, int) { return list.HasEveryone(); });
}

LV_API int lv_world_eject(void) {
  // The ejection is sent directly, with no reply callback, using the stored duration and session.
  // Outside a world it returns no-connection.
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_EJECTION);
    AddIntAttribute(p, var::kEjectDuration, instance, LV_EJECT_DURATION);
    AddIntAttribute(p, var::kSession, instance, LV_EJECT_SESSION);
    engine.SendWorld(p);
    return 0;
  });
}

LV_API int lv_world_ejection_add(void) {
  // Adding also sends the expiration time and comment, while deleting names the entry by type and
  // address alone. Both are answered through the ejection-result callback.
  return WorldRequest(MSG_EJECTION_ADD, LV_CALLBACK_WORLD_EJECTION_RESULT, MSG_EJECTION_RESULT,
                      [](CLVPacket &p, CLVSDK &instance) {
                        AddByteAttribute(p, var::kEjectionType, instance, LV_EJECTION_TYPE);
                        AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
                        AddIntAttribute(p, var::kEjectionExpirationTime, instance, LV_EJECTION_EXPIRATION_TIME);
                        AddStringAttribute(p, var::kEjectionComment, instance, LV_EJECTION_COMMENT);
                      });
}

LV_API int lv_world_ejection_delete(void) {
  return WorldRequest(MSG_EJECTION_DELETE, LV_CALLBACK_WORLD_EJECTION_RESULT, MSG_EJECTION_RESULT,
                      [](CLVPacket &p, CLVSDK &instance) {
                        AddByteAttribute(p, var::kEjectionType, instance, LV_EJECTION_TYPE);
                        AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
                      });
}

LV_API int lv_world_ejection_lookup(void) { return EjectionQuery(MSG_EJECTION_LOOKUP); }
LV_API int lv_world_ejection_next(void) { return EjectionQuery(MSG_EJECTION_NEXT); }
LV_API int lv_world_ejection_previous(void) { return EjectionQuery(MSG_EJECTION_PREVIOUS); }

LV_API int lv_world_reload_registry(void) {
  // The request carries no fields, and its reply type equals the request type, as with the
  // attributes reset above.
  return WorldRequest(MSG_RELOAD_REGISTRY, LV_CALLBACK_RELOAD_REGISTRY, MSG_RELOAD_REGISTRY,
                      [](CLVPacket &, CLVSDK &) {});
}

LV_API int lv_world_instance_set(int citizen, int instance_number) {
  // Request and reply use the same message type, and the request carries the citizen and instance
  // number; the get form below sends the citizen alone.
  return WorldRequest(
      MSG_WORLD_INSTANCE_SET, LV_CALLBACK_WORLD_INSTANCE, MSG_WORLD_INSTANCE_SET,
      [&](CLVPacket &p, CLVSDK &) {
        p.AddInt(var::kAvatarCitizen, citizen);
        p.AddInt(var::kAvatarWorldInstance, instance_number);
      },
      true);
}

LV_API int lv_world_instance_get(int citizen) {
  return WorldRequest(
      MSG_WORLD_INSTANCE_GET, LV_CALLBACK_WORLD_INSTANCE, MSG_WORLD_INSTANCE_GET,
      [&](CLVPacket &p, CLVSDK &) { p.AddInt(var::kAvatarCitizen, citizen); }, true);
}

}  // extern "C"
