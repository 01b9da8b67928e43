// Library-wide state, the global lock and the helpers every export shares.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lv.h"
#include "net/proxy_handshake.h"

namespace lv {

class CLVSDK;

inline constexpr int kEventCount = LV_EVENT_COUNT;
inline constexpr int kCallbackCount = LV_CALLBACK_COUNT;

struct LibraryState {
  bool initialised = false;
  int callerBuild = 0;
  std::vector<CLVSDK *> instances;  // creation order; destroyed ones stay until released
  CLVSDK *current = nullptr;
  bool inWait = false;
  bool createdDuringWait = false;
  bool terminatedDuringPass = false;
  std::array<lv_event_fn, kEventCount> events{};
  std::array<lv_callback_fn, kCallbackCount> callbacks{};

  // Instances released while a dispatch of theirs may still be on the call
  // stack; freed once the outermost dispatch has unwound.
  int dispatchDepth = 0;
  std::vector<CLVSDK *> releasedLater;
  // The proxy every connection opened from now on goes through (kind none:
  // direct), and its login (UTF-8, at most 767 bytes each), which stays
  // apart so that setting the proxy keeps it.
  ProxySettings proxy;
  std::string proxyUser, proxyPassword;
};

// Only touched with the global lock held.
LibraryState &State();

// Set without the lock by design (lock-free exports); read under it.
extern std::atomic<lv_debug_fn> g_debugHook;
extern std::atomic<uint32_t> g_bindAddress;
extern std::atomic<int> g_codePage;
extern std::atomic<int> g_connectionValue;

std::recursive_mutex &GlobalLock();

// Holds the global lock for the scope of an export.
class ApiLock {
 public:
  ApiLock() : guard_(GlobalLock()) {}

 private:
  std::lock_guard<std::recursive_mutex> guard_;
};

// Milliseconds of the wall clock since the Unix epoch. It may step (the
// system's time is set); tests replace it to step it themselves, and an
// empty function restores the system's.
uint64_t WallClockMs();
void SetWallClock(std::function<uint64_t()> clock);
// lv_tick: milliseconds since the last lv_init on a monotonic clock, so
// waits and rate windows never follow a step of the wall clock.
uint64_t TickMs();
void ResetTimeBase();

bool IsListed(const CLVSDK *instance);

// Takes `instance` out of the list (clearing current if it was) and frees it,
// or parks it until the running dispatch has unwound.
void ReleaseInstance(CLVSDK *instance);
void ReleaseDestroyedInstances();
void ReleaseAllInstances();

// Pins every instance while handlers may run: held around each dispatch and
// for the whole of every export that touches an instance (operations,
// creation), so a handler that terminates the library or destroys and
// creates instances never frees one that a caller further up still uses.
// Releases park while any scope is open and happen when the last one closes.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope &) = delete;
  DispatchScope &operator=(const DispatchScope &) = delete;
};

// Runs `body` and turns any escaping exception into `fallback`: no
// exception crosses the library's boundary.
template <typename T, typename F>
auto Guarded(T fallback, F &&body) noexcept -> decltype(body()) {
  using R = decltype(body());
  try {
    return body();
  } catch (...) {
    return static_cast<R>(fallback);
  }
}

}  // namespace lv
