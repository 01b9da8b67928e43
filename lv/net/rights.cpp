/*
 * Parses a rights text into an everyone flag and a list of citizen ranges, answers whether a
 * citizen holds the right, and writes the list back out. Positive ranges grant the right; negative
 * ranges exclude citizens and are stored with both ends negative. Normalised prints them in a form
 * that Parse reads back the same way.
 */
#include "net/rights.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lv {

void CRightsList::Parse(const char *text) {
  everyone_ = false;
  entries_.clear();
  if (text == nullptr || *text == '\0') return;
  std::string copy(text, strnlen(text, 767));
  // A '*' anywhere in the text sets the flag; its own token is then skipped by the character
  // filter below.
  everyone_ = copy.find('*') != std::string::npos;
  size_t pos = 0;
  while (pos < copy.size()) {
    size_t end = copy.find_first_of(", ", pos);
    if (end == std::string::npos) end = copy.size();
    std::string token = copy.substr(pos, end - pos);
    pos = end + 1;
    if (token.empty() || token.find_first_not_of("0123456789~-") != std::string::npos) continue;
    // "%d~%d": one or two numbers, each an optional minus and digits.
    auto readNumber = [](const char *&p, long *out) {
      const char *start = p;
      if (*p == '-') ++p;
      if (*p < '0' || *p > '9') {
        p = start;
        return false;
      }
      *out = std::strtol(start, const_cast<char **>(&p), 10);
      // Values are clamped to plus or minus 2147483647 so the cast to int below cannot overflow.
      if (*out > 2147483647L) *out = 2147483647L;
      if (*out < -2147483647L) *out = -2147483647L;
      return true;
    };
    const char *p = token.c_str();
    long first = 0, last = 0;
    if (!readNumber(p, &first)) continue;
    last = first;
    if (*p == '~') {
      ++p;
      long second = 0;
      // A '~' with no number after it leaves a single-number entry.
      if (readNumber(p, &second)) last = second;
    }
    // A negative start makes the range an exclusion, so "-5~10" is stored as -5 to -10.
    if (first < 0 && last > 0) last = -last;
    // Rejects ranges running the wrong way. "10~5" and "-10~-5" are dropped, and so is "0~5",
    // because a start of 0 with a larger end fails the first test.
    if ((first <= 0 && first < last) || (first >= 0 && first > last)) continue;
    entries_.push_back({static_cast<int>(first), static_cast<int>(last)});
  }
}

bool CRightsList::Grants(int citizen, int kind) const {
  if (citizen < 0) return false;
  // Citizen 1 holds every kind except the public-speaker one, and it holds the voice kind only
  // when the list is not empty.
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
    // An entry that would push the text past 1000 characters is skipped, but later shorter entries
    // may still fit.
    if (text.size() + extra > 1000) continue;
    if (!text.empty()) text += ' ';
    text += item;
  }
  return text;
}

}  // namespace lv
