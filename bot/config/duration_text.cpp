#include "config/duration_text.h"

namespace corvane {
namespace {

// "<n> <unit>" with the unit plural unless n is exactly 1.
std::string Count(std::int64_t n, const char *unit) {
  std::string text = std::to_string(n);
  text += ' ';
  text += unit;
  if (n != 1) text += 's';
  return text;
}

}  // namespace

std::string DurationText(std::int64_t s) {
  const std::int64_t days = s / 86400;
  if (days >= 1) {
    const std::int64_t hours = s / 3600 - days * 24;
    const std::int64_t minutes = s / 60 - (s / 3600) * 60;
    const std::int64_t seconds = s - (s / 60) * 60;
    return Count(days, "day") + ", " + Count(hours, "hour") + ", " + Count(minutes, "minute") +
           " and " + Count(seconds, "second");
  }
  const std::int64_t hours = s / 3600;
  if (hours > 0) {
    // Seconds are not worth mentioning once hours are.
    return Count(hours, "hour") + " and " + Count(s / 60 - hours * 60, "minute");
  }
  const std::int64_t minutes = s / 60;
  if (minutes == 0) return Count(s, "second");
  return Count(minutes, "minute") + " and " + Count(s - minutes * 60, "second");
}

}  // namespace corvane
