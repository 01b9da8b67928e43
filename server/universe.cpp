// Universe requests: login, world lookup, citizens, lists.
#include <strings.h>

#include <ctime>
#include <map>

#include "lv.h"
#include "server.h"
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
    if (ch < 0x20 || ch == '"' || ch == '@' || (!allow_brackets && (ch == '[' || ch == ']')))
      return LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR;
  }
  return 0;
}

void Reply(Server &s, Conn *c, uint16_t type, int rc) {
  lv::CLVPacket p(type);
  p.AddInt(var::kReason, rc);
  s.Send(c, p);
}

}  // namespace

UserSession *Server::SessionOf(Conn *c) {
  if (!c->session) return nullptr;
  auto it = sessions_.find(c->session);
  return it == sessions_.end() ? nullptr : &it->second;
}

bool Server::IsAdmin(Conn *c) {
  const UserSession *u = SessionOf(c);
  if (!u) return false;
  const CitizenConfig *z = FindCitizen(u->citizen);
  return z && (z->admin || z->number == 1);
}

void Server::Logout(Conn *c) {
  if (c->session) sessions_.erase(c->session);
  c->session = 0;
}

bool Server::HandleUniverse(Conn *c, const lv::CLVPacket &p) {
  switch (p.type()) {
    case MSG_LOGIN:
      Login(c, p);
      return true;
    case MSG_PROBE_REPLY:
      return true;
    default:
      break;
  }
  if (!SessionOf(c)) {
    // Requests that need a login get "not logged in" where a reply exists.
    const uint16_t reply = p.type() == MSG_WORLD_LOOKUP                                    ? MSG_WORLD_LOOKUP
                           : (p.type() == MSG_CITIZEN_BY_NAME || p.type() == MSG_CITIZEN_BY_NUMBER) ? MSG_CITIZEN_INFO
                                                                                                     : 0;
    if (reply) Reply(*this, c, reply, LV_RC_NOT_LOGGED_IN);
    return true;
  }
  switch (p.type()) {
    case MSG_WORLD_LOOKUP: WorldLookup(c, p); break;
    case MSG_CITIZEN_BY_NAME:
    case MSG_CITIZEN_BY_NUMBER:
    case MSG_CITIZEN_NEXT:
    case MSG_CITIZEN_PREVIOUS: CitizenLookup(c, p); break;
    case MSG_CITIZEN_ADD:
    case MSG_CITIZEN_CHANGE:
    case MSG_CITIZEN_DELETE: CitizenAdminChange(c, p); break;
    case MSG_WORLD_LIST: WorldList(c, p); break;
    case MSG_USER_LIST: UserList(c, p); break;
    case MSG_ATTRIBUTES_CHANGE: UniverseAttributesChange(c, p); break;
    case MSG_LICENSE_ADD:
    case MSG_LICENSE_ATTRIBUTES:
    case MSG_LICENSE_CHANGE:
    case MSG_LICENSE_DELETE:
    case MSG_LICENSE_NEXT:
    case MSG_LICENSE_PREVIOUS: LicenseRequest(c, p); break;
    case MSG_EJECTION_ADD:
    case MSG_EJECTION_DELETE:
    case MSG_EJECTION_LOOKUP:
    case MSG_EJECTION_NEXT:
    case MSG_EJECTION_PREVIOUS: UniverseEjection(c, p); break;
    case MSG_BOTGRAM: Botgram(c, p); break;
    case MSG_JOIN:
    case MSG_JOIN_REPLY: Join(c, p); break;
    case MSG_CAV:
    case MSG_CAV_CHANGE:
    case MSG_CAV_DELETE: CavRequest(c, p); break;
    default:
      log_.Note(c->id, "unhandled universe message " + std::to_string(p.type()));
      break;
  }
  return true;
}

