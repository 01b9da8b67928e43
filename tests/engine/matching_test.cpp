// Dictionary matching, wildcards, placeholders, location texts and the wait
// list, as tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/custom_data.h"
#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/location.h"
#include "engine/placeholders.h"
#include "engine/text.h"
#include "engine/user_list.h"
#include "engine/wait_list.h"

using namespace corvane;

namespace {

// One row of the mode table: the match mode, the dictionary phrase, the chat line and whether they
// must match.
struct ModeCase {
  int mode;
  const char* phrase;
  const char* line;
  bool matches;
};

// The rows show kMatchBeginning taking the phrase words as a prefix of the line words,
// kMatchComplete needing the same words with extra blanks ignored, and all-words or any-word modes
// in any order. Modes outside the constants, such as 6 and -1, never match.
const ModeCase kModeCases[] = {
    {kMatchBeginning, "corvane hi", "Corvane HI there", true},
    {kMatchBeginning, "corvane hi there you", "corvane hi there", false},
    {kMatchBeginning, "hi", "hi! there", false},  // punctuation belongs to the word
    {kMatchComplete, "corvane hi", "Corvane HI there", false},
    {kMatchComplete, "corvane hi", "  corvane    HI  ", true},
    {kMatchAllWords, "red blue", "blue and RED", true},
    {kMatchAllWords, "red blue", "blue and green", false},
    {kMatchAnyWord, "badword1 badword2", "you BADWORD2 you", true},
    {kMatchAnyWord, "badword1 badword2", "badword3", false},
    {kMatchSubstring, "bad", "that was BADLY done", true},
    {kMatchSubstring, "a b", "xa   by", true},  // both joined by single blanks
    {kMatchSubstring, "bad", "good", false},
    {kMatchPattern, "h{a-e}llo*", "hello world", true},
    {kMatchPattern, "h{a-e}llo*", "hullo", false},
    {kMatchPattern, "*corvane*", "hey   Corvane how", true},
    {6, "hi", "hi", false},  // unknown mode
    {-1, "hi", "hi", false},
};

// Both sides go through SplitWords first, so PhraseMatches compares word lists, case-insensitively
// in these rows, and never the raw strings.
TEST(PhraseMatches, EveryModeByTable) {
  for (const ModeCase& c : kModeCases) {
    EXPECT_EQ(PhraseMatches(c.mode, SplitWords(c.phrase), SplitWords(c.line)), c.matches)
        << "mode " << c.mode << " phrase '" << c.phrase << "' line '" << c.line << "'";
  }
}

struct WildCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// In these rows "*" takes any run, even an empty one, and "?" exactly one character. Braces make a
// set, with "!" negating it and "x-y" a rising range; "{z-a}" is the three characters z, "-" and
// a. An empty pattern matches only empty text.
const WildCase kWildCases[] = {
    {"", "", true},
    {"", "a", false},
    {"*", "", true},
    {"***", "anything", true},
    {"a*b*c", "axxbyyc", true},
    {"a*b*c", "axxbyy", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"{!a}*", "banana", true},
    {"{!a}*", "apple", false},
    {"{}a}x", "}x", true},     // "}" right after "{" belongs to the set
    {"{!}a}x", "bx", true},
    {"{!}a}x", "}x", false},
    {"{-a}", "-", true},      // "-" at the start is ordinary
    {"{a-}", "-", true},      // and before the closing brace
    {"{z-a}", "m", false},    // not a range: z, -, a
    {"{z-a}", "-", true},
    {"{a-c}{0-9}", "b7", true},
    {"{a-c}{0-9}", "d7", false},
    {"ab{cd", "ab{cd", true},  // an unclosed set is an ordinary "{"
    {"ab{", "ab{", true},
    {"ab{", "abc", false},
    {"*x", "xxxx", true},
    {"[*", "[bot]", true},
    {"[*", "human", false},
};

TEST(WildcardMatch, PatternsByTable) {
  for (const WildCase& c : kWildCases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
  }
}

// Only blanks split: the tab stays inside "b\tc", and runs of blanks give no empty words. Word
// count and word length are capped at kMaxSplitWords and kMaxSplitChars.
TEST(SplitWords, BlanksOnlyAndLimits) {
  EXPECT_EQ(SplitWords("  a  b\tc  "), (std::vector<std::string_view>{"a", "b\tc"}));
  std::string many;
  for (int i = 0; i < 300; ++i) many += "w ";
  EXPECT_EQ(SplitWords(many).size(), kMaxSplitWords);
  std::string longWord(2000, 'x');
  ASSERT_EQ(SplitWords(longWord).size(), 1u);
  EXPECT_EQ(SplitWords(longWord)[0].size(), kMaxSplitChars);
}

// Each test gets an empty dictionary. Add fixes the action at 1 with empty texts, so only phrase,
// match mode, event and the read-only flag vary. Find expands "%b" to "Corvane".
class FindEntryTest : public ::testing::Test {
 protected:
  FindEntryTest() : dict("") {}
  CDictMember* Add(const char* phrase, int match, int event = 0, int readOnly = 0) {
    return dict.Add(phrase, 1, "", "", "", "", "", "", 0, match, readOnly, event, 0, 0, 0, 0);
  }
  CFindResult Find(int event, const char* text) {
    CExpandContext ctx;
    ctx.bot = "Corvane";
    return FindEntry(dict, event, text, [&](std::string_view p) { return Expand(p, ctx); });
  }
  CIniDictList dict;
};

// The parameter is the line's words after the phrase, joined by single blanks: "corvane HI   there
// you" matches "%b hi" and leaves "there you". Editing the entry's mode counts at the very next
// search.
TEST_F(FindEntryTest, BeginningSetsTheParameterCompleteDoesNot) {
  CDictMember* begin = Add("%b hi", kMatchBeginning);
  CFindResult r = Find(0, "corvane HI   there  you");
  EXPECT_EQ(r.entry, begin);
  EXPECT_EQ(r.param, "there you");
  begin->match = kMatchComplete;
  EXPECT_EQ(Find(0, "corvane HI there").entry, nullptr);
  r = Find(0, "Corvane hi");
  EXPECT_EQ(r.entry, begin);
  EXPECT_EQ(r.param, "");
}

// "Corvane define x" matches all three entries; the two-word ones tie, and the earlier wins.
// "defin" fits only "%b". The read-only "%b version" beats the longer "%b version please", leaving
// "please now" as the parameter.
TEST_F(FindEntryTest, MoreWordsWinEarlierWinsTiesReadOnlyWinsAtOnce) {
  CDictMember* shortOne = Add("%b", kMatchBeginning);
  CDictMember* longOne = Add("%b define", kMatchBeginning);
  Add("%b {d}efine", kMatchPattern);  // same word count, later: loses
  EXPECT_EQ(Find(0, "Corvane define x").entry, longOne);
  EXPECT_EQ(Find(0, "Corvane defin").entry, shortOne);
  CDictMember* longer = Add("%b version please", kMatchBeginning);
  CDictMember* builtIn = Add("%b version", kMatchBeginning, 0, /*readOnly=*/1);
  CFindResult r = Find(0, "corvane version please now");
  EXPECT_EQ(r.entry, builtIn);
  EXPECT_EQ(r.param, "please now");
  (void)longer;
}

// For arrivals the phrase is matched against the name: "[*" fits "[Robo]", an empty phrase fits
// any name and leaves no parameter. Entries answer only their own event, so departures and
// sequences find nothing here.
TEST_F(FindEntryTest, OtherEventsUsePatternsAndEmptyMatchesAll) {
  CDictMember* any = Add("", kMatchComplete, kEventArrival);
  CDictMember* bots = Add("[*", kMatchComplete, kEventArrival);
  Add("hi", kMatchComplete, kEventPhrase);
  // Both match a bot; the pattern has more words.
  EXPECT_EQ(Find(kEventArrival, "[Robo]").entry, bots);
  EXPECT_EQ(Find(kEventArrival, "Ann").entry, any);
  EXPECT_EQ(Find(kEventArrival, "Ann").param, "");
  EXPECT_EQ(Find(kEventDeparture, "Ann").entry, nullptr);
  EXPECT_EQ(Find(kEventSequence, "").entry, nullptr);
}

// Each entry keeps its prepared phrase between searches; every step changes
// something the answer depends on and checks the very next search.
TEST(FindEntryCache, AnswerFollowsEveryChangeAtOnce) {
  CIniDictList dict("");
  CDataList data;
  data.Set("topic", "Weather", 0);
  std::string bot = "Corvane", avatar = "Ann";
  auto add = [&](const char* phrase, int match, int event = kEventPhrase) {
    return dict.Add(phrase, 1, "", "", "", "", "", "", 0, match, 0, event, 0, 0, 0, 0);
  };
  CDictMember* hi = add("%b hi", kMatchBeginning);
  CDictMember* greet = add("hello %a", kMatchComplete);
  CDictMember* topic = add("%b talk %topic", kMatchBeginning);
  CDictMember* percent = add("100% %b", kMatchComplete);
  CDictMember* arrival = add("%b*", kMatchComplete, kEventArrival);
  // Null until the step that defines it; steps hold a pointer to this variable, so the check reads
  // the entry made during the run.
  CDictMember* added = nullptr;
  CDictMember* none = nullptr;

  struct Step {
    const char* what;
    std::function<void()> change;
    int event;
    const char* line;
    // A pointer to a pointer, read only after the step's change has run; none stays null to mean
    // no entry.
    CDictMember** expected;
    const char* param;
  };
  // Each step changes one input and searches at once. For example, renaming the bot to "Big Robo"
  // makes "%b hi" three words, and "big  robo hi" still matches. A bot named "%b" is inserted and
  // not expanded again, so "%B hi" matches it.
  const Step steps[] = {
      {"first search", [] {}, kEventPhrase, "corvane HI there", &hi, "there"},
      {"second search, same answer", [] {}, kEventPhrase, "Corvane hi", &hi, ""},
      {"bot renamed", [&] { bot = "Robo"; }, kEventPhrase, "corvane hi", &none, ""},
      {"new name answers", [] {}, kEventPhrase, "robo hi you", &hi, "you"},
      {"name of two words", [&] { bot = "Big Robo"; }, kEventPhrase, "big  robo hi", &hi, ""},
      {"name with a percent", [&] { bot = "50%b"; }, kEventPhrase, "50%b hi", &hi, ""},
      {"percent name as said", [] {}, kEventPhrase, "Robo hi", &none, ""},
      {"name that is its own placeholder", [&] { bot = "%b"; }, kEventPhrase, "%B hi", &hi, ""},
      {"renamed from it", [&] { bot = "Robo"; }, kEventPhrase, "%b hi", &none, ""},
      {"phrase edited, same length",
       [&] {
         // Old and new phrases have the same length, so the answer has to follow the phrase text
         // itself.
         bot = "Robo";
         hi->phrase = "%b yo";
       },
       kEventPhrase, "robo hi", &none, ""},
      {"edited phrase answers", [] {}, kEventPhrase, "robo yo x", &hi, "x"},
      {"phrase edited to its old expansion", [&] { hi->phrase = "robo yo"; }, kEventPhrase,
       "robo yo", &hi, ""},
      {"literal phrase keeps its text", [&] { bot = "Other"; }, kEventPhrase, "robo yo", &hi, ""},
      {"match mode edited", [&] { hi->match = kMatchComplete; }, kEventPhrase, "robo yo x",
       &none, ""},
      {"avatar placeholder", [] {}, kEventPhrase, "Hello ann", &greet, ""},
      {"another avatar", [&] { avatar = "Ben"; }, kEventPhrase, "hello ann", &none, ""},
      {"another avatar answers", [] {}, kEventPhrase, "hello BEN", &greet, ""},
      {"data placeholder", [] {}, kEventPhrase, "other talk weather now", &topic, "now"},
      {"remembered value changed", [&] { data.Set("topic", "Fish", 0); }, kEventPhrase,
       "other talk weather now", &none, ""},
      {"new value answers", [] {}, kEventPhrase, "other talk fish", &topic, ""},
      {"literal percent", [] {}, kEventPhrase, "100% other", &percent, ""},
      {"other event", [] {}, kEventArrival, "Otherwise", &arrival, ""},
      {"event edited", [&] { arrival->event = kEventDeparture; }, kEventArrival, "Otherwise",
       &none, ""},
      {"forget", [&] { dict.Remove(kEventPhrase, "hello %a", 0, false); }, kEventPhrase,
       "hello ben", &none, ""},
      {"define in its place",
       [&] { added = dict.Add("hello %a", 1, "", "", "", "", "", "", 0, kMatchBeginning, 0, 0, 0,
                              0, 0, 0); },
       kEventPhrase, "hello ben and all", &added, "and all"},
      {"longer phrase wins", [&] { topic->phrase = "hello %a and"; }, kEventPhrase,
       "hello ben and all", &topic, "all"},
  };
  // The change runs before the context is rebuilt from the current bot, avatar and data, so each
  // rename counts in that step's search. The parameter is only compared for kMatchBeginning
  // entries.
  for (const Step& s : steps) {
    s.change();
    CExpandContext ctx;
    ctx.bot = bot;
    ctx.avatar = avatar;
    ctx.data = &data;
    CFindResult r =
        FindEntry(dict, s.event, s.line, [&](std::string_view p) { return Expand(p, ctx); });
    EXPECT_EQ(r.entry, *s.expected) << s.what;
    if (r.entry && r.entry->match == kMatchBeginning) {
      EXPECT_EQ(r.param, s.param) << s.what;
    }
  }

  // A working copy answers the same, and edits of the copy stay in it.
  CIniDictList copy(dict);
  // Searches with the bot named "Other", the name the last steps left in place.
  auto find = [](CIniDictList& d, const char* line) {
    CExpandContext ctx;
    ctx.bot = "Other";
    return FindEntry(d, kEventPhrase, line, [&](std::string_view p) { return Expand(p, ctx); });
  };
  // The copy holds its own entries, so its answer is compared with the copy's entry and not with a
  // pointer into the original.
  EXPECT_EQ(find(copy, "100% other").entry, copy.Find(kEventPhrase, "100% %b"));
  CDictMember* edited = copy.Find(kEventPhrase, "robo yo");
  ASSERT_NE(edited, nullptr);
  // Only the copy's entry is edited; the original still has "robo yo", so "other changed" finds
  // nothing there.
  edited->phrase = "%b changed";
  EXPECT_EQ(find(copy, "other changed").entry, edited);
  EXPECT_EQ(find(dict, "other changed").entry, nullptr);
}

// Matching asks for one placeholder at a time and splices the values in;
// that must give what Expand gives for the whole text.
TEST(PlaceholderAt, SplicedValuesGiveTheWholeExpansion) {
  // The bot name "%b" and the data values test that text inserted by one placeholder is never read
  // as another.
  CDataList data;
  data.Set("score", "42", 0);
  data.Set("Ann.arrival", "at noon", 0);
  CExpandContext ctx;
  ctx.avatar = "Ann";
  ctx.bot = "%b";  // an inserted "%" is never read again
  ctx.world = "Beta";
  ctx.data = &data;
  const char* texts[] = {"",          "%",          "%%",        "%%a",        "100%",
                         "50% off",   "%b hi",      "hi %b",     "%b%b",       "%b,%a;%w",
                         "%a.arrival", "%a.",       "%.x",       "%ab",        "%score!",
                         "%unknown|x", "a%!b",      "%-%b-",     "%\xA7%w",    "% %b %"};
  for (const char* text : texts) {
    std::string_view t = text;
    std::string spliced;
    // PlaceholderAt returns the placeholder starting at i, or nothing. On nothing, a single
    // character is copied. In "%%a" the first "%" has an empty name, so it is copied and "%a" at
    // the next position becomes "Ann", giving "%Ann" as Expand does.
    for (std::size_t i = 0; i < t.size();) {
      std::string_view placeholder = PlaceholderAt(t, i);
      if (placeholder.empty()) {
        spliced += t[i++];
      } else {
        spliced += Expand(placeholder, ctx);
        i += placeholder.size();
      }
    }
    EXPECT_EQ(spliced, Expand(t, ctx)) << text;
  }
}

// The matcher skips ahead after a star; checked against a plain recursive
// reading of the same patterns.
TEST(WildcardMatch, AgreesWithAReferenceOnGeneratedPatterns) {
  // Multi-character pieces such as "{ab}" are joined into one pattern string, so the matcher must
  // parse them back into the units the reference uses.
  const char* pieces[] = {"a", "b", "c", "*", "?", "{ab}", "{!a}", "{a-b}"};
  // Whether pieces[p..] match text[t..].
  std::function<bool(const std::vector<int>&, std::size_t, std::string_view)> reference =
      [&](const std::vector<int>& pat, std::size_t p, std::string_view text) -> bool {
    // An exhausted pattern matches only an exhausted text.
    if (p == pat.size()) return text.empty();
    std::string_view piece = pieces[pat[p]];
    // A star tries every split point from none to the whole rest. This costs exponential time, but
    // patterns have at most five pieces and texts at most seven characters.
    if (piece == "*") {
      for (std::size_t k = 0; k <= text.size(); ++k) {
        if (reference(pat, p + 1, text.substr(k))) return true;
      }
      return false;
    }
    if (text.empty()) return false;
    char c = text[0];
    // "{a-b}" and "{ab}" accept the same two letters; "?" accepts anything but the end of the
    // text.
    bool ok = piece == "?" || (piece.size() == 1 && piece[0] == c) ||
              (piece == "{ab}" && (c == 'a' || c == 'b')) || (piece == "{!a}" && c != 'a') ||
              (piece == "{a-b}" && (c == 'a' || c == 'b'));
    return ok && reference(pat, p + 1, text.substr(1));
  };
  // A fixed-seed linear congruential generator, so every run tests the same 3000 cases. next(n)
  // uses the upper bits of the state modulo n.
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    // The pattern is 0 to 5 pieces long and the text 0 to 7 characters drawn from "abc", so empty
    // patterns and texts occur.
    std::vector<int> pat(next(6));
    std::string pattern;
    for (int& p : pat) {
      p = static_cast<int>(next(std::size(pieces)));
      pattern += pieces[p];
    }
    std::string text;
    for (std::uint32_t n = next(8); n > 0; --n) text += "abc"[next(3)];
    ASSERT_EQ(WildcardMatch(pattern, text), reference(pat, 0, text))
        << "pattern '" << pattern << "' text '" << text << "'";
  }
}

