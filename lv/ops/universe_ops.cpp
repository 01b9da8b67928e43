// Universe administration: citizens, licences, universe ejections and
// settings, the world and user lists, botgrams, joining and custom avatars.
#include <cstring>
#include <string>

#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// Botgrams allowed in each 1000 ms window.
constexpr uint16_t kBotgramLimit = 32;

// Logged in as citizen 1 or on its behalf.
bool IsAdministrator(const CSessionEngine &engine) { return engine.CitizenNumber() == 1 || engine.LoginOwner() == 1; }

// Citizen name rules, first failing rule wins.
int CheckName(const char *utf8) {
  // A null name is reported as too short.
  if (utf8 == nullptr) return LV_RC_NAME_TOO_SHORT;
  // Lengths and characters are judged in UTF-16 units, not bytes.
  const std::u16string name = Utf8ToWideRing(utf8);
  // Names that are empty or one unit long fail here, so a lone blank is reported as too short.
  if (name.size() <= 1) return LV_RC_NAME_TOO_SHORT;
  const bool at = name.find(u'@') != std::u16string::npos, stop = name.find(u'.') != std::u16string::npos;
  // A name holding both '@' and '.' may be up to 64 units; any other name up to 20. The length
  // test comes first: a 30-unit name with '@' but no '.' is reported as too long.
  if (name.size() > ((at && stop) ? 64u : 20u)) return LV_RC_NAME_TOO_LONG;
  // An '@' without a '.' is rejected as a non-alphanumeric character.
  if (at && !stop) return LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR;
  if (name.front() == u' ') return LV_RC_NAME_CONTAINS_INVALID_BLANK;
  if (name.back() == u' ') return LV_RC_NAME_ENDS_WITH_BLANK;
  // Only double quotes and square brackets are refused here; other punctuation passes.
  if (name.find_first_of(u"\"[]") != std::u16string::npos) return LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR;
  return 0;
}

// A null text measures 0 units.
size_t Units(const char *utf8) { return utf8 ? WideLength(Utf8ToWideRing(utf8)) : 0; }

int CheckPassword(const char *utf8) {
  const size_t n = Units(utf8);
  // A null or empty password passes, so leaving it unset is never an error. Otherwise 4 to 16
  // units are allowed: "abc" is too short.
  if (n == 0) return 0;
  if (n < 4) return LV_RC_CITIZEN_PASSWORD_TOO_SHORT;
  if (n > 16) return LV_RC_CITIZEN_PASSWORD_TOO_LONG;
  return 0;
}

int CheckPrivilegePassword(const char *utf8) {
  // Same bounds as CheckPassword, but reported with the privilege-password codes.
  const size_t n = Units(utf8);
  if (n == 0) return 0;
  if (n < 4) return LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT;
  if (n > 16) return LV_RC_ACT_PASSWORD_TOO_LONG;
  return 0;
}

// kAdministrator adds the IsAdministrator check before the packet is built.
enum class Gate { kNone, kAdministrator };

// A request on the universe connection that ends with a reply.
template <typename Build>
int UniverseRequest(uint16_t type, int callback, int reply, Gate gate, Build &&build) {
  // Steps run in order: login check, gate, build, send, then the wait. A failing step returns its
  // code, and nothing is sent when the build refuses.
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.UniverseLoggedIn()) return LV_RC_NO_CONNECTION;
    if (gate == Gate::kAdministrator && !IsAdministrator(engine)) return LV_RC_NOT_AVAILABLE;
    CLVPacket p(type);
    if (int rc = build(p, instance, engine)) return rc;
    engine.SendUniverse(p);
    // A reply of 0 means the call returns as soon as the packet is sent, and the callback argument
    // goes unused; the join calls use this.
    if (reply == 0) return 0;
    return FinishUniverseReply(instance, engine, callback, reply);
  });
}

int CitizenByName(const char *name) {
  // No gate applies. The name is checked inside the builder, so with no universe login a bad name
  // still reports LV_RC_NO_CONNECTION.
  return UniverseRequest(MSG_CITIZEN_BY_NAME, LV_CALLBACK_CITIZEN_ATTRIBUTES, MSG_CITIZEN_INFO, Gate::kNone,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           if (int rc = CheckName(name)) return rc;
                           p.AddString(var::kCitizenName, name);
                           return 0;
                         });
}

