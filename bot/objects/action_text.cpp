#include "objects/action_text.h"

#include "config/nocase.h"

namespace corvane {

namespace {

constexpr std::size_t kMaxWords = 512;

}  // namespace

std::optional<std::string> ObjectNameFromAction(std::string_view action) {
  // One pass over the words, keeping the two before the current one; the
  // caches ask this of every object, so nothing is allocated on the way.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string_view beforeLast, last, name;
  std::size_t words = 0;
  std::size_t i = 0;
  const std::size_t n = action.size();
  while (i < n && words < kMaxWords) {
    if (blank(action[i])) {
      ++i;
      continue;
    }
    std::size_t start = i;
    if (action[i] == ',' || action[i] == ';') {
      ++i;
    } else {
      while (i < n && !blank(action[i]) && action[i] != ',' && action[i] != ';') ++i;
    }
    std::string_view word = action.substr(start, i - start);
    // The word after "name", when "name" is not the first word and does
    // not follow a semicolon.
    if (words >= 2 && beforeLast != ";" && ini::EqualsNoCase(last, "name")) name = word;
    beforeLast = last;
    last = word;
    ++words;
  }
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::string_view SafeActionArgument(std::string_view text) {
  std::size_t cut = text.find_first_of(std::string_view("\r\n;,\0", 5));
  return cut == std::string_view::npos ? text : text.substr(0, cut);
}

}  // namespace corvane
