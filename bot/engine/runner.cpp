/*
 * Runs the engine on one thread. Other threads hand in closures or commands under a mutex, and
 * each pass of Run drains them, runs the engine's own posted work, applies a pending reload, ticks
 * every kTickMs, autostarts once after kAutostartMs, then waits in the library's pump until the
 * next deadline. CRobotDriver forwards each step to CRobot, and CLibraryPump supplies the
 * monotonic clock and the wait.
 */
#include "engine/runner.h"

#include <algorithm>
#include <chrono>

#include "engine/robot.h"
#include "engine/settings_reload.h"
#include "lv.h"

namespace corvane {

void CRunner::Post(Command command) {
  switch (command) {
    // Quit skips the queue, while start and stop run later as queued closures on the loop's
    // thread.
    case Command::kQuit:
      RequestQuit();
      return;
    case Command::kStart:
      Post([this] { target_.Start(); });
      return;
    case Command::kStop:
      Post([this] { target_.Stop(); });
      return;
  }
}

void CRunner::Post(std::function<void()> change) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(change));
}

void CRunner::Drain() {
  std::vector<std::function<void()>> items;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping the queue out lets the items run unlocked, so an item may Post again; that post
    // waits for the next pass.
    items.swap(queue_);
  }
  for (auto& item : items) {
    if (quit_.load(std::memory_order_relaxed)) return;
    item();
  }
}

int CRunner::Run() {
  const std::int64_t begin = pump_.NowMs();
  std::int64_t nextTick = begin + kTickMs;
  const std::int64_t autostartAt = begin + kAutostartMs;
  bool autostartDone = false;
  for (;;) {
    Drain();
    target_.RunPosted();
    if (quit_.load(std::memory_order_relaxed)) break;
    if (reload_.exchange(false, std::memory_order_relaxed)) target_.Reload();
    std::int64_t now = pump_.NowMs();
    // Example with kTickMs 1000: after a stall to 5400 with a tick due at 1000, nextTick becomes
    // 2000, which is not ahead, so it resets to 6400.
    if (now >= nextTick) {
      target_.SaveIfChanged();
      target_.Tick();
      nextTick += kTickMs;
      // After a long stall the ticks go on from now instead of catching up.
      if (nextTick <= now) nextTick = now + kTickMs;
    }
    if (!autostartDone && now >= autostartAt) {
      autostartDone = true;
      if (target_.Autostart()) target_.Start();
    }
    if (quit_.load(std::memory_order_relaxed)) break;
    std::int64_t due = autostartDone ? nextTick : std::min(nextTick, autostartAt);
    now = pump_.NowMs();
    // The clamp stops a past deadline from giving a negative wait, and caps each sleep at
    // kMaxWaitMs so posted work is seen.
    pump_.Wait(static_cast<int>(std::clamp<std::int64_t>(due - now, 0, kMaxWaitMs)));
  }
  target_.Stop();
  target_.SaveAll();
  return 0;
}

// alwaysStart_ starts the bot even when the autostart setting is off.
bool CRobotDriver::Autostart() const { return alwaysStart_ || robot_.Ini().autostart != 0; }
bool CRobotDriver::Start() { return robot_.Start(); }
void CRobotDriver::Stop() { robot_.Stop(); }
void CRobotDriver::Tick() { robot_.Tick(); }
void CRobotDriver::SaveIfChanged() { robot_.Ini().SaveIfChanged(); }
void CRobotDriver::SaveAll() { robot_.Ini().SaveAll(); }
void CRobotDriver::RunPosted() { robot_.RunPosted(); }
void CRobotDriver::Reload() { ReloadSettings(robot_); }

std::int64_t CLibraryPump::NowMs() {
  // The library counts on a monotonic clock as well; this one needs no lock.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CLibraryPump::Wait(int milliseconds) { lv_wait(milliseconds); }

}  // namespace corvane
