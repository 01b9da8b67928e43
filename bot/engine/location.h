// Location texts such as "LV 40N 50E 0.5A 180": a world name and
// blank-separated coordinate tokens in any order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

struct CLocation {
  std::string world;
  std::int32_t x = 0;    // positive to the west, centimetres
  std::int32_t y = 0;    // altitude
  std::int32_t z = 0;    // positive to the north
  std::int32_t yaw = 0;  // tenths of a degree
};

// Parses `text` over `location`: values that no token sets keep what the
// caller put there (the current world for a teleport, empty for home).
// Numbers are the exact decimals written, so "1.005n" sets z to 1005 and
// every position the bot prints reads back as itself.
void ParseLocation(std::string_view text, CLocation& location);

}  // namespace corvane
