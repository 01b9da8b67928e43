// The keeper's rules on their own, without a world: the chat criteria and
// their windows, the warning counter, the "eject" action's protections,
// the ejection count, the secure area's geometry and its delayed start.
// Without an instance nothing reaches a world, so the tests read the
// outcome from the keeper and the roster: a line passes, warns (the
// avatar's warnings grow), ejects (the ejection count grows) or is only
// stopped (a protected bot).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "config/status_text.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/keeper.h"
#include "engine/robot.h"
#include "engine/secure_area.h"
#include "engine_world.h"

using namespace enginetest;
using corvane::ActionKind;
using corvane::CChatLine;
using corvane::CKeeper;
using corvane::CRobot;
using corvane::CUserEntry;

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;
constexpr std::int32_t kSession = 41;

int Action(ActionKind kind) { return static_cast<int>(kind); }

class KeeperRules : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-keeper-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    robot_ = std::make_unique<CRobot>(dir_, host_);
    robot_->SetClock([this] { return now_; });
  }
  void TearDown() override {
    robot_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  CIniData& Ini() { return robot_->Ini(); }

  CUserEntry& Avatar(const std::string& name, std::int32_t session = kSession) {
    CUserEntry& u = robot_->Roster().GetOrCreate(session);
    u.name = name;
    u.present = 1;
    return u;
  }

  // One chat line through the keeper: "." passed, "W" warned, "E" ejected,
  // "C" stopped without either.
  char Line(CKeeper& keeper, const std::string& text, std::int32_t session = kSession) {
    CUserEntry* u = robot_->Roster().FindSession(session);
    std::int32_t warnings = u ? u->warnings : 0;
    std::int64_t warned = u ? u->lastWarningTime : 0;
    std::int32_t ejections = keeper.Ejections();
    CChatLine chat{u, text, session, 0};
    bool stopped = keeper.OnChat(chat);
    u = robot_->Roster().FindSession(session);
    if (keeper.Ejections() > ejections) return 'E';
    if (u && (u->warnings != warnings || u->lastWarningTime != warned)) return 'W';
    return stopped ? 'C' : '.';
  }

  std::string dir_;
  RecordingHost host_;
  std::unique_ptr<CRobot> robot_;
  std::int64_t now_ = kT0;
};

struct TimedLine {
  std::int64_t at;  // seconds after the first line
  std::string text;
};

struct CriteriaCase {
  const char* what;
  int maxCaps, maxRepeat, floodLines, floodSeconds, numberWarn, noWarnings, protBots;
  const char* speaker;
  std::vector<TimedLine> lines;
  const char* expected;
};

std::vector<TimedLine> Untimed(std::initializer_list<const char*> texts) {
  std::vector<TimedLine> lines;
  for (const char* t : texts) lines.push_back({0, t});
  return lines;
}

std::vector<TimedLine> Timed(std::initializer_list<std::int64_t> times,
                             const char* text = "hello") {
  std::vector<TimedLine> lines;
  int i = 0;
  // Different texts, so that only the flood window counts.
  for (std::int64_t t : times) lines.push_back({t, std::string(text) + " " + std::to_string(i++)});
  return lines;
}

}  // namespace

