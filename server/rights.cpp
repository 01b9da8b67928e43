/*
 * Parses a rights text into ranges of citizen numbers and tells whether a number is granted. A '*'
 * anywhere in the first 767 characters grants everyone; positive ranges grant and negative ones
 * exclude.
 */
#include "rights.h"

#include <cstdio>
#include <string>

namespace lvs {

void RightsList::Parse(std::string_view text) {
  ranges_.clear();
  everyone_ = false;
  if (text.size() > 767) text = text.substr(0, 767);
  if (text.find('*') != std::string_view::npos) everyone_ = true;
  std::string token;
  auto flush = [&]() {
    if (token.empty()) return;
    bool bad = false;
    for (char c : token) bad = bad || !((c >= '0' && c <= '9') || c == '~' || c == '-');
    int first = 0, last = 0;
    const int n = bad ? 0 : std::sscanf(token.c_str(), "%d~%d", &first, &last);
    token.clear();
    if (n <= 0) return;
    if (n == 1) last = first;
    // Example: "-5~9" becomes -5..-9, which excludes 5 through 9; reversed ranges are dropped
    // below.
    if (first < 0 && last > 0) last = -last;
    if (first <= 0 && first < last) return;
    if (first >= 0 && first > last) return;
    ranges_.push_back({first, last});
  };
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t') {
      flush();
    } else {
      token.push_back(c);
    }
  }
  flush();
}

bool RightsList::Grants(int32_t n, bool strict) const {
  if (n < 0) return false;
  // Citizen 1 is granted unless strict, ahead of '*' and of any exclusion.
  if (n == 1 && !strict) return true;
  if (everyone_) return true;
  bool granted = false;
  for (const Range &r : ranges_) {
    if (r.first >= 0) {
      if (r.first <= n && n <= r.last) granted = true;
    } else if (n != 0 && r.last <= -n && -n <= r.first) {
      return false;
    }
  }
  return granted;
}

}  // namespace lvs
