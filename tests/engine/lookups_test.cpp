// Citizen, rights and address lookups against lvserver, and how long
// answers are cut for chat.

#include "config/dict_list.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/rights_lookup.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::ActionKind;

namespace {

void AddAction(CIniDictList& dict, const std::string& phrase, ActionKind action,
               const std::string& d1 = "", const std::string& d2 = "", const std::string& d3 = "") {
  dict.Add(phrase, static_cast<int>(action), d1, d2, d3, "", "", "", 0, corvane::kMatchBeginning, 0,
           corvane::kEventPhrase, 0, 0, 0, 0);
}

// Citizens 10 to 37 with 19-character names, all with the build right.
std::string ManyCitizens() {
  std::string config, rights;
  for (int n = 10; n < 38; ++n) {
    config += "[citizen " + std::to_string(n) + "]\nname = Resident-" + std::to_string(n) +
              "-abcd\npassword = pw\n";
    rights += (rights.empty() ? "" : ", ") + std::to_string(n);
  }
  // The keys go on the fixture's own section of Beta.
  return "build_right = " + rights + "\n" + config;
}

}  // namespace

TEST(SplitForChat, CutsAtCommasThenBlanksThenAnywhere) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  std::string items;
  for (int i = 0; i < 30; ++i) items += (i ? ", " : "") + std::string("Resident-") + std::to_string(10 + i) + "-abcd";
  std::vector<Case> cases = {
      {"short, text", {"short, text"}},
      {std::string(250, 'a'), {std::string(196, 'a'), std::string(54, 'a')}},
      {std::string(150, 'a') + " " + std::string(100, 'b'), {std::string(150, 'a') + " ", std::string(100, 'b')}},
      // A two-byte character across byte 196 is not split.
      {std::string(195, 'a') + "\xC3\xA9" + std::string(10, 'a'),
       {std::string(195, 'a'), "\xC3\xA9" + std::string(10, 'a')}},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::SplitForChat(c.text), c.pieces) << c.text.size();

  std::vector<std::string> pieces = corvane::SplitForChat(items);
  ASSERT_EQ(pieces.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].size(), 200u);
    if (i + 1 < pieces.size()) {
      EXPECT_EQ(pieces[i].back(), ',') << pieces[i];
    }
    joined += pieces[i];
  }
  EXPECT_EQ(joined, items);
}

TEST_F(EngineWorld, RightsLookupTranslatesOneCitizenPerTickAndAnswersInPieces) {
  Boot(ManyCitizens());
  AddAction(Ini().dictList, "%b builders", ActionKind::kBuildRights, "", "%a: builders are %s", "%a: busy");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  lv_handle bert = Actor("Bert", 3, "bert-pw", 300, 300);
  Mark();
  Say(ann, "Corvane builders");
  ASSERT_TRUE(BotSaid("[Ann]: hold on"));
  Say(bert, "Corvane builders");
  ASSERT_TRUE(BotSaid("[Bert]: busy"));
  EXPECT_TRUE(Bot().RightsLookupPending());
  int ticks = 0;
  while (Bot().RightsLookupPending() && ticks < 100) {
    Bot().Tick();
    ++ticks;
  }
  // One citizen a tick (the numbers of every list count, not "*" or a
  // range); the result comes with the last.
  EXPECT_GE(ticks, 28);
  std::string said;
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    std::string log = LogSinceMark();
    said.clear();
    for (const auto& m : lvtest::RegexAll(log, R"re(in c\d+ W MSG_SAY\(48\) 102="([^"]*)")re")) {
      const std::string& text = m[1];
      if (text.find("Resident-") != std::string::npos) said += text + "|";
    }
    return said.find("Resident-37-abcd|") != std::string::npos;
  }));
  std::string expected = "[Ann]: builders are ";
  for (int n = 10; n < 38; ++n) expected += (n > 10 ? ", " : "") + std::string("Resident-") + std::to_string(n) + "-abcd";
  std::vector<std::string> pieces = corvane::SplitForChat(expected);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(said, pieces[0] + "|" + pieces[1] + "|" + pieces[2] + "|");
}

// A lookup pending when the bot stops ends there: no tick talks to the
// released instance, and the next start begins afresh.
TEST_F(EngineWorld, RightsLookupPendingAtStopIsCancelled) {
  Boot(ManyCitizens());
  AddAction(Ini().dictList, "%b builders", ActionKind::kBuildRights, "", "%a: builders are %s", "%a: busy");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane builders");
  ASSERT_TRUE(BotSaid("[Ann]: hold on"));
  Bot().Tick();
  Bot().Stop();
  EXPECT_FALSE(Bot().RightsLookupPending());
  std::size_t errors = host_.errors.size();
  for (int i = 0; i < 3; ++i) Bot().Tick();
  EXPECT_EQ(host_.errors.size(), errors);
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Roster().FindPresent("[Ann]") != nullptr; }));
  Mark();
  Say(ann, "Corvane builders");
  EXPECT_TRUE(BotSaid("[Ann]: hold on"));
}

TEST_F(EngineWorld, CitizenNameAndNumberAnswers) {
  Boot();
  CIniDictList& dict = Ini().dictList;
  AddAction(dict, "%b citname", ActionKind::kCitizenName);
  AddAction(dict, "%b citnumber", ActionKind::kCitizenNumber);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  struct Case {
    std::string line, answer;
  } cases[] = {
      {"Corvane citname 3", "[Ann]: Citizen 3 is Bert"},
      {"Corvane citname Bert", "[Ann]: Please give a citizen number for this command"},
      {"Corvane citname 999", "[Ann]: Citizen 999 is <error, reason: "},
      {"Corvane citnumber Alice", "[Ann]: Citizen Alice is 2"},
      {"Corvane citnumber", "[Ann]: Please give a citizen name for this command"},
  };
  for (const Case& c : cases) {
    Mark();
    Say(ann, c.line);
    EXPECT_TRUE(lvtest::PumpUntil([&] {
      return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102=")" + Rx(c.answer));
    })) << c.line;
  }
}

// The address of a present avatar, then its host name from a worker thread;
// an absent name is answered at once.
TEST_F(EngineWorld, AddressLookupResolvesOffTheEngineThread) {
  Boot("eject_right = 7\n");
  AddAction(Ini().dictList, "%b address", ActionKind::kCitizenAddress);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane address [Ann]");
  ASSERT_TRUE(BotSaid("[Ann] has address 127.0.0.1, trying to resolve"));
  // The host name arrives through the engine's inbox.
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    Bot().RunPosted();
    return LogMatches(R"re(102="(127\.0\.0\.1 is [^"]+|unable to resolve 127\.0\.0\.1, winsock error -?\d+)")re");
  }));
  Say(ann, "Corvane address Nobody");
  EXPECT_TRUE(BotSaid("Nobody is not here."));
}
