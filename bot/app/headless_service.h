// The engine as the headless program runs it: besides the runner's work,
// every tick beats the service manager's watchdog and keeps its status line
// current, "status.json" is rewritten beside the settings every few seconds
// and at once when the state changes, and the manager hears when the bot is
// ready and when it stops.
//
// Nobody is there to press Start Bot again: a start that fails (the
// universe unreachable, a refused login) is tried again after 5 s, then
// after twice as long each time up to 60 s, as the library retries a lost
// connection.
#pragma once

#include <string>

#include "app/service_notify.h"
#include "engine/runner.h"

namespace corvane {
class CRobot;
}

class CHeadlessService : public corvane::CRobotDriver {
 public:
  static constexpr int kStatusEveryTicks = 5;
  static constexpr int kFirstRetrySeconds = 5;
  static constexpr int kLongestRetrySeconds = 60;

  CHeadlessService(corvane::CRobot& robot, std::string directory);

  bool Autostart() const override;
  bool Start() override;
  void Tick() override;
  // Only at the end of the run: the headless program has no stop command.
  void Stop() override;
  // SIGHUP: the service manager hears of the reload and its outcome.
  void Reload() override;

 private:
  void Report(bool writeFile);
  void PlanRetry();

  corvane::CRobot& robot_;
  std::string directory_;
  mutable CServiceNotifier notifier_;
  int ticks_ = 0;
  bool statusFileFailing_ = false;
  std::string lastState_;  // of the last status.json written
  int retryDelay_ = 0;     // seconds; 0 while no retry is planned
  int retryInTicks_ = 0;
};
