#include "world.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "lv.h"
#include "server.h"
#include "wire/crypto.h"
#include "wire/message_catalog.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Settings whose server default differs from the client's: nobody may eject,
// take land or speak to everybody until the configuration says so. Worlds
// report a current build (16) unless configured as an old one.
const std::map<int, std::string> kServerDefaults = {{16, "132"}, {42, ""}, {43, ""}, {78, ""}};
// Settings clients may not change: stamps and counters the server keeps.
bool ReadOnlySetting(int index) {
  return index == 16 || index == 38 || index == 48 || index == 73 || index == 82 || index == 111;
}
bool IsPasswordSetting(int index) { return index == 74 || index == 153; }
// Rights setting of each Right, in the order of the enum, and the list kind
// it is evaluated as.
constexpr int kRightSetting[] = {15, 17, 42, 43, 46, 78, 105, 155};
constexpr int kRightKind[] = {lv::CRightsList::kBots,  lv::CRightsList::kBuild,          lv::CRightsList::kEject,
                              lv::CRightsList::kEminentDomain, lv::CRightsList::kEnter, lv::CRightsList::kPublicSpeaker,
                              lv::CRightsList::kSpeak, lv::CRightsList::kTerrain};

constexpr size_t kMaxChat = 1000;
constexpr size_t kMaxObjectText = 255;
constexpr size_t kMaxObjectAction = 1000;
constexpr size_t kMaxObjectData = 4093;
// An answer to a query or cell walk stops growing here (the client asks for
// the rest): large objects reach the connection's output limit long before
// the object budget.
constexpr size_t kMaxAnswerBytes = kMaxQueuedOutput / 4;

std::string Hex(const std::vector<uint8_t> &b) {
  static const char *d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) s += d[x >> 4], s += d[x & 15];
  return s;
}
std::vector<uint8_t> Unhex(const std::string &s) {
  std::vector<uint8_t> out;
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : -1; };
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const int a = v(s[i]), b = v(s[i + 1]);
    if (a < 0 || b < 0) break;
    out.push_back(static_cast<uint8_t>(a * 16 + b));
  }
  return out;
}

int32_t NameKey(const std::string &name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
  return static_cast<int32_t>(h & 0x7fffffff);
}

}  // namespace

bool Avatar::Sees(int32_t s) const { return std::binary_search(sees.begin(), sees.end(), s); }
void Avatar::See(int32_t s) {
  auto it = std::lower_bound(sees.begin(), sees.end(), s);
  if (it == sees.end() || *it != s) sees.insert(it, s);
}
void Avatar::Unsee(int32_t s) {
  auto it = std::lower_bound(sees.begin(), sees.end(), s);
  if (it != sees.end() && *it == s) sees.erase(it);
}

World::World(Server &server, const WorldConfig &cfg) : server_(server), cfg_(cfg) {}

void World::Load() {
  Store &st = server_.store();
  settings_ = kServerDefaults;
  for (const auto &[k, v] : cfg_.settings) settings_[k] = v;
  if (st.HasSettings(cfg_.name))
    for (const auto &[k, v] : st.LoadSettings(cfg_.name)) settings_[k] = v;
  RebuildRights();
  for (const auto &[key, seq] : st.LoadCells(cfg_.name)) {
    cells_[key].seq = seq;
    seq_ = std::max(seq_, seq);
    int32_t &s = sector_seq_[{lv::SectorOfCell(key.first), lv::SectorOfCell(key.second)}];
    s = std::max(s, seq);
  }
  for (ObjectRecord &o : st.LoadObjects(cfg_.name)) {
    next_object_id_ = std::max(next_object_id_, o.id + 1);
    Place(o);
    objects_[o.id] = std::move(o);
  }
  ejections_ = st.LoadEjections(cfg_.name);
  cavs_ = st.LoadCavs(cfg_.name);
  LoadTerrain();
}

// ---------------------------------------------------------------------------
// Settings and rights

std::string World::Setting(int index) const {
  auto it = settings_.find(index);
  if (it != settings_.end()) return it->second;
  switch (index) {
    case 2: case 8: return "Y";
    case 15: case 17: case 46: case 105: case 106: case 107: case 113: case 148: case 155: return "*";
    default: return "";
  }
}

bool World::SettingBool(int index) const {
  const std::string v = Setting(index);
  return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
}

void World::RebuildRights() {
  for (int r = 0; r < kRightCount; ++r) rights_[r].Parse(Setting(kRightSetting[r]));
  caretakers_.Parse(cfg_.caretakers);
}

bool World::Caretaker(int32_t citizen) const {
  return citizen > 0 && caretakers_.Grants(citizen, lv::CRightsList::kScratch);
}

bool World::Has(Right r, int32_t citizen) const {
  if (r == kSpeakerR) return rights_[r].Grants(citizen, kRightKind[r]);
  return Caretaker(citizen) || rights_[r].Grants(citizen, kRightKind[r]);
}

void World::SendAttributes(Conn *c) {
  lv::CLVPacket p(MSG_ATTRIBUTES);
  for (const auto &[idx, value] : settings_) {
    if (IsPasswordSetting(idx)) {
      const auto bytes = Unhex(value);
      if (!bytes.empty()) p.AddData(static_cast<uint16_t>(idx), bytes.data(), bytes.size());
    } else {
      p.AddString(static_cast<uint16_t>(idx), value);
    }
  }
  p.AddString(73, std::to_string(objects_.size()));  // object count
  server_.Send(c, p);
}

void World::SendCapabilities(Conn *c, const Avatar &a) {
  const int32_t n = a.citizen;
  const bool caretaker = Caretaker(n);
  const bool caps[kWorldCapabilitySlots] = {Has(kBuildR, n), caretaker,       Has(kEjectR, n),  Has(kEminentR, n),
                                            Has(kSpeakerR, n), Has(kSpeakR, n), n == 1};
  lv::CLVPacket p(MSG_WORLD_CAPABILITIES);
  for (int i = 0; i < kWorldCapabilitySlots; ++i) p.AddString(static_cast<uint16_t>(i), caps[i] ? "Y" : "N");
  server_.Send(c, p);
}

// ---------------------------------------------------------------------------
// Entry

std::string World::IssueTicket(const EntryPass &pass) {
  uint8_t raw[24];
  if (!lv::CryptoRandom(raw, sizeof raw)) {
    for (auto &b : raw) b = static_cast<uint8_t>(std::rand());
  }
  const std::string ticket(reinterpret_cast<const char *>(raw), sizeof raw);
  tickets_[ticket] = pass;
  return ticket;
}