int LicenseByName(uint16_t type, int callback, int reply, const char *name) {
  // Every license-by-name request needs an administrator. A null name is sent as an empty string.
  return UniverseRequest(type, callback, reply, Gate::kAdministrator,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           p.AddString(var::kWorldName, name ? name : "");
                           return 0;
                         });
}

int LicenseWrite(uint16_t type) {
  // Shared by add and change, which send identical fields under different message types.
  return UniverseRequest(type, LV_CALLBACK_LICENSE_RESULT, MSG_LICENSE_RESULT, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &engine) -> int {
                           // Transfer rights travel in their normalised form.
                           CRightsList &list = engine.ScratchRights();
                           // The rights are parsed into the engine's scratch list. The normalised
                           // text is stored back into the attribute before anything is sent, so it
                           // remains there after the call. A failed store returns without sending.
                           list.Parse(instance.attributes.String(LV_LICENSE_XFER_SHOW_RIGHTS));
                           const std::string rights = list.Normalised();
                           if (int rc = instance.attributes.StoreString(LV_LICENSE_XFER_SHOW_RIGHTS, rights.c_str()))
                             return rc;
                           AddStringAttribute(p, var::kWorldName, instance, LV_LICENSE_NAME);
                           AddStringAttribute(p, var::kLicensePassword, instance, LV_LICENSE_PASSWORD);
                           AddStringAttribute(p, var::kLicenseEmail, instance, LV_LICENSE_EMAIL);
                           AddStringAttribute(p, var::kLicenseComment, instance, LV_LICENSE_COMMENT);
                           p.AddString(var::kLicenseXferShowRights, rights);
                           AddIntAttribute(p, var::kLicenseExpirationTime, instance, LV_LICENSE_EXPIRATION_TIME);
                           AddByteAttribute(p, var::kLicenseHidden, instance, LV_LICENSE_HIDDEN);
                           AddByteAttribute(p, var::kLicenseAllowTourists, instance, LV_LICENSE_ALLOW_TOURISTS);
                           AddIntAttribute(p, var::kLicenseUsers, instance, LV_LICENSE_USERS);
                           AddIntAttribute(p, var::kLicenseRange, instance, LV_LICENSE_RANGE);
                           AddByteAttribute(p, var::kLicenseVoip, instance, LV_LICENSE_VOIP);
                           AddByteAttribute(p, var::kLicensePlugins, instance, LV_LICENSE_PLUGINS);
                           AddByteAttribute(p, var::kLicenseShop, instance, LV_LICENSE_SHOP);
                           AddIntAttribute(p, var::kLicenseOwner, instance, LV_LICENSE_OWNER);
                           return 0;
                         });
}

int UniverseEjectionQuery(uint16_t type) {
  // Lookup, next and previous differ only in message type; each sends only LV_EJECTION_ADDRESS.
  return UniverseRequest(type, LV_CALLBACK_UNIVERSE_EJECTION, MSG_EJECTION, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
                           return 0;
                         });
}

// Botgrams share one window per instance: 32 per 1000 ms.
bool TakeBotgramSlot(uint64_t &windowStart, uint16_t &count) {
  // A new window starts when more than 1000 ms have passed or when the clock reads earlier than
  // the window start. The reset counts the current botgram as the first. For example, with a start
  // of 0, a 33rd botgram at 900 ms is refused, one at 1000 ms still counts against the old window,
  // and one at 1001 ms opens a new window.
  const uint64_t now = TickMs();
  if (now > windowStart + 1000 || now < windowStart) {
    windowStart = now;
    count = 1;
    return true;
  }
  // A refusal changes neither the window nor the count.
  if (count >= kBotgramLimit) return false;
  ++count;
  return true;
}

}  // namespace

