// The raid guard and the dry run in a real world: five scripted tourists
// arrive within seconds and each says the same line. The guard ejects them
// all and tells the owner; in a dry run the world keeps every one of them,
// nothing reaches them, the owner hears what would have happened and the
// audit log says "would eject".
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "config/status_text.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;

// Five tourists, again and again: arriving within a second, each saying the
// line its own way, leaving after a while.
std::string Tourists() {
  const char* lines[] = {"Free gold at my place", "FREE GOLD AT MY PLACE",
                         "  free gold at my place", "Free  gold at my place ",
                         "free Gold at my Place"};
  std::string config = "eject_right = 7\n";
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i + 1);
    config += "\n[visitor T" + n + "]\nkind = tourist\nworld = Beta\nrepeat = 6s\n";
    config += "at " + std::to_string(1000 + 200 * i) + "ms arrive " + std::to_string(100 * i) +
              " 0 300\n";
    config += "at 3s say " + std::string(lines[i]) + "\n";
    config += "at 5s leave\n";
  }
  return config;
}


// Names of the audit log's lines with a raid rule and this outcome.
std::set<std::string> RaidDecisions(const std::string& dir, const std::string& outcome) {
  std::set<std::string> names;
  std::istringstream in(ReadFile(dir + "/keeper.log"));
  std::string line;
  while (std::getline(in, line)) {
    auto m = lvtest::RegexFirst(line, R"(^[^\t]*\t([^\t]*)\t\d+\t\d+\traid-(arrival|same)\t([^\t]*)\t)");
    if (!m.empty() && m[3] == outcome) names.insert(m[1]);
  }
  return names;
}

class RaidWorld : public EngineWorld, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(RaidWorld, FiveTouristsSayingTheSameLine) {
  const bool dryRun = GetParam();
  Boot(Tourists());
  std::int64_t now = kT0;
  Bot().SetClock([&] { return now; });
  Ini().raidArrivals.Set(5);
  Ini().raidSeconds.Set(10);
  Ini().raidSame.Set(3);
  Ini().raidMinutes.Set(1);
  Ini().raidTourists.Set(1);
  Ini().dryRun.Set(dryRun ? 1 : 0);
  Ini().botOwner.Set("[Boss]");
  StartBot();
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  const int bossSession = SessionOf("[Boss]");
  Mark();
  // Past the moment of entering: from now on arrivals count.
  now += 100;

  const std::set<std::string> all = {"\"T1\"", "\"T2\"", "\"T3\"", "\"T4\"", "\"T5\""};
  const std::string outcome = dryRun ? "would eject" : "ejected";
  ASSERT_TRUE(lvtest::PumpUntil([&] { return RaidDecisions(dir_, outcome) == all; }, 30))
      << ReadFile(dir_ + "/keeper.log");
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    return LogMatches(R"(in c\d+ W MSG_WHISPER\(95\) 32=)" + std::to_string(bossSession) +
                      R"( 102="Raid mode on: )");
  }));
  EXPECT_TRUE(RaidDecisions(dir_, dryRun ? "ejected" : "would eject").empty());

  if (dryRun) {
    EXPECT_TRUE(lvtest::PumpUntil([&] {
      return LogMatches(R"(in c\d+ W MSG_WHISPER\(95\) 32=)" + std::to_string(bossSession) +
                        R"rx( 102="Dry run: \\"T1\\" would be ejected \(raid-(arrival|same)\)")rx");
    }));
    // A later round: everybody is still welcome in the world.
    Mark();
    EXPECT_TRUE(lvtest::PumpUntil([&] {
      return LogMatches(R"(out c\d+ W MSG_SAY\(48\) 102="free Gold at my Place")");
    }, 15));
    EXPECT_FALSE(LogMatches("cannot arrive"));
    EXPECT_FALSE(LogMatches(R"(MSG_EJECTION\(112\))"));
    // Nothing was whispered to anybody but the owner, nor an ejection said.
    std::string log = LogSinceMark();
    for (const auto& m : lvtest::RegexAll(log, R"(in c\d+ W MSG_WHISPER\(95\) 32=(\d+))")) {
      EXPECT_EQ(m[1], std::to_string(bossSession));
    }
    EXPECT_FALSE(LogMatches("is being ejected"));
  } else {
    // The world keeps them out.
    EXPECT_TRUE(lvtest::PumpUntil([&] { return LogMatches(R"(visitor "T\d" cannot arrive)"); }, 15));
    for (const std::string& name : all) EXPECT_EQ(SessionOf(name), 0) << name;
    // Nobody else arrives: raid mode ends a minute after the last arrival.
    now += 59;
    Bot().Tick();
    Settle();
    EXPECT_FALSE(BotSaidOrWhispered("Raid mode off"));
    now += 1;
    Bot().Tick();
    EXPECT_TRUE(BotWhispered(bossSession, "Raid mode off"));
  }
  EXPECT_NE(SessionOf("[Boss]"), 0);
  (void)boss;
}

INSTANTIATE_TEST_SUITE_P(Raid, RaidWorld, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DryRun" : "Guarded"; });

// A dry run of an ordinary criterion: the shouter is neither warned nor
// ejected, the world keeps it, the owner is told and the log says so.
TEST_F(EngineWorld, DryRunOfTheKeeperSendsNoEjection) {
  Boot("eject_right = 7\n");
  Ini().maxCaps.Set(1);
  Ini().noWarnings.Set(1);
  Ini().dryRun.Set(1);
  Ini().botOwner.Set("[Boss]");
  StartBot();
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  lv_handle loud = Actor("Loud", 2, "alice-pw");
  const int bossSession = SessionOf("[Boss]");
  Mark();
  Say(loud, "HELLO");
  Say(loud, "HELLO AGAIN");
  EXPECT_TRUE(BotWhispered(bossSession, "Dry run: [Loud] would be ejected (caps)"));
  Settle();
  EXPECT_FALSE(LogMatches(R"(MSG_EJECTION\(112\))"));
  EXPECT_FALSE(LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="\[Loud\] is being ejected)"));
  EXPECT_NE(SessionOf("[Loud]"), 0);
  EXPECT_EQ(Bot().Status().ejections, 0);
  EXPECT_NE(ReadFile(dir_ + "/keeper.log").find("[Loud]\t0\t"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ + "/keeper.log").find("\tcaps\twould eject\tHELLO AGAIN"), std::string::npos);
  (void)boss;
}
