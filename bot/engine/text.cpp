/*
 * Trims, splits and parses short texts, and fills printf-like templates so that values are never
 * read as format. The trim helpers return views into the caller's text, so their results last only
 * as long as that text. Trim builds on the two one-sided trims, SplitCommaList builds on Trim, and
 * NameInList builds on SplitCommaList.
 */
#include "engine/text.h"

#include <cstdlib>

#include "config/ini_base.h"

namespace corvane {

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// A text without commas gives one item, and a trailing comma gives an empty last item: "a, b,"
// gives "a", "b" and "". Every item is a view into the storage of `s`.
std::vector<std::string_view> SplitCommaList(std::string_view s) {
  std::vector<std::string_view> items;
  for (;;) {
    std::size_t comma = s.find(',');
    items.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return items;
}

// An empty `list` splits into one empty item, so it matches only an empty `name`. The name itself
// is not trimmed.
bool NameInList(std::string_view list, std::string_view name) {
  for (std::string_view item : SplitCommaList(list)) {
    if (EqualsNoCase(item, name)) return true;
  }
  return false;
}

// The longest well-formed prefix is found here and only that prefix goes to strtod. So "2.5kg"
// gives 2.5 and "2.5e" also gives 2.5.
double ParseLeadingDouble(std::string_view s) {
  s = TrimLeft(s);
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t whole = digits();
  std::size_t fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  // A bare sign or dot, as in "-." or "+x", has no digits and gives 0.
  if (whole + fraction == 0) return 0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // `end` stays before the 'e' unless digits follow it, so "3e+" parses as 3.
    if (digits() > 0) end = i;
  }
  std::string number(s.substr(0, end));
  return std::strtod(number.c_str(), nullptr);
}

std::int32_t ParseLeadingInt(std::string_view s) { return ini::ParseLeadingInt(s); }

bool IsYes(std::string_view s) {
  // Only the first byte decides. "no", "0" and "Nope" are no, while "false" and " no" (with a
  // leading blank) count as yes.
  return !s.empty() && s.front() != '0' && s.front() != 'N' && s.front() != 'n';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without end, so nothing is changed.
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // The search goes on after the inserted text, so a `to` that holds `from` is not replaced
    // again: replacing "a" by "aa" in "ab" gives "aab".
    pos += to.size();
  }
}

std::string FormatText(std::string_view format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A '%' as the last byte has no letter after it and is copied as it is.
    if (c == '%' && i + 1 < format.size()) {
      char k = format[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Once the values run out, conversions stay literal: with values {"7"}, "%d of %d" gives "7
      // of %d".
      if ((k == 's' || k == 'd') && next < values.size()) {
        out += values[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace corvane