TEST_F(KeeperRules, ChatCriteriaWarnAndEjectAsTheirLimitsSay) {
  const CriteriaCase cases[] = {
      // caps, repeat, flood lines, flood seconds, numberwarn, nowarnings, protbots
      {"two lines in capitals pass, the third warns", 2, 0, 0, 0, 2, 0, 0, "Ann",
       Untimed({"HELLO", "THERE", "FRIENDS"}), "..W"},
      {"digits and punctuation count as capitals", 2, 0, 0, 0, 2, 0, 0, "Ann",
       Untimed({"12345", "!!! ???", ":-)"}), "..W"},
      {"a line with lower case starts the count again", 2, 0, 0, 0, 2, 0, 0, "Ann",
       Untimed({"HELLO", "THERE", "quiet now", "LOUD", "AGAIN"}), "....."},
      {"the count starts again after a warning; the third offence ejects", 1, 0, 0, 0, 2, 0, 0,
       "Ann", Untimed({"A", "B", "C", "D", "E", "F"}), ".W.W.E"},
      {"the same line twice in any case warns at the second", 0, 1, 0, 0, 2, 0, 0, "Ann",
       Untimed({"hello", "HeLLo"}), ".W"},
      {"another line in between is no repetition", 0, 1, 0, 0, 2, 0, 0, "Ann",
       Untimed({"hi", "there", "hi", "there"}), "...."},
      {"two repetitions allowed", 0, 2, 0, 0, 2, 0, 0, "Ann", Untimed({"x", "X", "x"}), "..W"},
      {"four lines within ten seconds warn at the fourth", 0, 0, 3, 10, 2, 0, 0, "Ann",
       Timed({0, 2, 4, 6}), "...W"},
      {"four lines over 30 seconds pass and the count becomes 0", 0, 0, 3, 10, 2, 0, 0, "Ann",
       Timed({0, 10, 20, 30, 31, 31, 31, 32}), ".......W"},
      {"a slide over 12 seconds keeps one line of four", 0, 0, 3, 10, 2, 0, 0, "Ann",
       Timed({0, 1, 2, 12, 12, 13, 13}), "......W"},
      {"a window of one second slides without dividing by zero", 0, 0, 1, 1, 2, 0, 0, "Ann",
       Timed({0, 1, 1, 1}), "...W"},
      {"floodseconds 0 switches flooding off", 0, 0, 1, 0, 2, 0, 0, "Ann", Timed({0, 0, 0, 0}),
       "...."},
      {"negative floodseconds switch flooding off", 0, 0, 1, -4, 2, 0, 0, "Ann",
       Timed({0, 0, 0, 0}), "...."},
      {"a repetition after a warning counts from 1 again", 0, 1, 0, 0, 2, 0, 0, "Ann",
       Untimed({"a", "a", "a", "a", "a", "a"}), ".W.W.E"},
      {"numberwarn 2 ejects at the third offence", 0, 1, 0, 0, 2, 0, 0, "Ann",
       Untimed({"a", "a", "b", "b", "c", "c"}), ".W.W.E"},
      {"numberwarn 0 ejects at the first offence", 0, 1, 0, 0, 0, 0, 0, "Ann", Untimed({"a", "a"}),
       ".E"},
      {"nowarnings ejects at the first offence", 0, 1, 0, 0, 2, 1, 0, "Ann", Untimed({"a", "a"}),
       ".E"},
      {"protbots: a bot is neither warned nor ejected, its line stops", 0, 1, 0, 0, 2, 0, 1,
       "[Bot]", Untimed({"a", "a", "b", "b", "c", "c"}), ".C.C.C"},
      {"protbots: a citizen is not protected", 0, 1, 0, 0, 2, 0, 1, "Ann",
       Untimed({"a", "a", "b", "b", "c", "c"}), ".W.W.E"},
      {"without protbots a bot is warned and ejected", 0, 1, 0, 0, 2, 0, 0, "[Bot]",
       Untimed({"a", "a", "b", "b", "c", "c"}), ".W.W.E"},
      {"all criteria off", 0, 0, 0, 0, 2, 0, 0, "Ann", Untimed({"A", "A", "A", "A"}), "...."},
  };
  for (const CriteriaCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ini().maxCaps.Set(c.maxCaps);
    Ini().maxRepeat.Set(c.maxRepeat);
    Ini().floodLines.Set(c.floodLines);
    Ini().floodSeconds.Set(c.floodSeconds);
    Ini().numberWarn.Set(c.numberWarn);
    Ini().noWarnings.Set(c.noWarnings);
    Ini().protBots.Set(c.protBots);
    robot_->Roster().RemoveSession(kSession);
    Avatar(c.speaker);
    CKeeper keeper(*robot_);
    std::string got;
    for (const TimedLine& l : c.lines) {
      now_ = kT0 + l.at;
      got += Line(keeper, l.text);
    }
    EXPECT_EQ(got, c.expected);
  }
}

// Each avatar has its own counters.
TEST_F(KeeperRules, CountersArePerAvatar) {
  Ini().maxRepeat.Set(1);
  Avatar("Ann", 1);
  Avatar("Bob", 2);
  CKeeper keeper(*robot_);
  std::string got;
  for (std::int32_t s : {1, 2, 1, 2}) got += Line(keeper, "same", s);
  EXPECT_EQ(got, "..WW");
}

