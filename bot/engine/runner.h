// The engine's cadence, shared by the window and the headless program: it
// pumps the library until something is due, runs the one-second tick (a
// save first when settings changed), starts the bot 2 s after it began
// when autostart is on, and on quit stops the bot and saves once more.
//
// Run() works on the thread that calls it; that thread alone touches the
// engine. Other threads talk to it only through Post() and RequestQuit(),
// which are drained between pumps, at most 50 ms apart.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace corvane {

class CRobot;

// What the runner drives: the engine in the program, a recording in tests.
class CRunnerTarget {
 public:
  virtual ~CRunnerTarget() = default;
  virtual bool Autostart() const = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual void Tick() = 0;
  // The tick's save: only when settings changed.
  virtual void SaveIfChanged() = 0;
  // The final save.
  virtual void SaveAll() = 0;
  // Work other threads posted for the engine.
  virtual void RunPosted() {}
  // Reads the settings files again (SIGHUP).
  virtual void Reload() {}
};

// Time and waiting: the library's wait on a monotonic clock in the program.
class CRunnerPump {
 public:
  virtual ~CRunnerPump() = default;
  virtual std::int64_t NowMs() = 0;
  // Delivers what the library receives for up to `milliseconds`.
  virtual void Wait(int milliseconds) = 0;
};

class CRunner {
 public:
  enum class Command { kStart, kStop, kQuit };

  static constexpr int kTickMs = 1000;
  static constexpr int kAutostartMs = 2000;
  // Longest wait between two looks at the command queue.
  static constexpr int kMaxWaitMs = 50;

  CRunner(CRunnerTarget& target, CRunnerPump& pump) : target_(target), pump_(pump) {}

  // Runs until quit; then stops the target and saves. Returns 0.
  int Run();

  // Thread-safe.
  void Post(Command command);
  // A change to apply on the engine's thread between two pumps (settings
  // edited in a window, say).
  void Post(std::function<void()> change);
  // Safe from a signal handler: only sets a flag.
  void RequestQuit() { quit_.store(true, std::memory_order_relaxed); }
  // The same for a reload of the settings, done between two pumps.
  void RequestReload() { reload_.store(true, std::memory_order_relaxed); }

 private:
  void Drain();

  CRunnerTarget& target_;
  CRunnerPump& pump_;
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> reload_{false};
};

// The engine as a runner target. `alwaysStart` starts the bot after 2 s
// whatever "autostart" says (the headless program has no other way).
class CRobotDriver : public CRunnerTarget {
 public:
  CRobotDriver(CRobot& robot, bool alwaysStart) : robot_(robot), alwaysStart_(alwaysStart) {}
  bool Autostart() const override;
  bool Start() override;
  void Stop() override;
  void Tick() override;
  void SaveIfChanged() override;
  void SaveAll() override;
  void RunPosted() override;
  void Reload() override;

 private:
  CRobot& robot_;
  bool alwaysStart_;
};

// lv_wait on the library's monotonic clock.
class CLibraryPump : public CRunnerPump {
 public:
  std::int64_t NowMs() override;
  void Wait(int milliseconds) override;
};

}  // namespace corvane
