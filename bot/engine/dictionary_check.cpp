/*
 * Checks a settings file's dictionary section against how the bot loads and matches it, reporting
 * each problem with its line to a CProblemSink as a warning or an error. ReadDictionary rebuilds
 * the entries from the indexed keys and puts the two built-in entries first. CheckDictionary then
 * walks the entries once in order. It marks entries the loader would drop for a repeated event and
 * phrase, ids it would reassign, and entries an earlier entry always shadows. It then checks each
 * kept entry's fields and looks for parent chains that loop, with CheckLocationText also serving
 * the destination and position checks.
 */
#include "engine/dictionary_check.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "config/colour_names.h"
#include "config/dict_event.h"
#include "config/ini_data.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/text.h"

namespace corvane::check {

// Tokens of a location text that the parser ignores (a number whose last
// character is not a digit or one of n, s, e, w, a) or that replace an
// earlier world name.
void CheckLocationText(CProblemSink& sink, int line, std::string_view what, std::string_view text) {
  text = Trim(text);
  // Texts with a placeholder or starting with '@' are left unchecked.
  if (text.empty() || HasPlaceholder(text) || text.front() == '@') return;
  std::string world;
  for (std::string_view token : SplitWords(text)) {
    char first = token.front();
    // A token not starting with a digit, sign or dot is taken as a world name; in "Plaza Town
    // 10n", "Town" warns that it replaces "Plaza".
    if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')) {
      if (!world.empty()) {
        sink.Warn(line, std::string(what) + ": two world names, '" + world + "' and '" +
                       std::string(token) + "'; only the last one counts");
      }
      world = std::string(token);
      continue;
    }
    // A coordinate must end, after FoldAscii, in a digit or in n, s, e, w or a: "10n" and "90"
    // pass, "2x" is an error.
    char last = FoldAscii(token.back());
    bool ok = (last >= '0' && last <= '9') || last == 'n' || last == 's' || last == 'e' ||
              last == 'w' || last == 'a';
    if (!ok) {
      sink.Error(line, std::string(what) + ": the coordinate '" + std::string(token) +
                      "' is not understood and ignored (use N, S, E, W, A or a plain angle)");
    }
  }
}

namespace {

// Holds the file index, the settings and the sink for one run; every check reports through the
// sink.
class CDictionaryCheck {
 public:
  CDictionaryCheck(const CFileIndex& index, const CIniData& ini, CProblemSink& sink)
      : index_(index), ini_(ini), sink_(sink) {}

  void Run() { CheckDictionary(); }

 private:
  void Warn(int line, std::string text) { sink_.Warn(line, std::move(text)); }
  void Error(int line, std::string text) { sink_.Error(line, std::move(text)); }
  int CountOf(std::string_view section) const { return check::CountOf(index_, section); }
  void CheckCoordinates(int line, std::string_view what, std::string_view text) {
    CheckLocationText(sink_, line, what, text);
  }

  // The ids of the built-in entries, which stored entries cannot keep.
  static constexpr std::int32_t kVersionEntryId = 1;
  static constexpr std::int32_t kOwnerEntryId = 2;

