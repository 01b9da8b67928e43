// The roster: avatars arriving, moving and leaving, who sees whom, and chat
// between them.
#include <strings.h>

#include <algorithm>
#include <ctime>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"
#include "world_detail.h"

namespace lvs {

using namespace lv::wire;
using world_detail::kMaxChat;
using world_detail::NameKey;

namespace {

// Names compare as strcasecmp does: ASCII letters fold.
std::string LowerName(const std::string &name) {
  // Bytes outside A to Z, non-ASCII ones included, pass unchanged.
  std::string out = name;
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// sees is a sorted list of sessions. The binary search relies on See inserting in order.
bool Avatar::Sees(int32_t s) const { return std::binary_search(sees.begin(), sees.end(), s); }
void Avatar::See(int32_t s) {
  // Avatars without a connection keep an empty list, so nothing is recorded for them.
  if (!conn) return;
  auto it = std::lower_bound(sees.begin(), sees.end(), s);
  // A session already present is not inserted twice.
  if (it == sees.end() || *it != s) sees.insert(it, s);
}
void Avatar::Unsee(int32_t s) {
  auto it = std::lower_bound(sees.begin(), sees.end(), s);
  if (it != sees.end() && *it == s) sees.erase(it);
}

// ---------------------------------------------------------------------------
// Arrivals and departures

void World::HandleEnter(Conn *c, const lv::CLVPacket &p) {
  auto refuse = [&](int rc) {
    lv::CLVPacket r(MSG_ENTER);
    r.AddInt(var::kReason, rc);
    server_.Send(c, r);
  };
  std::vector<uint8_t> ticket;
  p.GetData(var::kWorldTicket, &ticket);
  auto it = tickets_.find(std::string(ticket.begin(), ticket.end()));
  // Unknown, expired or mismatched tickets are refused before the erase, so they stay in tickets_.
  if (it == tickets_.end() || it->second.expires_ms < server_.now_ms() ||
      it->second.session != p.GetInt(var::kSession))
    return refuse(LV_RC_IMPOSTER);
  const EntryPass pass = it->second;
  // Interest is taken before the remaining checks, even if entry is then refused.
  TakeInterest(*c, p);
  tickets_.erase(it);  // single use, whatever happens next
  if (FindBySession(pass.session)) return refuse(LV_RC_IDENTITY_ALREADY_IN_USE);
  // A bot is checked against ejection by name only, with citizen 0.
  const int32_t key = pass.bot ? 0 : pass.citizen;
  if (Ejected(key, static_cast<uint32_t>(NameKey(pass.name)), std::time(nullptr))) return refuse(LV_RC_EJECTED);
  if (!Has(kEnterR, pass.citizen) || (pass.bot && !Has(kBotsR, pass.citizen))) return refuse(LV_RC_NOT_WELCOME);
  // Capacity is the smaller positive limit of the configuration and the setting, and 0 means no
  // limit. Configuration 100 with setting 50 gives 50, configuration 30 with setting 50 gives 30,
  // and configuration 0 with setting 50 gives 50.
  int32_t capacity = cfg_.capacity;
  const int32_t max_users = std::atoi(Setting(LV_WORLD_MAX_USERS).c_str());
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
  // by_name_ holds several entries per name, and HandleEnter does not refuse a name already
  // present.
  by_name_.emplace(LowerName(raw->name), raw);
  c->avatar = raw;
  // Attributes and capabilities reach the client before the entry reply, and avatar notices
  // follow.
  SendAttributes(c);
  SendCapabilities(c, *raw);
  lv::CLVPacket r(MSG_ENTER);
  r.AddInt(var::kReason, 0);
  server_.Send(c, r);
  // moved is false, so others learn of the new avatar by an add, not a change.
  UpdateSight(*raw, false);
}

Avatar *World::Arrive(const std::string &name, int32_t citizen, bool bot, bool tourist, int32_t x, int32_t y,
                      int32_t z, int32_t yaw, Conn *conn) {
  // Unlike HandleEnter, this refuses a name already present and checks no capacity. Bots and
  // tourists are checked against ejection by name only. Returns null on refusal.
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
  // Server-made avatars take the server's bound address. conn may be null.
  a->address = server_.bind_address();
  a->conn = conn;
  Avatar *raw = a.get();
  avatars_[a->session] = std::move(a);
  by_name_.emplace(LowerName(raw->name), raw);
  UpdateSight(*raw, false);
  return raw;
}

Avatar *World::FindByName(const std::string &name) {
  auto it = by_name_.find(LowerName(name));
  return it == by_name_.end() ? nullptr : it->second;
}

Avatar *World::FindBySession(int32_t session) {
  auto it = avatars_.find(session);
  return it == avatars_.end() ? nullptr : it->second.get();
}

void World::Remove(std::unordered_map<int32_t, std::unique_ptr<Avatar>>::iterator it) {
  Avatar &gone = *it->second;
  // A delete notice goes only to avatars that currently see the one leaving.
  for (auto &[s, b] : avatars_) {
    if (b.get() == &gone || !b->Sees(gone.session)) continue;
    SendAvatar(*b, gone, MSG_AVATAR_DELETE);
    b->Unsee(gone.session);
  }
  if (gone.conn) gone.conn->avatar = nullptr;
  // Only the entry pointing at this avatar is erased; others with the same name stay.
  auto [first, last] = by_name_.equal_range(LowerName(gone.name));
  for (auto n = first; n != last; ++n) {
    if (n->second == &gone) {
      by_name_.erase(n);
      break;
    }
  }
  // Erased last, because gone refers into this entry.
  avatars_.erase(it);
}

void World::Leave(int32_t session) {
  auto it = avatars_.find(session);
  if (it != avatars_.end()) Remove(it);
}

void World::ConnectionClosed(Conn *c) {
  if (c->avatar) Leave(c->avatar->session);
}

// ---------------------------------------------------------------------------
// Avatars in sight

bool World::InSight(const Avatar &a, const Avatar &b) const {
  // A sight of zero or less lets everybody see everybody. Doubles keep the squares from
  // overflowing. With sight 100, dx 60 and dz 80 give 10000, which is still in sight.
  if (cfg_.sight <= 0) return true;
  const double dx = static_cast<double>(a.x) - b.x, dz = static_cast<double>(a.z) - b.z;
  return dx * dx + dz * dz <= static_cast<double>(cfg_.sight) * cfg_.sight;
}

void World::TakeInterest(Conn &c, const lv::CLVPacket &p) {
  // The mask is replaced only when the packet carries one.
  if (p.Find(var::kEventMask, lv::VAR_INT)) c.interest = static_cast<uint32_t>(p.GetInt(var::kEventMask));
}

void World::EventMask(Avatar &a, const lv::CLVPacket &p) {
  // When the avatar bit turns on, adds for everyone already seen are sent, since earlier adds were
  // dropped by SendAvatar.
  const bool cared = WantsAvatarNotice(*a.conn, MSG_AVATAR_ADD);
  TakeInterest(*a.conn, p);
  if (cared || !WantsAvatarNotice(*a.conn, MSG_AVATAR_ADD)) return;
  for (int32_t s : a.sees)
    if (const Avatar *b = FindBySession(s)) SendAvatar(a, *b, MSG_AVATAR_ADD);
}

// The world sends only the events a client has asked for: arrivals and
// departures under the avatar bit, changes under their own.
bool World::WantsAvatarNotice(const Conn &c, uint16_t type) {
  constexpr uint32_t kAvatarBit = 0x1, kAvatarChangeBit = 0x2;
  return (c.interest & (type == MSG_AVATAR_CHANGE ? kAvatarChangeBit : kAvatarBit)) != 0;
}

// Avatar notices wait a moment to travel with others (Server::Notice).
void World::SendAvatar(Avatar &to, const Avatar &about, uint16_t type) {
  // The notice is dropped when there is no connection or no interest. Callers still update sees
  // either way.
  if (!to.conn || !WantsAvatarNotice(*to.conn, type)) return;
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
    // Adds carry the citizen (0 for bots) and privilege, and changes carry zero flags and lock.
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

// Checks every pair with a. Change notices go only to avatars that already saw a and only when it
// moved. a itself gets adds and deletes, never changes.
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
  // The channel is always 1. The chat type is 0 for sight-bound chat, 1 for speaker broadcast and
  // 2 for whispers.
  p.AddInt(var::kChatChannel, 1);
  server_.Send(to.conn, p);
}

void World::Say(Avatar &speaker, const std::string &text) {
  if (text.empty() || text.size() > kMaxChat) return;
  // Caretakers skip both the speak right and the chat-disable setting.
  const bool caretaker = Caretaker(speaker.citizen);
  if (!caretaker && (!Has(kSpeakR, speaker.citizen) || SettingBool(LV_WORLD_DISABLE_CHAT))) return;
  // The speaker right reaches everyone regardless of sight.
  const bool broadcast = Has(kSpeakerR, speaker.citizen);
  for (auto &[s, b] : avatars_) {
    if (b.get() == &speaker || !b->conn) continue;  // no echo to the speaker
    if (broadcast || InSight(speaker, *b)) SendChat(*b, speaker, text, broadcast ? 1 : 0);
  }
}

void World::Whisper(Avatar &speaker, int32_t target, const std::string &text) {
  if (text.empty() || text.size() > kMaxChat) return;
  Avatar *to = FindBySession(target);
  // Whispers to oneself or to an unknown session are dropped.
  if (!to || to == &speaker) return;
  if (speaker.tourist && !SettingBool(LV_WORLD_ALLOW_TOURIST_WHISPER)) return;
  // Tourists and citizens each need their setting. Bots pass both checks.
  if (!speaker.tourist && !speaker.bot && !SettingBool(LV_WORLD_ALLOW_CITIZEN_WHISPER)) return;
  SendChat(*to, speaker, text, 2);
}

// Moves or changes another avatar: caretakers only (the route says so).
void World::AvatarSet(Avatar &, const lv::CLVPacket &p) {
  // The zone is left unchanged. Move then sends change notices to those who see the target.
  Avatar *t = FindBySession(p.GetInt(var::kAvatarSession));
  if (!t) return;
  t->type = p.GetInt(var::kAvatarType);
  t->gesture = p.GetInt(var::kAvatarGesture);
  t->state = p.GetInt(var::kAvatarState);
  t->pitch = p.GetInt(var::kAvatarPitch);
  Move(*t, p.GetInt(var::kX), p.GetInt(var::kY), p.GetInt(var::kZ), p.GetInt(var::kYaw));
}

}  // namespace lvs
