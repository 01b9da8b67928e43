#include "rules/rights.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lv {

namespace {

// One "%d" as clients read it: an optional minus and digits, a value out of
// range pinned to the nearest int.
bool ReadNumber(const char *&p, long *out) {
  const char *start = p;
  if (*p == '-') ++p;
  if (*p < '0' || *p > '9') {
    p = start;
    return false;
  }
  char *end = nullptr;
  long value = std::strtol(start, &end, 10);
  p = end;
  if (value > 2147483647L) value = 2147483647L;
  if (value < -2147483647L) value = -2147483647L;
  *out = value;
  return true;
}

}  // namespace

void CRightsList::Parse(std::string_view text) {
  everyone_ = false;
  entries_.clear();
  // A text ends at its first NUL, and only its first 767 bytes count.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.empty()) return;
  const std::string copy(text.substr(0, 767));
  everyone_ = copy.find('*') != std::string::npos;
  size_t pos = 0;
  while (pos < copy.size()) {
    // Commas and blanks separate; any other character (a tab too) belongs
    // to the token and makes it bad.
    size_t end = copy.find_first_of(", ", pos);
    if (end == std::string::npos) end = copy.size();
    const std::string token = copy.substr(pos, end - pos);
    pos = end + 1;
    if (token.empty() || token.find_first_not_of("0123456789~-") != std::string::npos) continue;
    const char *p = token.c_str();
    long first = 0, last = 0;
    if (!ReadNumber(p, &first)) continue;
    last = first;
    if (*p == '~') {
      ++p;
      long second = 0;
      if (ReadNumber(p, &second)) last = second;
    }
    if (first < 0 && last > 0) last = -last;
    if ((first <= 0 && first < last) || (first >= 0 && first > last)) continue;
    entries_.push_back({static_cast<int>(first), static_cast<int>(last)});
  }
}

bool CRightsList::Grants(int citizen, int kind) const {
  if (citizen < 0) return false;
  if (citizen == 1 && kind != kPublicSpeaker) {
    if (kind != kVoip) return true;
    if (everyone_ || !entries_.empty()) return true;
  }
  if (everyone_) return true;  // the everyone entry comes first in the walk
  bool granted = false;
  for (const Range &r : entries_) {
    if (r.first >= 0) {
      if (r.first <= citizen && citizen <= r.last) granted = true;
    } else if (citizen != 0 && r.last <= -citizen && -citizen <= r.first) {
      return false;
    }
  }
  return granted;
}

std::string CRightsList::Normalised() const {
  std::string text = everyone_ ? "*" : "";
  char item[32];
  for (const Range &r : entries_) {
    if (r.first == r.last)
      std::snprintf(item, sizeof item, "%d", r.first);
    else
      std::snprintf(item, sizeof item, "%d~%d", r.first, std::abs(r.last));
    size_t extra = std::strlen(item) + (text.empty() ? 0 : 1);
    if (text.size() + extra > 1000) continue;
    if (!text.empty()) text += ' ';
    text += item;
  }
  return text;
}

}  // namespace lv
