/*
 * Checks a settings folder and returns problems as file, line, error-or-warning and text.
 * CheckSettings reads the file, builds a CFileIndex of its headers and lines, and also loads the
 * values into an isolated CIniData. CChecker compares the two against a catalogue of every
 * registered int and string setting, running its checks in a fixed order. Problems are then sorted
 * stably by file and line. FormatProblem and CheckExitStatus turn the list into text lines and an
 * exit status.
 */
#include "engine/settings_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>

#include "config/atomic_file.h"
#include "config/ini_data.h"
#include "config/colour_names.h"
#include "config/ini_value.h"
#include "engine/dictionary_check.h"
#include "engine/keeper.h"
#include "engine/log_file.h"
#include "engine/location.h"
#include "engine/proxy_setting.h"
#include "engine/settings_file_index.h"
#include "engine/text.h"

namespace corvane {

namespace {

using check::CFileIndex;
using check::CLine;
using check::CNumber;
using check::ReadNumber;

// Levenshtein distance with ASCII case folded, using a single row. row[j] holds the previous row's
// value until it is overwritten, and `diagonal` keeps the old row[j-1]. For example, "Ejction"
// against "ejection" gives 1.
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
  // A name is accepted only when its distance is at most max(2, length/3). A 12-letter name allows
  // 4 edits and a 5-letter name allows 2. On a tie the earlier known name wins, because the
  // comparison is strict.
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
  // The registered default. It is 0 for strings.
  std::int32_t def = 0;
};

// Integer settings defaulting to 0 or 1 that are numbers, not check boxes.
const std::set<std::string>& NumberKeys() {
  // CheckValues leaves these keys out of the 0-or-1 switch warning. The lookup is by exact
  // spelling, so the names must match GetName as it is written.
  static const std::set<std::string> keys = {
      "id", "avatar", "ejectionlength", "numberwarn", "clearwarn", "playseq", "time",
      "floodlines", "floodseconds", "maxrepeat", "maxcaps", "maxidle", "secureradius",
      "secwarnfullradius", "timebase", "raidarrivals", "raidseconds", "raidsame",
      "raidminutes", "port"};
  return keys;
}

// Keys of the list stores: fixed ones, and prefixes followed by an index.
struct CListKeys {
  std::vector<std::string> fixed;
  std::vector<std::string> indexed;  // longest first
};

std::map<std::string, CListKeys> ListSections() {
  std::map<std::string, CListKeys> lists;
  // Each list has fixed keys first, then indexed prefixes. "n" is the count that bounds the
  // indices.
  lists["dictionary"] = {{"dict version", "n"},
                         {"pid", "d2_", "d3_", "d4_", "d5_", "d6_", "ps", "em", "et", "wr", "rp",
                          "id", "p", "a", "d"}};
  lists["midinames"] = {{"external", "n"}, {"it", "tm"}};
  lists["badnames"] = {{"n"}, {"it"}};
  lists["customdata"] = {{"n"}, {"n", "v"}};
  std::vector<std::string> worldKeys;
  CWorldSetMember probe;
  // A default member is visited only to collect field key names, so this list follows the fields
  // of CWorldSetMember.
  VisitWorldSetFields(probe, [&](const char* key, auto&) { worldKeys.emplace_back(key); });
  // Sorted longest first so that, where one prefix begins another, the longer one is tried first.
  std::sort(worldKeys.begin(), worldKeys.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  lists["worldsettingslist"] = {{"n"}, worldKeys};
  return lists;
}

// The index of an indexed key ("p12" with prefix "p" gives 12), if it is one.
std::optional<int> IndexOf(std::string_view key, const std::vector<std::string>& prefixes,
                           std::string* prefixOut = nullptr) {
  for (const std::string& prefix : prefixes) {
    // The key must be longer than the prefix, so a bare "p" is no indexed key. The prefix match
    // ignores case.
    if (key.size() <= prefix.size() || !EqualsNoCase(key.substr(0, prefix.size()), prefix)) continue;
    std::string_view digits = key.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // More than 7 digits are rejected, so atoi stays below 10,000,000. "p007" gives 7.
    if (digits.size() > 7) continue;
    if (prefixOut) *prefixOut = prefix;
    return std::atoi(std::string(digits).c_str());
  }
  return std::nullopt;
}

// Reports problems in the settings file through sink_, and problems in other files, such as the
// external midi list, straight into out_.
class CChecker {
 public:
  CChecker(const CIniData& ini, const CFileIndex& index, std::vector<CCheckProblem>& out,
           LoginNeed need)
      : ini_(ini), index_(index), out_(out), file_(ini.FilePath()), sink_(file_, out), need_(need) {
    // Builds the catalogue from the registry list. Items that are neither CIniInt nor CIniString
    // are left out.
    for (const CIniBase* item = CIniBase::RegistryHead(); item; item = item->Next()) {
      if (auto* i = dynamic_cast<const CIniInt*>(item)) {
        settings_.push_back({i->Section(), i->GetName(), true, i->Default()});
      } else if (auto* s = dynamic_cast<const CIniString*>(item)) {
        settings_.push_back({s->Section(), s->GetName(), false, 0});
      }
    }
  }

  // The order of the checks also sets the order of problems on the same line, because the final
  // sort is stable.
  void Run() {
    CheckKeys();
    CheckValues();
    CheckLogin();
    CheckProxy();
    check::CheckDictionary(index_, ini_, sink_);
    CheckSchedule();
    CheckMidi();
    CheckBadNames();
  }

 private:
  void Warn(int line, std::string text) { sink_.Warn(line, std::move(text)); }
  void Error(int line, std::string text) { sink_.Error(line, std::move(text)); }

  // A linear search that ignores case in both the section and the key.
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
    // A repeated unknown header is reported only once, on its first line.
    std::set<std::string> reported;
    for (const auto& [folded, line] : index_.Headers()) {
      if (known(folded) || !reported.insert(folded).second) continue;
      std::string text = "unknown section; its keys are ignored and dropped at the next save";
      if (auto hint = Nearest(folded, sections)) text += " (did you mean [" + *hint + "]?)";
      Warn(line, text);
    }
    for (const CLine& l : index_.Lines()) {
      // Keys under an unknown section are skipped, since their header was already reported. Only
      // keys before any header get a warning here.
      if (!known(l.section)) {
        if (l.section.empty()) Warn(l.line, "key '" + l.key + "' before any section is ignored");
        continue;
      }
      if (Setting(l.section, l.key)) continue;
      std::string folded = LowerAscii(l.section);
      // The list map is keyed in lower case, so the folded section name is looked up.
      auto list = lists.find(folded);
      if (list != lists.end()) {
        CheckListKey(l, list->second);
        continue;
      }
      if (EqualsNoCase(l.section, "Custom Colors")) {
        CNumber n = ReadNumber(l.key);
        // In [Custom Colors], keys that are plain numbers from 0 to 15 are accepted.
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
      // Indices start at 0. With n=3 in [badnames], "it5" is warned as lying beyond the count.
      if (*i >= count) {
        Warn(l.line, "key '" + l.key + "' lies beyond the count n=" + std::to_string(count) +
                         " of [" + l.section + "] and is ignored");
      }
      return;
    }
    UnknownKey(l);
  }

  // Tries three hints in order: blanks around an otherwise valid key, a key that belongs to
  // another section, and the nearest key of the same section.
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

  int CountOf(std::string_view section) const { return check::CountOf(index_, section); }

  // Numbers that do not read as written, flags that are not 0 or 1, and
  // values the pages would change when the owner next applies them.
  void CheckValues() {
    for (const CSetting& s : settings_) {
      const CLine* l = index_.Find(s.section, s.key);
      // Only integer settings that are present and not blank are read. A blank value produces no
      // warning.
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
      // Each limit is looked up in [ejection], and only a negative value is an error.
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
      // rounded becomes the largest position not above v, starting from 1. v = 700 gives 600 and a
      // warning, while v = 1800 matches a position and draws no warning.
      for (std::int32_t p : kPositions) {
        if (p <= v) rounded = p;
      }
      if (v < 1) {
        Warn(l->line, "ejectionlength " + std::to_string(v) + " is rounded to " +
                          std::to_string(EjectionSeconds(v)) + ": the bot ejects for " +
                          std::to_string(EjectionSeconds(v)) + " s");
      } else if (v != rounded) {
        Warn(l->line, "ejectionlength " + std::to_string(v) +
                          " is no position of the slider; the Announcements page rounds it to " +
                          std::to_string(rounded));
      }
    }
    // Uses the loaded values, not the file text. The warning zone must exceed the area radius by
    // at least 1 unless either zone is the full area.
    if (ini_.secureArea && !ini_.secEjectFullArea && !ini_.secWarnFullArea &&
        ini_.secWarnFullRadius < ini_.secureRadius + 1) {
      Warn(LineOr("ejection", "secwarnfullradius", "securearea"),
           "the warning radius " + std::to_string(ini_.secWarnFullRadius) +
               " lies inside the area radius " + std::to_string(ini_.secureRadius) +
               "; the Ejection page raises it to " + std::to_string(ini_.secureRadius + 1));
    }
  }

  // The read value is truncated to 32 bits.
  std::int32_t Int(const CLine& l) const { return static_cast<std::int32_t>(ReadNumber(l.value).value); }

  void Range(const char* section, const char* key, std::int32_t least, const char* what) {
    const CLine* l = index_.Find(section, key);
    // Range skips blank values but Choice does not, so a blank key is judged by whatever
    // ReadNumber returns for it.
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
    // A line of 0 means the key is absent, so the second key's line is used instead. If both are
    // absent the result is 0, and FormatProblem then prints no line number.
    int line = index_.LineOf(section, key);
    return line ? line : index_.LineOf(section, otherKey);
  }

  // The headless program and the units start the bot whatever "autostart"
  // says, so they need a citizen number and a password; the window only
  // when the owner presses Start Bot.
  void CheckLogin() {
    CLocation home;
    ParseLocation(ini_.location.Get(), home);
    int locationLine = LineOr("login", "location", "name");
    if (home.world.empty()) {
      Error(locationLine, "the location '" + ini_.location.Get() +
                              "' names no world; the bot cannot enter one");
    }
    check::CheckLocationText(sink_, locationLine, "location", ini_.location.Get());
    // At start, missing login data is an error; otherwise it is a warning. Both carry the
    // explanation in `why`.
    const bool atStart = need_ == LoginNeed::kAtStart;
    const char* const why = atStart
        ? "; the headless program and its service units always start and cannot log in "
          "(the window needs it only at Start Bot)"
        : "; Start Bot will fail without it";
    auto missing = [&](int line, std::string text) {
      if (atStart) Error(line, std::move(text) + why);
      else Warn(line, std::move(text) + why);
    };
    if (ini_.loginId == 0) {
      missing(LineOr("login", "id", "autostart"), "no citizen number (id) is set");
    }
    // Either the file's privpw or the environment variable satisfies this check.
    if (ini_.privpw.Get().empty() && !std::getenv(CIniData::kPasswordVariable)) {
      missing(LineOr("login", "autostart", "privpw"),
              std::string("no privilege password is set (privpw, or ") + CIniData::kPasswordVariable +
                  " in the environment)");
    }
    CheckOwners();
  }

  // The owner list ("bot owner"): names separated by commas. Whoever has
  // one of these names commands the bot.
  void CheckOwners() {
    const CLine* l = index_.Find("dictset", "bot owner");
    if (!l || Trim(l->value).empty()) return;
    // The checks run in order and the first match wins: an empty item, text that LogText would
    // change, a leading quote, a plain number, and then the characters = ; [ ] in a name that does
    // not start with '['. For example, "12345" is an error as a number.
    for (std::string_view item : SplitCommaList(l->value)) {
      const std::string shown = LogText(item);
      if (item.empty()) {
        Warn(l->line, "the owner list has an empty name (two commas, or one at an end)");
      } else if (LogText(item) != item) {
        Error(l->line, "the owner '" + shown +
                           "' holds control characters or bytes of no UTF-8 text; no avatar has that name");
      } else if (item.front() == '"') {
        Error(l->line, "the owner '" + shown +
                           "' is a tourist's name, which anybody may take: nobody should command the bot by it");
      } else if (ReadNumber(item).digits && !ReadNumber(item).rest) {
        Error(l->line, "the owner '" + shown +
                           "' is a number; owners are avatar names, not citizen numbers");
      } else if (item.find_first_of("=;[]") != std::string_view::npos && item.front() != '[') {
        Warn(l->line, "the owner '" + shown + "' is unlikely to be an avatar name");
      }
    }
  }

  // Numbers of the schedule written as words: the loader reads them as 0,
  // so a colour name gives black.
  void CheckScheduleNumbers() {
    std::vector<std::string> numberKeys;
    CWorldSetMember probe;
    VisitWorldSetFields(probe, [&](const char* key, auto& field) {
      // Only fields of type std::int32_t are collected, chosen at compile time from the field's
      // declared type.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::int32_t>) {
        numberKeys.emplace_back(key);
      }
    });
    std::sort(numberKeys.begin(), numberKeys.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const int count = CountOf("worldsettingslist");
    for (const CLine& l : index_.Lines()) {
      if (!EqualsNoCase(l.section, "worldsettingslist")) continue;
      std::string prefix;
      std::optional<int> i = IndexOf(l.key, numberKeys, &prefix);
      // Skipped are non-indexed keys, indices beyond n, and "tm" times, which CheckSchedule
      // checks.
      if (!i || *i >= count || prefix == "tm") continue;
      std::string_view value = Trim(l.value);
      if (value.empty() || ReadNumber(value).digits) continue;
      const std::string who = "world settings entry " + std::to_string(*i) + ": '" + l.key + "'";
      if (std::optional<std::uint32_t> rgb = ColourByName(value)) {
        // Stored with red in the lowest byte.
        const std::uint32_t stored = ((*rgb >> 16) & 0xFF) | (*rgb & 0xFF00) | ((*rgb & 0xFF) << 16);
        Error(l.line, who + " = '" + std::string(value) + "' is a colour name, but the schedule stores "
                            "colours as numbers (" + std::string(value) + " is " +
                            std::to_string(stored) + "); the bot reads 0, black");
      } else {
        Warn(l.line, who + " = '" + std::string(value) + "' is not a number; the bot reads 0");
      }
    }
  }

  // The proxy: a kind the bot knows, and with one, a host and a port; a user
  // needs a password (in the file or the environment).
  void CheckProxy() {
    ProxyKind kind = ProxyKind::kNone;
    const int kindLine = LineOr("proxy", "kind", "host");
    // An unparsable kind ends the proxy checks. With kind "none" there is nothing more to check.
    if (!ParseProxyKind(ini_.proxyKind.Get(), &kind)) {
      Error(kindLine, "proxy kind '" + ini_.proxyKind.Get() +
                          "' is none of none, http or socks5; the bot will not start");
      return;
    }
    if (kind == ProxyKind::kNone) return;
    if (Trim(ini_.proxyHost.Get()).empty())
      Error(LineOr("proxy", "host", "kind"), "the proxy kind is set but no proxy host; the bot will not start");
    if (ini_.proxyPort < 1 || ini_.proxyPort > 65535)
      Error(LineOr("proxy", "port", "kind"), "proxy port " + std::to_string(ini_.proxyPort.Get()) +
                                                 " is not a port (1 to 65535); the bot will not start");
    if (!ini_.proxyUser.Get().empty() && ini_.proxyPassword.Get().empty() &&
        !std::getenv(CIniData::kProxyPasswordVariable)) {
      Warn(LineOr("proxy", "user", "kind"), std::string("a proxy user is set but no password (password, or ") +
                                                CIniData::kProxyPasswordVariable + " in the environment)");
    }
  }

  void CheckSchedule() {
    CheckScheduleNumbers();
    int count = CountOf("worldsettingslist");
    std::map<std::int64_t, int> times;  // minute -> first index
    std::vector<int> missing;
    // The loop stops at 100000 entries even if n is larger.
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
      // Even a time that fails to parse is entered under its read value. If entries 2 and 5 are
      // both at 480, entry 5 is warned and entry 2 is named.
      auto [it, fresh] = times.emplace(n.value, i);
      if (!fresh) {
        Warn(l->line, who + " is due at the same time as world settings entry " +
                          std::to_string(it->second) + "; only one of them is applied");
      }
    }
    if (!missing.empty()) {
      // All entries without a time are reported as one error on the "n" line.
      Error(index_.LineOf("worldsettingslist", "n"),
            std::to_string(missing.size()) + " world settings entries have no time (the first is entry " +
                std::to_string(missing.front()) + "); they are due at 00:00");
    }
  }

  void CheckMidi() {
    const std::string external = index_.Value("midinames", "external");
    // When an external list is named, only that file is checked, and the in-file entries are left
    // alone.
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
      // An entry present in only one key is placed on that key's line. A missing time is passed as
      // 0, so it draws the "without a time" warning.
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
    // The URL problem is an error. The time problem is a warning that names the fallback duration.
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
    // Line numbers count every line, including blank ones. A final newline ends the loop without
    // an extra empty line.
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
      pos = end + 1;
      ++number;
      if (number == 1) {
        CNumber v = ReadNumber(line);
        // The first line must read as 1. Anything else ends the check with one error.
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
      // The time is read from the start of the line and the file name from after the first ';'.
      // "90;song.mid" gives 90 and "song.mid".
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
  // Must stay declared before sink_, which is built from it in the initialiser list.
  std::string file_;
  check::CProblemSink sink_;
  LoginNeed need_;
  std::vector<CSetting> settings_;
};

}  // namespace

std::vector<CCheckProblem> CheckSettings(const std::string& directory, LoginNeed need) {
  std::vector<CCheckProblem> problems;
  std::vector<std::string> loadErrors;
  // A running bot checks its files before a reload: the settings read here
  // stay apart from the bot's own.
  CIniBase::CIsolatedRegistry isolated;
  CIniData ini(directory, [&](const std::string& message) { loadErrors.push_back(message); },
               CIniData::Access::kReadOnly);
  const std::string& path = ini.FilePath();
  std::string text, error;
  bool exists = false;
  if (!ReadSettingsFile(path, text, exists, error)) {
    problems.push_back({path, 0, true, error});
    return problems;
  }
  if (!exists) {
    problems.push_back({path, 0, false, "no settings file; the bot starts with its defaults"});
    return problems;
  }
  CFileIndex index;
  index.Parse(text, problems, path);
  struct stat st {};
  // Checked only when the loaded privpw is not empty and the group or others have read permission.
  // A file with mode 0644 is reported as "0644".
  if (!ini.privpw.Get().empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH))) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    problems.push_back({path, index.LineOf("login", "privpw"), true,
                        std::string("holds the privilege password and is readable by others (mode ") +
                            mode + "): chmod 600 it, or give the password in " +
                            CIniData::kPasswordVariable + " instead"});
  }
  CChecker(ini, index, problems, need).Run();
  std::stable_sort(problems.begin(), problems.end(), [](const CCheckProblem& a, const CCheckProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  return problems;
}

bool ReadSettingsFile(const std::string& path, std::string& text, bool& exists, std::string& error) {
  text.clear();
  struct stat st {};
  exists = ::stat(path.c_str(), &st) == 0;
  if (!exists) {
    // errno is read right after stat. A missing file is no failure: it returns true with `exists`
    // false.
    if (errno == ENOENT) return true;
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot be read: it is a folder, not a settings file";
    return false;
  }
  std::string why;
  if (!ini::ReadWholeFile(path, text, &why)) {
    error = "cannot be read: " + why;
    return false;
  }
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) {
    // The position is 1-based, so a NUL as the first byte is reported as byte 1.
    error = "cannot be read: byte " + std::to_string(nul + 1) +
            " is a NUL byte; this is no settings text";
    return false;
  }
  return true;
}

std::string FormatProblem(const CCheckProblem& p) {
  // Gives "path:12: error: text", or "path: warning: text" when the line is 0.
  std::string where = p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string());
  return where + ": " + (p.error ? "error" : "warning") + ": " + p.text;
}

int CheckExitStatus(const std::vector<CCheckProblem>& problems) {
  int status = 0;
  // 0 when there are no problems, 1 when there are only warnings, and 2 when there is any error.
  for (const CCheckProblem& p : problems) status = std::max(status, p.error ? 2 : 1);
  return status;
}

}  // namespace corvane