// "clearwarn": a warning more than that many whole minutes old is forgotten.
TEST_F(KeeperRules, OldWarningsAreClearedAfterClearwarnMinutes) {
  struct Case {
    int clearWarn;
    std::int64_t gap;  // seconds between the last warning and the next offence
    char expected;
  } cases[] = {
      {5, 240, 'E'}, {5, 359, 'E'}, {5, 360, 'W'}, {5, 3600, 'W'}, {0, 59, 'E'}, {0, 60, 'W'},
  };
  Ini().maxRepeat.Set(1);
  Ini().numberWarn.Set(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clearwarn " << c.clearWarn << ", gap " << c.gap);
    Ini().clearWarn.Set(c.clearWarn);
    robot_->Roster().RemoveSession(kSession);
    Avatar("Ann");
    CKeeper keeper(*robot_);
    now_ = kT0;
    std::string got;
    for (const char* line : {"a", "a", "b", "b"}) got += Line(keeper, line);
    now_ += c.gap;
    got += Line(keeper, "c");
    got += Line(keeper, "c");
    EXPECT_EQ(got, std::string(".W.W.") + c.expected);
  }
}

// Warn or eject without warnings ejects at once; the count counts every
// attempt (here none reaches a world) and a protected bot is left alone.
TEST_F(KeeperRules, WarnOrEjectWithoutWarningsAndTheEjectionCount) {
  CKeeper keeper(*robot_);
  Avatar("Ann", 1);
  Avatar("[Bot]", 2);
  EXPECT_TRUE(keeper.WarnOrEject(1, "", "", false, true));
  EXPECT_TRUE(keeper.WarnOrEject(2, "", "", false, true));
  Ini().protBots.Set(1);
  EXPECT_FALSE(keeper.WarnOrEject(2, "", "", false, true));
  // An unknown session gets a roster entry and is ejected all the same.
  EXPECT_TRUE(keeper.WarnOrEject(77, "", "", false, false));
  EXPECT_NE(robot_->Roster().FindSession(77), nullptr);
  corvane::StatusValues values;
  keeper.FillStatus(values);
  EXPECT_EQ(values.ejections, 3);
  // No world: every attempt failed and was logged with the name.
  ASSERT_EQ(host_.errors.size(), 3u);
  EXPECT_NE(host_.errors[0].find("Unable to eject Ann (reason: "), std::string::npos)
      << host_.errors[0];
  // %a is restored after the step.
  robot_->avatarName = "Speaker";
  keeper.WarnOrEject(1, "Out, %a", "", false, true);
  EXPECT_EQ(robot_->avatarName, "Speaker");
}

