// What lv_wait blocks on between two passes: the descriptors of every open
// connection of every instance and the nearest timer of any of them, in one
// poll(2). What that poll saw is handed to each connection and read by its
// next poll step, and an instance with nothing ready and no timer due is
// left out of the pass, so idle instances cost a pass almost nothing.
//
// Invariants: a descriptor is watched only while its connection is
// connecting (POLLOUT) or connected (POLLIN, and POLLOUT while output is
// queued); anything that needs a pass without a descriptor becoming ready (a
// timer, a failure waiting to be reported) shortens the timeout, down to 0.
// What a wait saw is valid only until the pass after it ends (its round).
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv {

// What a wait saw on one descriptor, for the round it was seen in.
struct Readiness {
  uint64_t round = 0;
  short events = 0;
};

class CWaitSet {
 public:
  // Starts gathering for a wait of at most `limitMs` (negative: no limit).
  void Reset(int64_t limitMs);
  // What follows, up to the next Begin, is the share of `owner`.
  void Begin(const void *owner);
  void Watch(int fd, short events, Readiness *readiness);
  // Something falls due in `ms` (0 or less: a pass is needed at once).
  void DueIn(int64_t ms);
  // The same for a time in whole seconds of the session clock (NowSeconds),
  // which begins when the wall clock turns to that second.
  void DueAtSecond(int64_t second);

  // Blocks until a watched descriptor is ready or the nearest due time, and
  // tells every watched connection what poll(2) reported for it.
  void Wait();
  // After Wait, during the pass: whether `owner` was gathered, has nothing
  // ready and nothing due. Owners are asked in the order they were gathered.
  bool Quiet(const void *owner);

  // The round whose readiness is valid now; EndRound forgets it.
  static uint64_t Round() { return round_; }
  static void EndRound() { ++round_; }
  static bool Seen(const Readiness &readiness) { return readiness.round == round_; }

 private:
  struct Share {
    const void *owner;
    size_t firstFd, endFd;
    int64_t dueMs;  // from Reset; INT64_MAX: no timer
  };
  std::vector<pollfd> fds_;
  std::vector<Readiness *> readiness_;
  std::vector<Share> shares_;
  size_t cursor_ = 0;
  int64_t timeout_ = -1;
  uint64_t startTick_ = 0, endTick_ = 0;  // lv_tick around the poll
  int64_t nowSecond_ = 0;       // the session clock when gathering began
  int64_t intoSecondMs_ = 0;    // how far the wall clock is into that second
  static uint64_t round_;       // only touched under the library lock
};

}  // namespace lv
