#include "engine/location.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/text.h"

namespace corvane {

namespace {

// Truncated towards zero and kept inside 32 bits, so absurd numbers cannot
// overflow the conversion.
std::int32_t ToCoordinate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

// Beyond 32 bits only the nearest end counts.
std::int32_t ToCoordinate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An exponent at `i`: "e" or "E", a sign perhaps, and at least one digit.
bool ExponentAt(std::string_view s, std::size_t i) {
  if (i >= s.size() || (s[i] != 'e' && s[i] != 'E')) return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  return i < s.size() && IsDigit(s[i]);
}

// The leading number of `token` (sign, digits, point, digits) read as the
// exact decimal it is, times 10 to the `places`, truncated towards zero:
// "1.005" with three places is 1005, where a binary double gives 1004.
// Digits past `places` only cut off; magnitudes past 32 bits saturate well
// outside them. Nothing when an exponent follows: those numbers keep the
// floating-point reading.
std::optional<std::int64_t> ScaledDecimal(std::string_view token, int places) {
  constexpr std::int64_t kFarBeyond = std::int64_t{1} << 40;
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  auto append = [&](int digit) { magnitude = std::min(magnitude * 10 + digit, kFarBeyond); };
  for (; i < token.size() && IsDigit(token[i]); ++i, ++digits) append(token[i] - '0');
  int kept = 0;
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && IsDigit(token[i]); ++i, ++digits) {
      if (kept < places) {
        append(token[i] - '0');
        ++kept;
      }
    }
  }
  for (; kept < places; ++kept) append(0);
  if (digits == 0) return 0;
  if (ExponentAt(token, i)) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

// The token's number times 10 to the `places`, negated for south and east.
// Values past 32 bits become the nearest end, as they always have.
std::int32_t Scaled(std::string_view token, int places, bool negate) {
  if (std::optional<std::int64_t> exact = ScaledDecimal(token, places)) {
    return ToCoordinate(negate ? -*exact : *exact);
  }
  // "1e3n" and the like: the floating-point reading, roundings included.
  const double scale = places == 3 ? 1000 : 10;
  return ToCoordinate(ParseLeadingDouble(token) * (negate ? -scale : scale));
}

struct CAxis {
  char letter;  // the token's last character, lower-cased
  std::int32_t CLocation::*value;
  bool negate;
};

// Metres to centimetres (three places) along the axes.
constexpr CAxis kAxes[] = {
    {'n', &CLocation::z, false}, {'s', &CLocation::z, true},  {'w', &CLocation::x, false},
    {'e', &CLocation::x, true},  {'a', &CLocation::y, false},
};

void ApplyToken(std::string_view token, CLocation& loc) {
  if (token.empty()) return;
  char first = token.front();
  bool number = IsDigit(first) || first == '+' || first == '-' || first == '.';
  if (!number) {
    loc.world = std::string(token);
    return;
  }
  char last = FoldAscii(token.back());
  if (IsDigit(last)) {
    loc.yaw = Scaled(token, 1, false);  // degrees to tenths
    return;
  }
  for (const CAxis& axis : kAxes) {
    if (axis.letter == last) {
      loc.*axis.value = Scaled(token, 3, axis.negate);
      return;
    }
  }
}

}  // namespace

void ParseLocation(std::string_view text, CLocation& location) {
  std::string_view rest = Trim(text);
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
      ApplyToken(rest, location);
      break;
    }
    ApplyToken(rest.substr(0, blank), location);
    rest = TrimLeft(rest.substr(blank + 1));
  }
}

}  // namespace corvane
