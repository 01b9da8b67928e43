/*
 * Holds the library-wide singletons and the lifetime rules of instances. State and the global lock
 * are heap objects that are never freed. ReleaseInstance takes an instance off the list and marks
 * it destroyed, but it defers the delete while any DispatchScope is open; the last scope to close
 * frees what was parked. Time has two sources: a monotonic tick measured from a resettable base,
 * and a wall clock that tests can replace.
 */
#include "api/library.h"

#include <algorithm>
#include <chrono>

#include "api/instance.h"

namespace lv {

std::atomic<lv_debug_fn> g_debugHook{nullptr};
std::atomic<uint32_t> g_bindAddress{0};
std::atomic<int> g_codePage{0};
std::atomic<int> g_connectionValue{0};

namespace {
uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
// Initialised at load, so lv_tick counts from library load until the first lv_init resets it.
std::atomic<uint64_t> g_timeBase{MonotonicMs()};

std::mutex g_wallClockMutex;
std::function<uint64_t()> &WallClockOverride() {
  static auto *clock = new std::function<uint64_t()>();
  return *clock;
}
std::atomic<bool> g_wallClockReplaced{false};
}  // namespace

LibraryState &State() {
  static LibraryState *state = new LibraryState();  // never destroyed: exports may run at exit
  return *state;
}

std::recursive_mutex &GlobalLock() {
  static auto *mutex = new std::recursive_mutex();
  return *mutex;
}

uint64_t WallClockMs() {
  // The atomic flag lets the usual path skip the mutex. The override is checked again under the
  // mutex, because it may have been cleared since the flag was read.
  if (g_wallClockReplaced.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> guard(g_wallClockMutex);
    if (WallClockOverride()) return WallClockOverride()();
  }
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void SetWallClock(std::function<uint64_t()> clock) {
  std::lock_guard<std::mutex> guard(g_wallClockMutex);
  // An empty function stores false, so readers go back to the system clock.
  g_wallClockReplaced.store(static_cast<bool>(clock));
  WallClockOverride() = std::move(clock);
}

uint64_t TickMs() { return MonotonicMs() - g_timeBase.load(); }

void ResetTimeBase() { g_timeBase.store(MonotonicMs()); }

bool IsListed(const CLVSDK *instance) {
  if (instance == nullptr) return false;
  const auto &list = State().instances;
  return std::find(list.begin(), list.end(), instance) != list.end();
}

void ReleaseInstance(CLVSDK *instance) {
  LibraryState &s = State();
  auto it = std::find(s.instances.begin(), s.instances.end(), instance);
  if (it == s.instances.end()) return;
  s.instances.erase(it);
  // Current is cleared and the instance is silenced before it is parked, so a parked instance
  // raises no further handlers.
  if (s.current == instance) s.current = nullptr;
  instance->MarkDestroyed();
  if (s.dispatchDepth > 0)
    s.releasedLater.push_back(instance);
  else
    delete instance;
}

void ReleaseDestroyedInstances() {
  LibraryState &s = State();
  // Collected first, because ReleaseInstance erases from the vector that would otherwise be
  // iterated.
  std::vector<CLVSDK *> doomed;
  for (CLVSDK *instance : s.instances)
    if (instance->destroyed) doomed.push_back(instance);
  for (CLVSDK *instance : doomed) ReleaseInstance(instance);
}

void ReleaseAllInstances() {
  LibraryState &s = State();
  while (!s.instances.empty()) ReleaseInstance(s.instances.back());
  s.current = nullptr;
}

DispatchScope::DispatchScope() { ++State().dispatchDepth; }

DispatchScope::~DispatchScope() {
  LibraryState &s = State();
  // Only the outermost scope frees the parked instances.
  if (--s.dispatchDepth > 0) return;
  std::vector<CLVSDK *> doomed;
  // Swapped out first, so the parked list is already empty while the deletes run.
  doomed.swap(s.releasedLater);
  for (CLVSDK *instance : doomed) delete instance;
}

}  // namespace lv
