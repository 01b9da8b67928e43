// Universe requests: login, world lookup, citizens, lists.
#include <strings.h>

#include <ctime>
#include <map>
#include <unordered_map>

#include "lv.h"
#include "route_table.h"
#include "server.h"
#include "universe.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Name rules of logins and citizen records; 0 when the name is acceptable.
int NameRule(const std::string &name, bool allow_brackets) {
  if (name.size() < 2) return LV_RC_NAME_TOO_SHORT;
  if (name.size() > 20) return LV_RC_NAME_TOO_LONG;
  if (name.front() == ' ') return LV_RC_NAME_CONTAINS_INVALID_BLANK;
  if (name.back() == ' ') return LV_RC_NAME_ENDS_WITH_BLANK;
  for (unsigned char ch : name) {
    // Bytes below 0x20, double quotes and at signs are always refused, and square brackets are
    // refused whenever allow_brackets is false. Each call in this file passes false, so a name
    // cannot carry the brackets that Login adds to it.
    if (ch < 0x20 || ch == '"' || ch == '@' || (!allow_brackets && (ch == '[' || ch == ']')))
      return LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR;
  }
  return 0;
}

// Sends a packet that carries only the reason code, under the request's own message type, which is
// the form the client expects for a refusal.
void Reply(Server &s, Conn *c, uint16_t type, int rc) {
  lv::CLVPacket p(type);
  p.AddInt(var::kReason, rc);
  s.Send(c, p);
}

}  // namespace

// Maps a universe attribute to its slot through the shared attribute table, and returns -1 when
// the table has no entry for it.
int Universe::UniverseSlot(int attribute) {
  const IndexedAttribute *a = FindByAttribute(UniverseAttributes(), attribute);
  return a ? a->index : -1;
}

bool Universe::ServerKeepsUniverseSlot(int slot) {
  // These are the slots SendUniverseAttributes always fills from the server itself. Stored
  // settings for them are skipped there, and UniverseAttributesChange never accepts them.
  return slot == UniverseSlot(LV_UNIVERSE_BUILD_NUMBER) || slot == UniverseSlot(LV_UNIVERSE_TIME);
}

bool Universe::UniverseSlotIsData(int slot) {
  // True only for slots the table marks as data. Slots missing from the table count as strings.
  const IndexedAttribute *a = FindByIndex(UniverseAttributes(), slot);
  return a && a->asData;
}

// Resolves the connection's session number to its login record. A nonzero number with no entry in
// sessions_ is treated as no login. The pointer points into sessions_ and is valid only until that
// entry is erased.
UserSession *Universe::SessionOf(Conn *c) {
  if (!c->session) return nullptr;
  auto it = sessions_.find(c->session);
  return it == sessions_.end() ? nullptr : &it->second;
}

// Administrator rights come from the citizen that owns the login: either its admin flag, or being
// citizen number 1, which counts as an administrator whatever the flag says. A login whose citizen
// record is gone has no rights.
bool Universe::IsAdmin(Conn *c) {
  const UserSession *u = SessionOf(c);
  if (!u) return false;
  const CitizenConfig *z = server_.FindCitizen(u->citizen);
  return z && (z->admin || z->number == 1);
}

void Universe::Logout(Conn *c) {
  // This also works with no login. Clearing c->session makes every later request on this
  // connection count as logged out.
  if (c->session) sessions_.erase(c->session);
  c->session = 0;
}

namespace {
// A short alias so each row of the route table fits on one line. Every route in the table is for
// universe connections.
constexpr ConnKind U = ConnKind::kUniverse;
}  // namespace