// The "eject" action stops the whole execution for a protected bot and for
// broadcast chat with "protps"; otherwise it warns and the chain goes on.
TEST_F(KeeperRules, EjectActionProtections) {
  CIniDictList& dict = Ini().dictList;
  CDictMember* eject = dict.Add("%b eject", Action(ActionKind::kEject), "Careful, %a", "Out, %a",
                                "", "", "", "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
  dict.Add("", Action(ActionKind::kLog), "", "went on", "", "", "", "", 0, 1, 0,
           corvane::kEventSequence, 0, 0, 0, eject->id);
  struct Case {
    const char* speaker;
    int modeIn, protBots, protPs;
    bool chainGoesOn;
    int warnings;
  } cases[] = {
      {"Ann", 0, 0, 1, true, 1},  {"[Bot]", 0, 1, 1, false, 0}, {"[Bot]", 0, 0, 1, true, 1},
      {"Ann", 1, 0, 1, false, 0}, {"Ann", 1, 0, 0, true, 1},    {"Ann", 2, 1, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speaker << " mode " << c.modeIn << " protbots "
                                      << c.protBots << " protps " << c.protPs);
    Ini().protBots.Set(c.protBots);
    Ini().protPs.Set(c.protPs);
    robot_->Roster().RemoveSession(kSession);
    Avatar(c.speaker);
    robot_->avatarName = c.speaker;
    host_.userLog.clear();
    robot_->Execute("Corvane eject", eject, kSession, c.modeIn);
    EXPECT_EQ(!host_.userLog.empty(), c.chainGoesOn);
    EXPECT_EQ(robot_->Roster().FindSession(kSession)->warnings, c.warnings);
  }
  EXPECT_EQ(robot_->Status().ejections, 0);
}

// The status reply counts the engine's ejections; Stop clears the count.
TEST_F(KeeperRules, StatusCountsEjectionsUntilStop) {
  Ini().noWarnings.Set(1);
  CDictMember* eject = Ini().dictList.Add("%b eject", Action(ActionKind::kEject), "", "", "", "",
                                          "", "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
  Avatar("Ann");
  robot_->avatarName = "Ann";
  robot_->Execute("x", eject, kSession, 0);
  robot_->Execute("x", eject, kSession, 0);
  EXPECT_EQ(robot_->Status().ejections, 2);
  robot_->Stop();
  EXPECT_EQ(robot_->Status().ejections, 0);
}

// Distances in whole metres on the ground, from the bot's recorded position.
TEST_F(KeeperRules, SecureAreaZones) {
  struct Case {
    const char* what;
    std::int32_t x, y, z;
    int radius, ejectFull, warnFull, warnRadius;
    const char* access;
    const char* name;
    bool ejected, warned;
  } cases[] = {
      {"exactly on the radius", 0, 0, 20000, 200, 0, 1, 201, "", "Ann", true, false},
      {"metres are truncated", 0, 0, 20099, 200, 0, 1, 201, "", "Ann", true, false},
      {"one metre out: warned in the full warning range", 0, 0, 20100, 200, 0, 1, 201, "", "Ann",
       false, true},
      {"diagonal 3-4-5", 12000, 0, 16000, 200, 0, 1, 201, "", "Ann", true, false},
      {"altitude does not count", 0, 90000, 20000, 200, 0, 1, 201, "", "Ann", true, false},
      {"warning radius reached", 0, 0, 25000, 200, 0, 0, 250, "", "Ann", false, true},
      {"beyond the warning radius", 0, 0, 25100, 200, 0, 0, 250, "", "Ann", false, false},
      {"the whole range ejects", 0, 0, 9000000, 200, 1, 1, 201, "", "Ann", true, false},
      {"on the access list", 0, 0, 100, 200, 0, 1, 201, "Bob , ann", "ANN", false, false},
      {"an access list entry is a whole name", 0, 0, 100, 200, 0, 1, 201, "Annabel", "Ann", true,
       false},
  };
  corvane::CSecureArea secure(*robot_);
  corvane::CLocation bot;
  bot.x = 1000;
  bot.z = -500;
  robot_->SetPosition(bot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini().secureArea.Set(1);
    Ini().secureRadius.Set(c.radius);
    Ini().secEjectFullArea.Set(c.ejectFull);
    Ini().secWarnFullArea.Set(c.warnFull);
    Ini().secWarnFullRadius.Set(c.warnRadius);
    Ini().secureAccess.Set(c.access);
    robot_->Roster().RemoveSession(kSession);
    CUserEntry& u = Avatar(c.name);
    u.x = bot.x + c.x;
    u.y = c.y;
    u.z = bot.z + c.z;
    secure.Check(kSession, false);
    const CUserEntry* after = robot_->Roster().FindSession(kSession);
    EXPECT_EQ(after->secureEjected != 0, c.ejected);
    EXPECT_EQ(after->secureWarned != 0, c.warned);
  }
  // Switched off, nobody is checked.
  Ini().secureArea.Set(0);
  robot_->Roster().RemoveSession(kSession);
  Avatar("Ann");
  secure.Check(0, true);
  EXPECT_EQ(robot_->Roster().FindSession(kSession)->secureEjected, 0);
}

// "secure area" switches the area on at the tick that finds its delay at 0;
// "stop secure area" switches it off and cancels a start still to come.
TEST_F(KeeperRules, SecureAreaDelayedStartAndStop) {
  CIniDictList& dict = Ini().dictList;
  CDictMember* start = dict.Add("%b secure", Action(ActionKind::kSecureArea), "", "2", "", "", "",
                                "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
  CDictMember* stop = dict.Add("%b unsecure", Action(ActionKind::kStopSecureArea), "", "", "", "",
                               "", "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
  robot_->Execute("x", start, 0, 0);
  robot_->Tick();
  robot_->Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 0);
  EXPECT_TRUE(host_.secureAreaChanges.empty());
  robot_->Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 1);
  EXPECT_NE(Ini().ChangeCounter(), 0);
  EXPECT_EQ(host_.secureAreaChanges, std::vector<bool>{true});
  robot_->Tick();
  EXPECT_EQ(host_.secureAreaChanges.size(), 1u);  // disarmed

  robot_->Execute("x", stop, 0, 0);
  EXPECT_EQ(Ini().secureArea.Get(), 0);
  EXPECT_EQ(host_.secureAreaChanges, (std::vector<bool>{true, false}));

  // A stop before the delay ran out: the area stays off.
  robot_->Execute("x", start, 0, 0);
  robot_->Execute("x", stop, 0, 0);
  for (int i = 0; i < 5; ++i) robot_->Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 0);

  // A delay that reads as negative starts at the next tick.
  start->data2 = "-5";
  robot_->Execute("x", start, 0, 0);
  robot_->Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 1);
}