int World::users() const {
  int n = 0;
  for (const auto &[s, a] : avatars_) n += !a->bot;
  return n;
}

int World::bots() const {
  int n = 0;
  for (const auto &[s, a] : avatars_) n += a->bot;
  return n;
}

bool World::Ejected(int32_t key_citizen, uint32_t name_key, int64_t now_s) {
  for (auto it = ejections_.begin(); it != ejections_.end();) {
    if (it->expires != 0 && it->expires <= now_s) {
      server_.store().DeleteEjection(cfg_.name, it->type, it->key);
      it = ejections_.erase(it);
      continue;
    }
    if ((it->type == 1 && key_citizen > 0 && it->key == key_citizen) ||
        (it->type == 3 && it->key == static_cast<int32_t>(name_key)))
      return true;
    ++it;
  }
  return false;
}

void World::HandleEnter(Conn *c, const lv::CLVPacket &p) {
  auto refuse = [&](int rc) {
    lv::CLVPacket r(MSG_ENTER);
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  std::vector<uint8_t> ticket;
  p.GetData(var::kWorldTicket, &ticket);
  auto it = tickets_.find(std::string(ticket.begin(), ticket.end()));
  if (it == tickets_.end() || it->second.expires_ms < server_.now_ms() ||
      it->second.session != p.GetInt(var::kSession))
    return refuse(LV_RC_IMPOSTER);
  const EntryPass pass = it->second;
  tickets_.erase(it);  // single use, whatever happens next
  if (FindBySession(pass.session)) return refuse(LV_RC_IDENTITY_ALREADY_IN_USE);
  const int32_t key = pass.bot ? 0 : pass.citizen;
  if (Ejected(key, static_cast<uint32_t>(NameKey(pass.name)), std::time(nullptr))) return refuse(LV_RC_EJECTED);
  if (!Has(kEnterR, pass.citizen) || (pass.bot && !Has(kBotsR, pass.citizen))) return refuse(LV_RC_NOT_WELCOME);
  int32_t capacity = cfg_.capacity;
  const int32_t max_users = std::atoi(Setting(71).c_str());
  if (max_users > 0 && (capacity == 0 || max_users < capacity)) capacity = max_users;
  if (capacity > 0 && static_cast<int32_t>(avatars_.size()) >= capacity) return refuse(LV_RC_WORLD_FULL);

  auto a = std::make_unique<Avatar>();
  a->session = pass.session;
  a->name = pass.name;
  a->citizen = pass.citizen;
  a->privilege = pass.citizen;
  a->bot = pass.bot;
  a->address = c->peer;
  a->conn = c;
  Avatar *raw = a.get();
  avatars_[a->session] = std::move(a);
  c->avatar = raw;
  SendAttributes(c);
  SendCapabilities(c, *raw);
  lv::CLVPacket r(MSG_ENTER);
  r.AddInt(var::kReason, 0);
  server_.Send(c, r);
  UpdateSight(*raw, false);
}

Avatar *World::Arrive(const std::string &name, int32_t citizen, bool bot, bool tourist, int32_t x, int32_t y,
                      int32_t z, int32_t yaw, Conn *conn) {
  if (FindByName(name) || Ejected(bot || tourist ? 0 : citizen, static_cast<uint32_t>(NameKey(name)), std::time(nullptr)))
    return nullptr;
  auto a = std::make_unique<Avatar>();
  a->session = server_.NewSession();
  a->name = name;
  a->citizen = citizen;
  a->privilege = citizen;
  a->bot = bot;
  a->tourist = tourist;
  a->x = x, a->y = y, a->z = z, a->yaw = yaw;
  a->address = server_.bind_address();
  a->conn = conn;
  Avatar *raw = a.get();
  avatars_[a->session] = std::move(a);
  UpdateSight(*raw, false);
  return raw;
}

Avatar *World::FindByName(const std::string &name) {
  for (auto &[s, a] : avatars_)
    if (strcasecmp(a->name.c_str(), name.c_str()) == 0) return a.get();
  return nullptr;
}

Avatar *World::FindBySession(int32_t session) {
  auto it = avatars_.find(session);
  return it == avatars_.end() ? nullptr : it->second.get();
}

void World::Remove(std::unordered_map<int32_t, std::unique_ptr<Avatar>>::iterator it) {
  Avatar &gone = *it->second;
  for (auto &[s, b] : avatars_) {
    if (b.get() == &gone || !b->Sees(gone.session)) continue;
    SendAvatar(*b, gone, MSG_AVATAR_DELETE);
    b->Unsee(gone.session);
  }
  if (gone.conn) gone.conn->avatar = nullptr;
  avatars_.erase(it);
}

void World::Leave(int32_t session) {
  auto it = avatars_.find(session);
  if (it != avatars_.end()) Remove(it);
}

void World::ConnectionClosed(Conn *c) {
  if (c->avatar) Leave(c->avatar->session);
}

void World::Tick(int64_t now_ms) {
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    if (it->second.expires_ms < now_ms) it = tickets_.erase(it);
    else ++it;
  }
}

// ---------------------------------------------------------------------------
// Avatars in sight

bool World::InSight(const Avatar &a, const Avatar &b) const {
  if (cfg_.sight <= 0) return true;
  const double dx = static_cast<double>(a.x) - b.x, dz = static_cast<double>(a.z) - b.z;
  return dx * dx + dz * dz <= static_cast<double>(cfg_.sight) * cfg_.sight;
}

void World::SendTo(const Avatar &a, lv::CLVPacket &p) {
  if (a.conn) server_.Send(a.conn, p);
}