  // One dictionary entry as stored: index is its number in the keys (-1 for built-ins), line is
  // its first key's line (0 for built-ins), and data[1] to data[6] are the data fields; dropped
  // marks an entry the loader discards.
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
    // An empty count leaves only the built-ins.
    if (Trim(index_.Value("dictionary", "n")).empty()) return entries;
    int count = CountOf("dictionary");
    static const char* kKeys[] = {"p", "a", "d", "d2_", "d3_", "d4_", "d5_", "d6_",
                                  "ps", "em", "et", "wr", "rp", "id", "pid"};
    int missing = 0, firstMissing = 0;
    // The cap of 100000 bounds the loop however large n claims to be.
    for (int i = 0; i < count && i < 100000; ++i) {
      CStored e;
      e.index = i;
      auto value = [&](const char* prefix) {
        std::string key = prefix + std::to_string(i);
        if (const CLine* l = index_.Find("dictionary", key)) {
          // e.line ends as the smallest line of any of the entry's keys.
          if (e.line == 0 || l->line < e.line) e.line = l->line;
          return l->value;
        }
        return std::string();
      };
      // Every key is looked up once, first, only to learn whether the entry has any key and where
      // it starts.
      for (const char* k : kKeys) value(k);
      if (e.line == 0) {
        // Counted but never written: the bot loads an empty entry.
        if (missing++ == 0) firstMissing = i;
        continue;
      }
      e.phrase = value("p");
      // A field that is no number is read as whatever value ReadNumber gives.
      auto number = [&](const char* k) { return static_cast<std::int32_t>(ReadNumber(value(k)).value); };
      e.action = number("a");
      e.data[1] = value("d");
      // Keys d2_ to d6_ fill data[2] to data[6]; the key d fills data[1].
      for (int d = 2; d <= 6; ++d) e.data[d] = value(("d" + std::to_string(d) + "_").c_str());
      e.match = number("em");
      e.event = number("et");
      e.id = number("id");
      e.parent = number("pid");
      entries.push_back(std::move(e));
    }
    // One warning covers all keyless entries and names the first.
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

  // The phrase with "%b" as the bot's name, as matching expands it.
  std::string Expanded(const CStored& e) const {
    std::string phrase = e.phrase;
    ReplaceAll(phrase, "%b", ini_.name.Get());
    return phrase;
  }

  // The phrase as matching compares it: its words, lower-cased, joined.
  std::string WordsKey(const CStored& e) const {
    // The event leads the key so equal words under different events never meet; with the bot named
    // Ada, "Hello  %b" under event 0 gives "0\nhello ada ".
    std::string key = std::to_string(e.event) + '\n';
    const std::string phrase = Expanded(e);
    for (std::string_view w : SplitWords(phrase)) key += LowerAscii(w) + ' ';
    return key;
  }

