/*
 * Tests for the list stores, each built on its own and then passed through the static
 * CIniBase::SaveAll and LoadAll on a temporary ini file. The stores covered are the dictionary,
 * the midi names, the bad names, the world settings schedule, the remembered data and the generic
 * CWList. A store takes part in LoadAll only while it is alive, so each test constructs the
 * receiving store before loading and then checks fields, the exact file text or the lookups.
 * Stores built with an empty section, and copies, stay out of saving and loading. The RegistryTest
 * fixture supplies the temporary dir and the collected errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/bad_name_list.h"
#include "config/custom_data.h"
#include "config/dict_list.h"
#include "config/midi_list.h"
#include "config/world_set_list.h"
#include "config_test_support.h"

namespace {

using config_test::ReadFile;
using config_test::SplitCrLf;
using config_test::WriteFile;

class ListStoreTest : public config_test::RegistryTest {
 protected:
  std::string IniPath() const { return dir.File("Corvane.ini"); }
};

// Gives every saved field a value that depends on n, so a dropped or swapped field shows up. Odd n
// also gives the entry a parent, for example n=1 gives id 101 with parentId 100 and event 7, while
// even n gives parentId 0 and event 9.
CDictMember FullEntry(int n) {
  CDictMember m;
  m.phrase = "phrase " + std::to_string(n);
  m.action = 40 + n;
  for (int i = 1; i <= 6; ++i) m.Data(i) = "d" + std::to_string(i) + " of " + std::to_string(n);
  m.protection = 2;
  m.match = 5;
  m.event = n % 2 ? 7 : 9;
  m.whisperReply = 1;
  m.reportToOwner = 1;
  m.id = 100 + n;
  m.parentId = n % 2 ? 99 + n : 0;
  return m;
}

// Compares only the fields kept in the file; run state such as the timer countdown is checked
// apart.
void ExpectSameDictFields(const CDictMember& a, const CDictMember& b) {
  EXPECT_EQ(a.phrase, b.phrase);
  EXPECT_EQ(a.action, b.action);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(a.Data(i), b.Data(i)) << "data" << i;
  EXPECT_EQ(a.readOnly, b.readOnly);
  EXPECT_EQ(a.protection, b.protection);
  EXPECT_EQ(a.match, b.match);
  EXPECT_EQ(a.event, b.event);
  EXPECT_EQ(a.whisperReply, b.whisperReply);
  EXPECT_EQ(a.reportToOwner, b.reportToOwner);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.parentId, b.parentId);
}

TEST_F(ListStoreTest, DictionaryRoundTripKeepsEveryField) {
  std::vector<CDictMember> entries = {FullEntry(1), FullEntry(2), FullEntry(3)};
  entries[1].data3 = "";  // empty fields stay empty
  {
    // The block ends the writer before the reader is built, so only the second list receives
    // LoadAll.
    CIniDictList dict;
    for (const auto& e : entries) dict.Add(e);
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  }
  CIniDictList dict;
  CIniBase::LoadAll(IniPath());
  // The loaded list holds two entries ahead of the three saved ones, which is why the walk below
  // starts at Head()->next->next.
  ASSERT_EQ(dict.Count(), 2 + 3);
  const CDictMember* m = dict.List().Head()->next->next;
  for (const auto& e : entries) {
    ASSERT_NE(m, nullptr);
    ExpectSameDictFields(*m, e);
    // Run state is not read from the file; a loaded entry starts with its countdown at -1.
    EXPECT_EQ(m->run.timerCountdown, -1);
    m = m->next;
  }
}

// Pins the exact CRLF lines: a blank line, the section header, the version key, then one key per
// field with the entry index. The first data key has no number, so d0 sits next to d2_0. The
// read-only entry is not written, so n=1 and only FullEntry(2) appears, at index 0.
TEST_F(ListStoreTest, DictionarySectionKeyOrder) {
  CIniDictList dict;
  dict.Add(FullEntry(2));
  CDictMember readOnly = FullEntry(4);
  readOnly.readOnly = 1;
  dict.Add(readOnly);
  ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  const std::vector<std::string> lines = SplitCrLf(ReadFile(IniPath()));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "", "[dictionary]", "dict version=49", "p0=phrase 2", "a0=42",
                       "d0=d1 of 2", "d2_0=d2 of 2", "d3_0=d3 of 2", "d4_0=d4 of 2",
                       "d5_0=d5 of 2", "d6_0=d6 of 2", "ps0=2", "em0=5", "et0=9", "wr0=1",
                       "rp0=1", "id0=102", "pid0=0", "n=1"}));
}

// The last two Add arguments are id and parentId. With id 0 or an id already in use, the smallest
// unused id is given: with 1, 2, 3 and 5 taken the first new entry gets 4, then 6.
TEST_F(ListStoreTest, DictionaryIdsAndLookups) {
  CIniDictList dict("");
  for (int id : {1, 2, 3, 5}) dict.Add("p" + std::to_string(id), 1, "", "", "", "", "", "", 0, 0,
                                       0, 0, 0, 0, id, 0);
  EXPECT_EQ(dict.Add("new", 1, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0)->id, 4);
  EXPECT_EQ(dict.Add("next", 1, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0)->id, 6);
  // Find matches phrases without regard to case, so "P3" finds "p3".
  EXPECT_EQ(dict.Find(0, "P3")->id, 3);
  EXPECT_EQ(dict.Find(1, "p3"), nullptr);
  EXPECT_EQ(dict.FindById(5)->phrase, "p5");
  // An id in use is replaced like 0, and an entry cannot follow itself.
  EXPECT_EQ(dict.Add("again", 1, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 3, 0)->id, 7);
  EXPECT_EQ(dict.FindById(3)->phrase, "p3");
  // With ids 1 to 7 taken, id 0 becomes 8, and a parentId of 8 would make the entry follow itself,
  // so it is cleared to 0.
  CDictMember* step = dict.Add("", 1, "", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 0, 8);
  EXPECT_EQ(step->id, 8);
  EXPECT_EQ(step->parentId, 0);
  // Here id 9 is free and differs from the parent 8, so parentId 8 is kept.
  EXPECT_EQ(dict.Add("", 1, "", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 9, 8)->parentId, 8);

  CIniDictList empty("");
  EXPECT_EQ(empty.SmallestUnusedId(), 1);
}

// FindFollower(x) returns the entry whose parentId is x, so the chain 10 to 11 to 12 is walked one
// step per call and ends with nullptr.
TEST_F(ListStoreTest, DictionarySequencesAndRemoval) {
  CIniDictList dict("");
  dict.Add("go", 1, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 10, 0);
  dict.Add("", 1, "step1", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 11, 10);
  dict.Add("", 1, "step2", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 12, 11);
  EXPECT_EQ(dict.FindFollower(10)->id, 11);
  EXPECT_EQ(dict.FindFollower(11)->id, 12);
  EXPECT_EQ(dict.FindFollower(12), nullptr);

  // Read-only protection: removal stops at a read-only match and reports 0.
  CIniDictList guarded("");
  guarded.Add("x", 1, "a", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1, 0);
  guarded.Add("X", 1, "ro", "", "", "", "", "", 0, 0, 1, 0, 0, 0, 2, 0);
  guarded.Add("x", 1, "c", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 3, 0);
  // With the last argument true, the first "x" (id 1) is removed, then the walk meets the
  // read-only "X" (id 2, matched without regard to case) and stops. It returns 0 and leaves id 3
  // in place.
  EXPECT_EQ(guarded.Remove(0, "x", 0, true), 0);
  ASSERT_EQ(guarded.Count(), 2);
  EXPECT_EQ(guarded.List().Head()->id, 2);
  EXPECT_EQ(guarded.List().Tail()->id, 3);
  // With false, the read-only entry is removed too, and the return value counts the two removed
  // entries.
  EXPECT_EQ(guarded.Remove(0, "x", 0, false), 2);
  EXPECT_EQ(guarded.Count(), 0);
}

// Copies made by the copy constructors have an empty section, so SaveAll writes none of their
// additions and LoadAll leaves their contents as they were.
TEST_F(ListStoreTest, WorkingCopiesAreNeitherSavedNorLoaded) {
  CIniDictList dict;
  dict.Load();
  CIniDictList copy(dict);
  EXPECT_TRUE(copy.Section().empty());
  EXPECT_EQ(copy.Count(), dict.Count());
  copy.Add("only in the copy", 1, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  CBadNameList names;
  names.Add("Troll");
  CBadNameList namesCopy(names);
  namesCopy.Add("Other");
  ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  const std::string text = ReadFile(IniPath());
  EXPECT_EQ(text.find("only in the copy"), std::string::npos);
  EXPECT_EQ(text.find("Other"), std::string::npos);
  CIniBase::LoadAll(IniPath());
  EXPECT_EQ(namesCopy.Count(), 2);
}

// With a file path set, the midi names go to their own file, and the ini section only records that
// they are external.
TEST_F(ListStoreTest, MidiListRoundTripThroughItsOwnFile) {
  {
    CIniMidiList midi;
    midi.SetFilePath(dir.File("corvane.mls"));
    midi.Add("http://example.com/a.mid", 240);
    midi.Add("http://example.com/b;c.mid", 0);
    // Each of CR and LF in a url becomes one space when saved, giving "line  break".
    midi.Add("line\r\nbreak", 5);
    midi.List().Tail()->played = 1;
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  }
  EXPECT_EQ(ReadFile(dir.File("corvane.mls")),
            "1\r\n240;http://example.com/a.mid\r\n0;http://example.com/b;c.mid\r\n5;line  break\r\n");
  EXPECT_NE(ReadFile(IniPath()).find("[midinames]\r\nexternal=yes\r\n"), std::string::npos);

  CIniMidiList midi;
  midi.SetFilePath(dir.File("corvane.mls"));
  CIniBase::LoadAll(IniPath());
  ASSERT_EQ(midi.Count(), 3);
  EXPECT_EQ(midi.List().Head()->url, "http://example.com/a.mid");
  EXPECT_EQ(midi.List().Head()->time, 240);
  EXPECT_EQ(midi.List().Head()->next->url, "http://example.com/b;c.mid");
  // The played flag is not saved, so it comes back as 0.
  EXPECT_EQ(midi.List().Tail()->played, 0);
  EXPECT_TRUE(errors.empty());
}

struct MidiFileCase {
  const char* what;
  const char* text;
  std::vector<std::pair<int, std::string>> expected;
};

// Each case pairs a .mls text with the (time, url) pairs it must load. Time is the leading number,
// or 0 when there is none, and the url is whatever follows the first semicolon.
TEST_F(ListStoreTest, MidiFileLinesOfOddForms) {
  const MidiFileCase cases[] = {
      {"line without semicolon skipped", "1\r\n240;http://a/x.mid\r\nno semicolon\r\n",
       {{240, "http://a/x.mid"}}},
      {"blanks trimmed, url after the first semicolon",
       "1\n   90 ; http://a/b;c.mid  \t\n", {{90, " http://a/b;c.mid"}}},
      {"no leading number gives 0", "1\nabc;u\n;v\n", {{0, "u"}, {0, "v"}}},
      {"version other than 1 reads nothing", "2\n240;u\n", {}},
      {"version with trailing text", "1 version\n7;u\n", {{7, "u"}}},
      {"empty file", "", {}},
      {"empty lines skipped", "1\n\n\n5;u\n", {{5, "u"}}},
      {"negative time kept", "1\n-1;u\n", {{-1, "u"}}},
  };
  for (const MidiFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("corvane.mls"), c.text);
    // Marks the section external, so the load reads the .mls file rather than the section keys.
    WriteFile(IniPath(), "[midinames]\nexternal=yes\n");
    CIniMidiList midi;
    midi.SetFilePath(dir.File("corvane.mls"));
    CIniBase::LoadAll(IniPath());
    std::vector<std::pair<int, std::string>> got;
    for (const CMidiMember& m : midi.List()) got.emplace_back(m.time, m.url);
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_TRUE(errors.empty());
}

// Without external=yes, entries come from the n, itN and tmN keys. A missing tm1 leaves the time
// at 0.
TEST_F(ListStoreTest, MidiListFromTheSectionWhenNotExternal) {
  WriteFile(IniPath(), "[midinames]\nn=2\nit0=u0\ntm0=30\nit1=u1\n");
  CIniMidiList midi;
  midi.SetFilePath(dir.File("corvane.mls"));
  CIniBase::LoadAll(IniPath());
  ASSERT_EQ(midi.Count(), 2);
  EXPECT_EQ(midi.List().Head()->time, 30);
  EXPECT_EQ(midi.List().Tail()->url, "u1");
  EXPECT_EQ(midi.List().Tail()->time, 0);
  // MoveUp swaps an entry with the one before it; on the head it changes nothing.
  midi.MoveUp(midi.List().Tail());
  EXPECT_EQ(midi.List().Head()->url, "u1");
  midi.MoveUp(midi.List().Head());
  EXPECT_EQ(midi.List().Head()->url, "u1");
}

// Double quotes are written as ~ and turned back into quotes on load, so the saved text holds no
// quote at all.
TEST_F(ListStoreTest, BadNamesStoreDoubleQuotesAsTilde) {
  {
    CBadNameList names;
    names.Add("\"Tourist\"");
    names.Add("#1234");
    names.Add("Plain Name");
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  }
  const std::string text = ReadFile(IniPath());
  EXPECT_NE(text.find("\r\nit0=~Tourist~\r\n"), std::string::npos);
  EXPECT_EQ(text.find('"'), std::string::npos);

  CBadNameList names;
  CIniBase::LoadAll(IniPath());
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.List().Head()->name, "\"Tourist\"");
  // IsBadName compares whole names without regard to case, so "Plain" does not match "Plain Name".
  EXPECT_TRUE(names.IsBadName("\"tourist\""));
  EXPECT_TRUE(names.IsBadName("plain name"));
  EXPECT_FALSE(names.IsBadName("Plain"));
  // An entry of the form #number bans that citizen number; 123 and 0 match nothing.
  EXPECT_TRUE(names.IsBadCitizen(1234));
  EXPECT_FALSE(names.IsBadCitizen(123));
  EXPECT_FALSE(names.IsBadCitizen(0));
}

// VisitWorldSetFields hands the visitor each field's key and a reference to it. Here strings get
// "key seed", floats step by 1.5 from seed+0.25 (seed 300 gives 301.75 first), and the other
// fields count up from seed+1.
CWorldSetMember FullWorldSet(int seed) {
  CWorldSetMember m;
  int n = seed;
  float f = seed + 0.25f;
  VisitWorldSetFields(m, [&](const char* key, auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::string>) field = std::string(key) + " " + std::to_string(seed);
    else if constexpr (std::is_same_v<T, float>) field = (f += 1.5f);
    else field = ++n;
  });
  return m;
}

TEST_F(ListStoreTest, WorldSettingsRoundTripKeepsEveryFieldAndSortsByTime) {
  std::vector<CWorldSetMember> entries = {FullWorldSet(1000), FullWorldSet(300), FullWorldSet(700)};
  // The counter puts the same offset on each seed, so reducing time to minutes of a day keeps the
  // three times apart: 1000, 300 and 700 plus an equal offset stay distinct modulo 1440.
  for (auto& e : entries) e.time = e.time % 1440;
  {
    CWorldSetList schedule;
    for (const auto& e : entries) schedule.Add(e);
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  }
  const std::string text = ReadFile(IniPath());
  // The section begins with the count, and pd0 is the first key written; td2 shows the third entry
  // is saved at index 2.
  EXPECT_NE(text.find("[worldsettingslist]\r\nn=3\r\npd0="), std::string::npos);
  EXPECT_NE(text.find("\r\ntd2="), std::string::npos);

  CWorldSetList schedule;
  CIniBase::LoadAll(IniPath());
  ASSERT_EQ(schedule.Count(), 3);
  std::vector<int> times;
  for (const CWorldSetMember& m : schedule.List()) times.push_back(m.time);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // Saved entries come back sorted by time, so each loaded entry is matched to its original by
  // time alone.
  for (const CWorldSetMember& loaded : schedule.List()) {
    const CWorldSetMember* original = nullptr;
    for (const auto& e : entries) {
      if (e.time == loaded.time) original = &e;
    }
    ASSERT_NE(original, nullptr);
    std::vector<std::string> a, b;
    // Renders each field as "key=value" text, so a mismatch names the field that differs.
    auto collect = [](std::vector<std::string>& out) {
      return [&out](const char* key, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) out.push_back(std::string(key) + "=" + field);
        else out.push_back(std::string(key) + "=" + std::to_string(field));
      };
    };
    VisitWorldSetFields(loaded, collect(a));
    VisitWorldSetFields(*original, collect(b));
    EXPECT_EQ(a, b);
  }
}

TEST_F(ListStoreTest, ScheduleCopySortsAndForgetsTheLastApplied) {
  CWorldSetList schedule("");
  // Added out of order as 1080, 360 and 720 minutes; the copy constructor sorts them into 360,
  // 720, 1080.
  for (int t : {18 * 60, 6 * 60, 12 * 60}) {
    CWorldSetMember m;
    m.time = t;
    schedule.Add(m);
  }
  schedule.lastApplied = schedule.List().Head();
  CWorldSetList copy(schedule);
  std::vector<int> times;
  for (const CWorldSetMember& m : copy.List()) times.push_back(m.time);
  EXPECT_EQ(times, (std::vector<int>{360, 720, 1080}));
  // Sorting clears lastApplied, since the entry it points at may move.
  schedule.Sort();
  EXPECT_EQ(schedule.lastApplied, nullptr);
}

// Set(name, value, permanent) replaces the value of a name already present without regard to case,
// and keeps the first-given spelling of the name. Only permanent entries are saved, so "mood" is
// left out and n=2.
TEST_F(ListStoreTest, RememberedDataKeepsOnlyPermanentEntries) {
  {
    CDataList data;
    CIniCustomData store(data);
    data.Set("color", "blue", 1);
    data.Set("mood", "temporary", 0);
    data.Set("COLOR", "green", 1);  // same name without regard to case
    data.Set("empty", "", 1);
    EXPECT_EQ(data.Count(), 3);
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
    // RemoveTemporary drops the entries set with permanent 0.
    data.RemoveTemporary();
    EXPECT_EQ(data.Find("mood"), nullptr);
  }
  EXPECT_NE(ReadFile(IniPath()).find("[CustomData]\r\nn=2\r\nn0=color\r\nv0=green\r\nn1=empty\r\nv1=\r\n"),
            std::string::npos);
  CDataList data;
  // LoadAll replaces the whole list, so the temporary "stale" entry is gone and every loaded entry
  // is permanent.
  data.Set("stale", "x", 0);
  CIniCustomData store(data);
  CIniBase::LoadAll(IniPath());
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(*data.Get("Color"), "green");
  EXPECT_EQ(data.Get("stale"), nullptr);
  for (const CDataEntry& e : data.List()) EXPECT_EQ(e.permanent, 1);
}

// The file writes a line break in a value as a space; names that would meet
// there are one name from the start, so no entry is lost by a save and load.
TEST_F(ListStoreTest, RememberedNamesWithLineBreaksAreTheNamesTheFileKeeps) {
  {
    CDataList data;
    CIniCustomData store(data);
    data.Set("two\r\nwords", "first", 1);
    data.Set("Two  Words", "second", 1);
    data.Set("other", "kept", 1);
    // The three Sets leave two entries, because "two\r\nwords" and "Two  Words" fold to the same
    // name. The stored name is lowercased with each break character made a space.
    ASSERT_EQ(data.Count(), 2);
    EXPECT_EQ(data.List().Head()->name, "two  words");
    EXPECT_EQ(*data.Get("TWO\n\rWORDS"), "second");
    ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  }
  // A hand-edited file may hold the raw break; the load folds it the same way.
  WriteFile(IniPath(), "[CustomData]\nn=3\nn0=an x\nv0=1\nn1=An\rx\nv1=2\nn2=b\nv2=3\n");
  CDataList data;
  CIniCustomData store(data);
  CIniBase::LoadAll(IniPath());
  // In the hand-edited file, "An\rx" folds to "an x" and replaces the earlier value with 2, so
  // three entries load as two. A second save and load keeps that count.
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(*data.Get("an x"), "2");
  ASSERT_TRUE(CIniBase::SaveAll(IniPath()));
  CIniBase::LoadAll(IniPath());
  EXPECT_EQ(data.Count(), 2);
  EXPECT_EQ(*data.Get("AN X"), "2");
}

// Keys (i*7)%3 for i = 0 to 5 are 0,1,2,0,1,2. A stable sort keeps equal keys in insertion order,
// giving tags 0,3,1,4,2,5. Removing the second node (tag 3) leaves 5, and CopyFrom builds new
// nodes with consistent links.
TEST(CWListTest, OwnsOrdersAndSortsStably) {
  struct Item : CWListLink<Item> {
    int key = 0;
    int tag = 0;
  };
  CWList<Item> list;
  for (int i = 0; i < 6; ++i) {
    auto it = std::make_unique<Item>();
    it->key = (i * 7) % 3;
    it->tag = i;
    list.Append(std::move(it));
  }
  list.Sort([](const Item& a, const Item& b) { return a.key < b.key; });
  std::vector<int> tags;
  for (const Item& i : list) tags.push_back(i.tag);
  EXPECT_EQ(tags, (std::vector<int>{0, 3, 1, 4, 2, 5}));
  EXPECT_EQ(list.Tail()->tag, 5);
  EXPECT_EQ(list.Head()->prev, nullptr);
  list.Remove(list.Head()->next);
  EXPECT_EQ(list.Count(), 5);
  CWList<Item> copy;
  copy.CopyFrom(list);
  EXPECT_EQ(copy.Count(), 5);
  EXPECT_NE(copy.Head(), list.Head());
  EXPECT_EQ(copy.Tail()->prev->next, copy.Tail());
}

}  // namespace

namespace {

// Each section claims about two billion entries but holds one. The load must read only what is
// there, so the checks find the one real entry and bound each count loosely rather than exactly.
TEST_F(ListStoreTest, DamagedCountsCannotRunAway) {
  WriteFile(IniPath(),
            "[dictionary]\nn=2000000000\np0=hi\n"
            "[midinames]\nn=2000000000\nit0=u\n"
            "[badnames]\nn=2147483647\nit0=x\n"
            "[worldsettingslist]\nn=2000000000\ntm0=5\n"
            "[CustomData]\nn=2000000000\nn0=a\nv0=b\n");
  CIniDictList dict;
  CIniMidiList midi;
  midi.SetFilePath(dir.File("corvane.mls"));
  CBadNameList names;
  CWorldSetList schedule;
  CDataList data;
  CIniCustomData store(data);
  CIniBase::LoadAll(IniPath());
  EXPECT_EQ(dict.List().Head()->next->next->phrase, "hi");
  EXPECT_LE(dict.Count(), 2 + 3);
  EXPECT_EQ(midi.List().Head()->url, "u");
  EXPECT_LE(midi.Count(), 2);
  EXPECT_EQ(names.List().Head()->name, "x");
  EXPECT_LE(names.Count(), 2);
  EXPECT_LE(schedule.Count(), 2);
  EXPECT_EQ(*data.Get("a"), "b");
  EXPECT_LE(data.Count(), 3);
}

}  // namespace