// Avatar notices wait a moment to travel with others (Server::Notice).
void World::SendAvatar(Avatar &to, const Avatar &about, uint16_t type) {
  if (!to.conn) return;
  lv::CLVPacket p(type);
  p.AddString(var::kAvatarName, about.name);
  p.AddInt(var::kAvatarSession, about.session);
  if (type != MSG_AVATAR_DELETE) {
    p.AddInt(var::kX, about.x);
    p.AddInt(var::kY, about.y);
    p.AddInt(var::kZ, about.z);
    p.AddInt(var::kYaw, about.yaw);
    p.AddInt(var::kAvatarPitch, about.pitch);
    p.AddInt(var::kAvatarType, about.type);
    p.AddInt(var::kAvatarGesture, about.gesture);
    p.AddInt(var::kAvatarZone, about.zone);
    p.AddInt(var::kAvatarState, about.state);
    if (type == MSG_AVATAR_ADD) {
      p.AddInt(var::kAvatarVersion, 0);
      p.AddInt(var::kAvatarCitizen, about.bot ? 0 : about.citizen);
      p.AddInt(var::kAvatarPrivilege, about.privilege);
    } else {
      p.AddInt(var::kAvatarFlags, 0);
      p.AddInt(var::kAvatarLock, 0);
    }
  }
  server_.Notice(to.conn, std::move(p));
}

void World::UpdateSight(Avatar &a, bool moved) {
  for (auto &[s, bp] : avatars_) {
    Avatar &b = *bp;
    if (&b == &a) continue;
    if (InSight(a, b)) {
      if (!a.Sees(b.session)) SendAvatar(a, b, MSG_AVATAR_ADD), a.See(b.session);
      if (!b.Sees(a.session)) SendAvatar(b, a, MSG_AVATAR_ADD), b.See(a.session);
      else if (moved) SendAvatar(b, a, MSG_AVATAR_CHANGE);
    } else {
      if (a.Sees(b.session)) SendAvatar(a, b, MSG_AVATAR_DELETE), a.Unsee(b.session);
      if (b.Sees(a.session)) SendAvatar(b, a, MSG_AVATAR_DELETE), b.Unsee(a.session);
    }
  }
}

void World::Move(Avatar &a, int32_t x, int32_t y, int32_t z, int32_t yaw) {
  a.x = x, a.y = y, a.z = z, a.yaw = yaw;
  UpdateSight(a, true);
}

// ---------------------------------------------------------------------------
// Chat

void World::SendChat(Avatar &to, const Avatar &from, const std::string &text, int32_t chat_type) {
  if (!to.conn) return;
  lv::CLVPacket p(MSG_SAY);
  p.AddString(var::kChatMessage, text);
  p.AddString(var::kAvatarName, from.name);
  p.AddInt(var::kAvatarSession, from.session);
  p.AddInt(var::kAvatarCitizen, from.bot ? 0 : from.citizen);
  p.AddInt(var::kChatType, chat_type);
  p.AddInt(var::kChatChannel, 1);
  server_.Send(to.conn, p);
}

void World::Say(Avatar &speaker, const std::string &text) {
  if (text.empty() || text.size() > kMaxChat) return;
  const bool caretaker = Caretaker(speaker.citizen);
  if (!caretaker && (!Has(kSpeakR, speaker.citizen) || SettingBool(40))) return;
  const bool broadcast = Has(kSpeakerR, speaker.citizen);
  for (auto &[s, b] : avatars_) {
    if (b.get() == &speaker || !b->conn) continue;  // no echo to the speaker
    if (broadcast || InSight(speaker, *b)) SendChat(*b, speaker, text, broadcast ? 1 : 0);
  }
}

void World::Whisper(Avatar &speaker, int32_t target, const std::string &text) {
  if (text.empty() || text.size() > kMaxChat) return;
  Avatar *to = FindBySession(target);
  if (!to || to == &speaker) return;
  if (speaker.tourist && !SettingBool(8)) return;
  if (!speaker.tourist && !speaker.bot && !SettingBool(2)) return;
  SendChat(*to, speaker, text, 2);
}

void World::Broadcast(lv::CLVPacket &p, const Avatar *except) {
  for (auto &[s, b] : avatars_)
    if (b.get() != except && b->conn) server_.Send(b->conn, p);
}

// ---------------------------------------------------------------------------
// Ejection

void World::Eject(Avatar &by, const lv::CLVPacket &p) {
  const int32_t target = p.GetInt(var::kSession);
  const int32_t duration = p.GetInt(var::kEjectDuration);
  if (!Has(kEjectR, by.citizen)) {
    server_.log().Note(by.conn ? by.conn->id : 0, "eject refused: no eject right");
    return;
  }
  auto it = avatars_.find(target);
  if (it == avatars_.end() || it->second.get() == &by) return;
  Avatar &t = *it->second;
  if (duration > 0) {
    EjectionRecord e;
    const bool by_citizen = !t.bot && !t.tourist && t.citizen > 0;
    e.type = by_citizen ? 1 : 3;
    e.key = by_citizen ? t.citizen : NameKey(t.name);
    e.created = static_cast<int32_t>(std::time(nullptr));
    e.expires = e.created + duration;
    e.comment = "ejected by " + by.name;
    std::erase_if(ejections_, [&](const EjectionRecord &o) { return o.type == e.type && o.key == e.key; });
    ejections_.push_back(e);
    server_.store().PutEjection(cfg_.name, e);
  }
  Conn *tc = t.conn;
  Remove(it);
  if (tc) {
    lv::CLVPacket d(MSG_WORLD_DISCONNECT);
    d.AddInt(var::kDisconnectReason, LV_RC_EJECTED);
    server_.Send(tc, d);
    tc->closing = true;
  }
}

namespace {
// A small number that clients may send as a byte or an integer.
int32_t Small(const lv::CLVPacket &p, uint16_t id) {
  return p.Find(id, lv::VAR_INT) ? p.GetInt(id) : p.GetByte(id);
}
}  // namespace

