/*
 * Checks how CIniDictList entries are built from the dictionary section once CIniBase::LoadAll
 * reads the file. Each test writes a section with DictionarySection, creates the list, then calls
 * LoadAll. Older "dict version" values trigger conversions, and two read-only built-ins with ids 1
 * and 2 always come first. Missing ids are assigned, repeated ids and parent loops are repaired,
 * and a default set is made only when the entry count is absent. Also checks that saving records
 * the version so conversions are not repeated, and that presets from DictPresets are applied to
 * entries by ApplyPreset.
 */
#include "config/default_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "config_test_support.h"

namespace {

using config_test::WriteFile;

// Event, id and parent id default to 0. An id of 0 makes the loader assign one.
struct Stored {
  std::string phrase;
  int action;
  std::string data1;
  int event = 0;
  int id = 0;
  int parentId = 0;
};

// Each entry writes keys p, a, d, et, id and pid suffixed with its index, followed by the count n.
// An empty version leaves out the "dict version" line.
std::string DictionarySection(const std::string& version, const std::vector<Stored>& entries) {
  std::string text = "[dictionary]\n";
  if (!version.empty()) text += "dict version=" + version + "\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i);
    text += "p" + n + "=" + entries[i].phrase + "\n";
    text += "a" + n + "=" + std::to_string(entries[i].action) + "\n";
    text += "d" + n + "=" + entries[i].data1 + "\n";
    text += "et" + n + "=" + std::to_string(entries[i].event) + "\n";
    text += "id" + n + "=" + std::to_string(entries[i].id) + "\n";
    text += "pid" + n + "=" + std::to_string(entries[i].parentId) + "\n";
  }
  text += "n=" + std::to_string(entries.size()) + "\n";
  return text;
}

struct Expected {
  std::string phrase;
  int action;
  std::string data1;
  std::string data2;
  int whisperReply;
};

struct ConversionCase {
  const char* what;
  std::string version;
  std::vector<Stored> stored;
  std::vector<Expected> after;  // entries after the two built-ins
};

class DefaultDictionaryTest : public config_test::RegistryTest {};

// Up to version 12, data1 is split at the first "//" into data1 and data2. Version 16 turns action
// 22 into action 1 with whisperReply set. Version 5 rewrites the define texts and appends five
// entries, and version 6 appends four. Every stored entry gets an id of at least 3, since 1 and 2
// belong to the built-ins.
TEST_F(DefaultDictionaryTest, ConversionsOfOlderDictionaries) {
  const ConversionCase cases[] = {
      {"version 12 splits data at //", "12", {{"a", 1, "one//two"}},
       {{"a", 1, "one", "two", 0}}},
      {"version 13 leaves // alone", "13", {{"a", 1, "one//two"}},
       {{"a", 1, "one//two", "", 0}}},
      {"split at the first //", "12", {{"a", 1, "x//y//z"}}, {{"a", 1, "x", "y//z", 0}}},
      {"version 16 turns action 22 into a whispered reply", "16", {{"w", 22, "psst"}},
       {{"w", 1, "psst", "", 1}}},
      {"version 17 keeps action 22", "17", {{"w", 22, "psst"}}, {{"w", 22, "psst", "", 0}}},
      {"version 5 rewrites define and adds five entries", "5", {{"def", 4, "old"}},
       {{"def", 4, "%a: Please enter definition for %r. ", "%a: Definition successful.", 0},
        {"%b forget", 7, "%a: Entry removed.", "%a: %r was not found.", 0},
        {"%b log", 9, "%a: noted.", "", 0},
        {"%b seen", 10, "", "", 0},
        {"%b citnumber", 12, "", "", 0},
        {"%b citname", 11, "", "", 0}}},
      {"version 6 adds four entries", "6", {{"x", 1, "y"}},
       {{"x", 1, "y", "", 0},
        {"%b log", 9, "%a: noted.", "", 0},
        {"%b seen", 10, "", "", 0},
        {"%b citnumber", 12, "", "", 0},
        {"%b citname", 11, "", "", 0}}},
      {"current version is taken as stored", "49", {{"a", 22, "one//two"}},
       {{"a", 22, "one//two", "", 0}}},
      {"missing version counts as current", "", {{"a", 22, "one//two"}},
       {{"a", 22, "one//two", "", 0}}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("Corvane.ini"), DictionarySection(c.version, c.stored));
    CIniDictList dict;
    CIniBase::LoadAll(dir.File("Corvane.ini"));
    std::vector<const CDictMember*> members;
    for (const CDictMember& m : dict.List()) members.push_back(&m);
    ASSERT_EQ(members.size(), 2 + c.after.size());
    EXPECT_EQ(members[0]->phrase, "%b version");
    EXPECT_EQ(members[1]->phrase, "%b owner");
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      const CDictMember& m = *members[i + 2];
      const Expected& e = c.after[i];
      EXPECT_EQ(m.phrase, e.phrase);
      EXPECT_EQ(m.action, e.action);
      EXPECT_EQ(m.data1, e.data1);
      EXPECT_EQ(m.data2, e.data2);
      EXPECT_EQ(m.whisperReply, e.whisperReply);
      EXPECT_GE(m.id, 3);
    }
  }
}

