// The clock the world settings schedule runs by, as the World page and the
// editor's "Pick Current World Settings" show it.
#pragma once

#include <QString>
#include <optional>

namespace corvane {
class CRobot;
}

// On the engine's thread: the schedule's minute of the day (hours modulo 24
// times 60 plus minutes), or none while the bot does not run.
std::optional<int> ScheduleMinuteNow(const corvane::CRobot& robot);
// The same on a time base of the caller's choice (the page's, before Apply).
std::optional<int> ScheduleMinuteNow(const corvane::CRobot& robot, bool startupBase);
// "%02d:%02d", or "N/A" without a minute.
QString ClockText(std::optional<int> minute);