// The ejection database: caretakers and holders of the eject right. Records
// are ordered by (type, address) for next and previous.
void World::EjectionRequest(Avatar &a, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  const int32_t etype = Small(p, var::kEjectionType), key = p.GetInt(var::kEjectionAddress);
  auto result = [&](int rc) {
    lv::CLVPacket r(MSG_EJECTION_RESULT);
    r.AddInt(var::kEjectionType, etype);
    r.AddInt(var::kEjectionAddress, key);
    r.AddInt(var::kReason, rc);
    server_.Send(a.conn, r);
  };
  auto record = [&](const EjectionRecord *e, int rc) {
    lv::CLVPacket r(MSG_EJECTION);
    if (e) {
      r.AddInt(var::kEjectionType, e->type);
      r.AddInt(var::kEjectionAddress, e->key);
      r.AddInt(var::kEjectionCreationTime, e->created);
      r.AddInt(var::kEjectionExpirationTime, e->expires);
      r.AddString(var::kEjectionComment, e->comment);
    }
    r.AddInt(var::kReason, rc);
    server_.Send(a.conn, r);
  };
  const bool allowed = Caretaker(a.citizen) || Has(kEjectR, a.citizen);
  const bool isRecord = type == MSG_EJECTION_LOOKUP || type == MSG_EJECTION_NEXT || type == MSG_EJECTION_PREVIOUS;
  if (!allowed) return isRecord ? record(nullptr, LV_RC_UNAUTHORIZED) : result(LV_RC_UNAUTHORIZED);
  auto same = [&](const EjectionRecord &e) { return e.type == etype && e.key == key; };
  switch (type) {
    case MSG_EJECTION_ADD: {
      if (etype < 1 || etype > 3) return result(LV_RC_INVALID_ARGUMENT);
      EjectionRecord e;
      e.type = etype;
      e.key = key;
      e.created = static_cast<int32_t>(std::time(nullptr));
      e.expires = p.GetInt(var::kEjectionExpirationTime);
      e.comment = p.GetString(var::kEjectionComment);
      if (!server_.store().PutEjection(cfg_.name, e)) return result(LV_RC_UNABLE_TO_STORE);
      std::erase_if(ejections_, same);
      ejections_.push_back(e);
      return result(0);
    }
    case MSG_EJECTION_DELETE: {
      if (std::find_if(ejections_.begin(), ejections_.end(), same) == ejections_.end())
        return result(LV_RC_NO_SUCH_EJECTION);
      server_.store().DeleteEjection(cfg_.name, etype, key);
      std::erase_if(ejections_, same);
      return result(0);
    }
    default: {
      const std::pair<int32_t, int32_t> at{etype, key};
      const EjectionRecord *found = nullptr;
      for (const EjectionRecord &e : ejections_) {
        const std::pair<int32_t, int32_t> k{e.type, e.key};
        if (type == MSG_EJECTION_LOOKUP ? k == at
            : type == MSG_EJECTION_NEXT ? k > at && (!found || k < std::make_pair(found->type, found->key))
                                        : k < at && (!found || k > std::make_pair(found->type, found->key)))
          found = &e;
      }
      return record(found, found ? 0 : LV_RC_NO_SUCH_EJECTION);
    }
  }
}

// Shows the world's settings to one avatar: caretakers only.
void World::AttributesSend(Avatar &a, const lv::CLVPacket &p) {
  if (!Caretaker(a.citizen)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "world attributes send refused: not a caretaker");
    return;
  }
  Avatar *t = FindBySession(p.GetInt(var::kAddressedSession));
  if (!t || !t->conn) return;
  lv::CLVPacket m(MSG_ATTRIBUTES);
  for (const lv::CLVPacketVar &v : p.vars())
    if (v.id >= 1 && v.id <= kWorldAttributeSlots && v.type == lv::VAR_STRING)
      m.AddString(static_cast<uint16_t>(v.id - 1), p.GetString(v.id));
  server_.Send(t->conn, m);
}

// Moves or changes another avatar: caretakers only.
void World::AvatarSet(Avatar &a, const lv::CLVPacket &p) {
  if (!Caretaker(a.citizen)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "avatar set refused: not a caretaker");
    return;
  }
  Avatar *t = FindBySession(p.GetInt(var::kAvatarSession));
  if (!t) return;
  t->type = p.GetInt(var::kAvatarType);
  t->gesture = p.GetInt(var::kAvatarGesture);
  t->state = p.GetInt(var::kAvatarState);
  t->pitch = p.GetInt(var::kAvatarPitch);
  Move(*t, p.GetInt(var::kX), p.GetInt(var::kY), p.GetInt(var::kZ), p.GetInt(var::kYaw));
}

