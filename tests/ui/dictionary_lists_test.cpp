// The Dictionary page's list operations on their own: the display order and
// the changes to chains of sequence steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/dict_event.h"
#include "config/dict_list.h"
#include "ui/dict_edits.h"
#include "ui/dict_sort.h"
#include "ui/dict_tables.h"

namespace {

using corvane::kEventPhrase;
using corvane::kEventSequence;

CDictMember Entry(int id, int parentId, int event, std::string phrase, int action = 1,
                  int protection = 0, int match = 0, std::string data1 = "") {
  CDictMember m;
  m.id = id;
  m.parentId = parentId;
  m.event = event;
  m.phrase = std::move(phrase);
  m.action = action;
  m.protection = protection;
  m.match = match;
  m.data1 = std::move(data1);
  return m;
}

CDictMember Step(int id, int parentId, std::string data1, int action = 1) {
  return Entry(id, parentId, kEventSequence, "", action, 0, 0, std::move(data1));
}

// The ids of a chain, root first, by following the followers.
std::vector<int> Chain(CIniDictList& dict, int rootId) {
  std::vector<int> ids{rootId};
  for (CDictMember* m = dict.FindFollower(rootId); m && ids.size() <= 50;
       m = dict.FindFollower(m->id)) {
    ids.push_back(m->id);
  }
  return ids;
}

std::vector<int> Ids(const std::vector<const CDictMember*>& rows) {
  std::vector<int> ids;
  for (const CDictMember* m : rows) ids.push_back(m->id);
  return ids;
}

// Three chains whose steps come before their roots in list order and whose
// own fields would sort them elsewhere if they were compared as roots.
class SortedRowsTest : public ::testing::TestWithParam<std::pair<int, std::vector<int>>> {
 protected:
  void SetUp() override {
    dict.Add(Step(11, 10, "zzz", 44));          // second step of "zeta"
    dict.Add(Step(12, 20, "000", 0));           // only step of "alpha"
    dict.Add(Step(13, 11, "aaa", 2));           // third step of "zeta"
    dict.Add(Entry(10, 0, kEventPhrase, "zeta", 5, 2, 1, "b"));
    dict.Add(Entry(20, 0, corvane::kEventArrival, "alpha", 1, 0, 0, "c"));
    dict.Add(Entry(30, 0, kEventPhrase, "Mid", 9, 1, 4, "a"));
  }
  CIniDictList dict{""};
};

// Roots: zeta (10, chain 10 11 13), alpha (20, chain 20 12), Mid (30).
const std::vector<int> kZeta{10, 11, 13}, kAlpha{20, 12}, kMid{30};

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_P(SortedRowsTest, KeepsChainsTogetherAndOrdersRootsByTheKey) {
  const auto& [key, expected] = GetParam();
  EXPECT_EQ(Ids(dictui::SortedRows(dict, key)), expected) << "key " << key;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, SortedRowsTest,
    ::testing::Values(
        // event, then phrase by byte codes ("M" before "z")
        std::pair{1, Concat({kMid, kZeta, kAlpha})},
        // phrases alone, reversed, whatever the event
        std::pair{-1, Concat({kZeta, kAlpha, kMid})},
        std::pair{2, Concat({kAlpha, kZeta, kMid})},   // action 1, 5, 9
        std::pair{-2, Concat({kMid, kZeta, kAlpha})},
        std::pair{3, Concat({kAlpha, kMid, kZeta})},   // protection 0, 1, 2
        std::pair{-3, Concat({kZeta, kMid, kAlpha})},
        std::pair{4, Concat({kAlpha, kZeta, kMid})},   // match 0, 1, 4
        std::pair{-4, Concat({kMid, kZeta, kAlpha})},
        std::pair{5, Concat({kMid, kZeta, kAlpha})},   // data1 a, b, c
        std::pair{-5, Concat({kAlpha, kZeta, kMid})}));

TEST(DictSortKey, SecondClickOnAHeaderReverses) {
  EXPECT_EQ(dictui::NextSortKey(1, 0), -1);
  EXPECT_EQ(dictui::NextSortKey(-1, 0), 1);
  EXPECT_EQ(dictui::NextSortKey(1, 3), 4);
  EXPECT_EQ(dictui::NextSortKey(4, 3), -4);
  EXPECT_EQ(dictui::NextSortKey(-4, 4), 5);
}

// A root with the chain root -> 2 -> 3 -> 4.
class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dict.Add(Entry(1, 0, kEventPhrase, "hi %b"));
    dict.Add(Step(3, 2, "b"));
    dict.Add(Step(2, 1, "a"));
    dict.Add(Step(4, 3, "c"));
  }
  CIniDictList dict{""};
};

struct MoveCase {
  const char* name;
  bool up;
  int id;
  bool moved;
  std::vector<int> chain;
};

