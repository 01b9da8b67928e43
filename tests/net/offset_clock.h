// A session clock the tests can move on: the library's whole seconds read
// the system time plus an offset, so silence limits and the watchdog can be
// reached without waiting for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>

#include "lvserver_process.h"
#include "net/tcp.h"

namespace lvtest {

inline std::atomic<int64_t> g_clockOffset{0};

inline void UseOffsetClock() {
  g_clockOffset = 0;
  lv::SetSecondsClock([] { return static_cast<int64_t>(std::time(nullptr)) + g_clockOffset.load(); });
}

// Moves the session clock on in steps until `done`, pumping in between.
inline bool AdvanceUntil(const std::function<bool()> &done, int stepSeconds) {
  for (int i = 0; i < 40 && !done(); ++i) {
    g_clockOffset += stepSeconds;
    PumpUntil(done, 1);
  }
  return done();
}

}  // namespace lvtest