// clang-format off
const Universe::Route Universe::kRoutes[] = {
    {MSG_LOGIN,              U, &Universe::Login, false},
    {MSG_PROBE_REPLY,        U, &Universe::Ignore, false},
    {MSG_WORLD_LOOKUP,       U, &Universe::WorldLookup, true, MSG_WORLD_LOOKUP},
    {MSG_CITIZEN_BY_NAME,    U, &Universe::CitizenLookup, true, MSG_CITIZEN_INFO},
    {MSG_CITIZEN_BY_NUMBER,  U, &Universe::CitizenLookup, true, MSG_CITIZEN_INFO},
    {MSG_CITIZEN_NEXT,       U, &Universe::CitizenLookup},
    {MSG_CITIZEN_PREVIOUS,   U, &Universe::CitizenLookup},
    {MSG_CITIZEN_ADD,        U, &Universe::CitizenAdminChange},
    {MSG_CITIZEN_CHANGE,     U, &Universe::CitizenAdminChange},
    {MSG_CITIZEN_DELETE,     U, &Universe::CitizenAdminChange},
    {MSG_WORLD_LIST,         U, &Universe::WorldList},
    {MSG_USER_LIST,          U, &Universe::UserList},
    {MSG_ATTRIBUTES_CHANGE,  U, &Universe::UniverseAttributesChange},
    {MSG_LICENSE_ADD,        U, &Universe::LicenseRequest},
    {MSG_LICENSE_ATTRIBUTES, U, &Universe::LicenseRequest},
    {MSG_LICENSE_CHANGE,     U, &Universe::LicenseRequest},
    {MSG_LICENSE_DELETE,     U, &Universe::LicenseRequest},
    {MSG_LICENSE_NEXT,       U, &Universe::LicenseRequest},
    {MSG_LICENSE_PREVIOUS,   U, &Universe::LicenseRequest},
    {MSG_EJECTION_ADD,       U, &Universe::UniverseEjection},
    {MSG_EJECTION_DELETE,    U, &Universe::UniverseEjection},
    {MSG_EJECTION_LOOKUP,    U, &Universe::UniverseEjection},
    {MSG_EJECTION_NEXT,      U, &Universe::UniverseEjection},
    {MSG_EJECTION_PREVIOUS,  U, &Universe::UniverseEjection},
    {MSG_BOTGRAM,            U, &Universe::Botgram},
    {MSG_JOIN,               U, &Universe::Join},
    {MSG_JOIN_REPLY,         U, &Universe::Join},
    {MSG_CAV,                U, &Universe::CavRequest},
    {MSG_CAV_CHANGE,         U, &Universe::CavRequest},
    {MSG_CAV_DELETE,         U, &Universe::CavRequest},
};
// clang-format on

const Universe::Route *Universe::FindRoute(uint16_t type) { return FindRouteIn(kRoutes, type); }

// Routes that need no login run first, which lets Login work on a fresh connection. Everything
// else is dropped without a login, and only the three routes that name a reply type answer
// NOT_LOGGED_IN. The function always returns true, so no request closes the connection from here.
bool Universe::HandlePacket(Conn *c, const lv::CLVPacket &p) {
  const Route *route = FindRoute(p.type());
  // A route registered for another connection kind is treated as no route at all.
  if (route && route->kind != c->kind) route = nullptr;
  if (route && !route->needs_login) {
    (this->*route->handle)(c, p);
    return true;
  }
  // Unknown types from clients without a login are dropped here, before the note below, so only
  // logged-in clients produce unhandled-message notes.
  if (!SessionOf(c)) {
    // Requests that need a login get "not logged in" where a reply exists.
    if (route && route->not_logged_in_reply) Reply(server_, c, route->not_logged_in_reply, LV_RC_NOT_LOGGED_IN);
    return true;
  }
  if (!route) {
    server_.log().Note(c->id, "unhandled universe message " + std::to_string(p.type()));
    return true;
  }
  (this->*route->handle)(c, p);
  return true;
}