  // Whether every line that `later` matches is matched by `earlier` too,
  // given that both have the same event and the same words: then `earlier`
  // always wins.
  static bool Covers(const CStored& earlier, const CStored& later) {
    // Outside phrase events the match mode is not compared: equal words alone make the earlier
    // entry win.
    if (later.event != kEventPhrase) return true;
    if (earlier.match == later.match) return true;
    bool wider = earlier.match == kMatchBeginning || earlier.match == kMatchAllWords ||
                 earlier.match == kMatchAnyWord || earlier.match == kMatchSubstring;
    // A wider mode covers only a later complete match: beginning before complete returns true,
    // complete before beginning returns false.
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
        // The phrase key is the event and the lower-cased phrase as written, before %b is
        // expanded; built-ins come first, so a stored "%b version" with event 0 is the one
        // dropped.
        auto [it, fresh] = byPhrase.emplace(std::to_string(e.event) + '\n' + LowerAscii(e.phrase), &e);
        if (!fresh) {
          Warn(e.line, "entry " + std::to_string(e.index) + " '" + e.phrase +
                           "' is dropped when loading: " + Describe(*it->second) +
                           " has the same event and phrase");
          e.dropped = true;
          continue;
        }
      }
      // Built-ins always claim their ids; a stored id of 0 claims none, and a repeated id only
      // warns while the first owner keeps it.
      if (e.builtIn) {
        byId.emplace(e.id, &e);
      } else if (e.id != 0 && !byId.emplace(e.id, &e).second) {
        Warn(e.line, "entry " + std::to_string(e.index) + " has the id " + std::to_string(e.id) +
                         " of " + Describe(*byId[e.id]) + "; the bot gives it a new one");
      }
      // Sequence steps and unknown events are not checked for shadowing.
      if (e.event == kEventSequence || e.event < 0 || e.event > kEventObjectSelect) continue;
      std::vector<const CStored*>& same = byWords[WordsKey(e)];
      if (!e.builtIn) {
        for (const CStored* k : same) {
          // Only the first earlier entry that covers this one is reported.
          if (!Covers(*k, e)) continue;
          // Phrases that differ as written meet through the bot's name.
          const bool throughName = JoinLower(SplitWords(k->phrase)) != JoinLower(SplitWords(e.phrase));
          Warn(e.line, "entry " + std::to_string(e.index) + " '" + e.phrase +
                           "' can never be chosen: " + Describe(*k) +
                           " has the same event and phrase" +
                           (throughName ? " (with %b, the bot's name '" + ini_.name.Get() + "')"
                                        : std::string()) +
                           " and always wins");
          break;
        }
      }
      // Shadowed entries are still added, so a later entry can be reported against them as well.
      same.push_back(&e);
    }
    for (const CStored& e : entries) {
      // Dropped entries and built-ins get no field checks.
      if (e.builtIn || e.dropped) continue;
      CheckEntry(e, byId);
    }
    CheckLoops(byId);
  }

  // Parent chains that come back to where they began: every entry of such
  // a circle is reported. Each entry is walked once.
  void CheckLoops(const std::map<std::int32_t, const CStored*>& byId) {
    // Ids absent from state read as 0, not yet visited.
    std::map<std::int32_t, int> state;  // 1 on the current walk, 2 done
    for (const auto& [id, entry] : byId) {
      std::vector<std::int32_t> path;
      std::int32_t at = id;
      // A walk follows parents until it reaches 0, an unknown id or an id seen before.
      while (at != 0 && byId.count(at) && state[at] == 0) {
        state[at] = 1;
        path.push_back(at);
        at = byId.at(at)->parent;
      }
      // Stopping on an id of the current walk means a circle: with parents 5 -> 7 -> 9 -> 7 the
      // path is 5, 7, 9, and entries 7 and 9 are reported with "7 -> 9 -> 7" and "9 -> 7 -> 9",
      // but 5, which only leads in, is not.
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
      // Marking the path done makes a later walk that reaches it stop there without reporting the
      // circle again.
      for (std::int32_t walked : path) state[walked] = 2;
    }
  }

  void CheckEntry(const CStored& e, const std::map<std::int32_t, const CStored*>& byId) {
    const std::string who = "entry " + std::to_string(e.index);
    if (e.event < 0 || e.event > kEventObjectSelect) {
      Warn(e.line, who + ": event " + std::to_string(e.event) + " is unknown; it never runs");
    }
    // The match mode only matters for phrase events, so only they are checked for it.
    if (e.event == kEventPhrase && (e.match < 0 || e.match > kMatchPattern)) {
      Warn(e.line, who + ": match mode " + std::to_string(e.match) + " is unknown; it never matches");
    }
    if (e.event == kEventSequence && e.parent == 0) {
      Warn(e.line, who + " is a sequence step without a parent; it never runs");
    }
    // byId.at cannot fail here, as both built-ins are always in byId.
    if (e.parent == kVersionEntryId || e.parent == kOwnerEntryId) {
      Error(e.line, who + ": its parent " + std::to_string(e.parent) + " is " +
                        Describe(*byId.at(e.parent)) +
                        " (ids 1 and 2 are reserved for the built-in entries); the step follows "
                        "that entry, not one of the dictionary's own");
    } else if (e.parent != 0) {
      if (!byId.count(e.parent)) {
        Error(e.line, who + ": its parent " + std::to_string(e.parent) +
                          " does not exist; the step never runs");
      }
    }
    // A ReadNumber value at or below 0, including a phrase that reads as 0, counts as no timer.
    if (e.event == kEventTimer && ReadNumber(e.phrase).value <= 0) {
      Warn(e.line, who + ": the timer '" + e.phrase + "' is no number of seconds; it never runs");
    }
    if (e.event == kEventVrt && !TimeOfDay(e.phrase)) {
      Error(e.line, who + ": the time '" + e.phrase + "' does not parse (HH:MM); it never runs");
    }
    CheckFields(e, who);
  }

  // Accepts hours 0 to 23 and minutes 0 to 59, each with digits and nothing after them: "07:30"
  // passes, while "24:00" and "7:30pm" fail.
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
    // Fields are judged trimmed.
    auto field = [&](int n) -> std::string_view { return Trim(e.data[n]); };
    auto need = [&](int n, const char* label) {
      if (field(n).empty()) Error(e.line, who + ": the action needs '" + label + "', which is empty");
    };
    // Empty and placeholder fields are skipped; error picks Error over Warn, and the message gives
    // the value ReadNumber yields.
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
          if (!v.digits) {
            Error(e.line, who + ": the wait '" + std::string(field(1)) +
                              "' is not a number of seconds; it waits 0 s");
          } else if (v.value < 0) {
            Error(e.line, who + ": the wait " + std::to_string(v.value) +
                              " is negative; the next step does not wait");
          }
        }
        break;
      case ActionKind::kTeleport:
        if (field(2).empty()) {
          // An empty destination is the rest of the line, which only a
          // phrase matched at the beginning leaves.
          if (e.event == kEventPhrase && e.match == kMatchBeginning) {
            Warn(e.line, who + ": the 'Destination' is empty; the bot goes where the rest of the line "
                               "says, and to 0N 0W when nothing follows the phrase");
          } else {
            Error(e.line, who + ": the 'Destination' is empty and this entry leaves no rest of the "
                               "line; the bot moves to 0N 0W");
          }
        }
        // place is still called on an empty destination; CheckLocationText returns at once on it.
        place(2, "Destination");
        break;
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
      // Malformed avatar and gesture numbers are errors, while loops and delay only warn.
      case ActionKind::kAvatar: number(2, "Avatar Number", true); break;
      case ActionKind::kGesture: number(2, "Gesture Number", true); break;
      case ActionKind::kSecureArea: number(2, "Delay", false); break;
      case ActionKind::kRemember: need(2, "Data Name"); break;
      case ActionKind::kRandom:
        if (field(2).empty()) Warn(e.line, who + ": no 'Response Set'; the answer is '<no list given>'");
        break;
      case ActionKind::kCitizenName:
        // Mirrors CitizenName's rule that the field must start with a digit.
        if (!field(1).empty() && !HasPlaceholder(field(1)) && !(field(1)[0] >= '0' && field(1)[0] <= '9')) {
          Warn(e.line, who + ": 'Citizen Number' = '" + std::string(field(1)) + "' is not a number");
        }
        break;
      case ActionKind::kAnnounce: {
        if (field(2).empty()) Warn(e.line, who + ": the announcement's 'Message' is empty");
        std::string_view colour = field(3);
        if (!colour.empty() && !HasPlaceholder(colour) && !ColourByName(colour)) {
          // A hex colour needs '#' and at least six more characters, all hex digits: "#ff8800"
          // passes, while "#fff" warns.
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
          // Names compare without case; any match is enough.
          if (EqualsNoCase(m.name, name)) found = true;
        }
        if (!found) Warn(e.line, who + ": no world settings entry is named '" + std::string(name) + "'");
        break;
      }
      default:
        // Besides numbers outside the table's range, two numbers inside it are also reported as
        // unknown.
        if (e.action < 0 || e.action >= kActionKindCount || e.action == 8 || e.action == 45) {
          Warn(e.line, who + ": action " + std::to_string(e.action) + " is unknown; it does nothing");
        }
        break;
    }
  }

  const CFileIndex& index_;
  const CIniData& ini_;
  CProblemSink& sink_;
};

}  // namespace

// A fresh checker serves each call.
void CheckDictionary(const CFileIndex& index, const CIniData& ini, CProblemSink& sink) {
  CDictionaryCheck(index, ini, sink).Run();
}

}  // namespace corvane::check