void World::WorldInstance(Avatar &a, const lv::CLVPacket &p) {
  const int32_t citizen = p.GetInt(var::kAvatarCitizen);
  lv::CLVPacket r(p.type());
  int rc = Caretaker(a.citizen) ? 0 : LV_RC_UNAUTHORIZED;
  if (rc == 0 && p.type() == MSG_WORLD_INSTANCE_SET) instances_[citizen] = p.GetInt(var::kAvatarWorldInstance);
  auto it = instances_.find(citizen);
  r.AddInt(var::kAvatarCitizen, citizen);
  r.AddInt(var::kAvatarWorldInstance, rc == 0 && it != instances_.end() ? it->second : 0);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

// ---------------------------------------------------------------------------
// Requests

bool World::HandlePacket(Conn *c, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  if (!c->avatar) {
    if (type == MSG_ENTER) {
      HandleEnter(c, p);
      return true;
    }
    // Allowed before entry: channel and event interest.
    return type == MSG_LISTEN || type == MSG_EVENT_MASK;
  }
  Avatar &a = *c->avatar;
  auto reply = [&](uint16_t t, int rc) {
    lv::CLVPacket r(t);
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  switch (type) {
    case MSG_STATE_CHANGE:
      a.pitch = p.GetInt(var::kAvatarPitch);
      a.type = p.GetInt(var::kAvatarType);
      a.gesture = p.GetInt(var::kAvatarGesture);
      a.zone = p.GetInt(var::kAvatarZone);
      a.state = p.GetInt(var::kAvatarState);
      Move(a, p.GetInt(var::kX), p.GetInt(var::kY), p.GetInt(var::kZ), p.GetInt(var::kYaw));
      break;
    case MSG_SAY:
      Say(a, p.GetString(var::kChatMessage));
      break;
    case MSG_WHISPER:
      Whisper(a, p.GetInt(var::kAvatarSession), p.GetString(var::kChatMessage));
      break;
    case MSG_CONSOLE_MESSAGE: {
      if (!Caretaker(a.citizen) && !Has(kSpeakerR, a.citizen)) break;
      const std::string text = p.GetString(var::kChatMessage);
      if (text.empty() || text.size() > kMaxChat) break;
      lv::CLVPacket m(MSG_CONSOLE_MESSAGE);
      m.AddString(var::kChatMessage, text);
      for (uint16_t id : {var::kConsoleRed, var::kConsoleGreen, var::kConsoleBlue, var::kConsoleBold, var::kConsoleItalics})
        m.AddInt(id, p.GetInt(id));
      const int32_t target = p.GetInt(var::kAvatarSession);
      if (target == 0) Broadcast(m);
      else if (Avatar *t = FindBySession(target)) SendTo(*t, m);
      break;
    }
    case MSG_TELEPORT: {
      const int32_t target = p.GetInt(var::kAvatarSession);
      Avatar *t = target == 0 ? &a : FindBySession(target);
      if (!t || (t != &a && !Caretaker(a.citizen))) break;
      if (!t->conn) {
        Move(*t, p.GetInt(var::kTeleportX), p.GetInt(var::kTeleportY), p.GetInt(var::kTeleportZ), p.GetInt(var::kTeleportYaw));
        break;
      }
      lv::CLVPacket m(MSG_TELEPORT);
      m.AddInt(var::kTeleportX, p.GetInt(var::kTeleportX));
      m.AddInt(var::kTeleportY, p.GetInt(var::kTeleportY));
      m.AddInt(var::kTeleportZ, p.GetInt(var::kTeleportZ));
      m.AddInt(var::kTeleportYaw, p.GetInt(var::kTeleportYaw));
      m.AddByte(var::kTeleportWarp, p.GetByte(var::kTeleportWarp));
      m.AddString(var::kTeleportWorld, p.GetString(var::kTeleportWorld));
      SendTo(*t, m);
      break;
    }
    case MSG_AVATAR_CLICK: {
      Avatar *t = FindBySession(p.GetInt(var::kAvatarSession));
      if (!t) break;
      lv::CLVPacket m(MSG_AVATAR_CLICK);
      m.AddInt(var::kAvatarSession, a.session);
      m.AddInt(var::kClickedSession, t->session);
      m.AddString(var::kAvatarName, a.name);
      m.AddString(var::kClickedName, t->name);
      for (auto &[s, b] : avatars_)
        if (b.get() != &a && (b.get() == t || InSight(a, *b))) SendTo(*b, m);
      break;
    }
    case MSG_OBJECT_CLICK:
    case MSG_OBJECT_SELECT:
    case MSG_OBJECT_BUMP: {
      const ObjectRecord *o = nullptr;
      const int32_t number = p.GetInt(var::kObjectNumber);
      if (number != 0) o = FindByNumber({p.GetInt(var::kCellX), p.GetInt(var::kCellZ)}, number);
      else o = FindObject(p.GetInt(var::kObjectId));
      if (!o) break;
      lv::CLVPacket m(type);
      m.AddString(var::kAvatarName, a.name);
      m.AddInt(var::kAvatarSession, a.session);
      m.AddInt(var::kObjectId, o->id);
      m.AddInt(var::kObjectNumber, o->number);
      m.AddInt(var::kCellX, lv::CellOfCoordinate(o->x));
      m.AddInt(var::kCellZ, lv::CellOfCoordinate(o->z));
      m.AddInt(var::kObjectType, o->type);
      for (auto &[s, b] : avatars_)
        if (b.get() != &a && InSight(a, *b)) SendTo(*b, m);
      break;
    }
    case MSG_OBJECT_ADD:
    case MSG_OBJECT_LOAD:
      ObjectAdd(a, p);
      break;
    case MSG_OBJECT_CHANGE:
      ObjectChange(a, p);
      break;
    case MSG_OBJECT_DELETE:
      ObjectDelete(a, p);
      break;
    case MSG_OBJECT_QUERY:
      ObjectQuery(a, p);
      break;
    case MSG_DELETE_ALL_OBJECTS:
      DeleteAll(a);
      break;
    case MSG_QUERY:
      Query(a, p, 3);
      break;
    case MSG_QUERY_5X5:
      Query(a, p, 5);
      break;
    case MSG_CELL_NEXT:
      CellNext(a, p);
      break;
    case MSG_EJECTION:
      Eject(a, p);
      break;
    case MSG_ATTRIBUTES_CHANGE: {
      if (!Caretaker(a.citizen)) {
        server_.log().Note(c->id, "world attributes change refused: not a caretaker");
        break;
      }
      for (const lv::CLVPacketVar &v : p.vars()) {
        if (v.id >= kWorldAttributeSlots || ReadOnlySetting(v.id)) continue;
        if (IsPasswordSetting(v.id)) {
          std::vector<uint8_t> bytes(v.Data(), v.Data() + std::min<uint32_t>(v.length, 255));
          if (v.type == lv::VAR_DATA) settings_[v.id] = Hex(bytes);
          else if (v.type == lv::VAR_NONE) settings_[v.id].clear();
        } else if (v.type == lv::VAR_STRING && v.length <= 1000) {
          settings_[v.id] = p.GetString(v.id);
        }
      }
      server_.store().SaveSettings(cfg_.name, settings_);
      RebuildRights();
      for (auto &[s, b] : avatars_)
        if (b->conn) SendAttributes(b->conn), SendCapabilities(b->conn, *b);
      break;
    }
    case MSG_ATTRIBUTES_RESET: {
      if (!Caretaker(a.citizen)) return reply(MSG_ATTRIBUTES_RESET, LV_RC_UNAUTHORIZED), true;
      settings_ = kServerDefaults;
      for (const auto &[k, v] : cfg_.settings) settings_[k] = v;
      server_.store().SaveSettings(cfg_.name, settings_);
      RebuildRights();
      reply(MSG_ATTRIBUTES_RESET, 0);
      for (auto &[s, b] : avatars_)
        if (b->conn) SendAttributes(b->conn), SendCapabilities(b->conn, *b);
      break;
    }
    case MSG_ADDRESS: {
      const int32_t target = p.GetInt(var::kAvatarSession);
      lv::CLVPacket r(MSG_ADDRESS);
      r.AddInt(var::kAvatarSession, target);
      const Avatar *t = FindBySession(target);
      const int rc = !Has(kEjectR, a.citizen) ? LV_RC_UNAUTHORIZED : !t ? LV_RC_NO_SUCH_SESSION : 0;
      r.AddInt(var::kAddress, rc == 0 ? static_cast<int32_t>(t->address) : 0);
      r.AddInt(var::kReason, rc);
      server_.Send(c, r);
      break;
    }
    case MSG_EJECTION_ADD:
    case MSG_EJECTION_DELETE:
    case MSG_EJECTION_LOOKUP:
    case MSG_EJECTION_NEXT:
    case MSG_EJECTION_PREVIOUS:
      EjectionRequest(a, p);
      break;
    case MSG_WORLD_ATTRIBUTES_SEND:
      AttributesSend(a, p);
      break;
    case MSG_AVATAR_SET:
      AvatarSet(a, p);
      break;
    case MSG_RELOAD_REGISTRY:
      reply(MSG_RELOAD_REGISTRY, Caretaker(a.citizen) ? 0 : LV_RC_UNAUTHORIZED);
      break;
    case MSG_WORLD_INSTANCE_SET:
    case MSG_WORLD_INSTANCE_GET:
      WorldInstance(a, p);
      break;
    case MSG_OBJECT_ADD_SESSION:
      ObjectAdd(a, p);
      break;
    case MSG_OBJECT_DELETE_SESSION:
      ObjectDelete(a, p);
      break;
    case MSG_TERRAIN_SET: TerrainSet(a, p); break;
    case MSG_TERRAIN_LOAD_NODE: TerrainLoadNode(a, p); break;
    case MSG_TERRAIN_QUERY: TerrainQuery(a, p); break;
    case MSG_TERRAIN_NEXT: TerrainNext(a, p); break;
    case MSG_TERRAIN_DELETE_ALL: TerrainDeleteAll(a); break;
    case MSG_HUD_CREATE: HudCreate(a, p); break;
    case MSG_HUD_CLICK: HudClick(a, p); break;
    case MSG_HUD_DESTROY: HudDestroy(a, p); break;
    case MSG_HUD_CLEAR: HudClear(a, p); break;
    case MSG_MOVER_SET_POSITION:
    case MSG_MOVER_SET_STATE:
    case MSG_MOVER_RIDER_ADD:
    case MSG_MOVER_RIDER_DELETE:
    case MSG_MOVER_RIDER_CHANGE:
    case MSG_MOVER_LINKS: MoverRequest(a, p); break;
    case MSG_LASER_BEAM: LaserBeam(a, p); break;
    case MSG_CAV:
    case MSG_CAV_CHANGE:
    case MSG_CAV_DELETE: CavRequest(a, p); break;
    case MSG_BOTMENU: BotMenu(a, p); break;
    case MSG_ENTER:
    case MSG_LISTEN:
    case MSG_EVENT_MASK:
      break;
    default:
      server_.log().Note(c->id, "unhandled world message " + std::to_string(type));
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Objects

ObjectRecord *World::FindObject(int32_t id) {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

ObjectRecord *World::FindByNumber(CellKey cell, int32_t number) {
  auto it = cells_.find(cell);
  if (it == cells_.end()) return nullptr;
  for (int32_t id : it->second.objects) {
    ObjectRecord *o = FindObject(id);
    if (o && o->number == number) return o;
  }
  return nullptr;
}

void World::Place(const ObjectRecord &o) {
  const CellKey key{lv::CellOfCoordinate(o.x), lv::CellOfCoordinate(o.z)};
  cells_[key].objects.push_back(o.id);
}

void World::Unplace(const ObjectRecord &o) {
  auto it = cells_.find({lv::CellOfCoordinate(o.x), lv::CellOfCoordinate(o.z)});
  if (it != cells_.end()) std::erase(it->second.objects, o.id);
}

int32_t World::SectorSeq(int32_t sx, int32_t sz) const {
  auto it = sector_seq_.find({sx, sz});
  return it == sector_seq_.end() ? 0 : it->second;
}

int World::ReadPayload(const lv::CLVPacket &p, ObjectRecord *o) const {
  o->type = p.GetInt(var::kObjectType);
  if (o->type < 0 || o->type == 1 || o->type > 6) return LV_RC_OBJECT_TYPE_INVALID;
  o->action = p.GetString(var::kObjectAction);
  o->model = p.GetString(var::kObjectModel);
  o->description = p.GetString(var::kObjectDescription);
  o->data.clear();
  if (o->model.size() > kMaxObjectText || o->description.size() > kMaxObjectText || o->action.size() > kMaxObjectAction)
    return LV_RC_STRING_TOO_LONG;
  if (o->type == 0) return o->model.empty() ? LV_RC_OBJECT_TYPE_INVALID : 0;
  if (o->type == 4 && o->model.empty()) return LV_RC_OBJECT_TYPE_INVALID;
  p.GetData(var::kObjectData, &o->data);
  if (o->data.empty()) return LV_RC_OBJECT_TYPE_INVALID;
  if (o->data.size() > kMaxObjectData) return LV_RC_TOO_MANY_BYTES;
  return 0;
}

void World::AddObjectVars(lv::CLVPacket &p, const ObjectRecord &o) const {
  const int32_t cx = lv::CellOfCoordinate(o.x), cz = lv::CellOfCoordinate(o.z);
  p.AddInt(var::kCellX, cx);
  p.AddInt(var::kCellZ, cz);
  // In 32-bit unsigned arithmetic, as clients add it back: near the ends of
  // the range the signed difference would overflow.
  p.AddInt(var::kObjectX, static_cast<int32_t>(static_cast<uint32_t>(o.x) - static_cast<uint32_t>(cx) * 1000u));
  p.AddInt(var::kObjectZ, static_cast<int32_t>(static_cast<uint32_t>(o.z) - static_cast<uint32_t>(cz) * 1000u));
  p.AddInt(var::kObjectId, o.id);
  p.AddInt(var::kObjectNumber, o.number);
  p.AddInt(var::kObjectOwner, o.owner);
  p.AddInt(var::kObjectBuildTimestamp, o.timestamp);
  p.AddInt(var::kObjectY, o.y);
  p.AddInt(var::kObjectYaw, o.yaw);
  p.AddInt(var::kObjectTilt, o.tilt);
  p.AddInt(var::kObjectRoll, o.roll);
  p.AddString(var::kObjectModel, o.model);
  p.AddString(var::kObjectDescription, o.description);
  p.AddString(var::kObjectAction, o.action);
  p.AddInt(var::kObjectType, o.type);
  if (o.type != 0 && !o.data.empty()) p.AddData(var::kObjectData, o.data.data(), o.data.size());
}

void World::ObjectResult(Conn *c, const lv::CLVPacket &req, int rc, const ObjectRecord *o) {
  lv::CLVPacket r(MSG_OBJECT_RESULT);
  r.AddInt(var::kObjectNumber, o ? o->number : req.GetInt(var::kObjectNumber));
  r.AddInt(var::kObjectId, o ? o->id : req.GetInt(var::kObjectId));
  r.AddInt(var::kObjectCallbackReference, req.GetInt(var::kObjectCallbackReference));
  if (o) {
    r.AddInt(var::kCellX, lv::CellOfCoordinate(o->x));
    r.AddInt(var::kCellZ, lv::CellOfCoordinate(o->z));
  }
  r.AddInt(var::kReason, rc);
  server_.Send(c, r);
}

void World::BroadcastObject(uint16_t type, int32_t session, const ObjectRecord &o, int32_t seq) {
  lv::CLVPacket m(type);
  m.AddInt(var::kSession, session);
  if (type == MSG_OBJECT_DELETE) {
    m.AddInt(var::kObjectId, o.id);
    m.AddInt(var::kObjectNumber, o.number);
    m.AddInt(var::kCellX, lv::CellOfCoordinate(o.x));
    m.AddInt(var::kCellZ, lv::CellOfCoordinate(o.z));
    m.AddInt(var::kCellSequence, seq);
  } else {
    m.AddInt(var::kCellSequence, seq);
    AddObjectVars(m, o);
  }
  Broadcast(m);
}

void World::ObjectAdd(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord o;
  o.number = p.GetInt(var::kObjectNumber);
  o.x = p.GetInt(var::kObjectX);
  o.y = p.GetInt(var::kObjectY);
  o.z = p.GetInt(var::kObjectZ);
  o.yaw = p.GetInt(var::kObjectYaw);
  o.tilt = p.GetInt(var::kObjectTilt);
  o.roll = p.GetInt(var::kObjectRoll);
  o.owner = a.citizen;
  o.timestamp = static_cast<int32_t>(std::time(nullptr));
  if (p.type() == MSG_OBJECT_LOAD) {
    // Loading keeps owner and time stamp: caretakers only.
    if (!Caretaker(a.citizen)) return ObjectResult(a.conn, p, LV_RC_UNAUTHORIZED, nullptr);
    o.owner = p.GetInt(var::kObjectOwner);
    o.timestamp = p.GetInt(var::kObjectBuildTimestamp);
  } else if (p.type() == MSG_OBJECT_ADD_SESSION) {
    // Building in another's name: caretakers only.
    if (!Caretaker(a.citizen)) return ObjectResult(a.conn, p, LV_RC_UNAUTHORIZED, nullptr);
    o.owner = p.GetInt(var::kObjectOwner);
  }
  if (!Has(kBuildR, a.citizen) || (a.tourist && !SettingBool(7)))
    return ObjectResult(a.conn, p, LV_RC_NO_BUILD_RIGHTS, nullptr);
  if (int rc = ReadPayload(p, &o)) return ObjectResult(a.conn, p, rc, nullptr);
  o.id = next_object_id_++;
  const CellKey cell{lv::CellOfCoordinate(o.x), lv::CellOfCoordinate(o.z)};
  const int32_t seq = seq_ + 1;
  if (!server_.store().AddObject(cfg_.name, o, cell, seq)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  }
  seq_ = seq;
  cells_[cell].seq = seq;
  sector_seq_[{lv::SectorOfCell(cell.first), lv::SectorOfCell(cell.second)}] = seq;
  Place(o);
  const ObjectRecord &stored = objects_[o.id] = o;
  ObjectResult(a.conn, p, 0, &stored);
  BroadcastObject(MSG_OBJECT_ADD, a.session, stored, seq);
}

void World::ObjectChange(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord *old = nullptr;
  if (p.Find(var::kObjectOldX, lv::VAR_INT) && p.Find(var::kObjectOldZ, lv::VAR_INT))
    old = FindByNumber({p.GetInt(var::kObjectOldX), p.GetInt(var::kObjectOldZ)}, p.GetInt(var::kObjectChangeId));
  else
    old = FindObject(p.GetInt(var::kObjectChangeId));
  if (!old) return ObjectResult(a.conn, p, LV_RC_NO_SUCH_OBJECT, nullptr);
  if (old->owner != a.citizen && !Caretaker(a.citizen) && !Has(kEminentR, a.citizen))
    return ObjectResult(a.conn, p, LV_RC_NOT_CHANGE_OWNER, nullptr);
  ObjectRecord o;
  o.id = next_object_id_;
  o.number = p.GetInt(var::kObjectNumber);
  o.x = p.GetInt(var::kObjectX);
  o.y = p.GetInt(var::kObjectY);
  o.z = p.GetInt(var::kObjectZ);
  o.yaw = p.GetInt(var::kObjectYaw);
  o.tilt = p.GetInt(var::kObjectTilt);
  o.roll = p.GetInt(var::kObjectRoll);
  o.owner = old->owner;
  o.timestamp = static_cast<int32_t>(std::time(nullptr));
  if (int rc = ReadPayload(p, &o)) return ObjectResult(a.conn, p, rc, nullptr);
  const ObjectRecord before = *old;
  const CellKey old_cell{lv::CellOfCoordinate(before.x), lv::CellOfCoordinate(before.z)};
  const CellKey cell{lv::CellOfCoordinate(o.x), lv::CellOfCoordinate(o.z)};
  const int32_t seq = seq_ + 1;
  if (!server_.store().ReplaceObject(cfg_.name, before.id, old_cell, o, cell, seq))
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  ++next_object_id_;
  seq_ = seq;
  Unplace(before);
  objects_.erase(before.id);
  for (const CellKey &k : {old_cell, cell}) {
    cells_[k].seq = seq;
    sector_seq_[{lv::SectorOfCell(k.first), lv::SectorOfCell(k.second)}] = seq;
  }
  Place(o);
  const ObjectRecord &stored = objects_[o.id] = o;
  ObjectResult(a.conn, p, 0, &stored);
  // Others see a change as a delete followed by an add.
  BroadcastObject(MSG_OBJECT_DELETE, a.session, before, seq);
  BroadcastObject(MSG_OBJECT_ADD, a.session, stored, seq);
}

void World::ObjectDelete(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord *o = nullptr;
  const int32_t number = p.GetInt(var::kObjectNumber);
  if (number != 0)
    o = FindByNumber({lv::CellOfCoordinate(p.GetInt(var::kObjectX)), lv::CellOfCoordinate(p.GetInt(var::kObjectZ))},
                     number);
  else o = FindObject(p.GetInt(var::kObjectId));
  if (!o) return ObjectResult(a.conn, p, LV_RC_NO_SUCH_OBJECT, nullptr);
  if (o->owner != a.citizen && !Caretaker(a.citizen) && !Has(kEminentR, a.citizen))
    return ObjectResult(a.conn, p, LV_RC_NOT_DELETE_OWNER, nullptr);
  const ObjectRecord gone = *o;
  const CellKey cell{lv::CellOfCoordinate(gone.x), lv::CellOfCoordinate(gone.z)};
  const int32_t seq = seq_ + 1;
  if (!server_.store().DeleteObject(cfg_.name, gone.id, cell, seq))
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  seq_ = seq;
  Unplace(gone);
  objects_.erase(gone.id);
  cells_[cell].seq = seq;
  sector_seq_[{lv::SectorOfCell(cell.first), lv::SectorOfCell(cell.second)}] = seq;
  ObjectResult(a.conn, p, 0, &gone);
  BroadcastObject(MSG_OBJECT_DELETE, a.session, gone, seq);
}

void World::ObjectQuery(Avatar &a, const lv::CLVPacket &p) {
  const ObjectRecord *o = nullptr;
  const int32_t number = p.GetInt(var::kObjectNumber);
  if (number != 0)
    o = FindByNumber({lv::CellOfCoordinate(p.GetInt(var::kObjectX)), lv::CellOfCoordinate(p.GetInt(var::kObjectZ))},
                     number);
  else o = FindObject(p.GetInt(var::kObjectId));
  lv::CLVPacket r(MSG_OBJECT_QUERY);
  if (o) AddObjectVars(r, *o);
  r.AddInt(var::kReason, o ? 0 : LV_RC_NO_SUCH_OBJECT);
  server_.Send(a.conn, r);
}

void World::DeleteAll(Avatar &a) {
  if (!Caretaker(a.citizen)) {
    lv::CLVPacket r(MSG_DELETE_ALL_OBJECTS);
    r.AddInt(var::kReason, LV_RC_UNAUTHORIZED);
    return server_.Send(a.conn, r);
  }
  const int32_t seq = seq_ + 1;
  const bool ok = server_.store().DeleteAllObjects(cfg_.name, seq);
  if (ok) {
    seq_ = seq;
    for (auto &[k, cell] : cells_) {
      cell.seq = seq;
      cell.objects.clear();
    }
    for (auto &[k, s] : sector_seq_) s = seq;
    std::vector<ObjectRecord> gone;
    for (auto &[id, o] : objects_) gone.push_back(o);
    objects_.clear();
    for (const auto &o : gone) BroadcastObject(MSG_OBJECT_DELETE, a.session, o, seq);
  }
  lv::CLVPacket r(MSG_DELETE_ALL_OBJECTS);
  r.AddInt(var::kReason, ok ? 0 : LV_RC_UNABLE_TO_STORE);
  server_.Send(a.conn, r);
}

size_t World::AddCell(std::vector<lv::CLVPacket> &out, CellKey key, int32_t seq) {
  const Cell &cell = cells_[key];
  const size_t from = out.size();
  lv::CLVPacket &b = out.emplace_back(MSG_CELL_BEGIN);
  b.AddInt(var::kCellX, key.first);
  b.AddInt(var::kCellZ, key.second);
  b.AddInt(var::kCellSequence, seq);
  b.AddInt(var::kCellSize, static_cast<int32_t>(cell.objects.size()));
  for (int32_t id : cell.objects) {
    const ObjectRecord *o = FindObject(id);
    if (!o) continue;
    AddObjectVars(out.emplace_back(MSG_CELL_OBJECT), *o);
  }
  out.emplace_back(MSG_CELL_END);
  size_t bytes = 0;
  for (size_t i = from; i < out.size(); ++i) bytes += out[i].Size();
  return bytes;
}

void World::Query(Avatar &a, const lv::CLVPacket &p, int width) {
  const int32_t sx = p.GetInt(var::kQuerySectorX), sz = p.GetInt(var::kQuerySectorZ);
  const int half = width / 2;
  int sent = 0;
  size_t bytes = 0;
  bool partial = false;
  // The whole answer goes out in full compressed frames.
  std::vector<lv::CLVPacket> out;
  for (int dz = 0; dz < width && !partial; ++dz) {
    for (int dx = 0; dx < width; ++dx) {
      const int32_t x = sx - half + dx, z = sz - half + dz;
      const int32_t have = p.GetInt(static_cast<uint16_t>(dx + width * dz));
      const int32_t seq = SectorSeq(x, z);
      if (seq == 0 || seq == have) continue;
      if (sent >= cfg_.query_budget || bytes >= kMaxAnswerBytes) {
        partial = true;
        break;
      }
      // A whole sector at a time, every cell stamped with the sector's number,
      // so the client's sector number is the server's afterwards.
      for (int32_t cx = 8 * x - 4; cx <= 8 * x + 3; ++cx) {
        for (auto it = cells_.lower_bound({cx, 8 * z - 4}); it != cells_.end() && it->first.first == cx &&
                                                             it->first.second <= 8 * z + 3;
             ++it) {
          bytes += AddCell(out, it->first, seq);
          sent += 1 + static_cast<int>(it->second.objects.size());
        }
      }
    }
  }
  out.emplace_back(partial ? MSG_QUERY_PARTIAL : MSG_QUERY_COMPLETE);
  server_.SendAll(a.conn, out);
}

void World::CellNext(Avatar &a, const lv::CLVPacket &p) {
  int32_t iterator = p.GetInt(var::kCellIterator);
  const bool combine = p.GetByte(var::kCellCombine) != 0;
  // The iterator counts non-empty cells in (x, z) order.
  int32_t index = 0, sent = 0;
  size_t bytes = 0;
  bool any = false;
  std::vector<lv::CLVPacket> out;
  for (const auto &[key, cell] : cells_) {
    if (cell.objects.empty()) continue;
    if (index++ < iterator) continue;
    if (any && (!combine || sent >= cfg_.query_budget || bytes >= kMaxAnswerBytes)) break;
    bytes += AddCell(out, key, cell.seq);
    sent += static_cast<int32_t>(cell.objects.size());
    ++iterator;
    any = true;
  }
  lv::CLVPacket &r = out.emplace_back(MSG_CELL_NEXT);
  r.AddInt(var::kCellIterator, iterator);
  r.AddInt(var::kReason, any ? 0 : LV_RC_NO_SUCH_CELL);
  server_.SendAll(a.conn, out);
}

// ---------------------------------------------------------------------------
// World-server administration

void World::SetCaretakers(const std::string &rights) {
  cfg_.caretakers = rights;
  RebuildRights();
}

}  // namespace lvs
