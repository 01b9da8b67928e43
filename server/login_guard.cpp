/*
 * Keeps a per-network backoff. Failed starts a network's wait at the first delay or doubles it up
 * to the limit. ReadableAt returns that network's next_ms, moved later while the failures read in
 * the last minute reach the global bound. EndWait clears a wait, and ForgetQuiet drops networks
 * idle for ten limits past their wait.
 */
#include "login_guard.h"

#include <arpa/inet.h>

#include <algorithm>

namespace lvs {
namespace {
constexpr int64_t kMinuteMs = 60000;
}  // namespace

uint32_t LoginGuard::NetworkOf(uint32_t address) {
  const uint32_t host = ntohl(address);
  // All of 127/8 maps to 0x7F000000; any other address is its own network, in host order.
  return (host >> 24) == 127 ? 0x7F000000u : host;
}

int64_t LoginGuard::ReadableAt(uint32_t network, int64_t now_ms) {
  int64_t at = 0;
  auto it = networks_.find(network);
  if (it != networks_.end()) at = it->second.next_ms;
  if (failures_a_minute_ > 0) {
    while (!failures_.empty() && now_ms - failures_.front() >= kMinuteMs) failures_.pop_front();
    if (static_cast<int>(failures_.size()) >= failures_a_minute_) at = std::max(at, failures_.front() + kMinuteMs);
  }
  return at;
}

int64_t LoginGuard::Failed(uint32_t network, int64_t now_ms) {
  Wait &w = networks_[network];
  // Example, with a first delay of 1000 and a limit of 60000: 1000, 2000, 4000 ... 32000, then
  // 60000 from then on.
  w.delay_ms = w.delay_ms == 0 ? first_delay_ms_ : std::min(w.delay_ms * 2, limit_ms_);
  w.next_ms = now_ms + w.delay_ms;
  if (failures_a_minute_ > 0) failures_.push_back(now_ms);
  return w.next_ms;
}

void LoginGuard::EndWait(uint32_t network, int64_t now_ms) {
  auto it = networks_.find(network);
  if (it != networks_.end()) it->second.delay_ms = 0, it->second.next_ms = now_ms;
}

void LoginGuard::ForgetQuiet(int64_t now_ms) {
  std::erase_if(networks_, [&](const auto &entry) { return now_ms - entry.second.next_ms > 10 * limit_ms_; });
}

}  // namespace lvs
