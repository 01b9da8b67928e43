#include "engine/settings_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "config/atomic_file.h"
#include "config/colour_names.h"
#include "config/ini_data.h"
#include "config/ini_value.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/location.h"
#include "engine/text.h"

namespace corvane {

namespace {

// One "key=value" line of the settings file as the loader sees it.
struct CLine {
  int line = 0;
  std::string section;  // as written in its header
  std::string key;
  std::string value;
};

// The settings file read by the loader's rules, with the line of every key.
class CFileIndex {
 public:
  void Parse(std::string_view text, std::vector<CCheckProblem>& out, const std::string& file) {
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

  const CLine* Find(std::string_view section, std::string_view key) const {
    auto it = first_.find(Key(section, key));
    return it == first_.end() ? nullptr : &lines_[it->second];
  }
  std::string Value(std::string_view section, std::string_view key) const {
    const CLine* l = Find(section, key);
    return l ? l->value : std::string();
  }
  int LineOf(std::string_view section, std::string_view key) const {
    const CLine* l = Find(section, key);
    return l ? l->line : 0;
  }
  int HeaderLine(std::string_view section) const {
    auto it = headers_.find(LowerAscii(section));
    return it == headers_.end() ? 0 : it->second;
  }
  const std::vector<CLine>& Lines() const { return lines_; }
  const std::multimap<std::string, int>& Headers() const { return headers_; }

 private:
  static std::string Key(std::string_view section, std::string_view key) {
    return LowerAscii(section) + '\n' + LowerAscii(key);
  }

  std::vector<CLine> lines_;
  std::map<std::string, std::size_t> first_;
  std::multimap<std::string, int> headers_;
};

// How C reads a number, and what was left over.
struct CNumber {
  bool digits = false;
  bool rest = false;      // characters other than blanks after the number
  bool clamped = false;   // beyond 32 bits
  std::int64_t value = 0;
};

CNumber ReadNumber(std::string_view text) {
  CNumber n;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n.digits = true;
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

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      bool same = FoldAscii(a[i - 1]) == FoldAscii(b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known name nearest to `name`, if any is near enough to be a slip.
std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& known) {
  std::optional<std::string> best;
  std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
  for (const std::string& k : known) {
    std::size_t d = EditDistance(name, k);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

// A single setting of the catalogue.
struct CSetting {
  std::string section;
  std::string key;
  bool integer = false;
  std::int32_t def = 0;
};

// Integer settings defaulting to 0 or 1 that are numbers, not check boxes.
const std::set<std::string>& NumberKeys() {
  static const std::set<std::string> keys = {
      "id", "avatar", "ejectionlength", "numberwarn", "clearwarn", "playseq", "time",
      "floodlines", "floodseconds", "maxrepeat", "maxcaps", "maxidle", "secureradius",
      "secwarnfullradius", "timebase", "raidarrivals", "raidseconds", "raidsame",
      "raidminutes"};
  return keys;
}

// Keys of the list stores: fixed ones, and prefixes followed by an index.
struct CListKeys {
  std::vector<std::string> fixed;
  std::vector<std::string> indexed;  // longest first
};

std::map<std::string, CListKeys> ListSections() {
  std::map<std::string, CListKeys> lists;
  lists["dictionary"] = {{"dict version", "n"},
                         {"pid", "d2_", "d3_", "d4_", "d5_", "d6_", "ps", "em", "et", "wr", "rp",
                          "id", "p", "a", "d"}};
  lists["midinames"] = {{"external", "n"}, {"it", "tm"}};
  lists["badnames"] = {{"n"}, {"it"}};
  lists["customdata"] = {{"n"}, {"n", "v"}};
  std::vector<std::string> worldKeys;
  CWorldSetMember probe;
  VisitWorldSetFields(probe, [&](const char* key, auto&) { worldKeys.emplace_back(key); });
  std::sort(worldKeys.begin(), worldKeys.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  lists["worldsettingslist"] = {{"n"}, worldKeys};
  return lists;
}

// The index of an indexed key ("p12" with prefix "p" gives 12), if it is one.
std::optional<int> IndexOf(std::string_view key, const std::vector<std::string>& prefixes,
                           std::string* prefixOut = nullptr) {
  for (const std::string& prefix : prefixes) {
    if (key.size() <= prefix.size() || !EqualsNoCase(key.substr(0, prefix.size()), prefix)) continue;
    std::string_view digits = key.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (digits.size() > 7) continue;
    if (prefixOut) *prefixOut = prefix;
    return std::atoi(std::string(digits).c_str());
  }
  return std::nullopt;
}

class CChecker {
 public:
  CChecker(const CIniData& ini, const CFileIndex& index, std::vector<CCheckProblem>& out)
      : ini_(ini), index_(index), out_(out), file_(ini.FilePath()) {
    for (const CIniBase* item = CIniBase::RegistryHead(); item; item = item->Next()) {
      if (auto* i = dynamic_cast<const CIniInt*>(item)) {
        settings_.push_back({i->Section(), i->GetName(), true, i->Default()});
      } else if (auto* s = dynamic_cast<const CIniString*>(item)) {
        settings_.push_back({s->Section(), s->GetName(), false, 0});
      }
    }
  }

  void Run() {
    CheckKeys();
    CheckValues();
    CheckLogin();
    CheckDictionary();
    CheckSchedule();
    CheckMidi();
    CheckBadNames();
  }

 private:
  void Warn(int line, std::string text) { out_.push_back({file_, line, false, std::move(text)}); }
  void Error(int line, std::string text) { out_.push_back({file_, line, true, std::move(text)}); }

  const CSetting* Setting(std::string_view section, std::string_view key) const {
    for (const CSetting& s : settings_) {
      if (EqualsNoCase(s.section, section) && EqualsNoCase(s.key, key)) return &s;
    }
    return nullptr;
  }

  // Unknown sections and keys, and list keys beyond their count.
  void CheckKeys() {
    const auto lists = ListSections();
    std::vector<std::string> sections;
    for (const CSetting& s : settings_) sections.push_back(s.section);
    for (const auto& [name, keys] : lists) sections.push_back(name);
    sections.push_back("CustomData");
    sections.push_back("Custom Colors");
    auto known = [&](std::string_view section) {
      return std::any_of(sections.begin(), sections.end(),
                         [&](const std::string& s) { return EqualsNoCase(s, section); });
    };
    std::set<std::string> reported;
    for (const auto& [folded, line] : index_.Headers()) {
      if (known(folded) || !reported.insert(folded).second) continue;
      std::string text = "unknown section; its keys are ignored and dropped at the next save";
      if (auto hint = Nearest(folded, sections)) text += " (did you mean [" + *hint + "]?)";
      Warn(line, text);
    }
    for (const CLine& l : index_.Lines()) {
      if (!known(l.section)) {
        if (l.section.empty()) Warn(l.line, "key '" + l.key + "' before any section is ignored");
        continue;
      }
      if (Setting(l.section, l.key)) continue;
      std::string folded = LowerAscii(l.section);
      auto list = lists.find(folded);
      if (list != lists.end()) {
        CheckListKey(l, list->second);
        continue;
      }
      if (EqualsNoCase(l.section, "Custom Colors")) {
        CNumber n = ReadNumber(l.key);
        if (n.digits && !n.rest && n.value >= 0 && n.value <= 15) continue;
      }
      UnknownKey(l);
    }
  }

  void CheckListKey(const CLine& l, const CListKeys& keys) {
    for (const std::string& k : keys.fixed) {
      if (EqualsNoCase(k, l.key)) return;
    }
    if (auto i = IndexOf(l.key, keys.indexed)) {
      int count = CountOf(l.section);
      if (*i >= count) {
        Warn(l.line, "key '" + l.key + "' lies beyond the count n=" + std::to_string(count) +
                         " of [" + l.section + "] and is ignored");
      }
      return;
    }
    UnknownKey(l);
  }

  void UnknownKey(const CLine& l) {
    std::string text = "unknown key '" + l.key + "' in [" + l.section + "] is ignored";
    std::string_view trimmed = Trim(l.key);
    if (trimmed != l.key && Setting(l.section, trimmed)) {
      Warn(l.line, text + " (blanks around the key belong to it: write '" + std::string(trimmed) +
                       "=')");
      return;
    }
    for (const CSetting& s : settings_) {
      if (EqualsNoCase(s.key, l.key)) {
        Warn(l.line, text + " ('" + s.key + "' belongs in [" + s.section + "])");
        return;
      }
    }
    std::vector<std::string> keys;
    for (const CSetting& s : settings_) {
      if (EqualsNoCase(s.section, l.section)) keys.push_back(s.key);
    }
    if (auto hint = Nearest(l.key, keys)) text += " (did you mean '" + *hint + "'?)";
    Warn(l.line, text);
  }

  int CountOf(std::string_view section) const {
    CNumber n = ReadNumber(index_.Value(section, "n"));
    return static_cast<int>(std::max<std::int64_t>(n.value, 0));
  }

  // Numbers that do not read as written, flags that are not 0 or 1, and
  // values the pages would change when the owner next applies them.
  void CheckValues() {
    for (const CSetting& s : settings_) {
      const CLine* l = index_.Find(s.section, s.key);
      if (!s.integer || !l || Trim(l->value).empty()) continue;
      CNumber n = ReadNumber(l->value);
      if (!n.digits) {
        Warn(l->line, s.key + " = '" + l->value + "' is not a number; the bot uses 0");
        continue;
      }
      if (n.rest) {
        Warn(l->line, s.key + " = '" + l->value + "' is read as " + std::to_string(n.value));
      } else if (n.clamped) {
        Warn(l->line, s.key + " = '" + l->value + "' is out of range; the bot uses " +
                          std::to_string(n.value));
      }
      // A check box defaults to 0 or 1; so do some numbers, which are listed.
      const bool flag = (s.def == 0 || s.def == 1) && !NumberKeys().count(s.key);
      if (flag && n.value != 0 && n.value != 1) {
        Warn(l->line, s.key + " is a switch (0 or 1); the bot reads " + std::to_string(n.value) +
                          " as 1");
      }
    }
    Range("announcement", "numberwarn", 1, "the Announcements page stores 1");
    Range("announcement", "clearwarn", 3, "the Announcements page stores 3");
    Range("midi", "time", 1, "the Midi page stores 1");
    Choice("midi", "playseq", "0 (in sequence) or 1 (at random)");
    Choice("worldsettings", "timebase", "0 (bot startup) or 1 (VRT)");
    for (const char* key : {"floodlines", "floodseconds", "maxrepeat", "maxcaps", "maxidle",
                            "raidarrivals", "raidseconds", "raidsame", "raidminutes"}) {
      if (const CLine* l = index_.Find("ejection", key); l && Int(*l) < 0) {
        Error(l->line, std::string(key) +
                           " is negative: a negative limit is reached at once; 0 switches it off");
      }
    }
    if (const CLine* l = index_.Find("login", "avatar"); l && (Int(*l) < 0 || Int(*l) > 255)) {
      Warn(l->line, "avatar " + std::to_string(Int(*l)) + " is not an avatar number (0 to 255)");
    }
    if (const CLine* l = index_.Find("announcement", "ejectionlength")) {
      static constexpr std::int32_t kPositions[] = {1,     60,    300,    600,   1800,   3600,
                                                    18000, 43200, 86400, 604800, 2419200};
      std::int32_t v = Int(*l);
      std::int32_t rounded = 1;
      for (std::int32_t p : kPositions) {
        if (p <= v) rounded = p;
      }
      if (v != rounded) {
        Warn(l->line, "ejectionlength " + std::to_string(v) +
                          " is no position of the slider; the Announcements page rounds it to " +
                          std::to_string(rounded));
      }
    }
    if (ini_.secureArea && !ini_.secEjectFullArea && !ini_.secWarnFullArea &&
        ini_.secWarnFullRadius < ini_.secureRadius + 1) {
      Warn(LineOr("ejection", "secwarnfullradius", "securearea"),
           "the warning radius " + std::to_string(ini_.secWarnFullRadius) +
               " lies inside the area radius " + std::to_string(ini_.secureRadius) +
               "; the Ejection page raises it to " + std::to_string(ini_.secureRadius + 1));
    }
  }

  std::int32_t Int(const CLine& l) const { return static_cast<std::int32_t>(ReadNumber(l.value).value); }

  void Range(const char* section, const char* key, std::int32_t least, const char* what) {
    const CLine* l = index_.Find(section, key);
    if (l && !Trim(l->value).empty() && Int(*l) < least) {
      Warn(l->line, std::string(key) + " " + std::to_string(Int(*l)) + " is below " +
                        std::to_string(least) + "; " + what);
    }
  }

  void Choice(const char* section, const char* key, const char* what) {
    const CLine* l = index_.Find(section, key);
    if (l && Int(*l) != 0 && Int(*l) != 1) {
      Warn(l->line, std::string(key) + " " + std::to_string(Int(*l)) + " is neither " + what);
    }
  }

  int LineOr(const char* section, const char* key, const char* otherKey) const {
    int line = index_.LineOf(section, key);
    return line ? line : index_.LineOf(section, otherKey);
  }

  void CheckLogin() {
    CLocation home;
    ParseLocation(ini_.location.Get(), home);
    int locationLine = LineOr("login", "location", "name");
    if (home.world.empty()) {
      Error(locationLine, "the location '" + ini_.location.Get() +
                              "' names no world; the bot cannot enter one");
    }
    CheckCoordinates(locationLine, "location", ini_.location.Get());
    if (!ini_.autostart) return;
    int line = LineOr("login", "autostart", "id");
    if (ini_.loginId == 0) Error(line, "autostart is on but no citizen number (id) is set");
    if (ini_.privpw.Get().empty() && !std::getenv(CIniData::kPasswordVariable)) {
      Error(line, std::string("autostart is on but no privilege password is set (privpw, or ") +
                      CIniData::kPasswordVariable + " in the environment)");
    }
  }

  // Tokens of a location text that the parser ignores (a number whose last
  // character is not a digit or one of n, s, e, w, a) or that replace an
  // earlier world name.
  void CheckCoordinates(int line, std::string_view what, std::string_view text) {
    text = Trim(text);
    if (text.empty() || HasPlaceholder(text) || text.front() == '@') return;
    std::string world;
    for (std::string_view token : SplitWords(text)) {
      char first = token.front();
      if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')) {
        if (!world.empty()) {
          Warn(line, std::string(what) + ": two world names, '" + world + "' and '" +
                         std::string(token) + "'; only the last one counts");
        }
        world = std::string(token);
        continue;
      }
      char last = FoldAscii(token.back());
      bool ok = (last >= '0' && last <= '9') || last == 'n' || last == 's' || last == 'e' ||
                last == 'w' || last == 'a';
      if (!ok) {
        Error(line, std::string(what) + ": the coordinate '" + std::string(token) +
                        "' is not understood and ignored (use N, S, E, W, A or a plain angle)");
      }
    }
  }

  struct CStored {
    int index = 0;
    int line = 0;
    std::string phrase;
    std::int32_t action = 0, event = 0, match = 0, id = 0, parent = 0;
    std::string data[7];
    bool builtIn = false;
    bool dropped = false;
  };

  std::vector<CStored> ReadDictionary() {
    std::vector<CStored> entries;
    // The built-ins come first and win over stored entries of their phrase.
    entries.push_back({-1, 0, "%b version", 1, 0, 1, 1, 0, {}, true});
    entries.push_back({-1, 0, "%b owner", 1, 0, 1, 2, 0, {}, true});
    if (Trim(index_.Value("dictionary", "n")).empty()) return entries;
    int count = CountOf("dictionary");
    static const char* kKeys[] = {"p", "a", "d", "d2_", "d3_", "d4_", "d5_", "d6_",
                                  "ps", "em", "et", "wr", "rp", "id", "pid"};
    int missing = 0, firstMissing = 0;
    for (int i = 0; i < count && i < 100000; ++i) {
      CStored e;
      e.index = i;
      auto value = [&](const char* prefix) {
        std::string key = prefix + std::to_string(i);
        if (const CLine* l = index_.Find("dictionary", key)) {
          if (e.line == 0 || l->line < e.line) e.line = l->line;
          return l->value;
        }
        return std::string();
      };
      for (const char* k : kKeys) value(k);
      if (e.line == 0) {
        // Counted but never written: the bot loads an empty entry.
        if (missing++ == 0) firstMissing = i;
        continue;
      }
      e.phrase = value("p");
      auto number = [&](const char* k) { return static_cast<std::int32_t>(ReadNumber(value(k)).value); };
      e.action = number("a");
      e.data[1] = value("d");
      for (int d = 2; d <= 6; ++d) e.data[d] = value(("d" + std::to_string(d) + "_").c_str());
      e.match = number("em");
      e.event = number("et");
      e.id = number("id");
      e.parent = number("pid");
      entries.push_back(std::move(e));
    }
    if (missing > 0) {
      Warn(index_.LineOf("dictionary", "n"),
           "the count n=" + std::to_string(count) + " includes " + std::to_string(missing) +
               " entries without any key (the first is entry " + std::to_string(firstMissing) +
               "); the bot loads them empty");
    }
    return entries;
  }

  static std::string Describe(const CStored& e) {
    if (e.builtIn) return "the built-in entry '" + e.phrase + "'";
    return "entry " + std::to_string(e.index) + " (line " + std::to_string(e.line) + ")";
  }

  // The phrase as matching compares it: its words, lower-cased, joined.
  static std::string WordsKey(const CStored& e) {
    std::string key = std::to_string(e.event) + '\n';
    for (std::string_view w : SplitWords(e.phrase)) key += LowerAscii(w) + ' ';
    return key;
  }

  // Whether every line that `later` matches is matched by `earlier` too,
  // given that both have the same event and the same words: then `earlier`
  // always wins.
  static bool Covers(const CStored& earlier, const CStored& later) {
    if (later.event != kEventPhrase) return true;
    if (earlier.match == later.match) return true;
    bool wider = earlier.match == kMatchBeginning || earlier.match == kMatchAllWords ||
                 earlier.match == kMatchAnyWord || earlier.match == kMatchSubstring;
    return wider && later.match == kMatchComplete;
  }

  void CheckDictionary() {
    std::vector<CStored> entries = ReadDictionary();
    std::map<std::int32_t, const CStored*> byId;
    // Kept entries by event and phrase, and by event and words: large
    // dictionaries are checked in one pass.
    std::map<std::string, const CStored*> byPhrase;
    std::map<std::string, std::vector<const CStored*>> byWords;
    for (CStored& e : entries) {
      // What the loader drops: an entry of the same event and phrase as one
      // it already holds (sequence steps excepted).
      if (e.event != kEventSequence) {
        auto [it, fresh] = byPhrase.emplace(std::to_string(e.event) + '\n' + LowerAscii(e.phrase), &e);
        if (!fresh) {
          Warn(e.line, "entry " + std::to_string(e.index) + " '" + e.phrase +
                           "' is dropped when loading: " + Describe(*it->second) +
                           " has the same event and phrase");
          e.dropped = true;
          continue;
        }
      }
      if (e.builtIn) {
        byId.emplace(e.id, &e);
      } else if (e.id != 0 && !byId.emplace(e.id, &e).second) {
        Warn(e.line, "entry " + std::to_string(e.index) + " has the id " + std::to_string(e.id) +
                         " of " + Describe(*byId[e.id]) + "; the bot gives it a new one");
      }
      if (e.event == kEventSequence || e.event < 0 || e.event > kEventObjectSelect) continue;
      std::vector<const CStored*>& same = byWords[WordsKey(e)];
      if (!e.builtIn) {
        for (const CStored* k : same) {
          if (!Covers(*k, e)) continue;
          Warn(e.line, "entry " + std::to_string(e.index) + " '" + e.phrase +
                           "' can never be chosen: " + Describe(*k) +
                           " has the same event and phrase and always wins");
          break;
        }
      }
      same.push_back(&e);
    }
    for (const CStored& e : entries) {
      if (e.builtIn || e.dropped) continue;
      CheckEntry(e, byId);
    }
    CheckLoops(byId);
  }

  // Parent chains that come back to where they began: every entry of such
  // a circle is reported. Each entry is walked once.
  void CheckLoops(const std::map<std::int32_t, const CStored*>& byId) {
    std::map<std::int32_t, int> state;  // 1 on the current walk, 2 done
    for (const auto& [id, entry] : byId) {
      std::vector<std::int32_t> path;
      std::int32_t at = id;
      while (at != 0 && byId.count(at) && state[at] == 0) {
        state[at] = 1;
        path.push_back(at);
        at = byId.at(at)->parent;
      }
      if (at != 0 && byId.count(at) && state[at] == 1) {
        auto begin = std::find(path.begin(), path.end(), at);
        for (auto it = begin; it != path.end(); ++it) {
          std::string chain;
          for (auto step = it; step != path.end(); ++step) chain += std::to_string(*step) + " -> ";
          for (auto step = begin; step != it; ++step) chain += std::to_string(*step) + " -> ";
          const CStored& e = *byId.at(*it);
          Error(e.line, "entry " + std::to_string(e.index) + ": the parent chain loops (ids " + chain +
                            std::to_string(*it) + "); it has no first entry and never runs");
        }
      }
      for (std::int32_t walked : path) state[walked] = 2;
    }
  }

  void CheckEntry(const CStored& e, const std::map<std::int32_t, const CStored*>& byId) {
    const std::string who = "entry " + std::to_string(e.index);
    if (e.event < 0 || e.event > kEventObjectSelect) {
      Warn(e.line, who + ": event " + std::to_string(e.event) + " is unknown; it never runs");
    }
    if (e.event == kEventPhrase && (e.match < 0 || e.match > kMatchPattern)) {
      Warn(e.line, who + ": match mode " + std::to_string(e.match) + " is unknown; it never matches");
    }
    if (e.event == kEventSequence && e.parent == 0) {
      Warn(e.line, who + " is a sequence step without a parent; it never runs");
    }
    if (e.parent != 0) {
      if (!byId.count(e.parent)) {
        Error(e.line, who + ": its parent " + std::to_string(e.parent) +
                          " does not exist; the step never runs");
      }
    }
    if (e.event == kEventTimer && ReadNumber(e.phrase).value <= 0) {
      Warn(e.line, who + ": the timer '" + e.phrase + "' is no number of seconds; it never runs");
    }
    if (e.event == kEventVrt && !TimeOfDay(e.phrase)) {
      Error(e.line, who + ": the time '" + e.phrase + "' does not parse (HH:MM); it never runs");
    }
    CheckFields(e, who);
  }

  static bool TimeOfDay(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    CNumber h = ReadNumber(text.substr(0, colon));
    CNumber m = ReadNumber(text.substr(colon + 1));
    return h.digits && m.digits && !h.rest && !m.rest && h.value >= 0 && h.value < 24 &&
           m.value >= 0 && m.value < 60;
  }

  // The fields an action needs, empty or malformed.
  void CheckFields(const CStored& e, const std::string& who) {
    auto field = [&](int n) -> std::string_view { return Trim(e.data[n]); };
    auto need = [&](int n, const char* label) {
      if (field(n).empty()) Error(e.line, who + ": the action needs '" + label + "', which is empty");
    };
    auto number = [&](int n, const char* label, bool error) {
      std::string_view f = field(n);
      if (f.empty() || HasPlaceholder(f)) return;
      CNumber v = ReadNumber(f);
      if (!v.digits || v.rest) {
        std::string text = who + ": '" + label + "' = '" + std::string(f) + "' is not a number";
        error ? Error(e.line, text + "; the bot uses " + std::to_string(v.value))
              : Warn(e.line, text + "; the bot uses " + std::to_string(v.value));
      }
    };
    auto place = [&](int n, const char* label) {
      CheckCoordinates(e.line, who + " '" + label + "'", field(n));
    };
    switch (static_cast<ActionKind>(e.action)) {
      case ActionKind::kReply:
      case ActionKind::kWhisperReply:
        if (field(1).empty()) Warn(e.line, who + ": the reply is empty; nothing is said");
        break;
      case ActionKind::kPlayMidi: need(1, "URL"); break;
      case ActionKind::kWait:
        need(1, "Duration");
        if (!field(1).empty()) {
          CNumber v = ReadNumber(field(1));
          if (!v.digits) Error(e.line, who + ": the wait '" + std::string(field(1)) +
                                           "' is not a number of seconds; it waits 0 s");
        }
        break;
      case ActionKind::kTeleport: place(2, "Destination"); break;
      case ActionKind::kMoveAvatar:
        need(2, "Avatar Name");
        need(3, "Destination");
        place(3, "Destination");
        break;
      case ActionKind::kAddObject:
        need(2, "New Model");
        place(3, "New Position");
        break;
      case ActionKind::kChangeObject:
        need(2, "Object Name");
        place(4, "Position Update");
        break;
      case ActionKind::kDeleteObject:
      case ActionKind::kStopMoveObject: need(2, "Object Name"); break;
      case ActionKind::kMoveObject:
        need(2, "Object Name");
        need(4, "Positions");
        number(5, "Loops", false);
        break;
      case ActionKind::kAvatar: number(2, "Avatar Number", true); break;
      case ActionKind::kGesture: number(2, "Gesture Number", true); break;
      case ActionKind::kSecureArea: number(2, "Delay", false); break;
      case ActionKind::kRemember: need(2, "Data Name"); break;
      case ActionKind::kRandom:
        if (field(2).empty()) Warn(e.line, who + ": no 'Response Set'; the answer is '<no list given>'");
        break;
      case ActionKind::kCitizenName:
        if (!field(1).empty() && !HasPlaceholder(field(1)) && !(field(1)[0] >= '0' && field(1)[0] <= '9')) {
          Warn(e.line, who + ": 'Citizen Number' = '" + std::string(field(1)) + "' is not a number");
        }
        break;
      case ActionKind::kAnnounce: {
        if (field(2).empty()) Warn(e.line, who + ": the announcement's 'Message' is empty");
        std::string_view colour = field(3);
        if (!colour.empty() && !HasPlaceholder(colour) && !ColourByName(colour)) {
          bool hex = colour.size() > 6 && colour[0] == '#' &&
                     std::all_of(colour.begin() + 1, colour.end(),
                                 [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
          if (!hex) Warn(e.line, who + ": the colour '" + std::string(colour) +
                                     "' is no colour name or #RRGGBB; black is sent");
        }
        break;
      }
      case ActionKind::kChangeWorldSettings: {
        std::string_view name = field(2);
        if (name.empty() || HasPlaceholder(name)) break;
        bool found = false;
        for (const CWorldSetMember& m : ini_.worldSetList.List()) {
          if (EqualsNoCase(m.name, name)) found = true;
        }
        if (!found) Warn(e.line, who + ": no world settings entry is named '" + std::string(name) + "'");
        break;
      }
      default:
        if (e.action < 0 || e.action >= kActionKindCount || e.action == 8 || e.action == 45) {
          Warn(e.line, who + ": action " + std::to_string(e.action) + " is unknown; it does nothing");
        }
        break;
    }
  }

  void CheckSchedule() {
    int count = CountOf("worldsettingslist");
    std::map<std::int64_t, int> times;  // minute -> first index
    std::vector<int> missing;
    for (int i = 0; i < count && i < 100000; ++i) {
      const CLine* l = index_.Find("worldsettingslist", "tm" + std::to_string(i));
      std::string who = "world settings entry " + std::to_string(i);
      if (!l) {
        missing.push_back(i);
        continue;
      }
      CNumber n = ReadNumber(l->value);
      if (!n.digits || n.rest) {
        Error(l->line, who + ": the time '" + l->value + "' does not parse; it is read as " +
                           std::to_string(n.value));
      } else if (n.value < 0 || n.value >= 24 * 60) {
        Error(l->line, who + ": the time " + std::to_string(n.value) +
                           " is no minute of a day (0 to 1439)");
      }
      auto [it, fresh] = times.emplace(n.value, i);
      if (!fresh) {
        Warn(l->line, who + " is due at the same time as world settings entry " +
                          std::to_string(it->second) + "; only one of them is applied");
      }
    }
    if (!missing.empty()) {
      Error(index_.LineOf("worldsettingslist", "n"),
            std::to_string(missing.size()) + " world settings entries have no time (the first is entry " +
                std::to_string(missing.front()) + "); they are due at 00:00");
    }
  }

  void CheckMidi() {
    const std::string external = index_.Value("midinames", "external");
    if (!external.empty()) {
      CheckMidiFile();
      return;
    }
    int count = CountOf("midinames");
    int missing = 0;
    for (int i = 0; i < count && i < 100000; ++i) {
      const CLine* url = index_.Find("midinames", "it" + std::to_string(i));
      const CLine* time = index_.Find("midinames", "tm" + std::to_string(i));
      if (!url && !time) {
        ++missing;
        continue;
      }
      int line = url ? url->line : time->line;
      MidiEntry(file_, line, url ? url->value : "", time ? ReadNumber(time->value).value : 0);
    }
    if (missing > 0) {
      Error(index_.LineOf("midinames", "n"), "the count n=" + std::to_string(count) + " includes " +
                                                std::to_string(missing) +
                                                " midi entries without a file or a time");
    }
  }

  void MidiEntry(const std::string& file, int line, std::string_view url, std::int64_t time) {
    if (Trim(url).empty()) out_.push_back({file, line, true, "midi entry without a file"});
    if (time <= 0) {
      out_.push_back({file, line, false,
                      "midi entry without a time; it plays for the midi 'time' setting (" +
                          std::to_string(ini_.midiTime.Get()) + " s)"});
    }
  }

  void CheckMidiFile() {
    const std::string& path = ini_.MidiFilePath();
    std::string text, error;
    if (!ini::ReadWholeFile(path, text, &error)) {
      out_.push_back({path, 0, true, "cannot be read (" + error + "); the midi list loads empty"});
      return;
    }
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
      pos = end + 1;
      ++number;
      if (number == 1) {
        CNumber v = ReadNumber(line);
        if (v.value != 1) {
          out_.push_back({path, 1, true, "format version '" + std::string(line) +
                                             "' is not 1; the midi list loads empty"});
          return;
        }
        continue;
      }
      if (line.empty()) continue;
      std::size_t semicolon = line.find(';');
      if (semicolon == std::string_view::npos) {
        out_.push_back({path, number, false, "no ';' between time and file; the line is skipped"});
        continue;
      }
      MidiEntry(path, number, line.substr(semicolon + 1), ReadNumber(line).value);
    }
  }

  void CheckBadNames() {
    int count = CountOf("badnames");
    for (int i = 0; i < count && i < 100000; ++i) {
      const CLine* l = index_.Find("badnames", "it" + std::to_string(i));
      if (!l) continue;
      if (Trim(l->value).empty()) {
        Warn(l->line, "bad name " + std::to_string(i) + " is empty; it matches nobody");
      } else if (l->value[0] == '#') {
        CNumber n = ReadNumber(std::string_view(l->value).substr(1));
        if (!n.digits || n.rest || n.value <= 0) {
          Warn(l->line, "bad name '" + l->value + "' is no citizen number after '#'");
        }
      }
    }
  }

  const CIniData& ini_;
  const CFileIndex& index_;
  std::vector<CCheckProblem>& out_;
  std::string file_;
  std::vector<CSetting> settings_;
};

}  // namespace

std::vector<CCheckProblem> CheckSettings(const std::string& directory) {
  std::vector<CCheckProblem> problems;
  std::vector<std::string> loadErrors;
  CIniData ini(directory, [&](const std::string& message) { loadErrors.push_back(message); },
               CIniData::Access::kReadOnly);
  const std::string& path = ini.FilePath();
  std::string text, error;
  if (!ini::FileExists(path)) {
    problems.push_back({path, 0, false, "no settings file; the bot starts with its defaults"});
    return problems;
  }
  if (!ini::ReadWholeFile(path, text, &error)) {
    problems.push_back({path, 0, true, "cannot be read: " + error});
    return problems;
  }
  CFileIndex index;
  index.Parse(text, problems, path);
  CChecker(ini, index, problems).Run();
  std::stable_sort(problems.begin(), problems.end(), [](const CCheckProblem& a, const CCheckProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  return problems;
}

std::string FormatProblem(const CCheckProblem& p) {
  std::string where = p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string());
  return where + ": " + (p.error ? "error" : "warning") + ": " + p.text;
}

int CheckExitStatus(const std::vector<CCheckProblem>& problems) {
  int status = 0;
  for (const CCheckProblem& p : problems) status = std::max(status, p.error ? 2 : 1);
  return status;
}

}  // namespace corvane