void Server::Login(Conn *c, const lv::CLVPacket &p) {
  const int32_t owner = p.GetInt(var::kLoginOwner);
  const std::string name = p.GetString(var::kLoginName);
  const std::string digest = p.GetString(var::kPrivilegeDigest);
  Logout(c);
  auto refuse = [&](int rc) { Reply(*this, c, MSG_LOGIN, rc); };
  const CitizenConfig *z = owner > 0 ? FindCitizen(owner) : nullptr;
  if (owner <= 0) return refuse(LV_RC_NUMBER_OUT_OF_RANGE);
  if (int rc = NameRule(name, false)) return refuse(rc);
  if (!z) return refuse(LV_RC_NO_SUCH_CITIZEN);
  if (!z->enabled) return refuse(LV_RC_CITIZEN_DISABLED);
  const std::string &secret = z->password.empty() ? z->citizen_password : z->password;
  if (digest.size() != 32 || digest != lv::PasswordDigest(secret)) return refuse(LV_RC_INVALID_PASSWORD);
  const std::string shown = "[" + name + "]";
  int bots = 0;
  for (const auto &[s, u] : sessions_) {
    if (strcasecmp(u.name.c_str(), shown.c_str()) == 0) return refuse(LV_RC_IDENTITY_ALREADY_IN_USE);
    if (u.citizen == owner && u.bot) ++bots;
  }
  if (bots >= z->bot_limit) return refuse(LV_RC_BOT_LIMIT_EXCEEDED);

  UserSession u;
  u.session = NewSession();
  u.citizen = owner;
  u.name = shown;
  u.bot = true;
  u.conn = c;
  c->session = u.session;
  sessions_[u.session] = u;

  lv::CLVPacket r(MSG_LOGIN);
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
  Send(c, r);
  SendUniverseAttributes(c);
}

void Server::SendUniverseAttributes(Conn *c) {
  std::map<int, std::string> values = {{0, "Y"},
                                       {5, "132"},
                                       {11, std::to_string(static_cast<long>(std::time(nullptr)))},
                                       {12, cfg_.welcome},
                                       {17, "Y"},
                                       {29, cfg_.universe_name}};
  for (const auto &[index, value] : universe_settings_)
    if (index != 5 && index != 11) values[index] = value;
  lv::CLVPacket p(MSG_ATTRIBUTES);
  for (const auto &[index, value] : values) {
    if (index == 25) p.AddData(25, value.data(), value.size());  // object password travels as bytes
    else p.AddString(static_cast<uint16_t>(index), value);
  }
  Send(c, p);
}

void Server::WorldLookup(Conn *c, const lv::CLVPacket &p) {
  UserSession *u = SessionOf(c);
  const std::string name = p.GetString(var::kWorldName);
  World *w = FindWorld(name);
  lv::CLVPacket r(MSG_WORLD_LOOKUP);
  if (!w) {
    r.AddInt(var::kReason, LV_RC_NO_SUCH_WORLD);
    r.AddString(var::kWorldName, name);
    return Send(c, r);
  }
  EntryPass pass;
  pass.session = u->session;
  pass.citizen = u->citizen;
  pass.name = u->name;
  pass.bot = u->bot;
  pass.expires_ms = now_ms_ + 60000;
  const std::string ticket = w->IssueTicket(pass);
  u->world = w->name();
  r.AddInt(var::kReason, 0);
  r.AddString(var::kWorldName, w->name());
  r.AddInt(var::kWorldServerAddress, static_cast<int32_t>(bind_addr_));
  r.AddInt(var::kWorldServerPort, w->port);
  r.AddData(var::kWorldTicket, ticket.data(), ticket.size());
  Send(c, r);
}