TEST_F(ChainTest, UpAndDownExchangeStepsWithinTheChain) {
  const MoveCase cases[] = {
      {"middle step up", true, 3, true, {1, 3, 2, 4}},
      {"last step up", true, 4, true, {1, 2, 4, 3}},
      {"first step up: its predecessor is the root", true, 2, false, {1, 2, 3, 4}},
      {"first step down", false, 2, true, {1, 3, 2, 4}},
      {"middle step down", false, 3, true, {1, 2, 4, 3}},
      {"last step down: no follower", false, 4, false, {1, 2, 3, 4}},
      {"the root never moves", false, 1, false, {1, 2, 3, 4}},
  };
  for (const MoveCase& c : cases) {
    CIniDictList copy(dict);
    EXPECT_EQ(c.up ? dictui::CanMoveUp(copy, c.id) : dictui::CanMoveDown(copy, c.id), c.moved)
        << c.name;
    EXPECT_EQ(c.up ? dictui::MoveUp(copy, c.id) : dictui::MoveDown(copy, c.id), c.moved) << c.name;
    EXPECT_EQ(Chain(copy, 1), c.chain) << c.name;
    EXPECT_EQ(copy.Count(), 4) << c.name;
  }
}

TEST_F(ChainTest, DeletingAStepClosesTheChainAndARootNeedsConsent) {
  CIniDictList copy(dict);
  EXPECT_EQ(dictui::DeleteEntry(copy, 3, false), dictui::DeleteResult::kDeleted);
  EXPECT_EQ(Chain(copy, 1), (std::vector<int>{1, 2, 4}));

  EXPECT_EQ(dictui::DeleteEntry(copy, 1, false), dictui::DeleteResult::kAskFirst);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(dictui::DeleteEntry(copy, 1, true), dictui::DeleteResult::kDeleted);
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(dictui::DeleteEntry(copy, 2, false), dictui::DeleteResult::kGone);
}

// Replacing a root without a selected row takes its steps along, and the
// new root starts without steps even though it may get the old root's id.
TEST_F(ChainTest, ReplacedRootLeavesNoStepsToItsSuccessor) {
  CDictMember fresh = Entry(0, 0, kEventPhrase, "HI %B", 1, 0, 1, "new");
  ASSERT_EQ(dictui::StoreNew(dict, fresh, 0), dictui::StoreResult::kStored);
  ASSERT_EQ(dict.Count(), 1);
  const CDictMember& root = *dict.List().Head();
  EXPECT_EQ(root.data1, "new");
  EXPECT_EQ(dict.FindFollower(root.id), nullptr);
}

// Steps whose root is gone (an old or hand-edited file) never attach
// themselves to a new entry through a reused id.
TEST(DictStoreNew, NewEntryTakesNoIdThatAStaleStepNames) {
  CIniDictList dict("");
  dict.Add(Entry(1, 0, kEventPhrase, "a"));
  dict.Add(Step(3, 2, "stale"));  // root 2 is missing
  ASSERT_EQ(dictui::StoreNew(dict, Entry(0, 0, kEventPhrase, "b"), 0),
            dictui::StoreResult::kStored);
  const CDictMember& added = *dict.List().Tail();
  EXPECT_EQ(added.phrase, "b");
  EXPECT_EQ(dict.FindFollower(added.id), nullptr);
}

TEST_F(ChainTest, SequenceStepWithASelectionGoesToTheEndOfTheChain) {
  // Selected: the first step; the new step follows the last one.
  ASSERT_EQ(dictui::StoreNew(dict, Step(0, 0, "d"), 2), dictui::StoreResult::kStored);
  std::vector<int> chain = Chain(dict, 1);
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_EQ(dict.FindById(chain.back())->data1, "d");
}

TEST_F(ChainTest, EditedRootKeepsItsSteps) {
  CDictMember edited = *dict.FindById(1);
  edited.phrase = "hello %b";
  ASSERT_EQ(dictui::StoreEdited(dict, edited), dictui::StoreResult::kStored);
  EXPECT_EQ(Chain(dict, 1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(dict.FindById(1)->phrase, "hello %b");
  EXPECT_EQ(dict.List().Tail()->id, 1);  // added anew at the end
}

TEST(DictStoreEdited, TakingABuiltInPhraseIsRefused) {
  CIniDictList dict("");
  dict.Add("%b version", 1, "v", "", "", "", "", "", 0, 1, /*readOnly=*/1, kEventPhrase, 0, 0, 1, 0);
  dict.Add(Entry(5, 0, kEventPhrase, "mine"));
  CDictMember edited = *dict.FindById(5);
  edited.phrase = "%B Version";
  EXPECT_EQ(dictui::StoreEdited(dict, edited), dictui::StoreResult::kReadOnly);
  EXPECT_EQ(dict.FindById(5)->phrase, "mine");
  EXPECT_EQ(dict.Count(), 2);
}

TEST(DictTables, RowTextsOfActionsProtectionsAndMatches) {
  EXPECT_EQ(dictui::DictActionName(1), "reply");
  EXPECT_EQ(dictui::DictActionName(42), "move object");
  EXPECT_EQ(dictui::DictActionName(8), "none");  // no action has 8
  EXPECT_STREQ(dictui::ProtectionText(1), "ps only");
  EXPECT_STREQ(dictui::ProtectionText(2), "owner");
  EXPECT_STREQ(dictui::ProtectionText(0), "public");
  EXPECT_STREQ(dictui::MatchModeName(5), "pattern");
  // Every offered action has a description and a path with a group.
  for (const dictui::CDictActionInfo& a : dictui::DictActions()) {
    EXPECT_NE(std::string(a.path).find('/'), std::string::npos) << a.id;
    EXPECT_NE(std::string(a.description), "") << a.path;
  }
}

}  // namespace
