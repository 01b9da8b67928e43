/*
 * Gathers each instance's descriptors and due times between its Begin calls, blocks once in
 * poll(2), then stamps every watched connection's Readiness with the new round and, during the
 * pass, tells which owners were quiet. Reset must come first, and Quiet's cursor only moves
 * forward, so owners must be asked in the order they were gathered.
 */
#include "api/wait_set.h"

#include <algorithm>
#include <climits>

#include "api/library.h"
#include "net/tcp.h"

namespace lv {

// Starts at 1 and only grows, so a default Readiness with round 0 is never seen.
uint64_t CWaitSet::round_ = 1;

void CWaitSet::Reset(int64_t limitMs) {
  fds_.clear();
  readiness_.clear();
  shares_.clear();
  cursor_ = 0;
  timeout_ = limitMs < 0 ? -1 : limitMs;
  startTick_ = TickMs();
  nowSecond_ = NowSeconds();
  intoSecondMs_ = static_cast<int64_t>(WallClockMs() % 1000);
}

void CWaitSet::Begin(const void *owner) { shares_.push_back({owner, fds_.size(), fds_.size(), INT64_MAX}); }

void CWaitSet::Watch(int fd, short events, Readiness *readiness) {
  fds_.push_back({fd, events, 0});
  readiness_.push_back(readiness);
  if (!shares_.empty()) shares_.back().endFd = fds_.size();
}

void CWaitSet::DueIn(int64_t ms) {
  ms = std::max<int64_t>(ms, 0);
  if (timeout_ < 0 || ms < timeout_) timeout_ = ms;
  if (!shares_.empty()) shares_.back().dueMs = std::min(shares_.back().dueMs, ms);
}

void CWaitSet::DueAtSecond(int64_t second) {
  // Example: second 105, with the clock at 100 and 300 ms into it, gives 5 × 1000 − 300 = 4700 ms.
  DueIn(second <= nowSecond_ ? 0 : (second - nowSecond_) * 1000 - intoSecondMs_);
}

void CWaitSet::Wait() {
  const int timeout = timeout_ < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout_, INT_MAX));
  const int rc = ::poll(fds_.data(), fds_.size(), timeout);
  endTick_ = TickMs();
  ++round_;
  // Interrupted: everything counts as ready, so the poll steps ask for
  // themselves.
  for (size_t i = 0; i < fds_.size(); ++i) {
    if (rc < 0) fds_[i].revents = fds_[i].events;
    *readiness_[i] = {round_, fds_[i].revents};
  }
}

bool CWaitSet::Quiet(const void *owner) {
  size_t at = cursor_;
  while (at < shares_.size() && shares_[at].owner != owner) ++at;
  if (at == shares_.size()) return false;  // not gathered: created since
  cursor_ = at + 1;
  const Share &share = shares_[at];
  // A timer that fell due while poll blocked keeps the owner in the pass even with no descriptor
  // ready.
  if (share.dueMs <= static_cast<int64_t>(endTick_ - startTick_)) return false;
  for (size_t i = share.firstFd; i < share.endFd; ++i)
    if (fds_[i].revents != 0) return false;
  return true;
}

}  // namespace lv
