// Universe requests beyond logins and citizens: licences, universe-wide
// ejections, universe settings, botgrams, joins and custom avatars.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "lv.h"
#include "server.h"
#include "universe.h"
#include "wire/message_catalog.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Lower-cases each byte with std::tolower. Licence keys pass through this, so "Alpha" and "ALPHA"
// name the same licence.
std::string Lower(std::string s) {
  for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Reads a flag that clients may send either as an int or as a byte: the int when one is present
// with that type, otherwise the byte.
int32_t Small(const lv::CLVPacket &p, uint16_t id) { return p.Find(id, lv::VAR_INT) ? p.GetInt(id) : p.GetByte(id); }

}  // namespace

// Sends to each login of the citizen that has a connection. When none is online, nothing is sent
// and no error is raised.
void Universe::SendToCitizen(int32_t citizen, lv::CLVPacket &p) {
  for (auto &[s, u] : sessions_)
    if (u.citizen == citizen && u.conn) server_.Send(u.conn, p);
}

void Universe::LicenseRequest(Conn *c, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  const std::string name = p.GetString(var::kWorldName);
  // Requests marked here are answered with a licence record in MSG_LICENSE_INFO, and all others
  // with MSG_LICENSE_RESULT. Even a refusal uses the reply type the client expects.
  const bool record = type == MSG_LICENSE_ATTRIBUTES || type == MSG_LICENSE_NEXT || type == MSG_LICENSE_PREVIOUS;
  auto result = [&](int rc) {
    lv::CLVPacket r(MSG_LICENSE_RESULT);
    r.AddString(var::kWorldName, name);
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  auto info = [&](const License *l, int rc) {
    lv::CLVPacket r(MSG_LICENSE_INFO);
    if (l) {
      r.AddString(var::kWorldName, l->name);
      r.AddString(var::kLicensePassword, l->password);
      r.AddString(var::kLicenseEmail, l->email);
      r.AddString(var::kLicenseComment, l->comment);
      r.AddString(var::kLicenseXferShowRights, l->rights);
      r.AddInt(var::kLicenseCreationTime, l->created);
      r.AddInt(var::kLicenseExpirationTime, l->expires);
      r.AddInt(var::kLicenseHidden, l->hidden);
      r.AddInt(var::kLicenseAllowTourists, l->tourists);
      r.AddInt(var::kLicenseUsers, l->users);
      r.AddInt(var::kLicenseRange, l->range);
      r.AddInt(var::kLicenseVoip, l->voip);
      r.AddInt(var::kLicensePlugins, l->plugins);
      r.AddInt(var::kLicenseShop, l->shop);
      r.AddInt(var::kLicenseOwner, l->owner);
    }
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  if (!IsAdmin(c)) return record ? info(nullptr, LV_RC_UNAUTHORIZED) : result(LV_RC_UNAUTHORIZED);
  const std::string key = Lower(name);
  auto it = licenses_.find(key);
  switch (type) {
    case MSG_LICENSE_ATTRIBUTES:
      return it == licenses_.end() ? info(nullptr, LV_RC_NO_SUCH_LICENSE) : info(&it->second, 0);
    case MSG_LICENSE_NEXT: {
      // Next and previous walk licences in key order starting from the given name, which need not
      // exist. With alpha, beta and gamma stored, "Beta" gives gamma for next and alpha for
      // previous. An empty name gives alpha for next.
      auto n = licenses_.upper_bound(key);
      return n == licenses_.end() ? info(nullptr, LV_RC_NO_SUCH_LICENSE) : info(&n->second, 0);
    }
    case MSG_LICENSE_PREVIOUS: {
      auto n = licenses_.lower_bound(key);
      if (n == licenses_.begin()) return info(nullptr, LV_RC_NO_SUCH_LICENSE);
      return info(&std::prev(n)->second, 0);
    }
    // Delete applies no name-length checks and needs only an existing key.
    case MSG_LICENSE_DELETE:
      if (it == licenses_.end()) return result(LV_RC_NO_SUCH_LICENSE);
      licenses_.erase(it);
      return result(0);
    default:
      break;
  }
  // Only add and change reach this point. Their names must be 2 to 8 bytes long.
  if (name.size() < 2) return result(LV_RC_WORLD_TOO_SHORT);
  if (name.size() > 8) return result(LV_RC_LICENSE_WORLD_TOO_LONG);
  if (type == MSG_LICENSE_ADD && it != licenses_.end()) return result(LV_RC_WORLD_ALREADY_EXISTS);
  if (type == MSG_LICENSE_CHANGE && it == licenses_.end()) return result(LV_RC_NO_SUCH_LICENSE);
  // Add creates the entry, while change finds the existing one and keeps its creation time. Every
  // other field is overwritten from the packet.
  License &l = licenses_[key];
  if (type == MSG_LICENSE_ADD) l.created = static_cast<int32_t>(std::time(nullptr));
  // The stored name keeps the case it was last sent with, while the key stays lower case.
  l.name = name;
  l.password = p.GetString(var::kLicensePassword);
  l.email = p.GetString(var::kLicenseEmail);
  l.comment = p.GetString(var::kLicenseComment);
  l.rights = p.GetString(var::kLicenseXferShowRights);
  l.expires = p.GetInt(var::kLicenseExpirationTime);
  l.hidden = Small(p, var::kLicenseHidden);
  l.tourists = Small(p, var::kLicenseAllowTourists);
  l.users = p.GetInt(var::kLicenseUsers);
  l.range = p.GetInt(var::kLicenseRange);
  l.voip = Small(p, var::kLicenseVoip);
  l.plugins = Small(p, var::kLicensePlugins);
  l.shop = Small(p, var::kLicenseShop);
  l.owner = p.GetInt(var::kLicenseOwner);
  result(0);
}

// Universe-wide ejections by address: administrators only.
void Universe::UniverseEjection(Conn *c, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  // The address arrives as an int and is used as an unsigned key, so next and previous walk
  // addresses in unsigned order.
  const uint32_t address = static_cast<uint32_t>(p.GetInt(var::kEjectionAddress));
  auto result = [&](int rc) {
    lv::CLVPacket r(MSG_EJECTION_RESULT);
    r.AddInt(var::kEjectionAddress, static_cast<int32_t>(address));
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  auto record = [&](uint32_t at, const UniverseEjectionRecord *e, int rc) {
    lv::CLVPacket r(MSG_EJECTION);
    if (e) {
      r.AddInt(var::kEjectionAddress, static_cast<int32_t>(at));
      r.AddInt(var::kEjectionCreationTime, e->created);
      r.AddInt(var::kEjectionExpirationTime, e->expires);
      r.AddString(var::kEjectionComment, e->comment);
    }
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  const bool isRecord = type == MSG_EJECTION_LOOKUP || type == MSG_EJECTION_NEXT || type == MSG_EJECTION_PREVIOUS;
  if (!IsAdmin(c)) return isRecord ? record(0, nullptr, LV_RC_UNAUTHORIZED) : result(LV_RC_UNAUTHORIZED);
  auto it = universe_ejections_.find(address);
  switch (type) {
    // Adding at an address that already has an ejection replaces it with a fresh creation time
    // instead of failing.
    case MSG_EJECTION_ADD: {
      UniverseEjectionRecord &e = universe_ejections_[address];
      e.created = static_cast<int32_t>(std::time(nullptr));
      e.expires = p.GetInt(var::kEjectionExpirationTime);
      e.comment = p.GetString(var::kEjectionComment);
      return result(0);
    }
    case MSG_EJECTION_DELETE:
      if (it == universe_ejections_.end()) return result(LV_RC_NO_SUCH_EJECTION);
      universe_ejections_.erase(it);
      return result(0);
    case MSG_EJECTION_LOOKUP:
      return it == universe_ejections_.end() ? record(0, nullptr, LV_RC_NO_SUCH_EJECTION)
                                              : record(it->first, &it->second, 0);
    case MSG_EJECTION_NEXT: {
      auto n = universe_ejections_.upper_bound(address);
      return n == universe_ejections_.end() ? record(0, nullptr, LV_RC_NO_SUCH_EJECTION)
                                             : record(n->first, &n->second, 0);
    }
    // Only MSG_EJECTION_PREVIOUS reaches here. It answers with the largest address below the given
    // one.
    default: {
      auto n = universe_ejections_.lower_bound(address);
      if (n == universe_ejections_.begin()) return record(0, nullptr, LV_RC_NO_SUCH_EJECTION);
      --n;
      return record(n->first, &n->second, 0);
    }
  }
}

// Administrators change the universe settings; everybody logged in hears them.
void Universe::UniverseAttributesChange(Conn *c, const lv::CLVPacket &p) {
  // A refused change gets no reply packet, only a log note.
  if (!IsAdmin(c)) {
    server_.log().Note(c->id, "universe attributes change refused: not an administrator");
    return;
  }
  for (const lv::CLVPacketVar &v : p.vars()) {
    // Ids beyond the slot count and server-kept slots are skipped. Data is accepted only for data
    // slots and is cut to 255 bytes, strings are accepted up to 1000 bytes, and any other variable
    // is ignored without error.
    if (v.id >= kUniverseAttributeSlots || ServerKeepsUniverseSlot(v.id)) continue;
    if (v.type == lv::VAR_DATA && UniverseSlotIsData(v.id)) {
      universe_settings_[v.id] = std::string(reinterpret_cast<const char *>(v.Data()), std::min<uint32_t>(v.length, 255));
    } else if (v.type == lv::VAR_STRING && v.length <= 1000) {
      universe_settings_[v.id] = p.GetString(v.id);
    }
  }
  // Every login with a connection, the sender included, receives the full attribute set again.
  for (auto &[s, u] : sessions_)
    if (u.conn) SendUniverseAttributes(u.conn);
}

// Botgrams go to every login of the addressed citizen.
void Universe::Botgram(Conn *c, const lv::CLVPacket &p) {
  // The route needs a login, so from is set. The checks run in order: text of 1 to 1000 bytes,
  // then an existing citizen, then at least one login held by that citizen.
  const UserSession *from = SessionOf(c);
  const int32_t to = p.GetInt(var::kBotgramTo);
  const std::string text = p.GetString(var::kBotgramText);
  int rc = 0;
  if (text.empty() || text.size() > 1000) rc = LV_RC_MESSAGE_LENGTH_BAD;
  else if (!server_.FindCitizen(to)) rc = LV_RC_NO_SUCH_CITIZEN;
  else {
    bool online = false;
    for (const auto &[s, u] : sessions_) online = online || u.citizen == to;
    if (!online) rc = LV_RC_NOT_LOGGED_IN;
  }
  if (rc == 0) {
    lv::CLVPacket m(MSG_BOTGRAM);
    m.AddString(var::kBotgramText, text);
    m.AddString(var::kBotgramFromName, from->name);
    m.AddInt(var::kBotgramType, p.GetInt(var::kBotgramType));
    m.AddInt(var::kBotgramFrom, from->citizen);
    SendToCitizen(to, m);
  }
  // The sender always gets a result, whether or not anything was delivered.
  lv::CLVPacket r(MSG_BOTGRAM_RESULT);
  r.AddInt(var::kReason, rc);
  server_.Send(c, r);
}

// Join requests and answers are relayed between citizens.
void Universe::Join(Conn *c, const lv::CLVPacket &p) {
  // Requests and answers are relayed under the same message type. The citizen number is replaced
  // by the sender's, so the receiver knows whom to answer. The sender gets no reply, and nothing
  // happens when the addressee has no login.
  const UserSession *from = SessionOf(c);
  const int32_t to = p.GetInt(var::kCitizenNumber);
  lv::CLVPacket m(p.type());
  m.AddInt(var::kCitizenNumber, from->citizen);
  if (p.type() == MSG_JOIN) {
    m.AddString(var::kCitizenName, from->name);
  } else {
    m.AddInt(var::kReason, p.GetInt(var::kReason));
    m.AddString(var::kWorldName, p.GetString(var::kWorldName));
    // An answer also carries the reason, the world and the position, each copied from the request.
    for (uint16_t id : {var::kX, var::kY, var::kZ, var::kYaw}) m.AddInt(id, p.GetInt(id));
  }
  SendToCitizen(to, m);
}

// Custom avatar definitions per (citizen, session); only one's own may change.
void Universe::CavRequest(Conn *c, const lv::CLVPacket &p) {
  const UserSession *u = SessionOf(c);
  const int32_t citizen = p.GetInt(var::kCavCitizen), session = p.GetInt(var::kCavSession);
  const auto key = std::make_pair(citizen, session);
  // Reading a definition needs only a login, and works for any citizen and session.
  if (p.type() == MSG_CAV) {
    lv::CLVPacket r(MSG_CAV);
    r.AddInt(var::kCavCitizen, citizen);
    r.AddInt(var::kCavSession, session);
    auto it = cavs_.find(key);
    if (it != cavs_.end()) r.AddData(var::kCavDefinition, it->second.data(), it->second.size());
    r.AddInt(var::kReason, it == cavs_.end() ? LV_RC_NO_SUCH_CAV_TEMPLATE : 0);
    return server_.Send(c, r);
  }
  int rc = 0;
  // Change and delete need the definition's citizen to be the sender's own, or the sender to be an
  // administrator.
  if (citizen != u->citizen && !IsAdmin(c)) rc = LV_RC_UNAUTHORIZED;
  else if (p.type() == MSG_CAV_CHANGE) {
    std::vector<uint8_t> definition;
    p.GetData(var::kCavDefinition, &definition);
    // An empty definition is refused rather than stored.
    if (definition.empty()) rc = LV_RC_INVALID_ARGUMENT;
    else cavs_[key] = std::move(definition);
  } else if (cavs_.erase(key) == 0) {
    rc = LV_RC_NO_SUCH_CAV_TEMPLATE;
  }
  if (rc == 0) {
    lv::CLVPacket n(MSG_CAV_DEFINITION_CHANGE);
    n.AddInt(var::kCavCitizen, citizen);
    n.AddInt(var::kCavSession, session);
    // Other logins are told which definition changed. The sender learns the outcome from the
    // result packet instead.
    for (auto &[s, o] : sessions_)
      if (o.conn && o.conn != c) server_.Send(o.conn, n);
  }
  lv::CLVPacket r(MSG_CAV_RESULT);
  r.AddInt(var::kCavCitizen, citizen);
  r.AddInt(var::kCavSession, session);
  r.AddInt(var::kReason, rc);
  server_.Send(c, r);
}

}  // namespace lvs
