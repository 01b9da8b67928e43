/*
 * Formats the current local time with strftime. A result longer than 127 characters makes strftime
 * return 0, and the stamp is then empty.
 */
#include "engine/time_stamp.h"

#include <ctime>

namespace corvane {

std::string LocalTimeStamp(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

}  // namespace corvane
