// The engine as the headless program runs it: besides the runner's work,
// every tick beats the service manager's watchdog and keeps its status line
// current, every few seconds "status.json" is rewritten beside the settings,
// and the manager hears when the bot is ready and when it stops.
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

  corvane::CRobot& robot_;
  std::string directory_;
  mutable CServiceNotifier notifier_;
  int ticks_ = 0;
  bool statusFileFailing_ = false;
};
