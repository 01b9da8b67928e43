#include "engine/dictionary_match.h"

#include <deque>
#include <utility>

#include "config/dict_list.h"
#include "engine/placeholders.h"
#include "engine/text.h"

namespace corvane {

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  SplitWordsInto(text, words);
  return words;
}

void SplitWordsInto(std::string_view text, std::vector<std::string_view>& words) {
  words.clear();
  if (text.size() > kMaxSplitChars) text = text.substr(0, kMaxSplitChars);
  std::size_t i = 0;
  while (i < text.size() && words.size() < kMaxSplitWords) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
}

std::string JoinLower(const std::vector<std::string_view>& words) {
  std::string out;
  JoinLowerInto(words, out);
  return out;
}

void JoinLowerInto(const std::vector<std::string_view>& words, std::string& out) {
  out.clear();
  for (std::string_view w : words) {
    if (!out.empty()) out += ' ';
    for (char c : w) out += FoldAscii(c);
  }
}

namespace {

// Matches one set starting after "{" at p; advances p past the closing "}".
// Returns false (p untouched) when the set is never closed.
bool MatchSet(std::string_view pat, std::size_t& p, char c, bool& matched) {
  std::size_t i = p;
  bool negate = false;
  if (i < pat.size() && pat[i] == '!') {
    negate = true;
    ++i;
  }
  std::size_t first = i;
  // A "}" right after the opening belongs to the set.
  std::size_t close = pat.find('}', first < pat.size() && pat[first] == '}' ? first + 1 : first);
  if (close == std::string_view::npos) return false;
  bool in = false;
  for (std::size_t k = first; k < close; ++k) {
    char a = pat[k];
    if (k + 2 < close && pat[k + 1] == '-' && static_cast<unsigned char>(a) <
                                                   static_cast<unsigned char>(pat[k + 2])) {
      unsigned char uc = static_cast<unsigned char>(c);
      if (uc >= static_cast<unsigned char>(a) && uc <= static_cast<unsigned char>(pat[k + 2])) {
        in = true;
      }
      k += 2;
      continue;
    }
    if (a == c) in = true;
  }
  matched = negate ? !in : in;
  p = close + 1;
  return true;
}

// One pattern element against one text character; advances p.
bool MatchOne(std::string_view pat, std::size_t& p, char c) {
  char e = pat[p];
  if (e == '?') {
    ++p;
    return true;
  }
  if (e == '{') {
    std::size_t q = p + 1;
    bool matched = false;
    if (MatchSet(pat, q, c, matched)) {
      p = q;
      return matched;
    }
    // An unclosed set is an ordinary "{".
  }
  ++p;
  return e == c;
}

}  // namespace