// A phrase entry whose phrase matches an earlier one, ignoring case, is dropped, whether that
// earlier one is a built-in or a stored entry. So "%B VERSION" and "GO" are dropped, while "%b
// version" with event 3 and the empty-phrase steps are kept, leaving 2 + 4 entries.
TEST_F(DefaultDictionaryTest, BuiltInsAreReadOnlyAndWinOverStoredEntries) {
  WriteFile(dir.File("Corvane.ini"),
            DictionarySection("49", {{"%B VERSION", 1, "fake"},
                                     {"%b version", 1, "not a phrase event", 3},
                                     {"go", 1, "root", 0, 20},
                                     {"", 1, "step a", 7, 21, 20},
                                     {"", 1, "step b", 7, 22, 21},
                                     {"GO", 1, "duplicate", 0, 23}}));
  CIniDictList dict;
  CIniBase::LoadAll(dir.File("Corvane.ini"));
  std::vector<std::string> data1;
  for (const CDictMember& m : dict.List()) data1.push_back(m.data1);
  ASSERT_EQ(dict.Count(), 6);
  EXPECT_EQ(dict.List().Head()->readOnly, 1);
  EXPECT_EQ(dict.List().Head()->id, 1);
  EXPECT_EQ(dict.List().Head()->next->id, 2);
  EXPECT_EQ(dict.List().Head()->next->data1, corvane::dict::kOwnerReply);
  EXPECT_EQ(data1[2], "not a phrase event");
  EXPECT_EQ(data1[3], "root");
  EXPECT_EQ(data1[4], "step a");
  EXPECT_EQ(data1[5], "step b");
}

// Only a missing or empty count creates the default set of 8 entries. "n=0" means every entry was
// deleted, so only the two built-ins remain.
TEST_F(DefaultDictionaryTest, FirstStartOnlyWithoutAnEntryCount) {
  struct Case {
    const char* what;
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"no file section", "[login]\nid=1\n", 8},
      {"empty count", "[dictionary]\nn=\n", 8},
      {"every entry deleted", "[dictionary]\nn=0\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("Corvane.ini"), c.text);
    CIniDictList dict;
    CIniBase::LoadAll(dir.File("Corvane.ini"));
    EXPECT_EQ(dict.Count(), c.count);
  }
}

// The stored id 4 is kept. Missing ids are handed out from 3 upward, skipping taken ones, so b
// gets 3 and c gets 5. The ids are listed in list order.
TEST_F(DefaultDictionaryTest, StoredIdsKeptAndMissingOnesAssigned) {
  WriteFile(dir.File("Corvane.ini"),
            DictionarySection("49", {{"a", 1, "", 0, 4}, {"b", 1, "", 0, 0}, {"c", 1, "", 0, 0}}));
  CIniDictList dict;
  CIniBase::LoadAll(dir.File("Corvane.ini"));
  std::vector<int> ids;
  for (const CDictMember& m : dict.List()) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 3, 5}));
}

