/*
 * Compiles each pattern once and keeps it in a map guarded by a mutex and keyed by the pattern
 * text, so that the search, first-match and all-matches helpers reuse the same compiled expression
 * on every poll of a log. RegexCount is built on RegexAll, and RegexEscape turns literal text into
 * pattern text. Entries are never removed, and the references handed out stay valid because
 * inserting into a std::map does not move existing nodes.
 */
#include "regex_text.h"

#include <map>
#include <mutex>
#include <regex>

namespace lvtest {

namespace {

// Tests poll logs with the same few patterns many times over.
const std::regex& Compiled(const std::string& pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::regex> compiled;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = compiled.find(pattern);
  // An invalid pattern makes the std::regex constructor throw std::regex_error before emplace
  // runs, so the cache never holds a broken entry.
  if (it == compiled.end()) it = compiled.emplace(pattern, std::regex(pattern)).first;
  return it->second;
}

std::vector<std::string> Groups(const std::smatch& m) {
  std::vector<std::string> groups;
  // A group that took no part in the match gives an empty string, so each position still matches
  // its group number.
  for (const auto& group : m) groups.push_back(group.str());
  return groups;
}

}  // namespace

bool RegexSearch(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, Compiled(pattern));
}

std::vector<std::string> RegexFirst(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, Compiled(pattern))) return {};
  return Groups(m);
}

std::vector<std::vector<std::string>> RegexAll(const std::string& text, const std::string& pattern) {
  std::vector<std::vector<std::string>> all;
  for (std::sregex_iterator it(text.begin(), text.end(), Compiled(pattern)), end; it != end; ++it) {
    all.push_back(Groups(*it));
  }
  return all;
}

int RegexCount(const std::string& text, const std::string& pattern) {
  return static_cast<int>(RegexAll(text, pattern).size());
}

std::string RegexEscape(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  // "$&" stands for the whole match, so every special character gets a backslash put before it;
  // for example "a.b" becomes "a\.b".
  return std::regex_replace(text, special, R"(\$&)");
}

}  // namespace lvtest