struct ExpandCase {
  const char* text;
  const char* expected;
};

// The roster gives "%p" its present names without brackets, while "%P" lists bracketed names like
// "[Robo]". The absent "Gone" appears in neither.
TEST(Expand, PlaceholdersByTable) {
  CUserList roster;
  auto add = [&](int session, const char* name, int present) {
    CUserEntry& u = roster.GetOrCreate(session);
    u.name = name;
    u.present = present;
  };
  add(1, "Ann", 1);
  add(2, "[Robo]", 1);
  add(3, "Gone", 0);
  add(4, "Ben", 1);
  CDataList data;
  data.Set("score", "42", 0);
  data.Set("Ann.arrival", "at noon", 0);
  CExpandContext ctx;
  ctx.avatar = "Ann";
  ctx.bot = "Corvane";
  ctx.world = "Beta";
  ctx.param = "%a %b";  // a parameter is inserted, never expanded again
  ctx.midi = "http://host/music/song.mid";
  ctx.roster = &roster;
  ctx.data = &data;
  // 13 * 3600 + 5 * 60 = 47100 seconds into the day, printed by "%t" as 1:05 PM and by "%T" as
  // 13:05.
  ctx.vrtSeconds = 13 * 3600 + 5 * 60;  // 1970-01-01 13:05

  const ExpandCase cases[] = {
      {"Hi %a", "Hi Ann"},
      {"%b in %w", "Corvane in Beta"},
      {"(%r)", "(%a %b)"},
      {"%p", "Ann, Ben"},
      {"%P", "[Robo]"},
      {"%t / %T", "1:05 PM / 13:05"},
      {"%m %M", "song.mid http://host/music/song.mid"},
      {"v%v", "v49"},
      {"%s and %d stay", "%s and %d stay"},
      {"%score points", "42 points"},
      {"%unknown|", ""},          // "|" is no delimiter: part of the name
      {"%unknown!", "!"},
      {"%a.arrival", "at noon"},
      {"%a.", "Ann"},             // the period is dropped
      {"%ab", ""},                // a data name, not %a
      {"%.x", ".x"},
      {"100%", "100%"},
      {"%%a", "%Ann"},            // an empty name is no placeholder
      {"50% off", "50% off"},
  };
  for (const ExpandCase& c : cases) {
    EXPECT_EQ(Expand(c.text, ctx), c.expected) << c.text;
  }
  // The third argument replaces names that have no value, so "%nothing" becomes "0".
  EXPECT_EQ(Expand("=%nothing + 1", ctx, "0"), "=0 + 1");
  // With the fourth argument false, data names are not looked up and yield their own text:
  // "%a.arrival" gives "Ann.arrival", and "%score" gives "score".
  EXPECT_EQ(Expand("%a.arrival", ctx, {}, false), "Ann.arrival");
  EXPECT_EQ(Expand("%score", ctx, {}, false), "score");
}