extern "C" {

LV_API int lv_citizen_attributes_by_name(const char *name) {
  // The lock spans the argument conversion and the request.
  ApiLock lock;
  return CitizenByName(NarrowArgToUtf8(name));
}
LV_API int lv_citizen_attributes_by_nameW(const char16_t *name) {
  ApiLock lock;
  // A null wide name reaches CheckName as null and is reported as too short.
  return CitizenByName(name ? WideToUtf8Ring(name) : nullptr);
}

LV_API int lv_citizen_attributes_by_number(int citizen) {
  // No gate applies and nothing is checked locally; the number is sent as given.
  return UniverseRequest(MSG_CITIZEN_BY_NUMBER, LV_CALLBACK_CITIZEN_ATTRIBUTES, MSG_CITIZEN_INFO, Gate::kNone,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           p.AddInt(var::kCitizenNumber, citizen);
                           return 0;
                         });
}

LV_API int lv_citizen_attributes_by_email(const char *) {
  // Nothing is sent, whatever the argument; the operation yields LV_RC_UNAUTHORIZED.
  return RunOperation([](CLVSDK &, CSessionEngine &) { return static_cast<int>(LV_RC_UNAUTHORIZED); });
}

LV_API int lv_citizen_next(void) {
  // Next and previous step from LV_CITIZEN_NUMBER and need an administrator.
  return UniverseRequest(MSG_CITIZEN_NEXT, LV_CALLBACK_CITIZEN_ATTRIBUTES, MSG_CITIZEN_INFO, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kCitizenNumber, instance, LV_CITIZEN_NUMBER);
                           return 0;
                         });
}

LV_API int lv_citizen_previous(void) {
  return UniverseRequest(MSG_CITIZEN_PREVIOUS, LV_CALLBACK_CITIZEN_ATTRIBUTES, MSG_CITIZEN_INFO, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kCitizenNumber, instance, LV_CITIZEN_NUMBER);
                           return 0;
                         });
}

LV_API int lv_citizen_add(void) {
  // The name and password are checked before anything is added. The enabled and
  // custom-avatar-enabled bytes are always sent as 1, whatever the attributes hold.
  return UniverseRequest(MSG_CITIZEN_ADD, LV_CALLBACK_CITIZEN_RESULT, MSG_CITIZEN_RESULT, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           const CAttributeStore &a = instance.attributes;
                           if (int rc = CheckName(a.String(LV_CITIZEN_NAME))) return rc;
                           if (int rc = CheckPassword(a.String(LV_CITIZEN_PASSWORD))) return rc;
                           AddIntAttribute(p, var::kCitizenNumber, instance, LV_CITIZEN_NUMBER);
                           AddStringAttribute(p, var::kCitizenName, instance, LV_CITIZEN_NAME);
                           AddStringAttribute(p, var::kCitizenPassword, instance, LV_CITIZEN_PASSWORD);
                           AddStringAttribute(p, var::kCitizenEmail, instance, LV_CITIZEN_EMAIL);
                           AddIntAttribute(p, var::kCitizenExpirationTime, instance, LV_CITIZEN_EXPIRATION_TIME);
                           AddIntAttribute(p, var::kCitizenPwdExp, instance, LV_CITIZEN_PWD_EXP);
                           AddByteAttribute(p, var::kCitizenBeta, instance, LV_CITIZEN_BETA);
                           p.AddByte(var::kCitizenEnabled, 1);
                           AddByteAttribute(p, var::kCitizenTrial, instance, LV_CITIZEN_TRIAL);
                           AddByteAttribute(p, var::kCitizenPavEnabled, instance, LV_CITIZEN_PAV_ENABLED);
                           p.AddByte(var::kCitizenCavEnabled, 1);
                           AddIntAttribute(p, var::kCitizenImmigrationTime, instance, LV_CITIZEN_IMMIGRATION_TIME);
                           AddIntAttribute(p, var::kCitizenLastLogin, instance, LV_CITIZEN_LAST_LOGIN);
                           AddIntAttribute(p, var::kCitizenTotalTime, instance, LV_CITIZEN_TOTAL_TIME);
                           AddIntAttribute(p, var::kCitizenPrivacy, instance, LV_CITIZEN_PRIVACY);
                           return 0;
                         });
}

