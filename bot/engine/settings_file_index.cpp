/*
 * Reads the settings text line by line into CFileIndex, which keeps the first line of each section
 * and key pair and reports as warnings the lines the loader skips or overrides. ReadNumber reads a
 * leading number the way C does, while recording overflow and trailing text. CountOf combines the
 * two to read a list's "n".
 */
#include "engine/settings_file_index.h"

#include <algorithm>
#include <climits>

#include "engine/text.h"

namespace corvane::check {

// Lines count from 1, blank ones included. Only leading blanks and a trailing CR are removed, so a
// key keeps any blanks before '=' and a value keeps any blanks after it.
void CFileIndex::Parse(std::string_view text, std::vector<CCheckProblem>& out,
                       const std::string& file) {
  std::string section;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimLeft(line);
    if (line.empty()) continue;
    // "[Midi]" gives section "Midi", and a header with no ']' takes the rest of the line. headers_
    // keeps every occurrence, lowercased, with its line.
    if (line.front() == '[') {
      std::string_view name = TrimRight(line.substr(1));
      std::size_t close = name.find(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      section = std::string(name);
      headers_.emplace(LowerAscii(section), number);
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == 0) {
      out.push_back({file, number, false, "the line begins with '=' and is ignored"});
      continue;
    }
    if (eq == std::string_view::npos) {
      out.push_back({file, number, false, "the line has no '=' and is ignored"});
      continue;
    }
    CLine entry{number, section, std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
    // The lookup ignores case in both section and key, so "Name" after "name" in the same section
    // counts as a repeat.
    auto [it, fresh] = first_.emplace(Key(section, entry.key), lines_.size());
    if (!fresh) {
      out.push_back({file, number, false,
                     "key '" + entry.key + "' is given again; the first one (line " +
                         std::to_string(lines_[it->second].line) + ") is used"});
      continue;
    }
    lines_.push_back(std::move(entry));
  }
}

CNumber ReadNumber(std::string_view text) {
  CNumber n;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n.digits = true;
    // Growth stops once the value reaches 2^40, but later digits are still consumed: "99999999999"
    // gives clamped true and INT32_MAX.
    if (n.value < (std::int64_t{1} << 40)) n.value = n.value * 10 + (text[i] - '0');
    ++i;
  }
  if (negative) n.value = -n.value;
  if (n.value > INT32_MAX || n.value < INT32_MIN) n.clamped = true;
  n.value = std::clamp<std::int64_t>(n.value, INT32_MIN, INT32_MAX);
  n.rest = !Trim(text.substr(i)).empty();
  return n;
}

bool HasPlaceholder(std::string_view text) { return text.find('%') != std::string_view::npos; }

int CountOf(const CFileIndex& index, std::string_view section) {
  // A missing "n" reads as an empty text and so as 0, and "-3" also gives 0.
  CNumber n = ReadNumber(index.Value(section, "n"));
  return static_cast<int>(std::max<std::int64_t>(n.value, 0));
}

}  // namespace corvane::check