// The values fill "%s" and "%d" in order, and "%%" becomes "%". Inserted text, the avatar "%s%n%x"
// or the parameter "%d", is not read again. A "%s" beyond the values stays as written.
TEST(Expand, TemplateValuesNeverReadInsertedText) {
  CExpandContext ctx;
  ctx.avatar = "%s%n%x";
  ctx.param = "%d";
  std::vector<std::string> values{"one", "2"};
  EXPECT_EQ(Expand("%a: %s <%d> %r %s 100%%", ctx, {}, true, &values),
            "%s%n%x: one <2> %d %s 100%");
  std::vector<std::string> none;
  EXPECT_EQ(Expand("Welcome %a, %s", ctx, {}, true, &none), "Welcome %s%n%x, %s");
}

// Only letters that name placeholders get their "%" doubled. "%s", "%d", "%x" and a trailing "%"
// are left as they are.
TEST(Escape, DoublesOnlyPlaceholderLetters) {
  EXPECT_EQ(Escape("%a %b %P %T %p %r %t %v %w"), "%%a %%b %%P %%T %%p %%r %%t %%v %%w");
  EXPECT_EQ(Escape("%s %d %x 100%"), "%s %d %x 100%");
}

// Values go in order; "%s%n" is inserted without being read again. With one value, the second "%s"
// and the unknown "%x" stay, and "%%" becomes "%".
TEST(FormatText, ValuesAreInsertedAsTheyAre) {
  EXPECT_EQ(FormatText("Unable to enter world %s (reason: %s)", {"%s%n", "timeout"}),
            "Unable to enter world %s%n (reason: timeout)");
  EXPECT_EQ(FormatText("%d%% of %s, %x", {"5"}), "5% of %s, %x");
}

