// Finding the dictionary entry that answers an event: word splitting, the
// six match modes of phrases, wildcard patterns and the tie-breaks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/dict_event.h"

class CIniDictList;
struct CDictMember;

namespace corvane {


enum MatchMode : int {
  kMatchBeginning = 0,
  kMatchComplete = 1,
  kMatchAllWords = 2,
  kMatchAnyWord = 3,
  kMatchSubstring = 4,
  kMatchPattern = 5,
};

inline constexpr std::size_t kMaxSplitChars = 1023;
inline constexpr std::size_t kMaxSplitWords = 255;

// Words at blanks only; runs of blanks give no empty words. At most 1023
// characters of the text and 255 words are taken.
std::vector<std::string_view> SplitWords(std::string_view text);
// The same into a vector the caller reuses.
void SplitWordsInto(std::string_view text, std::vector<std::string_view>& words);

// Words joined by single blanks and lower-cased.
std::string JoinLower(const std::vector<std::string_view>& words);
void JoinLowerInto(const std::vector<std::string_view>& words, std::string& out);

// `pattern` against the whole of `text`, case as given: "*", "?", sets
// "{a-z}" and negated sets "{!...}". Never reads past either end.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// Whether a phrase (already expanded and split) matches a line in a mode;
// an unknown mode never matches.
bool PhraseMatches(int mode, const std::vector<std::string_view>& phrase,
                   const std::vector<std::string_view>& line);

struct CFindResult {
  CDictMember* entry = nullptr;
  std::string param;  // %r: the rest of the line after a "beginning" phrase
};

// The best entry for an event and a text. `expandPhrase` expands one
// placeholder ("%b", "%a.arrival") as Expand does; a phrase's expansion is
// its text with each placeholder replaced (see PlaceholderAt). Each entry
// keeps its prepared phrase and rebuilds it only when the expansion changes.
CFindResult FindEntry(CIniDictList& dict, int event, std::string_view text,
                      const std::function<std::string(std::string_view)>& expandPhrase);

}  // namespace corvane