// Hand-edited files: ids that repeat and parents that lead back to the entry
// would make a chain run forever. After loading, ids are unique and every
// chain ends; entries keep their places.
TEST_F(DefaultDictionaryTest, RepeatedIdsAndLoopsOfParentsAreRepairedOnLoad) {
  struct IdAndParent {
    int id;
    int parentId;
  };
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    std::vector<IdAndParent> after;  // of the stored entries, in list order
  };
  // A repeated id gets the lowest free number, and a step that repeated its parent's id keeps that
  // parent. Ids stored later are reserved before missing ones are assigned, so "a" gets 4 because
  // "b" already holds 3.
  const Case cases[] = {
      {"step that follows itself",
       {{"go", 1, "", 0, 20}, {"", 1, "", 7, 21, 21}},
       {{20, 0}, {21, 0}}},
      {"entry that follows itself",
       {{"go", 1, "", 0, 20, 20}, {"", 1, "", 7, 21, 20}},
       {{20, 0}, {21, 20}}},
      {"step repeating its parent's id follows that parent",
       {{"go", 1, "", 0, 20}, {"", 1, "", 7, 20, 20}},
       {{20, 0}, {3, 20}}},
      {"repeated step id",
       {{"go", 1, "", 0, 20}, {"", 1, "a", 7, 21, 20}, {"", 1, "b", 7, 21, 21}},
       {{20, 0}, {21, 20}, {3, 21}}},
      {"repeated built-in id",
       {{"go", 1, "", 0, 1}, {"", 1, "", 7, 2, 1}},
       {{3, 0}, {4, 1}}},
      {"loop through an entry that starts a chain: the entry loses its parent",
       {{"", 1, "", 7, 21, 20}, {"", 1, "", 7, 22, 21}, {"go", 1, "", 0, 20, 22}},
       {{21, 20}, {22, 21}, {20, 0}}},
      {"loop of steps only: the first loses its parent",
       {{"", 1, "", 7, 31, 30}, {"", 1, "", 7, 30, 31}},
       {{31, 0}, {30, 31}}},
      {"a missing id does not take one stored later",
       {{"a", 1, "", 0, 0}, {"b", 1, "", 0, 3}, {"", 1, "", 7, 5, 3}},
       {{4, 0}, {3, 0}, {5, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("Corvane.ini"), DictionarySection("49", c.stored));
    CIniDictList dict;
    CIniBase::LoadAll(dir.File("Corvane.ini"));
    std::vector<IdAndParent> after;
    std::vector<int> ids;
    for (const CDictMember& m : dict.List()) {
      ids.push_back(m.id);
      if (!m.readOnly) after.push_back({m.id, m.parentId});
    }
    ASSERT_EQ(after.size(), c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].id, c.after[i].id) << "entry " << i;
      EXPECT_EQ(after[i].parentId, c.after[i].parentId) << "entry " << i;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end()) << "ids repeat";
    // Every chain ends, as the executor walks it.
    for (const CDictMember& start : dict.List()) {
      int steps = 0;
      for (const CDictMember* m = &start; m && steps <= dict.Count(); ++steps) {
        m = dict.FindFollower(m->id);
      }
      EXPECT_LE(steps, dict.Count()) << "chain from id " << start.id << " does not end";
    }
  }
}

// The save writes the current version, so the second load sees no old version and does not append
// the four entries again: 2 built-ins + x + 4 = 7.
TEST_F(DefaultDictionaryTest, SaveAfterConversionWritesCurrentVersionOnce) {
  WriteFile(dir.File("Corvane.ini"), DictionarySection("6", {{"x", 1, "y"}}));
  {
    CIniDictList dict;
    CIniBase::LoadAll(dir.File("Corvane.ini"));
    ASSERT_TRUE(CIniBase::SaveAll(dir.File("Corvane.ini")));
  }
  CIniDictList dict;
  CIniBase::LoadAll(dir.File("Corvane.ini"));
  EXPECT_EQ(dict.Count(), 2 + 5);  // the added entries are not added again
}

// The table holds 29 presets, from "greeting" to "calculator".
TEST(DictPresetsTest, TableAndApplying) {
  auto presets = corvane::dict::DictPresets();
  ASSERT_EQ(presets.size(), 29u);
  EXPECT_STREQ(presets.front().name, "greeting");
  EXPECT_STREQ(presets.back().name, "calculator");

  const corvane::dict::CDictPreset* chase = nullptr;
  for (const auto& p : presets) {
    if (std::string(p.name) == "block chase") chase = &p;
  }
  ASSERT_NE(chase, nullptr);
  // ApplyPreset sets event, action, phrase and data fields from the preset and clears data fields
  // the preset leaves empty (data6 "old" becomes ""). It leaves protection and whisperReply as
  // they were.
  CDictMember entry;
  entry.protection = 2;
  entry.whisperReply = 1;
  entry.data6 = "old";
  corvane::dict::ApplyPreset(*chase, entry);
  EXPECT_EQ(entry.event, 0);
  EXPECT_EQ(entry.action, 42);
  EXPECT_EQ(entry.phrase, "%b block chase");
  EXPECT_EQ(entry.data1, "%a: Ok, Object <block> will chase you for 100 seconds. ");
  EXPECT_EQ(entry.data5, "50");
  EXPECT_EQ(entry.data6, "");
  EXPECT_EQ(entry.protection, 2);
  EXPECT_EQ(entry.whisperReply, 1);

  CDictMember status;
  status.data1 = "x";
  corvane::dict::ApplyPreset(presets[5], status);
  EXPECT_EQ(status.action, 6);
  EXPECT_EQ(status.data1, "");
}

}  // namespace