void Universe::Login(Conn *c, const lv::CLVPacket &p) {
  const int32_t owner = p.GetInt(var::kLoginOwner);
  const std::string name = p.GetString(var::kLoginName);
  const std::string digest = p.GetString(var::kPrivilegeDigest);
  // Any earlier login on this connection ends first, so a failed attempt also leaves the client
  // logged out.
  Logout(c);
  auto refuse = [&](int rc) { Reply(server_, c, MSG_LOGIN, rc); };
  // The citizen is looked up only for a positive number. The order of the checks below decides
  // which refusal is sent: owner 0 with a bad name gets NUMBER_OUT_OF_RANGE.
  const CitizenConfig *z = owner > 0 ? server_.FindCitizen(owner) : nullptr;
  if (owner <= 0) return refuse(LV_RC_NUMBER_OUT_OF_RANGE);
  if (int rc = NameRule(name, false)) return refuse(rc);
  if (!z) return refuse(LV_RC_NO_SUCH_CITIZEN);
  if (!z->enabled) return refuse(LV_RC_CITIZEN_DISABLED);
  // The privilege password is checked when it is set, otherwise the citizen password. Only a
  // 32-character digest equal to lv::PasswordDigest of that secret passes, and failures go through
  // RefuseWrongPassword instead of the plain refusal.
  const std::string &secret = z->password.empty() ? z->citizen_password : z->password;
  if (digest.size() != 32 || digest != lv::PasswordDigest(secret)) {
    lv::CLVPacket r(MSG_LOGIN);
    r.AddInt(var::kReason, LV_RC_INVALID_PASSWORD);
    return server_.RefuseWrongPassword(c, r, "citizen " + std::to_string(owner));
  }
  // Logins are always shown in bracketed form. The identity check compares shown names without
  // regard to case, so "[Bob]" and "[BOB]" cannot both be logged in. The same pass counts this
  // citizen's existing bot logins.
  const std::string shown = "[" + name + "]";
  int bots = 0;
  for (const auto &[s, u] : sessions_) {
    if (strcasecmp(u.name.c_str(), shown.c_str()) == 0) return refuse(LV_RC_IDENTITY_ALREADY_IN_USE);
    if (u.citizen == owner && u.bot) ++bots;
  }
  // With bot_limit 2 and two logins already held, a third is refused. A limit of 0 refuses every
  // login for that citizen.
  if (bots >= z->bot_limit) return refuse(LV_RC_BOT_LIMIT_EXCEEDED);

  // The session is stored before the reply goes out, and the reply carries its number. The
  // universe attributes follow as a separate packet.
  UserSession u;
  u.session = server_.NewSession();
  u.citizen = owner;
  u.name = shown;
  u.bot = true;
  u.conn = c;
  c->session = u.session;
  sessions_[u.session] = u;

  lv::CLVPacket r(MSG_LOGIN);
  // Fields the server does not track are sent as 0.
  r.AddInt(var::kReason, 0);
  r.AddInt(var::kCitizenNumber, owner);
  r.AddInt(var::kCitizenBeta, 0);
  r.AddInt(var::kCitizenTrial, 0);
  r.AddInt(var::kCitizenTimeLeft, 0);
  r.AddInt(var::kCitizenPrivacy, 0);
  r.AddInt(var::kCitizenPavEnabled, 0);
  r.AddInt(var::kCitizenCavEnabled, 0);
  r.AddInt(var::kCitizenPwdExp, 0);
  r.AddInt(var::kSession, u.session);
  r.AddString(var::kCitizenName, shown);
  r.AddString(var::kLoginPrivilegeName, z->name);
  server_.Send(c, r);
  SendUniverseAttributes(c);
}

void Universe::SendUniverseAttributes(Conn *c) {
  // Built-in values go in first. Administrator settings then override every slot except build
  // number and time. The map sorts by slot, so attributes are sent in slot order. The time is the
  // server clock in seconds since the epoch.
  std::map<int, std::string> values = {{UniverseSlot(LV_UNIVERSE_ALLOW_TOURISTS), "Y"},
                                       {UniverseSlot(LV_UNIVERSE_BUILD_NUMBER), "132"},
                                       {UniverseSlot(LV_UNIVERSE_TIME), std::to_string(static_cast<long>(std::time(nullptr)))},
                                       {UniverseSlot(LV_UNIVERSE_WELCOME_MESSAGE), server_.config().welcome},
                                       {UniverseSlot(LV_UNIVERSE_USER_LIST_ENABLED), "Y"},
                                       {UniverseSlot(LV_UNIVERSE_NAME), server_.config().universe_name}};
  for (const auto &[index, value] : universe_settings_)
    if (!ServerKeepsUniverseSlot(index)) values[index] = value;
  lv::CLVPacket p(MSG_ATTRIBUTES);
  for (const auto &[index, value] : values) {
    if (UniverseSlotIsData(index)) p.AddData(static_cast<uint16_t>(index), value.data(), value.size());  // object password travels as bytes
    else p.AddString(static_cast<uint16_t>(index), value);
  }
  server_.Send(c, p);
}

