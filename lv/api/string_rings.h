// Per-thread conversion rings and the code-page conversions built on them.
#pragma once

#include <cstddef>
#include <string_view>

namespace lv {

inline constexpr int kRingSlots = 16;
inline constexpr size_t kWideRingUnits = 2048;    // at most 2047 units + 0
inline constexpr size_t kNarrowRingBytes = 4096;  // at most 4094 bytes + 0
inline constexpr size_t kNarrowRingLimit = 4094;

// UTF-8 -> UTF-16 in the next wide buffer; null gives "".
const char16_t *Utf8ToWideRing(const char *utf8);
// UTF-16 -> UTF-8 in the next narrow buffer; null gives "".
const char *WideToUtf8Ring(const char16_t *text);
// Caller code page <-> UTF-16 through the rings (65001 is UTF-8).
const char16_t *CodePageToWideRing(const char *text, int codePage);
const char *WideToCodePageRing(const char16_t *text, int codePage);

// A narrow argument of an export in UTF-8: converted through both rings
// unless the code page is 65001. Null stays null.
const char *NarrowArgToUtf8(const char *text);
// A stored UTF-8 value in the caller's code page (narrow ring).
const char *Utf8ToCallerNarrow(const char *utf8);

// The length of at most `limit` bytes of UTF-8 `text` that does not end
// inside a multi-byte sequence.
inline size_t Utf8Cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Counts UTF-16 units of a wide string.
size_t WideLength(const char16_t *text);

}  // namespace lv
