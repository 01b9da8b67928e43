// Local date and time as strftime formats them, for log lines.
#pragma once

#include <string>

namespace corvane {

// The current local time in `format`, at most 127 characters.
std::string LocalTimeStamp(const char* format);

}  // namespace corvane