void Universe::WorldLookup(Conn *c, const lv::CLVPacket &p) {
  // This handler is only reached with a login, so u is set. When no world matches the name, the
  // reply echoes the name that was asked for, with NO_SUCH_WORLD.
  UserSession *u = SessionOf(c);
  const std::string name = p.GetString(var::kWorldName);
  World *w = server_.FindWorld(name);
  lv::CLVPacket r(MSG_WORLD_LOOKUP);
  if (!w) {
    r.AddInt(var::kReason, LV_RC_NO_SUCH_WORLD);
    r.AddString(var::kWorldName, name);
    return server_.Send(c, r);
  }
  // The entry pass carries the login's identity into the world and expires 60000 ms after it is
  // issued, so the client has one minute to use the ticket.
  EntryPass pass;
  pass.session = u->session;
  pass.citizen = u->citizen;
  pass.name = u->name;
  pass.bot = u->bot;
  pass.expires_ms = server_.now_ms() + 60000;
  const std::string ticket = w->IssueTicket(pass);
  // The world is recorded for the user list even if the client never enters it.
  u->world = w->name();
  r.AddInt(var::kReason, 0);
  r.AddString(var::kWorldName, w->name());
  // The client is pointed at this server's bind address and the world's port.
  r.AddInt(var::kWorldServerAddress, static_cast<int32_t>(server_.bind_address()));
  r.AddInt(var::kWorldServerPort, w->port);
  r.AddData(var::kWorldTicket, ticket.data(), ticket.size());
  server_.Send(c, r);
}

// When z is null, only the reason is sent. online becomes 1 when any login belongs to this
// citizen.
void Universe::SendCitizen(Conn *c, const CitizenConfig *z, int rc) {
  lv::CLVPacket r(MSG_CITIZEN_INFO);
  r.AddInt(var::kReason, rc);
  if (z) {
    // The admin test applies to the asking connection, not to z. A non-administrator therefore
    // sees blank passwords and email even on their own record.
    const bool admin = IsAdmin(c);
    int32_t online = 0;
    for (const auto &[s, u] : sessions_) online = online || u.citizen == z->number;
    r.AddInt(var::kCitizenNumber, z->number);
    r.AddString(var::kCitizenName, z->name);
    r.AddString(var::kCitizenUrl, "");
    // Passwords go to administrators only.
    r.AddString(var::kCitizenPassword, admin ? z->citizen_password : "");
    r.AddString(var::kCitizenEmail, admin ? z->email : "");
    r.AddString(var::kCitizenComment, "");
    r.AddString(var::kCitizenPrivilegePassword, admin ? z->password : "");
    r.AddInt(var::kCitizenImmigrationTime, 0);
    r.AddInt(var::kCitizenExpirationTime, 0);
    r.AddInt(var::kCitizenLastLogin, 0);
    r.AddInt(var::kCitizenTotalTime, 0);
    r.AddInt(var::kCitizenBotLimit, z->bot_limit);
    r.AddInt(var::kCitizenBeta, 0);
    r.AddInt(var::kCitizenEnabled, z->enabled ? 1 : 0);
    r.AddInt(var::kCitizenTrial, 0);
    r.AddInt(var::kCitizenPrivacy, 0);
    r.AddInt(var::kCitizenOnlineState, online ? 1 : 0);
  }
  server_.Send(c, r);
}

