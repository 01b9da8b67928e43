// Any text as a location ("Beta 12.3N 4.5W 1a 90"), as the login setting
// and the teleport, move and object actions give it: the parser never
// crashes or overflows, keeps what no token sets, and reads whole numbers
// and numbers of three decimals exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/location.h"
#include "fuzz_check.h"

namespace {

bool Same(const corvane::CLocation& a, const corvane::CLocation& b) {
  return a.world == b.world && a.x == b.x && a.y == b.y && a.z == b.z && a.yaw == b.yaw;
}

// A whole number from four input bytes, small enough that a thousand times
// it fits a coordinate.
std::int32_t Whole(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v % 2000000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const corvane::CLocation start{"Start", 11, 22, 33, 44};
  corvane::CLocation location = start;
  corvane::ParseLocation(text, location);
  // The world is kept or is one token of the text.
  if (location.world != start.world) {
    FUZZ_CHECK(!location.world.empty());
    FUZZ_CHECK(location.world.find(' ') == std::string::npos);
    FUZZ_CHECK(text.find(location.world) != std::string_view::npos);
  }
  // Every token sets its value outright, so a second reading changes nothing.
  corvane::CLocation again = location;
  corvane::ParseLocation(text, again);
  FUZZ_CHECK(Same(again, location));

  // Whole numbers in any order and letter case read exactly.
  if (size >= 16) {
    const std::int32_t z = Whole(bytes), x = Whole(bytes + 4), y = Whole(bytes + 8);
    const std::int32_t yaw = Whole(bytes + 12);
    const bool upper = bytes[0] & 1;
    char line[160];
    std::snprintf(line, sizeof line, "  %d%c \t%d%c Beta %d%c  %d ", z < 0 ? -z : z,
                  z < 0 ? (upper ? 'S' : 's') : (upper ? 'N' : 'n'), x < 0 ? -x : x,
                  x < 0 ? (upper ? 'E' : 'e') : (upper ? 'W' : 'w'), y, upper ? 'A' : 'a', yaw);
    corvane::CLocation exact;
    corvane::ParseLocation(line, exact);
    FUZZ_CHECK(exact.world == "Beta");
    FUZZ_CHECK(exact.z == z * 1000);
    FUZZ_CHECK(exact.x == x * 1000);
    FUZZ_CHECK(exact.y == y * 1000);
    FUZZ_CHECK(exact.yaw == yaw * 10);
  }

  // Any 32-bit values with three decimals, as the bot prints positions.
  if (size >= 8) {
    std::int32_t z, x;
    std::memcpy(&z, bytes, sizeof z);
    std::memcpy(&x, bytes + 4, sizeof x);
    const long long az = z < 0 ? -static_cast<long long>(z) : z;
    const long long ax = x < 0 ? -static_cast<long long>(x) : x;
    char line[96];
    std::snprintf(line, sizeof line, "%s%lld.%03lldn %lld.%03lld%c", z < 0 ? "-" : "", az / 1000,
                  az % 1000, ax / 1000, ax % 1000, x < 0 ? 'E' : 'W');
    corvane::CLocation exact;
    corvane::ParseLocation(line, exact);
    FUZZ_CHECK(exact.z == z);
    FUZZ_CHECK(exact.x == x);
  }
  return 0;
}
