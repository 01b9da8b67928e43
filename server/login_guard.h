// Guessing passwords is slowed by network: after a wrong password the
// network waits (the first delay, doubling with every further failure up to
// a minute) before its next login is read, and the refusal itself goes out
// only when that wait is over. Loopback (127.0.0.0/8) counts as one network,
// so a guesser gains nothing by taking a fresh source address for each try.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

namespace lvs {

class LoginGuard {
 public:
  // `failures_a_minute`: at most this many wrong passwords are read in any
  // minute, whatever their networks (0: no such bound).
  LoginGuard(int64_t first_delay_ms, int64_t limit_ms, int failures_a_minute = 0)
      : first_delay_ms_(first_delay_ms), limit_ms_(limit_ms), failures_a_minute_(failures_a_minute) {}

  // The network an IPv4 address (network order) counts in.
  static uint32_t NetworkOf(uint32_t address);

  // The earliest time a login from the network may be read.
  int64_t ReadableAt(uint32_t network, int64_t now_ms);
  // A wrong password was read now: the network's wait grows. Returns when
  // the wait ends (the refusal goes out then).
  int64_t Failed(uint32_t network, int64_t now_ms);
  // The right password ends the network's wait.
  void EndWait(uint32_t network, int64_t now_ms);
  // Networks without a failure for ten times the longest wait start again
  // at the first delay.
  void ForgetQuiet(int64_t now_ms);

 private:
  struct Wait {
    int64_t delay_ms = 0;  // the wait after the last failure
    int64_t next_ms = 0;   // no login of the network is read before this
  };
  int64_t first_delay_ms_;
  int64_t limit_ms_;
  int failures_a_minute_;
  std::map<uint32_t, Wait> networks_;
  std::deque<int64_t> failures_;  // when the failures of the last minute were read
};

}  // namespace lvs
