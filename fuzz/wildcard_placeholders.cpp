// Any pattern against any text, any phrase against any line in every match
// mode, and any text through placeholder expansion: nothing reads past an
// end or crashes, the fast wildcard matcher agrees with a plain table of
// matches, the match modes do what they say about words, and a text expands
// to its characters with each placeholder expanded on its own.
//
// Input: a first byte that selects the part (even: matching, odd:
// placeholders) and its options, then two texts separated by a line break:
// pattern or phrase and text or line; or the text to expand and the values
// of its "%s" and "%d", one a line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/custom_data.h"
#include "config/nocase.h"
#include "engine/dictionary_match.h"
#include "engine/placeholders.h"
#include "engine/user_list.h"
#include "fuzz_check.h"

namespace {

// Dictionary phrases and chat lines are short; the table below is quadratic.
constexpr std::size_t kMaxPattern = 300;
constexpr std::size_t kMaxText = 1100;

// One element of a pattern, read the plain way.
struct Element {
  enum Kind { kStar, kAny, kSet, kChar } kind;
  char c = 0;
  bool negate = false;
  std::string_view set;  // between "{" (and "!") and "}"
};

std::vector<Element> Elements(std::string_view pattern) {
  std::vector<Element> out;
  for (std::size_t p = 0; p < pattern.size();) {
    const char c = pattern[p];
    if (c == '*') {
      out.push_back({Element::kStar, 0, false, {}});
      ++p;
      continue;
    }
    if (c == '?') {
      out.push_back({Element::kAny, 0, false, {}});
      ++p;
      continue;
    }
    if (c == '{') {
      std::size_t first = p + 1;
      const bool negate = first < pattern.size() && pattern[first] == '!';
      if (negate) ++first;
      // A "}" straight after the opening belongs to the set.
      const std::size_t from = first < pattern.size() && pattern[first] == '}' ? first + 1 : first;
      const std::size_t close = pattern.find('}', from);
      if (close != std::string_view::npos) {
        out.push_back({Element::kSet, 0, negate, pattern.substr(first, close - first)});
        p = close + 1;
        continue;
      }
    }
    out.push_back({Element::kChar, c, false, {}});
    ++p;
  }
  return out;
}

bool InSet(std::string_view set, char c) {
  const auto u = [](char x) { return static_cast<unsigned char>(x); };
  for (std::size_t k = 0; k < set.size(); ++k) {
    if (k + 2 < set.size() && set[k + 1] == '-' && u(set[k]) < u(set[k + 2])) {
      if (u(c) >= u(set[k]) && u(c) <= u(set[k + 2])) return true;
      k += 2;
    } else if (set[k] == c) {
      return true;
    }
  }
  return false;
}

bool Matches(const Element& e, char c) {
  switch (e.kind) {
    case Element::kAny: return true;
    case Element::kSet: return InSet(e.set, c) != e.negate;
    case Element::kChar: return e.c == c;
    default: return false;
  }
}

// Whether the pattern matches the whole text, by a table over every
// element and every position.
bool ReferenceMatch(std::string_view pattern, std::string_view text) {
  const std::vector<Element> elements = Elements(pattern);
  const std::size_t n = text.size();
  // rest[t]: elements from e on match text from t on.
  std::vector<char> rest(n + 1, 0), next(n + 1, 0);
  rest[n] = 1;
  for (std::size_t e = elements.size(); e-- > 0;) {
    next.swap(rest);
    for (std::size_t t = n + 1; t-- > 0;) {
      if (elements[e].kind == Element::kStar) {
        rest[t] = next[t] || (t < n && rest[t + 1]);
      } else {
        rest[t] = t < n && Matches(elements[e], text[t]) && next[t + 1];
      }
    }
  }
  return rest[0];
}

bool HasWord(const std::vector<std::string_view>& words, std::string_view w) {
  for (std::string_view x : words) {
    if (corvane::ini::EqualsNoCase(x, w)) return true;
  }
  return false;
}

// What each match mode says about the words of a phrase and a line.
bool ReferencePhrase(int mode, const std::vector<std::string_view>& phrase,
                     const std::vector<std::string_view>& line) {
  switch (mode) {
    case corvane::kMatchBeginning:
    case corvane::kMatchComplete: {
      if (phrase.size() > line.size()) return false;
      if (mode == corvane::kMatchComplete && phrase.size() != line.size()) return false;
      for (std::size_t i = 0; i < phrase.size(); ++i) {
        if (!corvane::ini::EqualsNoCase(phrase[i], line[i])) return false;
      }
      return true;
    }
    case corvane::kMatchAllWords:
      for (std::string_view w : phrase) {
        if (!HasWord(line, w)) return false;
      }
      return true;
    case corvane::kMatchAnyWord:
      for (std::string_view w : phrase) {
        if (HasWord(line, w)) return true;
      }
      return false;
    case corvane::kMatchSubstring:
      return corvane::JoinLower(line).find(corvane::JoinLower(phrase)) != std::string::npos;
    case corvane::kMatchPattern:
      return ReferenceMatch(corvane::JoinLower(phrase), corvane::JoinLower(line));
    default:
      return false;
  }
}

void CheckWords(std::string_view text, const std::vector<std::string_view>& words) {
  FUZZ_CHECK(words.size() <= corvane::kMaxSplitWords);
  for (std::string_view w : words) {
    FUZZ_CHECK(!w.empty());
    FUZZ_CHECK(w.find(' ') == std::string_view::npos);
    // Views into the text itself, within its first 1023 characters.
    FUZZ_CHECK(w.data() >= text.data());
    FUZZ_CHECK(w.data() + w.size() <= text.data() + std::min(text.size(), corvane::kMaxSplitChars));
  }
}

void Matching(std::string_view pattern, std::string_view text) {
  if (pattern.size() > kMaxPattern) pattern = pattern.substr(0, kMaxPattern);
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  FUZZ_CHECK(corvane::WildcardMatch(pattern, text) == ReferenceMatch(pattern, text));

  const std::vector<std::string_view> phrase = corvane::SplitWords(pattern);
  const std::vector<std::string_view> line = corvane::SplitWords(text);
  CheckWords(pattern, phrase);
  CheckWords(text, line);
  for (int mode = -1; mode <= corvane::kMatchPattern + 1; ++mode) {
    FUZZ_CHECK(corvane::PhraseMatches(mode, phrase, line) == ReferencePhrase(mode, phrase, line));
  }
}

// Sessions present and absent, people and bots.
const corvane::CUserList& Roster() {
  static const corvane::CUserList roster = [] {
    corvane::CUserList r;
    const char* names[] = {"Ann", "[Helper]", "\"Guest", "Bob", "[Other]"};
    for (int i = 0; i < 5; ++i) {
      corvane::CUserEntry& e = r.GetOrCreate(100 + i);
      e.name = names[i];
      e.present = i != 3;
    }
    return r;
  }();
  return roster;
}

const CDataList& Data() {
  static const CDataList data = [] {
    CDataList d;
    d.Set("score", "42", 1);
    d.Set("Ann.arrival", "noon", 0);
    d.Set("loop", "%loop %a %s", 1);  // inserted texts are never read again
    d.Set("\xC3\xA7", "cedilla", 1);
    return d;
  }();
  return data;
}

void Placeholders(std::uint8_t options, std::string_view text, std::string_view valueLines) {
  corvane::CExpandContext context;
  context.avatar = "Ann";
  context.bot = "[Corvane]";
  context.world = "Beta";
  context.param = "rest of %a line";
  context.midi = (options & 2) ? "http://music.example/songs/a.mid" : "plain/";
  context.roster = &Roster();
  context.data = &Data();
  context.vrtSeconds = static_cast<std::int64_t>(options) * 7919 * 60;
  const std::string_view fallback = (options & 4) ? "0" : "";
  const bool lookUp = (options & 8) == 0;

  // The text is its characters with every placeholder expanded on its own.
  const std::string whole = corvane::Expand(text, context, fallback, lookUp);
  std::string pieces;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view placeholder = corvane::PlaceholderAt(text, i);
    if (placeholder.empty()) {
      pieces += text[i++];
      continue;
    }
    FUZZ_CHECK(placeholder.data() == text.data() + i && placeholder.size() >= 2);
    pieces += corvane::Expand(placeholder, context, fallback, lookUp);
    i += placeholder.size();
  }
  FUZZ_CHECK(whole == pieces);

  // A template with values, as replies are formatted.
  std::vector<std::string> values;
  while (!valueLines.empty() && values.size() < 8) {
    const std::size_t end = valueLines.find('\n');
    values.emplace_back(valueLines.substr(0, end));
    valueLines.remove_prefix(end == std::string_view::npos ? valueLines.size() : end + 1);
  }
  (void)corvane::Expand(text, context, fallback, lookUp, &values);

  const std::string escaped = corvane::Escape(whole);
  FUZZ_CHECK(escaped.size() >= whole.size() && escaped.size() <= 2 * whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = bytes[0];
  std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::size_t split = rest.find('\n');
  const std::string_view first = rest.substr(0, split);
  const std::string_view second =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  if (options & 1) {
    Placeholders(options, first, second);
  } else {
    Matching(first, second);
  }
  return 0;
}