LV_API int lv_citizen_change(void) {
  // No gate applies here: the builder allows administrators any record and other citizens only
  // their own.
  return UniverseRequest(
      MSG_CITIZEN_CHANGE, LV_CALLBACK_CITIZEN_RESULT, MSG_CITIZEN_RESULT, Gate::kNone,
      [](CLVPacket &p, CLVSDK &instance, CSessionEngine &engine) -> int {
        // The citizen-number test comes before the name and password checks, so a foreign record
        // is refused with LV_RC_NOT_AVAILABLE even when its fields are invalid.
        const CAttributeStore &a = instance.attributes;
        // One's own record is open to its citizen.
        if (!IsAdministrator(engine) && a.Int(LV_CITIZEN_NUMBER) != engine.CitizenNumber())
          return LV_RC_NOT_AVAILABLE;
        if (int rc = CheckName(a.String(LV_CITIZEN_NAME))) return rc;
        if (int rc = CheckPassword(a.String(LV_CITIZEN_PASSWORD))) return rc;
        // Unlike add, change also checks the privilege password, and it sends the attributes'
        // enabled flags instead of fixed values.
        if (int rc = CheckPrivilegePassword(a.String(LV_CITIZEN_PRIVILEGE_PASSWORD))) return rc;
        AddIntAttribute(p, var::kCitizenNumber, instance, LV_CITIZEN_NUMBER);
        AddStringAttribute(p, var::kCitizenName, instance, LV_CITIZEN_NAME);
        AddStringAttribute(p, var::kCitizenPassword, instance, LV_CITIZEN_PASSWORD);
        AddStringAttribute(p, var::kCitizenSecPassword, instance, LV_CITIZEN_SEC_PASSWORD);
        AddStringAttribute(p, var::kCitizenEmail, instance, LV_CITIZEN_EMAIL);
        AddStringAttribute(p, var::kCitizenPrivilegePassword, instance, LV_CITIZEN_PRIVILEGE_PASSWORD);
        AddStringAttribute(p, var::kCitizenUrl, instance, LV_CITIZEN_URL);
        AddStringAttribute(p, var::kCitizenComment, instance, LV_CITIZEN_COMMENT);
        AddIntAttribute(p, var::kCitizenExpirationTime, instance, LV_CITIZEN_EXPIRATION_TIME);
        AddIntAttribute(p, var::kCitizenPwdExp, instance, LV_CITIZEN_PWD_EXP);
        AddByteAttribute(p, var::kCitizenBeta, instance, LV_CITIZEN_BETA);
        AddIntAttribute(p, var::kCitizenBotLimit, instance, LV_CITIZEN_BOT_LIMIT);
        AddByteAttribute(p, var::kCitizenEnabled, instance, LV_CITIZEN_ENABLED);
        AddByteAttribute(p, var::kCitizenTrial, instance, LV_CITIZEN_TRIAL);
        AddIntAttribute(p, var::kCitizenPrivacy, instance, LV_CITIZEN_PRIVACY);
        AddByteAttribute(p, var::kCitizenPavEnabled, instance, LV_CITIZEN_PAV_ENABLED);
        AddByteAttribute(p, var::kCitizenCavEnabled, instance, LV_CITIZEN_CAV_ENABLED);
        return 0;
      });
}

LV_API int lv_citizen_delete(int citizen) {
  // Deleting needs an administrator; the citizen number is sent as given.
  return UniverseRequest(MSG_CITIZEN_DELETE, LV_CALLBACK_CITIZEN_RESULT, MSG_CITIZEN_RESULT, Gate::kAdministrator,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           p.AddInt(var::kCitizenNumber, citizen);
                           return 0;
                         });
}

LV_API int lv_license_attributes(const char *name) {
  // The lock spans the argument conversion and the request.
  ApiLock lock;
  return LicenseByName(MSG_LICENSE_ATTRIBUTES, LV_CALLBACK_LICENSE_ATTRIBUTES, MSG_LICENSE_INFO, NarrowArgToUtf8(name));
}
LV_API int lv_license_attributesW(const char16_t *name) {
  ApiLock lock;
  return LicenseByName(MSG_LICENSE_ATTRIBUTES, LV_CALLBACK_LICENSE_ATTRIBUTES, MSG_LICENSE_INFO,
                       name ? WideToUtf8Ring(name) : nullptr);
}

LV_API int lv_license_next(void) {
  // Next and previous step from LV_LICENSE_NAME.
  return UniverseRequest(MSG_LICENSE_NEXT, LV_CALLBACK_LICENSE_ATTRIBUTES, MSG_LICENSE_INFO, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddStringAttribute(p, var::kWorldName, instance, LV_LICENSE_NAME);
                           return 0;
                         });
}

