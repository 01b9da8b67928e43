/*
 * Reads the schedule's clock on the engine's thread and turns it into "HH:MM" text.
 */
#include "ui/world_clock.h"

#include "engine/robot.h"
#include "engine/world_schedule.h"

std::optional<int> ScheduleMinuteNow(const corvane::CRobot& robot) {
  // A timeBase of 0 means the bot's startup.
  return ScheduleMinuteNow(robot, robot.Ini().timeBase == 0);
}

std::optional<int> ScheduleMinuteNow(const corvane::CRobot& robot, bool startupBase) {
  if (!robot.Running()) return std::nullopt;
  if (startupBase) {
    return corvane::MinuteSinceStart(robot.Now(), robot.Schedule().ScheduleStart());
  }
  return corvane::VrtMinute(robot.VrtNow());
}

QString ClockText(std::optional<int> minute) {
  if (!minute) return QStringLiteral("N/A");
  // Hours wrap at 24: minute 1505 shows as "01:05".
  return QString::asprintf("%02d:%02d", (*minute / 60) % 24, *minute % 60);
}
