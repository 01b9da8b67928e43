#include "engine/dictionary_match.h"

#include "config/dict_list.h"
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
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

namespace {

bool Contains(const std::vector<std::string_view>& words, std::string_view w) {
  for (std::string_view x : words) {
    if (EqualsNoCase(x, w)) return true;
  }
  return false;
}

}  // namespace

bool PhraseMatches(int mode, const std::vector<std::string_view>& phrase,
                   const std::vector<std::string_view>& line) {
  std::string scratch;
  return PhraseMatches(mode, phrase, line, JoinLower(line), scratch);
}

bool PhraseMatches(int mode, const std::vector<std::string_view>& phrase,
                   const std::vector<std::string_view>& line, std::string_view lineJoined,
                   std::string& scratch) {
  switch (mode) {
    case kMatchBeginning:
    case kMatchComplete:
      if (mode == kMatchComplete ? line.size() != phrase.size() : line.size() < phrase.size()) {
        return false;
      }
      for (std::size_t i = 0; i < phrase.size(); ++i) {
        if (!EqualsNoCase(phrase[i], line[i])) return false;
      }
      return true;
    case kMatchAllWords:
      for (std::string_view w : phrase) {
        if (!Contains(line, w)) return false;
      }
      return true;
    case kMatchAnyWord:
      for (std::string_view w : line) {
        if (Contains(phrase, w)) return true;
      }
      return false;
    case kMatchSubstring:
      JoinLowerInto(phrase, scratch);
      return lineJoined.find(scratch) != std::string_view::npos;
    case kMatchPattern:
      JoinLowerInto(phrase, scratch);
      return WildcardMatch(scratch, lineJoined);
    default:
      return false;
  }
}

CFindResult FindEntry(CIniDictList& dict, int event, std::string_view text,
                      const std::function<std::string(std::string_view)>& expandPhrase) {
  CFindResult result;
  std::vector<std::string_view> line = SplitWords(text);
  const std::string joinedLine = JoinLower(line);
  std::size_t bestWords = 0;
  // Scratch space reused for every entry.
  std::string expanded;
  std::string scratch;
  std::vector<std::string_view> phrase;
  for (CDictMember& entry : dict.List()) {
    if (entry.event != event) continue;
    // Only phrases with a "%" need expanding.
    std::string_view phraseText = entry.phrase;
    if (phraseText.find('%') != std::string_view::npos) {
      expanded = expandPhrase(phraseText);
      phraseText = expanded;
    }
    SplitWordsInto(phraseText, phrase);
    bool match;
    if (event != kEventPhrase) {
      match = phrase.empty() || PhraseMatches(kMatchPattern, phrase, line, joinedLine, scratch);
    } else {
      match = PhraseMatches(entry.match, phrase, line, joinedLine, scratch);
    }
    if (!match) continue;
    if (entry.readOnly) {
      result.entry = &entry;
      bestWords = phrase.size();
      break;
    }
    if (!result.entry || phrase.size() > bestWords) {
      result.entry = &entry;
      bestWords = phrase.size();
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