LV_API int lv_license_previous(void) {
  return UniverseRequest(MSG_LICENSE_PREVIOUS, LV_CALLBACK_LICENSE_ATTRIBUTES, MSG_LICENSE_INFO, Gate::kAdministrator,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddStringAttribute(p, var::kWorldName, instance, LV_LICENSE_NAME);
                           return 0;
                         });
}

// Add and change normalise and store the transfer rights the same way before sending.
LV_API int lv_license_add(void) { return LicenseWrite(MSG_LICENSE_ADD); }
LV_API int lv_license_change(void) { return LicenseWrite(MSG_LICENSE_CHANGE); }

LV_API int lv_license_delete(const char *name) {
  ApiLock lock;
  return LicenseByName(MSG_LICENSE_DELETE, LV_CALLBACK_LICENSE_RESULT, MSG_LICENSE_RESULT, NarrowArgToUtf8(name));
}
LV_API int lv_license_deleteW(const char16_t *name) {
  ApiLock lock;
  return LicenseByName(MSG_LICENSE_DELETE, LV_CALLBACK_LICENSE_RESULT, MSG_LICENSE_RESULT,
                       name ? WideToUtf8Ring(name) : nullptr);
}

LV_API int lv_universe_ejection_add(void) {
  // No gate applies to universe ejections. Address, expiration time and comment come from the
  // attributes.
  return UniverseRequest(MSG_EJECTION_ADD, LV_CALLBACK_UNIVERSE_EJECTION_RESULT, MSG_EJECTION_RESULT, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
                           AddIntAttribute(p, var::kEjectionExpirationTime, instance, LV_EJECTION_EXPIRATION_TIME);
                           AddStringAttribute(p, var::kEjectionComment, instance, LV_EJECTION_COMMENT);
                           return 0;
                         });
}

LV_API int lv_universe_ejection_delete(void) {
  return UniverseRequest(MSG_EJECTION_DELETE, LV_CALLBACK_UNIVERSE_EJECTION_RESULT, MSG_EJECTION_RESULT, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kEjectionAddress, instance, LV_EJECTION_ADDRESS);
                           return 0;
                         });
}

LV_API int lv_universe_ejection_lookup(void) { return UniverseEjectionQuery(MSG_EJECTION_LOOKUP); }
LV_API int lv_universe_ejection_next(void) { return UniverseEjectionQuery(MSG_EJECTION_NEXT); }
LV_API int lv_universe_ejection_previous(void) { return UniverseEjectionQuery(MSG_EJECTION_PREVIOUS); }

LV_API int lv_universe_attributes_change(void) {
  // Unlike the gated requests, a non-administrator gets LV_RC_UNAUTHORIZED here. The packet is
  // sent without waiting for any reply.
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.UniverseLoggedIn()) return LV_RC_NO_CONNECTION;
    if (!IsAdministrator(engine)) return LV_RC_UNAUTHORIZED;
    CLVPacket p(MSG_ATTRIBUTES_CHANGE);
    // Fields are sent in the order of the universe attribute table. Data attributes go as bytes
    // and all others as text. A missing value goes as zero-length data or an empty string, so
    // every index appears in the packet.
    for (const IndexedAttribute &s : UniverseAttributes()) {
      if (s.asData) {
        uint32_t length = 0;
        const uint8_t *bytes = instance.attributes.Data(s.attribute, &length);
        p.AddData(s.index, bytes, bytes ? length : 0);
      } else {
        const char *text = instance.attributes.TextOf(s.attribute);
        p.AddString(s.index, text ? text : "");
      }
    }
    engine.SendUniverse(p);
    return 0;
  });
}

LV_API int lv_world_list(void) {
  // The engine's continuation value is sent as it stands; the list ends with MSG_WORLD_LIST_END.
  return UniverseRequest(MSG_WORLD_LIST, LV_CALLBACK_WORLD_LIST, MSG_WORLD_LIST_END, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &, CSessionEngine &engine) -> int {
                           p.AddInt(var::kWorldListContinuation, engine.worldListContinuation);
                           return 0;
                         });
}