bool WildcardMatch(std::string_view pat, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p] == '*') {
      while (p < pat.size() && pat[p] == '*') ++p;
      if (p == pat.size()) return true;
      starP = p;
      starT = t;
      continue;
    }
    if (p < pat.size()) {
      std::size_t q = p;
      if (MatchOne(pat, q, text[t])) {
        p = q;
        ++t;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    t = ++starT;
    // Before a plain character the star can skip straight to its next
    // occurrence.
    if (char e = pat[starP]; e != '?' && e != '{' && t < text.size()) {
      std::size_t next = text.find(e, t);
      if (next == std::string_view::npos) return false;
      t = starT = next;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

namespace {

bool Contains(const std::vector<std::string_view>& words, std::string_view w) {
  for (std::string_view x : words) {
    if (x == w) return true;
  }
  return false;
}

// Calls f on each word of a text joined by single blanks until f says true.
template <class F>
bool AnyJoinedWord(std::string_view joined, F f) {
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t end = joined.find(' ', start);
    if (end == std::string_view::npos) end = joined.size();
    if (f(joined.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// A phrase against a line, both lower-cased and joined by single blanks;
// `lineWords` are the words of `line`. Words hold no blanks, so equal joined
// texts mean equal words.
bool MatchJoined(int mode, std::string_view phrase, std::size_t phraseWords,
                 std::string_view line, const std::vector<std::string_view>& lineWords) {
  switch (mode) {
    case kMatchBeginning:
      return phraseWords <= lineWords.size() && line.starts_with(phrase) &&
             (phrase.empty() || line.size() == phrase.size() || line[phrase.size()] == ' ');
    case kMatchComplete:
      return line == phrase;
    case kMatchAllWords:
      return !AnyJoinedWord(phrase, [&](std::string_view w) { return !Contains(lineWords, w); });
    case kMatchAnyWord:
      return AnyJoinedWord(phrase, [&](std::string_view w) { return Contains(lineWords, w); });
    case kMatchSubstring:
      return line.find(phrase) != std::string_view::npos;
    case kMatchPattern:
      return WildcardMatch(phrase, line);
    default:
      return false;
  }
}

// Placeholder values for one search, each asked for once.
class CPlaceholderValues {
 public:
  explicit CPlaceholderValues(const std::function<std::string(std::string_view)>& expand)
      : expand_(expand) {}
  std::string_view Get(std::string_view placeholder) {
    for (const auto& [name, value] : values_) {
      if (name == placeholder) return value;
    }
    return values_.emplace_back(placeholder, expand_(placeholder)).second;
  }

 private:
  const std::function<std::string(std::string_view)>& expand_;
  std::deque<std::pair<std::string_view, std::string>> values_;  // stable references
};

// The next placeholder of `phrase` at or after `from`; empty when none.
std::string_view NextPlaceholder(std::string_view phrase, std::size_t from) {
  for (std::size_t i = phrase.find('%', from); i != std::string_view::npos;
       i = phrase.find('%', i + 1)) {
    if (std::string_view placeholder = PlaceholderAt(phrase, i); !placeholder.empty()) {
      return placeholder;
    }
  }
  return {};
}

// Calls text(part) for the literal parts of `phrase` and value(part) for
// the values of its placeholders, in order, while they return true.
template <class Text, class Value>
bool WalkExpansion(std::string_view phrase, CPlaceholderValues& values, Text text, Value value) {
  std::size_t from = 0;
  for (;;) {
    std::string_view placeholder = NextPlaceholder(phrase, from);
    std::size_t pos = placeholder.empty() ? phrase.size()
                                          : static_cast<std::size_t>(placeholder.data() - phrase.data());
    if (pos > from && !text(phrase.substr(from, pos - from))) return false;
    if (placeholder.empty()) return true;
    if (!value(values.Get(placeholder))) return false;
    from = pos + placeholder.size();
  }
}

// Whether `phrase` expands to the cached expansion now, compared as it is
// walked instead of built.
bool StillValid(std::string_view phrase, const CDictMatchCache& cache,
                CPlaceholderValues& values) {
  std::string_view expanded = cache.Expanded();
  // Equal to an expansion without "%", the phrase has no placeholder.
  if (!cache.hasPercent && phrase == expanded) return true;
  std::size_t at = 0;
  auto next = [&](std::string_view part) {
    if (expanded.substr(at, part.size()) != part) return false;
    at += part.size();
    return true;
  };
  return WalkExpansion(phrase, values, next, next) && at == expanded.size();
}

void Prepare(std::string_view phrase, CPlaceholderValues& values,
             std::vector<std::string_view>& words, std::string& joined, CDictMatchCache& cache) {
  std::string& text = cache.text;
  text.clear();
  auto append = [&](std::string_view part) {
    text.append(part);
    return true;
  };
  WalkExpansion(phrase, values, append, append);
  SplitWordsInto(text, words);
  JoinLowerInto(words, joined);
  cache.expandedSize = static_cast<std::uint32_t>(text.size());
  cache.words = static_cast<std::uint32_t>(words.size());
  cache.hasPercent = text.find('%') != std::string::npos;
  text += joined;
}

}  // namespace

bool PhraseMatches(int mode, const std::vector<std::string_view>& phrase,
                   const std::vector<std::string_view>& line) {
  const std::string joinedLine = JoinLower(line);
  return MatchJoined(mode, JoinLower(phrase), phrase.size(), joinedLine, SplitWords(joinedLine));
}

CFindResult FindEntry(CIniDictList& dict, int event, std::string_view text,
                      const std::function<std::string(std::string_view)>& expandPhrase) {
  CFindResult result;
  const std::vector<std::string_view> line = SplitWords(text);
  const std::string joinedLine = JoinLower(line);
  // The joined text holds the same words, lower-cased.
  const std::vector<std::string_view> lineWords = SplitWords(joinedLine);
  CPlaceholderValues values(expandPhrase);
  std::vector<std::string_view> scratchWords;
  std::string scratchJoined;
  std::size_t bestWords = 0;
  for (CDictMember& entry : dict.List()) {
    if (entry.event != event) continue;
    CDictMatchCache& cache = entry.matchCache;
    if (!StillValid(entry.phrase, cache, values)) {
      Prepare(entry.phrase, values, scratchWords, scratchJoined, cache);
    }
    const std::size_t words = cache.words;
    const std::string_view phrase = cache.Joined();
    bool match;
    if (event != kEventPhrase) {
      match = words == 0 || MatchJoined(kMatchPattern, phrase, words, joinedLine, lineWords);
    } else {
      match = MatchJoined(entry.match, phrase, words, joinedLine, lineWords);
    }
    if (!match) continue;
    if (entry.readOnly) {
      result.entry = &entry;
      bestWords = words;
      break;
    }
    if (!result.entry || words > bestWords) {
      result.entry = &entry;
      bestWords = words;
    }
  }
  if (result.entry && event == kEventPhrase && result.entry->match == kMatchBeginning) {
    for (std::size_t i = bestWords; i < line.size(); ++i) {
      if (!result.param.empty()) result.param += ' ';
      result.param.append(line[i]);
    }
  }
  return result;
}

}  // namespace corvane