// A name lookup keeps the last case-insensitive match, and a number lookup uses the server's
// lookup. Next and previous are walks by number for administrators only. With citizens 1, 4 and 9,
// asking from 4 gives 9 for next and 1 for previous. Next from 9 finds nothing and answers
// NO_SUCH_CITIZEN.
void Universe::CitizenLookup(Conn *c, const lv::CLVPacket &p) {
  const CitizenConfig *found = nullptr;
  switch (p.type()) {
    case MSG_CITIZEN_BY_NAME: {
      const std::string name = p.GetString(var::kCitizenName);
      for (const auto &z : server_.citizens())
        if (strcasecmp(z.name.c_str(), name.c_str()) == 0) found = &z;
      break;
    }
    case MSG_CITIZEN_BY_NUMBER:
      found = server_.FindCitizen(p.GetInt(var::kCitizenNumber));
      break;
    default: {
      if (!IsAdmin(c)) return SendCitizen(c, nullptr, LV_RC_UNAUTHORIZED);
      const int32_t from = p.GetInt(var::kCitizenNumber);
      const bool next = p.type() == MSG_CITIZEN_NEXT;
      for (const auto &z : server_.citizens()) {
        if (next ? z.number > from && (!found || z.number < found->number)
                 : z.number < from && (!found || z.number > found->number))
          found = &z;
      }
    }
  }
  SendCitizen(c, found, found ? 0 : LV_RC_NO_SUCH_CITIZEN);
}

// Handles add, change and delete. Each one writes to the store first and updates the in-memory
// list only when that write succeeds, so a failed write leaves both unchanged and is logged with
// the store's error.
void Universe::CitizenAdminChange(Conn *c, const lv::CLVPacket &p) {
  auto result = [&](int rc, int32_t number) {
    lv::CLVPacket r(MSG_CITIZEN_RESULT);
    r.AddInt(var::kReason, rc);
    r.AddInt(var::kCitizenNumber, number);
    server_.Send(c, r);
  };
  const int32_t number = p.GetInt(var::kCitizenNumber);
  const UserSession *u = SessionOf(c);
  const bool admin = IsAdmin(c);
  auto stored_failed = [&](int32_t n) {
    server_.log().Note(c->id, "store: " + server_.store().last_error());
    result(LV_RC_UNABLE_TO_UPDATE_CITIZEN, n);
  };
  auto find = [&](int32_t n) -> CitizenConfig * {
    for (auto &z : server_.citizens())
      if (z.number == n) return &z;
    return nullptr;
  };
  if (p.type() == MSG_CITIZEN_DELETE) {
    // Deleting needs an administrator. The record is erased from the list only after the store has
    // deleted it.
    if (!admin) return result(LV_RC_UNAUTHORIZED, number);
    for (auto it = server_.citizens().begin(); it != server_.citizens().end(); ++it)
      if (it->number == number) {
        if (!server_.store().DeleteCitizen(number)) return stored_failed(number);
        server_.citizens().erase(it);
        return result(0, number);
      }
    return result(LV_RC_NO_SUCH_CITIZEN, number);
  }
  const bool adding = p.type() == MSG_CITIZEN_ADD;
  // Non-administrators may change only their own record, and adding always needs an administrator.
  if (!admin && (adding || number != u->citizen)) return result(LV_RC_UNAUTHORIZED, number);
  const std::string name = p.GetString(var::kCitizenName);
  const std::string password = p.GetString(var::kCitizenPassword);
  const std::string privilege = p.GetString(var::kCitizenPrivilegePassword);
  if (int rc = NameRule(name, false)) return result(rc, number);
  // Each password may be empty or 4 to 16 bytes long. On change, an empty privilege password keeps
  // the stored one, while the citizen password is set to whatever was sent.
  if (!password.empty() && password.size() < 4) return result(LV_RC_CITIZEN_PASSWORD_TOO_SHORT, number);
  if (password.size() > 16) return result(LV_RC_CITIZEN_PASSWORD_TOO_LONG, number);
  if (!privilege.empty() && privilege.size() < 4) return result(LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT, number);
  if (privilege.size() > 16) return result(LV_RC_ACT_PASSWORD_TOO_LONG, number);
  if (number < 0) return result(LV_RC_NUMBER_OUT_OF_RANGE, number);
  // The name must not equal another citizen's name, ignoring case. Matching one's own record is
  // allowed, so a change that keeps the name passes.
  for (const auto &z : server_.citizens())
    if (z.number != number && strcasecmp(z.name.c_str(), name.c_str()) == 0) return result(LV_RC_NAME_ALREADY_USED, number);
  CitizenConfig *z = find(number);
  if (adding) {
    if (z) return result(LV_RC_NUMBER_ALREADY_USED, number);
    CitizenConfig n;
    n.number = number;
    // Number 0 asks for one above the highest number in use, or 1 when the list is empty. With
    // citizens 1, 3 and 7, the new citizen gets 8.
    if (n.number == 0) {
      n.number = 1;
      for (const auto &o : server_.citizens()) n.number = std::max(n.number, o.number + 1);
    }
    n.name = name;
    n.password = privilege;
    n.citizen_password = password;
    n.email = p.GetString(var::kCitizenEmail);
    n.enabled = true;
    if (!server_.store().PutCitizen(n)) return stored_failed(n.number);
    server_.citizens().push_back(n);
    return result(0, n.number);
  }
  if (!z) return result(LV_RC_NO_SUCH_CITIZEN, number);
  // The change is made on a copy, so the live record stays as it was if the store write fails.
  CitizenConfig changed = *z;
  changed.name = name;
  changed.citizen_password = password;
  if (!privilege.empty()) changed.password = privilege;
  changed.email = p.GetString(var::kCitizenEmail);
  if (admin) {
    // Only administrators change the enabled flag and the bot limit. The flag counts as set when
    // it arrives as either a nonzero int or a nonzero byte.
    changed.enabled = p.GetInt(var::kCitizenEnabled) != 0 || p.GetByte(var::kCitizenEnabled) != 0;
    changed.bot_limit = p.GetInt(var::kCitizenBotLimit);
  }
  if (!server_.store().PutCitizen(changed)) return stored_failed(number);
  *z = std::move(changed);
  result(0, number);
}