struct LocationCase {
  const char* text;
  CLocation expected;
};

// Coordinates are scaled by 1000 and yaw by 10: "0.5A" gives 500 and "180" gives 1800. N and S set
// z, with N positive. W and E set x, with W positive, so "50E" gives -50000. The letters are not
// case-sensitive. A token that is no number names the world, and the last one wins. A number with
// any other letter, like "12x", is ignored.
TEST(ParseLocation, TokensByTable) {
  const LocationCase cases[] = {
      {"LV 40N 50E 0.5A 180", {"LV", -50000, 500, 40000, 1800}},
      {"  1.5s 2.25w -0.1a 90.5 ", {"", 2250, -100, -1500, 905}},
      {"12x Beta", {"Beta", 0, 0, 0, 0}},
      {"Alpha 1n Beta", {"Beta", 0, 0, 1000, 0}},
      {"+3W .5n", {"", 3000, 0, 500, 0}},
      {"", {"", 0, 0, 0, 0}},
      {"1e2n", {"", 0, 0, 100000, 0}},
  };
  for (const LocationCase& c : cases) {
    CLocation got;
    ParseLocation(c.text, got);
    EXPECT_EQ(got.world, c.expected.world) << c.text;
    EXPECT_EQ(got.x, c.expected.x) << c.text;
    EXPECT_EQ(got.y, c.expected.y) << c.text;
    EXPECT_EQ(got.z, c.expected.z) << c.text;
    EXPECT_EQ(got.yaw, c.expected.yaw) << c.text;
  }
  // Fields the text does not name keep their values, the world included.
  CLocation keep{"Current", 1, 2, 3, 4};
  ParseLocation("10n", keep);
  EXPECT_EQ(keep.world, "Current");
  EXPECT_EQ(keep.z, 10000);
  EXPECT_EQ(keep.x, 1);
}

