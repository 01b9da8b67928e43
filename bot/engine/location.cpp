#include "engine/location.h"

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

void ApplyToken(std::string_view token, CLocation& loc) {
  if (token.empty()) return;
  char first = token.front();
  bool number = (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.';
  if (!number) {
    loc.world = std::string(token);
    return;
  }
  double value = ParseLeadingDouble(token);
  char last = FoldAscii(token.back());
  if (last >= '0' && last <= '9') {
    loc.yaw = ToCoordinate(value * 10);
  } else if (last == 'n') {
    loc.z = ToCoordinate(value * 1000);
  } else if (last == 's') {
    loc.z = ToCoordinate(value * -1000);
  } else if (last == 'w') {
    loc.x = ToCoordinate(value * 1000);
  } else if (last == 'e') {
    loc.x = ToCoordinate(value * -1000);
  } else if (last == 'a') {
    loc.y = ToCoordinate(value * 1000);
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