// Sends one packet per world, then an end packet saying no more follow. Rating is always 0 and
// status is always 1.
void Universe::WorldList(Conn *c, const lv::CLVPacket &p) {
  for (auto &w : server_.worlds()) {
    lv::CLVPacket r(MSG_WORLD_LIST);
    r.AddString(var::kWorldlistName, w->name());
    r.AddByte(var::kWorldlistRating, 0);
    r.AddByte(var::kWorldlistStatus, 1);
    r.AddInt(var::kWorldlistUsers, w->users());
    r.AddInt(var::kWorldlistBots, w->bots());
    server_.Send(c, r);
  }
  lv::CLVPacket e(MSG_WORLD_LIST_END);
  e.AddInt(var::kWorldListContinuation, 0);
  e.AddByte(var::kWorldlistMore, 0);
  e.AddInt(var::kReason, 0);
  server_.Send(c, e);
}

// Lists every login in the universe, numbered from 1 in map order. Bots show citizen 0 with their
// owner as the privilege number, and a login without a connection shows address 0.
void Universe::UserList(Conn *c, const lv::CLVPacket &p) {
  int id = 0;
  for (const auto &[s, u] : sessions_) {
    lv::CLVPacket r(MSG_USER_LIST);
    r.AddString(var::kUserlistName, u.name);
    r.AddString(var::kUserlistWorld, u.world);
    r.AddString(var::kUserlistEmail, "");
    r.AddByte(var::kUserlistState, 1);
    r.AddInt(var::kUserlistCitizen, u.bot ? 0 : u.citizen);
    r.AddInt(var::kUserlistPrivilege, u.citizen);
    r.AddInt(var::kUserlistAddress, static_cast<int32_t>(u.conn ? u.conn->peer : 0));
    r.AddInt(var::kUserlistId, ++id);
    server_.Send(c, r);
  }
  lv::CLVPacket e(MSG_USER_LIST_END);
  e.AddInt(var::kUserListContinuation, 0);
  e.AddByte(var::kUserlistMore, 0);
  e.AddInt(var::kReason, 0);
  server_.Send(c, e);
}

}  // namespace lvs
