/*
 * Supplies the dictionary's stock content and converts entries stored by older versions.
 * CIniDictList::Load clears the list and calls AddBuiltInEntries, then AddFirstStartEntries when
 * the section has no entry count. It passes each stored entry of another version through
 * ConvertStoredEntry and finally appends AddConversionEntries after the stored ones. The presets
 * are only handed out through DictPresets and copied into an entry by ApplyPreset.
 */
#include "config/default_dictionary.h"

namespace corvane::dict {

const char* const kVersionReply =
    "I am Corvane Build %v, an unattended world keeper. Ask my owner about me.";
const char* const kOwnerReply = "My Owner is Citizen %s (CitNo %d)";

namespace {

// The stored event number of a phrase entry, the same as kEventPhrase.
constexpr int kPhraseEvent = 0;

struct SimpleEntry {
  const char* phrase;
  int action;
  const char* data1;
  const char* data2;
  int protection;
  int match;
};

// Data 3 to 6 are left empty; the entry is neither read-only nor a whisper or report, and has no
// parent. Id 0 makes Add give it the smallest unused id.
void AddSimple(CIniDictList& dict, const SimpleEntry& e) {
  dict.Add(e.phrase, e.action, e.data1, e.data2, "", "", "", "", e.protection, e.match,
           /*readOnly=*/0, kPhraseEvent, 0, 0, /*id=*/0, /*parentId=*/0);
}

// Added only when the section holds no entry count yet.
constexpr SimpleEntry kFirstStart[] = {
    {"%b", 1, "Yes, %a", "", 0, 1},
    {"Hi %b", 1, "Hi %a", "", 0, 1},
    {"%b Hi", 1, "Hi %a", "", 0, 1},
    {"hello %b", 1, "Greetings %a", "", 0, 1},
    {"%b define", 4, "%a: Please enter definition for %r. ", "%a: Definition successful.", 1, 0},
    {"%b status", 6, "", "", 0, 1},
};

// Added to dictionaries stored before version 6.
constexpr SimpleEntry kSince6[] = {
    {"%b forget", 7, "%a: Entry removed.", "%a: %r was not found.", 1, 0},
};

// Added to dictionaries stored before version 7.
constexpr SimpleEntry kSince7[] = {
    {"%b log", 9, "%a: noted.", "", 1, 0},
    {"%b seen", 10, "", "", 1, 0},
    {"%b citnumber", 12, "", "", 1, 0},
    {"%b citname", 11, "", "", 1, 0},
};

constexpr const char* kSampleMidi = "http://www.example.com/midi/sample.mid";

// The second field is the event number of dict_event.h, so 3 and 4 are arrival and departure. Data
// fields that are not listed are null, and ApplyPreset turns them into empty text.
constexpr CDictPreset kPresets[] = {
    {"greeting", 0, 1, 1, "How are you %b", {"I am fine, %a"}},
    {"eject", 0, 2, 3, "badword1 badword2",
     {"Please do not say that, %a, you risk ejection.", "%a is ejected due to offensive language"}},
    {"playmidi", 0, 3, 0, "%b play midi", {kSampleMidi}},
    {"define", 0, 4, 0, "%b define", {"Please enter definition for %r", "Definition successfull"}},
    {"quit", 0, 5, 1, "%b quit", {"I am leaving."}},
    {"status", 0, 6, 1, "%b status", {}},
    {"forget", 0, 7, 0, "%b forget", {"%a: ok", "%a: Item not found"}},
    {"log", 0, 9, 0, "%b note", {"%a: noted."}},
    {"seen", 0, 10, 0, "%b seen", {"%r"}},
    {"citname", 0, 11, 0, "%b citname", {"%r"}},
    {"citnum", 0, 12, 0, "%b citnumber", {"%r"}},
    {"dice", 0, 13, 1, "%b dice", {"The dice show %s", "1,2,3,4,5"}},
    {"goto", 0, 14, 0, "%b goto", {"%a: ok"}},
    {"follow", 0, 15, 0, "%b follow", {"%a: ok"}},
    {"stop follow", 0, 16, 1, "%b stop following", {"%a: ok"}},
    {"home", 0, 17, 1, "%b go home", {"%a: ok"}},
    {"avatar", 0, 18, 0, "%b avatar", {"%a: changing"}},
    {"remote_eject", 0, 19, 0, "%b eject", {"%a: ok"}},
    {"list avatars", 0, 20, 1, "%b neighbors", {"%a: I can see %s"}},
    {"teleport", 0, 21, 0, "%b teleport ", {"%a: See you there"}},
    {"poke", 1, 1, 0, "", {"%a just poked %r"}},
    {"protect speaker", 2, 1, 0, "", {"Please don't touch the speaker, %a, thank you"}},
    {"next midi", 2, 23, 0, "", {}},
    {"say", 0, 1, 0, "%b say", {"%r"}},
    {"secure area", 0, 33, 1, "%b secure area",
     {"Warning. Area Security in effect in 10 seconds", "10"}},
    {"block chase", 0, 42, 0, "%b block chase",
     {"%a: Ok, Object <block> will chase you for 100 seconds. ", "block",
      "create name block, solid off, %s", "@%a", "50"}},
    {"remember arrival", 3, 44, 0, "", {"", "%a.arrival", "%a arrived at %t"}},
    {"remember departure", 4, 44, 0, "", {"", "%a.departure", "%a departed at %t"}},
    {"calculator", 0, 44, 0, "%b calculate", {"%a: The result is %result", "result", "=%r"}},
};

}  // namespace

void AddBuiltInEntries(CIniDictList& dict) {
  // Read-only entries are skipped by Save. Because Load clears the list before adding these two,
  // they keep ids 1 and 2, and any stored entry with either id is later renumbered by
  // RepairIdsAndParents.
  dict.Add("%b version", 1, kVersionReply, "", "", "", "", "", 0, 1, /*readOnly=*/1, kPhraseEvent,
           0, 0, 1, 0);
  dict.Add("%b owner", 1, kOwnerReply, "", "", "", "", "", 0, 1, /*readOnly=*/1, kPhraseEvent, 0,
           0, 2, 0);
}

void AddFirstStartEntries(CIniDictList& dict) {
  for (const SimpleEntry& e : kFirstStart) AddSimple(dict, e);
}

void ConvertStoredEntry(int version, CDictMember& entry) {
  // The text set here joins two replies with "//" and is then split by the next step, since any
  // version below 6 is also below 13: data1 becomes "%a: Please enter definition for %r. " and
  // data2 "%a: Definition successful.".
  if (version < 6 && entry.action == 4) {
    entry.data1 = "%a: Please enter definition for %r. //%a: Definition successful.";
  }
  if (version < 13) {
    auto split = entry.data1.find("//");
    // Only the first "//" splits, and data2 is overwritten even if it held text.
    if (split != std::string::npos) {
      entry.data2 = entry.data1.substr(split + 2);
      entry.data1.resize(split);
    }
  }
  // Action 22 becomes action 1 with a whispered reply.
  if (version < 17 && entry.action == 22) {
    entry.action = 1;
    entry.whisperReply = 1;
  }
}

void AddConversionEntries(int version, CIniDictList& dict) {
  // Both checks can apply: version 5 gets kSince6 and kSince7, while version 6 gets kSince7 only.
  if (version < 6) {
    for (const SimpleEntry& e : kSince6) AddSimple(dict, e);
  }
  if (version < 7) {
    for (const SimpleEntry& e : kSince7) AddSimple(dict, e);
  }
}

// A view of a static array, valid for the whole program.
std::span<const CDictPreset> DictPresets() { return kPresets; }

void ApplyPreset(const CDictPreset& preset, CDictMember& entry) {
  entry.event = preset.event;
  entry.action = preset.action;
  entry.match = preset.match;
  entry.phrase = preset.phrase;
  // Data(1) to Data(5) map to data1 to data5, and a null preset field becomes empty text.
  for (int i = 0; i < 5; ++i) entry.Data(i + 1) = preset.data[i] ? preset.data[i] : "";
  entry.data6.clear();
}

}  // namespace corvane::dict
