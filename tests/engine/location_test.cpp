// Location texts read as written: every number is the exact decimal its
// digits say, scaled and truncated towards zero, so what the bot prints as a
// position reads back as that position.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/location.h"
#include "objects/property.h"

namespace corvane {
namespace {

struct ExactCase {
  const char* text;
  CLocation expected;  // read over kStart
};

const CLocation kStart{"Start", 11, 22, 33, 44};

TEST(LocationDecimals, ReadExactlyByTable) {
  const ExactCase cases[] = {
      // Decimals that binary floating point would read one unit short.
      {"1.005n", {"Start", 11, 22, 1005, 44}},
      {"1.023a", {"Start", 11, 1023, 33, 44}},
      {"1.005s 1.005e", {"Start", -1005, 22, -1005, 44}},
      {"4.35w 0.57a", {"Start", 4350, 570, 33, 44}},
      // Digits past the scale are cut off, towards zero on both signs.
      {"1.0059n", {"Start", 11, 22, 1005, 44}},
      {"-0.0015w", {"Start", -1, 22, 33, 44}},
      {"0.0015e", {"Start", -1, 22, 33, 44}},
      {"180.55", {"Start", 11, 22, 33, 1805}},
      {"-180.59", {"Start", 11, 22, 33, -1805}},
      {"LV 40N 50E 0.5A 180", {"LV", -50000, 500, 40000, 1800}},
      // Negative zero is zero, and still sets the value.
      {"-0n -0.0009s -0.000a -0", {"Start", 11, 0, 0, 0}},
      {"-0.0009w -0.09", {"Start", 0, 22, 33, 0}},
      // Many digits.
      {"1.00099999999999999999n", {"Start", 11, 22, 1000, 44}},
      {"2.99999999999999999999a", {"Start", 11, 2999, 33, 44}},
      {"0000000000000000000012.5w", {"Start", 12500, 22, 33, 44}},
      {"359.99999999999999999999", {"Start", 11, 22, 33, 3599}},
      // Lone signs and points: a number of no digits is 0; a token that ends
      // in none of the letters or a digit is ignored.
      {".", kStart},
      {"- + .. -.", kStart},
      {".n -w +.a", {"Start", 0, 0, 0, 44}},
      {"+.5n -.25e", {"Start", 250, 22, 500, 44}},
      // Only the leading number counts.
      {"1.2.3n 4-5w", {"Start", 4000, 22, 1200, 44}},
      {"5e 1.5E", {"Start", -1500, 22, 33, 44}},
      // The ends of 32 bits, and past them the nearest end.
      {"2147483.647n 2147483.648e", {"Start", INT_MIN, 22, INT_MAX, 44}},
      {"2147483.648n -2147483.648a", {"Start", 11, INT_MIN, INT_MAX, 44}},
      {"214748364.79 12345678901234567890s", {"Start", 11, 22, INT_MIN, INT_MAX}},
      {"-12345678901234567890.5w 99999999999999999999999999a", {"Start", INT_MIN, INT_MAX, 33, 44}},
      {"-214748364.8", {"Start", 11, 22, 33, INT_MIN}},
      // Exponents keep the floating-point reading.
      {"1e3n 2.5E-1w -4e+1a 9e1", {"Start", 250, -40000, 1000000, 900}},
      {"1e99n", {"Start", 11, 22, INT_MAX, 44}},
  };
  for (const ExactCase& c : cases) {
    CLocation got = kStart;
    ParseLocation(c.text, got);
    EXPECT_EQ(got.world, c.expected.world) << c.text;
    EXPECT_EQ(got.x, c.expected.x) << c.text;
    EXPECT_EQ(got.y, c.expected.y) << c.text;
    EXPECT_EQ(got.z, c.expected.z) << c.text;
    EXPECT_EQ(got.yaw, c.expected.yaw) << c.text;
  }
}

// Coordinates with three decimals as the bot prints them: all from -100 to
// 100 metres, both ends of 32 bits, and a stride across the whole range.
std::vector<std::int32_t> PrintedCoordinates() {
  std::vector<std::int32_t> values;
  for (std::int32_t v = -100000; v <= 100000; ++v) values.push_back(v);
  for (std::int32_t k = 0; k < 2000; ++k) {
    values.push_back(INT_MIN + k);
    values.push_back(INT_MAX - k);
  }
  for (std::int64_t v = INT_MIN; v <= INT_MAX; v += 999983) {
    values.push_back(static_cast<std::int32_t>(v));
  }
  return values;
}

TEST(LocationDecimals, EveryPrintedPositionReadsBack) {
  const std::vector<std::int32_t> values = PrintedCoordinates();
  std::size_t failures = 0;
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each coordinate meets every value, with the others differing.
    CLVObject o;
    o.x = values[i];
    o.y = values[(i + values.size() / 3) % values.size()];
    o.z = values[(i + 2 * values.size() / 3) % values.size()];
    o.yaw = static_cast<std::int32_t>(i % 7201) - 3600;
    const std::string text = CLVProperty::LocationText(o, false);
    CLocation back;
    ParseLocation(text, back);
    // The printed yaw is in whole degrees.
    if (back.x != o.x || back.y != o.y || back.z != o.z || back.yaw != o.yaw / 10 * 10) {
      ++failures;
      if (shown.size() < 5) shown.push_back(text);
    }
  }
  std::string examples;
  for (const std::string& s : shown) examples += "\n  " + s;
  EXPECT_EQ(failures, 0u) << "of " << values.size() << " positions, e.g." << examples;
}

}  // namespace
}  // namespace corvane
