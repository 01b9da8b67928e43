// Logins that wait: after a wrong password its network waits, the wait
// doubling with every failure, before its next login is read, and the
// refusal goes out only when the wait is over. Every held login waits on its
// own, in the order they came; none is dropped because another waits. And
// the table of connections that have not logged in: bounded, with random
// early refusal and the oldest making room for a newcomer.
#include <arpa/inet.h>

#include <algorithm>

#include "server.h"
#include "wire/message_catalog.h"

namespace lvs {

std::string Server::AddressText(uint32_t address) const {
  char text[INET_ADDRSTRLEN] = "?";
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

bool Server::LoginMayProceed(Conn *c, const lv::CLVPacket &p) {
  const uint32_t network = LoginGuard::NetworkOf(c->peer);
  // Behind the logins of its network that wait already.
  bool queued = false;
  for (const ConnRef &ref : held_logins_) {
    const Conn *h = Lookup(ref.fd, ref.id);
    queued = queued || (h && !h->dead && h->held_login && h->kind == c->kind && LoginGuard::NetworkOf(h->peer) == network);
  }
  const int64_t at = GuardOf(c).ReadableAt(network, now_ms_);
  if (!queued && at <= now_ms_) return true;
  c->held_login = std::make_unique<lv::CLVPacket>(p);
  held_logins_.push_back({c->fd, c->id});
  if (at > now_ms_) next_release_ms_ = std::min(next_release_ms_, at);
  log_.Note(c->id, "login from " + AddressText(c->peer) + " waits" +
                       (at > now_ms_ ? " " + std::to_string(at - now_ms_) + " ms" : " its turn"));
  return false;
}

void Server::RefuseWrongPassword(Conn *c, lv::CLVPacket &refusal, const std::string &who) {
  ++c->wrong_passwords;
  const int64_t at = GuardOf(c).Failed(LoginGuard::NetworkOf(c->peer), now_ms_);
  c->held_reply = std::make_unique<lv::CLVPacket>(std::move(refusal));
  c->reply_at_ms = at;
  c->close_after_reply = c->kind == ConnKind::kAdmin || c->wrong_passwords >= kMaxWrongPasswords;
  held_replies_.push_back({c->fd, c->id});
  next_release_ms_ = std::min(next_release_ms_, at);
  log_.Note(c->id, "wrong password for " + who + " from " + AddressText(c->peer) + " (" +
                       std::to_string(c->wrong_passwords) + " on this connection), refused in " +
                       std::to_string(at - now_ms_) + " ms" + (c->close_after_reply ? ", then closed" : ""));
}

int64_t Server::ReleaseHeld() {
  int64_t next = INT64_MAX;
  std::vector<ConnRef> replies;
  replies.swap(held_replies_);
  for (const ConnRef &ref : replies) {
    Conn *c = Lookup(ref.fd, ref.id);
    if (!c || c->dead || !c->held_reply) continue;
    if (c->reply_at_ms > now_ms_) {
      held_replies_.push_back(ref);
      next = std::min(next, c->reply_at_ms);
      continue;
    }
    const std::unique_ptr<lv::CLVPacket> reply = std::move(c->held_reply);
    Send(c, *reply);
    if (c->close_after_reply) {
      c->closing = true;
      ToReap(c);
    } else {
      Serve(c, false);  // what it sent after the login
    }
  }
  // Logins in the order they came: once one of a network is read, the
  // network's wait decides again for the next.
  std::vector<ConnRef> logins;
  logins.swap(held_logins_);
  std::vector<ConnRef> kept;
  for (const ConnRef &ref : logins) {
    Conn *c = Lookup(ref.fd, ref.id);
    if (!c || c->dead || !c->held_login) continue;
    const int64_t at = GuardOf(c).ReadableAt(LoginGuard::NetworkOf(c->peer), now_ms_);
    bool queued = false;
    for (const ConnRef &k : kept) {
      const Conn *h = Lookup(k.fd, k.id);
      queued = queued || (h && h->kind == c->kind && LoginGuard::NetworkOf(h->peer) == LoginGuard::NetworkOf(c->peer));
    }
    if (queued || at > now_ms_) {
      kept.push_back(ref);
      next = std::min(next, std::max(at, now_ms_ + 1));
      continue;
    }
    const std::unique_ptr<lv::CLVPacket> login = std::move(c->held_login);
    Handle(c, *login);
    if (!c->dead && !c->Held()) Serve(c, false);  // what it sent after the login
  }
  // Held while this ran (none should be: a released login is not held again).
  kept.insert(kept.end(), held_logins_.begin(), held_logins_.end());
  held_logins_ = std::move(kept);
  for (const ConnRef &ref : held_replies_) {
    const Conn *c = Lookup(ref.fd, ref.id);
    if (c && c->held_reply) next = std::min(next, c->reply_at_ms);
  }
  return next;
}

bool Server::AdmitStartup() {
  const int count = static_cast<int>(startup_count());
  const bool full = count >= cfg_.max_startups || static_cast<int>(conns_.size()) >= cfg_.max_connections;
  if (full) {
    // The oldest connection that has not logged in, of those that got least
    // far, makes room; logged-in ones never do. One accepted in this very
    // pass has not yet been read: the newcomer is refused instead.
    std::map<uint32_t, int> *stage = nullptr;
    for (auto &s : startups_)
      if (!stage && !s.empty()) stage = &s;
    if (!stage) return false;
    const auto oldest = stage->begin();
    const int fd = oldest->second;
    Conn *c = Lookup(fd, oldest->first);
    if (c && c->accepted_pass == pass_) return false;
    stage->erase(oldest);
    if (c) {
      // Closed at once, so its place is free for the newcomer now.
      log_.Note(c->id, "dropped: made room for a newer connection before logging in");
      Close(c);
      conns_.erase(fd);
    }
    return true;
  }
  const int from = cfg_.startups_drop_from < 0 ? cfg_.max_startups / 2 : cfg_.startups_drop_from;
  if (count < from) return true;
  // Refused with a probability rising from 1/(span+1) just past the
  // threshold to span/(span+1) just below full.
  const int span = cfg_.max_startups - from;
  return std::uniform_int_distribution<int>(0, span)(random_) > count - from;
}

void Server::ForgetStartup(Conn *c) { startups_[c->startup_stage].erase(c->id); }

void Server::NoteProgress(Conn *c) {
  if (c->logged_in) return;
  const uint8_t stage = c->proto.secured() ? 2 : 1;
  if (stage <= c->startup_stage) return;
  auto it = startups_[c->startup_stage].find(c->id);
  if (it == startups_[c->startup_stage].end()) return;  // made room already
  startups_[c->startup_stage].erase(it);
  c->startup_stage = stage;
  startups_[stage][c->id] = c->fd;
}

}  // namespace lvs
