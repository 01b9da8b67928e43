// Elapsed time as people read it, for the status and "seen" replies.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// "1 day, 1 hour, 1 minute and 1 second" from a day on; below a day
// "2 hours and 1 minute" (no seconds), "1 minute and 1 second" or
// "59 seconds". Every unit is plural unless its number is exactly 1.
std::string DurationText(std::int64_t seconds);

}  // namespace corvane
