// The administration port's guard against guessing: after a wrong password
// the address waits, the wait doubling with every failure, before its next
// login is read. A login that comes sooner is held, not answered.
#include <arpa/inet.h>

#include <algorithm>

#include "server.h"

namespace lvs {
namespace {
// An address without a failure for this long starts again at the first delay.
constexpr int64_t kAdminRetryForgetMs = 10 * kAdminRetryLimitMs;
}  // namespace

std::string Server::AddressText(uint32_t address) const {
  char text[INET_ADDRSTRLEN] = "?";
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

bool Server::AdminLoginMayProceed(Conn *c, const lv::CLVPacket &p) {
  auto it = admin_retry_.find(c->peer);
  if (it == admin_retry_.end() || it->second.next_ms <= now_ms_) return true;
  AdminRetry &r = it->second;
  if (r.held_id != 0 && Lookup(r.held_fd, r.held_id)) {
    Drop(c, ("administration login from " + AddressText(c->peer) + " while another waits").c_str());
    return false;
  }
  c->held_login = std::make_unique<lv::CLVPacket>(p);
  r.held_fd = c->fd;
  r.held_id = c->id;
  next_release_ms_ = std::min(next_release_ms_, r.next_ms);
  log_.Note(c->id, "administration login from " + AddressText(c->peer) + " waits " +
                       std::to_string(r.next_ms - now_ms_) + " ms");
  return false;
}

void Server::NoteAdminLogin(uint32_t address, bool ok) {
  if (ok) {
    // The right password ends the address's wait.
    auto it = admin_retry_.find(address);
    if (it != admin_retry_.end()) it->second.delay_ms = 0, it->second.next_ms = now_ms_;
    return;
  }
  AdminRetry &r = admin_retry_[address];
  r.delay_ms = r.delay_ms == 0 ? cfg_.admin_retry_ms : std::min(r.delay_ms * 2, kAdminRetryLimitMs);
  r.next_ms = now_ms_ + r.delay_ms;
}

void Server::ForgetQuietAddresses() {
  std::erase_if(admin_retry_, [this](const auto &entry) {
    return entry.second.held_id == 0 && now_ms_ - entry.second.next_ms > kAdminRetryForgetMs;
  });
}

int64_t Server::ReleaseHeldLogins() {
  int64_t next = INT64_MAX;
  for (auto &[address, r] : admin_retry_) {
    if (r.held_id == 0) continue;
    Conn *c = Lookup(r.held_fd, r.held_id);
    if (!c || c->dead || !c->held_login) {
      r.held_id = 0;
      continue;
    }
    if (r.next_ms > now_ms_) {
      next = std::min(next, r.next_ms);
      continue;
    }
    r.held_id = 0;
    const std::unique_ptr<lv::CLVPacket> login = std::move(c->held_login);
    HandleAdmin(c, *login);
    NoteLogin(c);
    Serve(c, false);  // what it sent after the login
  }
  return next;
}

}  // namespace lvs
