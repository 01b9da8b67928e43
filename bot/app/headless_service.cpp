#include "app/headless_service.h"

#include <chrono>

#include "engine/robot.h"
#include "engine/status_file.h"

namespace {

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CHeadlessService::CHeadlessService(corvane::CRobot& robot, std::string directory)
    : CRobotDriver(robot, /*alwaysStart=*/true), robot_(robot), directory_(std::move(directory)) {}

bool CHeadlessService::Autostart() const {
  bool start = CRobotDriver::Autostart();
  // A bot that is not to start is as ready as it will be.
  if (!start) notifier_.Ready();
  return start;
}

bool CHeadlessService::Start() {
  bool started = CRobotDriver::Start();
  Report(/*writeFile=*/true);
  return started;
}

void CHeadlessService::Tick() {
  CRobotDriver::Tick();
  notifier_.Watchdog();
  Report(++ticks_ % kStatusEveryTicks == 1);
}

void CHeadlessService::Stop() {
  notifier_.Stopping();
  CRobotDriver::Stop();
  Report(/*writeFile=*/true);
}

void CHeadlessService::Reload() {
  notifier_.Reloading();
  CRobotDriver::Reload();
  notifier_.Reloaded();
  Report(/*writeFile=*/true);
}

void CHeadlessService::Report(bool writeFile) {
  corvane::CStatusSnapshot status = corvane::TakeSnapshot(robot_, SystemSeconds());
  if (!robot_.CurrentWorld().empty()) notifier_.Ready();
  notifier_.Status(corvane::StatusOneLine(status));
  if (!writeFile) return;
  std::string error;
  if (corvane::WriteStatusFile(directory_, status, &error)) {
    statusFileFailing_ = false;
  } else if (!statusFileFailing_) {
    // Once per run of failures: the tick would repeat it every few seconds.
    statusFileFailing_ = true;
    robot_.LogInfo("Unable to write %s: %s", {corvane::StatusFilePath(directory_), error});
  }
}