// Step 1 waits 20 seconds and is made before one tick has passed. Steps 3 and 4, made later with
// negative and zero waits, are both due at the first tick and come out newest first. Tick returns
// at most one entry per call.
TEST(WaitList, SoonestFirstAndZeroOrNegativeDueAtTheNextTick) {
  CWaitList waits;
  auto step = [](int id) {
    CWaitEntry w;
    w.entryId = id;
    return w;
  };
  waits.Insert(step(1), 20);
  waits.Tick();
  waits.Insert(step(2), 5);
  waits.Insert(step(3), -3);
  waits.Insert(step(4), 0);
  std::vector<int> order;
  for (int i = 0; i < 30 && waits.Count() > 0; ++i) {
    if (auto due = waits.Tick()) order.push_back(due->entryId);
  }
  // Equal times: the newer step goes first.
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
}

// A step made between two ticks waits N whole seconds at least: it is due
// at the (N + 1)th tick after it was made, never at the Nth.
TEST(WaitList, AWaitOfNSecondsIsDueAtTheTickAfterNWholeSeconds) {
  // Each wait goes into a fresh list, and ticks are counted until it comes due: 0 seconds is due
  // at the first tick, 3 seconds at the fourth.
  for (int seconds : {0, 1, 2, 3, 20}) {
    SCOPED_TRACE(seconds);
    CWaitList waits;
    CWaitEntry w;
    w.entryId = 7;
    waits.Insert(w, seconds);
    int ticks = 0;
    std::optional<CWaitEntry> due;
    while (!due && ticks < 100) {
      due = waits.Tick();
      ++ticks;
    }
    EXPECT_EQ(ticks, seconds + 1);
  }
}

// With true, present users are kept as absent, stamped with the given departure time, and name
// lookups ignore case. With false, the present session 3 is dropped. Only Ann and Old remain, so
// the count is 2.
TEST(UserList, ClearPresentKeepsOnlyRememberedAbsentees) {
  CUserList roster;
  roster.GetOrCreate(1).name = "Ann";
  roster.GetOrCreate(1).present = 1;
  roster.GetOrCreate(2).name = "Old";
  roster.ClearPresent(true, 99);
  EXPECT_EQ(roster.FindPresent("ann"), nullptr);
  ASSERT_NE(roster.FindName("ANN"), nullptr);
  EXPECT_EQ(roster.FindName("Ann")->departureTime, 99);
  roster.GetOrCreate(3).present = 1;
  roster.ClearPresent(false, 100);
  EXPECT_EQ(roster.Count(), 2);
  EXPECT_EQ(roster.FindSession(3), nullptr);
}

}  // namespace
