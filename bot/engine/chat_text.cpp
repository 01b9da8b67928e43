#include "engine/chat_text.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 character at the start of `s`, or 0
// when its first byte begins none.
std::size_t CharLength(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  const unsigned b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b >= 0xE1 && b <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// A well-formed character that breaks a line, steers a terminal or
// reorders the text around it.
bool BecomesBlank(std::string_view c) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
  if (c.size() == 1) return b(0) < 0x20 || b(0) == 0x7F;
  if (c.size() == 2) return b(0) == 0xC2 && b(1) < 0xA0;  // U+0080 to U+009F
  if (c.size() != 3 || b(0) != 0xE2) return false;
  // U+2028, U+2029 and U+202A to U+202E are E2 80 A8 to E2 80 AE.
  if (b(1) == 0x80) return b(2) >= 0xA8 && b(2) <= 0xAE;
  // U+2066 to U+2069 are E2 81 A6 to E2 81 A9.
  return b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9;
}

}  // namespace

std::string OneLineText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t n = CharLength(rest);
    std::string_view piece;
    if (n == 0) {
      piece = kReplacement;
      n = 1;
    } else if (rest[0] == '\r' && rest.size() > 1 && rest[1] == '\n') {
      piece = " ";  // one line break, one blank
      n = 2;
    } else if (BecomesBlank(rest.substr(0, n))) {
      piece = " ";
    } else {
      piece = rest.substr(0, n);
    }
    if (out.size() + piece.size() > maxBytes) break;
    out.append(piece);
    i += n;
  }
  return out;
}

}  // namespace corvane
