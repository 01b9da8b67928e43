// Small text helpers of the engine. Names, phrases and words compare
// without regard to case of ASCII letters; other bytes compare as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/nocase.h"

namespace corvane {

using ini::EqualsNoCase;
using ini::FoldAscii;
using ini::LowerAscii;

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

// Splits at commas; every item trimmed. An empty text gives one empty item.
std::vector<std::string_view> SplitCommaList(std::string_view s);

// True when `name` is one of the comma-separated, trimmed names of `list`.
bool NameInList(std::string_view list, std::string_view name);

// The leading decimal number of a text (sign, digits, fraction, exponent);
// 0 when there is none.
double ParseLeadingDouble(std::string_view s);
// C-style: blanks, sign, digits; nothing numeric gives 0; clamped to 32 bits.
std::int32_t ParseLeadingInt(std::string_view s);

// A "yes"-like field: not empty and not beginning with "0", "N" or "n".
bool IsYes(std::string_view s);

void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// printf-like substitution for the fixed templates of the program: "%s" and
// "%d" take the next value as it is, "%%" gives "%". Any other "%" sequence,
// and conversions beyond the values given, stay as they are. Values are
// never looked at again, so a value such as "%s%n" prints as itself.
std::string FormatText(std::string_view format, const std::vector<std::string>& values);

}  // namespace corvane