LV_API int lv_user_list(void) {
  // Like the world list, but with the engine's user-list continuation and MSG_USER_LIST_END.
  return UniverseRequest(MSG_USER_LIST, LV_CALLBACK_USER_LIST, MSG_USER_LIST_END, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &, CSessionEngine &engine) -> int {
                           p.AddInt(var::kUserListContinuation, engine.userListContinuation);
                           return 0;
                         });
}

LV_API int lv_botgram_send(void) {
  // The rate check runs inside the builder, after the login check. A refused botgram returns
  // LV_RC_NOT_YET with nothing sent.
  return UniverseRequest(MSG_BOTGRAM, LV_CALLBACK_BOTGRAM_RESULT, MSG_BOTGRAM_RESULT, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &engine) -> int {
                           if (!TakeBotgramSlot(engine.botgramWindowStart, engine.botgramWindowCount))
                             return LV_RC_NOT_YET;
                           AddStringAttribute(p, var::kBotgramText, instance, LV_BOTGRAM_TEXT);
                           AddIntAttribute(p, var::kBotgramTo, instance, LV_BOTGRAM_TO);
                           AddIntAttribute(p, var::kBotgramType, instance, LV_BOTGRAM_TYPE);
                           return 0;
                         });
}

LV_API int lv_join(int citizen) {
  // Reply 0: the call returns right after sending, and LV_CALLBACK_JOIN goes unused by the
  // request.
  return UniverseRequest(MSG_JOIN, LV_CALLBACK_JOIN, 0, Gate::kNone,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           p.AddInt(var::kCitizenNumber, citizen);
                           return 0;
                         });
}

LV_API int lv_join_reply(int citizen, int reason) {
  // Also sent without waiting. The world and position offered come from the LV_JOIN_ attributes,
  // not from the arguments.
  return UniverseRequest(MSG_JOIN_REPLY, LV_CALLBACK_JOIN, 0, Gate::kNone,
                         [&](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           p.AddInt(var::kCitizenNumber, citizen);
                           p.AddInt(var::kReason, reason);
                           AddStringAttribute(p, var::kWorldName, instance, LV_JOIN_WORLD);
                           AddIntAttribute(p, var::kX, instance, LV_JOIN_X);
                           AddIntAttribute(p, var::kY, instance, LV_JOIN_Y);
                           AddIntAttribute(p, var::kZ, instance, LV_JOIN_Z);
                           AddIntAttribute(p, var::kYaw, instance, LV_JOIN_YAW);
                           return 0;
                         });
}

LV_API int lv_cav_request(int citizen, int session) {
  // The reply arrives as the same message type that was sent.
  return UniverseRequest(MSG_CAV, LV_CALLBACK_CAV, MSG_CAV, Gate::kNone,
                         [&](CLVPacket &p, CLVSDK &, CSessionEngine &) -> int {
                           p.AddInt(var::kCavCitizen, citizen);
                           p.AddInt(var::kCavSession, session);
                           return 0;
                         });
}

LV_API int lv_cav_change(void) {
  return UniverseRequest(MSG_CAV_CHANGE, LV_CALLBACK_CAV_RESULT, MSG_CAV_RESULT, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kCavCitizen, instance, LV_CAV_CITIZEN);
                           AddIntAttribute(p, var::kCavSession, instance, LV_CAV_SESSION);
                           uint32_t length = 0;
                           // A missing definition is sent as zero-length data.
                           const uint8_t *bytes = instance.attributes.Data(LV_CAV_DEFINITION, &length);
                           p.AddData(var::kCavDefinition, bytes, bytes ? length : 0);
                           return 0;
                         });
}

LV_API int lv_cav_delete(void) {
  // Sends only citizen and session; the definition is not included.
  return UniverseRequest(MSG_CAV_DELETE, LV_CALLBACK_CAV_RESULT, MSG_CAV_RESULT, Gate::kNone,
                         [](CLVPacket &p, CLVSDK &instance, CSessionEngine &) -> int {
                           AddIntAttribute(p, var::kCavCitizen, instance, LV_CAV_CITIZEN);
                           AddIntAttribute(p, var::kCavSession, instance, LV_CAV_SESSION);
                           return 0;
                         });
}

}  // extern "C"