void Server::SendCitizen(Conn *c, const CitizenConfig *z, int rc) {
  lv::CLVPacket r(MSG_CITIZEN_INFO);
  r.AddInt(var::kReason, rc);
  if (z) {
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
  Send(c, r);
}

void Server::CitizenLookup(Conn *c, const lv::CLVPacket &p) {
  const CitizenConfig *found = nullptr;
  switch (p.type()) {
    case MSG_CITIZEN_BY_NAME: {
      const std::string name = p.GetString(var::kCitizenName);
      for (const auto &z : cfg_.citizens)
        if (strcasecmp(z.name.c_str(), name.c_str()) == 0) found = &z;
      break;
    }
    case MSG_CITIZEN_BY_NUMBER:
      found = FindCitizen(p.GetInt(var::kCitizenNumber));
      break;
    default: {
      if (!IsAdmin(c)) return SendCitizen(c, nullptr, LV_RC_UNAUTHORIZED);
      const int32_t from = p.GetInt(var::kCitizenNumber);
      const bool next = p.type() == MSG_CITIZEN_NEXT;
      for (const auto &z : cfg_.citizens) {
        if (next ? z.number > from && (!found || z.number < found->number)
                 : z.number < from && (!found || z.number > found->number))
          found = &z;
      }
    }
  }
  SendCitizen(c, found, found ? 0 : LV_RC_NO_SUCH_CITIZEN);
}

void Server::CitizenAdminChange(Conn *c, const lv::CLVPacket &p) {
  auto result = [&](int rc, int32_t number) {
    lv::CLVPacket r(MSG_CITIZEN_RESULT);
    r.AddInt(var::kReason, rc);
    r.AddInt(var::kCitizenNumber, number);
    Send(c, r);
  };
  const int32_t number = p.GetInt(var::kCitizenNumber);
  const UserSession *u = SessionOf(c);
  const bool admin = IsAdmin(c);
  auto stored_failed = [&](int32_t n) {
    log_.Note(c->id, "store: " + store_.last_error());
    result(LV_RC_UNABLE_TO_UPDATE_CITIZEN, n);
  };
  auto find = [&](int32_t n) -> CitizenConfig * {
    for (auto &z : cfg_.citizens)
      if (z.number == n) return &z;
    return nullptr;
  };
  if (p.type() == MSG_CITIZEN_DELETE) {
    if (!admin) return result(LV_RC_UNAUTHORIZED, number);
    for (auto it = cfg_.citizens.begin(); it != cfg_.citizens.end(); ++it)
      if (it->number == number) {
        if (!store_.DeleteCitizen(number)) return stored_failed(number);
        cfg_.citizens.erase(it);
        return result(0, number);
      }
    return result(LV_RC_NO_SUCH_CITIZEN, number);
  }
  const bool adding = p.type() == MSG_CITIZEN_ADD;
  if (!admin && (adding || number != u->citizen)) return result(LV_RC_UNAUTHORIZED, number);
  const std::string name = p.GetString(var::kCitizenName);
  const std::string password = p.GetString(var::kCitizenPassword);
  const std::string privilege = p.GetString(var::kCitizenPrivilegePassword);
  if (int rc = NameRule(name, false)) return result(rc, number);
  if (!password.empty() && password.size() < 4) return result(LV_RC_CITIZEN_PASSWORD_TOO_SHORT, number);
  if (password.size() > 16) return result(LV_RC_CITIZEN_PASSWORD_TOO_LONG, number);
  if (!privilege.empty() && privilege.size() < 4) return result(LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT, number);
  if (privilege.size() > 16) return result(LV_RC_ACT_PASSWORD_TOO_LONG, number);
  if (number < 0) return result(LV_RC_NUMBER_OUT_OF_RANGE, number);
  for (const auto &z : cfg_.citizens)
    if (z.number != number && strcasecmp(z.name.c_str(), name.c_str()) == 0) return result(LV_RC_NAME_ALREADY_USED, number);
  CitizenConfig *z = find(number);
  if (adding) {
    if (z) return result(LV_RC_NUMBER_ALREADY_USED, number);
    CitizenConfig n;
    n.number = number;
    if (n.number == 0) {
      n.number = 1;
      for (const auto &o : cfg_.citizens) n.number = std::max(n.number, o.number + 1);
    }
    n.name = name;
    n.password = privilege;
    n.citizen_password = password;
    n.email = p.GetString(var::kCitizenEmail);
    n.enabled = true;
    if (!store_.PutCitizen(n)) return stored_failed(n.number);
    cfg_.citizens.push_back(n);
    return result(0, n.number);
  }
  if (!z) return result(LV_RC_NO_SUCH_CITIZEN, number);
  CitizenConfig changed = *z;
  changed.name = name;
  changed.citizen_password = password;
  if (!privilege.empty()) changed.password = privilege;
  changed.email = p.GetString(var::kCitizenEmail);
  if (admin) {
    changed.enabled = p.GetInt(var::kCitizenEnabled) != 0 || p.GetByte(var::kCitizenEnabled) != 0;
    changed.bot_limit = p.GetInt(var::kCitizenBotLimit);
  }
  if (!store_.PutCitizen(changed)) return stored_failed(number);
  *z = std::move(changed);
  result(0, number);
}

void Server::WorldList(Conn *c, const lv::CLVPacket &p) {
  for (auto &w : worlds_) {
    lv::CLVPacket r(MSG_WORLD_LIST);
    r.AddString(var::kWorldlistName, w->name());
    r.AddByte(var::kWorldlistRating, 0);
    r.AddByte(var::kWorldlistStatus, 1);
    r.AddInt(var::kWorldlistUsers, w->users());
    r.AddInt(var::kWorldlistBots, w->bots());
    Send(c, r);
  }
  lv::CLVPacket e(MSG_WORLD_LIST_END);
  e.AddInt(var::kWorldListContinuation, 0);
  e.AddByte(var::kWorldlistMore, 0);
  e.AddInt(var::kReason, 0);
  Send(c, e);
}

void Server::UserList(Conn *c, const lv::CLVPacket &p) {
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
    Send(c, r);
  }
  lv::CLVPacket e(MSG_USER_LIST_END);
  e.AddInt(var::kUserListContinuation, 0);
  e.AddByte(var::kUserlistMore, 0);
  e.AddInt(var::kReason, 0);
  Send(c, e);
}

}  // namespace lvs
