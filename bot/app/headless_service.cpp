#include "app/headless_service.h"

#include <algorithm>
#include <chrono>

#include "engine/log_file.h"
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
    : CRobotDriver(robot, /*alwaysStart=*/true), robot_(robot), directory_(std::move(directory)) {
  // A write cut short by the end of the process leaves its temporary file.
  corvane::RemoveStaleStatusFiles(directory_);
}

bool CHeadlessService::Autostart() const {
  bool start = CRobotDriver::Autostart();
  // A bot that is not to start is as ready as it will be.
  if (!start) notifier_.Ready();
  return start;
}

bool CHeadlessService::Start() {
  bool started = CRobotDriver::Start();
  if (started) {
    retryDelay_ = 0;
    retryInTicks_ = 0;
  } else {
    PlanRetry();
  }
  Report(/*writeFile=*/true);
  return started;
}

void CHeadlessService::PlanRetry() {
  const int previous = retryDelay_;
  retryDelay_ = previous == 0 ? kFirstRetrySeconds : std::min(previous * 2, kLongestRetrySeconds);
  retryInTicks_ = retryDelay_;
  // Once per step: at the longest delay the retries go on without a line.
  if (retryDelay_ != previous) {
    robot_.LogInfo("The start failed; trying again in %d s.", {std::to_string(retryDelay_)});
  }
}

void CHeadlessService::Tick() {
  CRobotDriver::Tick();
  notifier_.Watchdog();
  if (retryInTicks_ > 0 && --retryInTicks_ == 0) {
    Start();  // reports itself
    return;
  }
  Report(++ticks_ % kStatusEveryTicks == 1);
}

void CHeadlessService::Stop() {
  notifier_.Stopping();
  retryInTicks_ = 0;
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
  if (!robot_.CurrentWorld().empty() && status.state == "in world") notifier_.Ready();
  notifier_.Status(corvane::LogText(corvane::StatusOneLine(status)));
  // A monitor learns of a lost connection (and of its return) at once.
  if (!writeFile && status.state == lastState_) return;
  std::string error;
  if (corvane::WriteStatusFile(directory_, status, &error)) {
    statusFileFailing_ = false;
    lastState_ = status.state;
  } else if (!statusFileFailing_) {
    // Once per run of failures: the tick would repeat it every few seconds.
    statusFileFailing_ = true;
    robot_.LogInfo("Unable to write %s: %s", {corvane::StatusFilePath(directory_), error});
  }
}
