// The raid guard on its own, without a world: when a burst of arrivals or
// one line said by many starts raid mode, whom it spares, when raid mode
// ends, what it does to arrivals meanwhile, and that its memory stays
// bounded. Outcomes are read from the guard's state and the keeper's counts
// per rule (without a world every ejection fails, but it is still made: it
// counts as a failed ejection).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/keeper.h"
#include "engine/keeper_audit.h"
#include "engine/raid_guard.h"
#include "engine/robot.h"
#include "engine_world.h"

using namespace enginetest;
using corvane::CChatLine;
using corvane::CKeeper;
using corvane::CRaidGuard;
using corvane::CRobot;
using corvane::CUserEntry;
using corvane::KeeperRule;

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;

class RaidGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-raid-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  // The engine, with a settings file when one is given.
  void Make(const std::string& ini = "") {
    if (!ini.empty()) std::ofstream(dir_ + "/Corvane.ini") << ini;
    robot_ = std::make_unique<CRobot>(dir_, host_);
    robot_->SetClock([this] { return now_; });
    keeper_ = std::make_unique<CKeeper>(*robot_);
    guard_ = std::make_unique<CRaidGuard>(*robot_, *keeper_);
  }
  void TearDown() override {
    guard_.reset();
    keeper_.reset();
    robot_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  CIniData& Ini() { return robot_->Ini(); }

  // An avatar in sight since `arrived` (by default: now).
  CUserEntry& Present(const std::string& name, std::int32_t session, std::int64_t arrived = -1) {
    CUserEntry& u = robot_->Roster().GetOrCreate(session);
    u.name = name;
    u.present = 1;
    u.arrivalTime = arrived < 0 ? now_ : arrived;
    return u;
  }
  // An arrival as the engine hands it on, the keeper first; 'R' when raid
  // mode is on afterwards, '.' otherwise.
  char Arrive(const std::string& name, std::int32_t session) {
    CUserEntry& u = Present(name, session);
    keeper_->OnAvatarAdd(u);
    guard_->OnAvatarAdd(u);
    return guard_->RaidMode() ? 'R' : '.';
  }
  // A line (said, or with type 2 whispered to the bot); 'E' when the
  // speaker went out for it, '.' otherwise.
  char Says(std::int32_t session, const std::string& text, std::int32_t type = 0) {
    CChatLine chat{robot_->Roster().FindSession(session), text, session, type};
    return guard_->OnChat(chat) ? 'E' : '.';
  }
  const corvane::CKeeperRuleCounts& Counts(KeeperRule rule) { return keeper_->Audit().Counts(rule); }

  std::string dir_;
  RecordingHost host_;
  std::unique_ptr<CRobot> robot_;
  std::unique_ptr<CKeeper> keeper_;
  std::unique_ptr<CRaidGuard> guard_;
  std::int64_t now_ = kT0;
};

}  // namespace

// "raidarrivals" arrivals whose newest and oldest lie less than
// "raidseconds" apart start raid mode; the arrivals that set it off are met
// as raid arrivals (warned, none being a tourist).
TEST_F(RaidGuard, ArrivalBurstsStartRaidModeAtTheThreshold) {
  struct Case {
    const char* what;
    int arrivals, seconds;
    std::vector<std::int64_t> at;
    const char* expected;
    int warned;
  } cases[] = {
      {"at the threshold", 3, 10, {0, 1, 2}, "..R", 3},
      {"one arrival short", 3, 10, {0, 5}, "..", 0},
      {"spread over just under the window", 3, 10, {0, 5, 9}, "..R", 3},
      {"spread over exactly the window", 3, 10, {0, 5, 10}, "...", 0},
      {"the window slides", 3, 10, {0, 5, 10, 11}, "...R", 3},
      {"a single arrival as the threshold", 1, 5, {0}, "R", 1},
      {"raid mode meets later arrivals too", 2, 10, {0, 0, 3, 4}, ".RRR", 4},
      {"no threshold: off", 0, 10, {0, 0, 0, 0}, "....", 0},
      {"no window: off", 3, 0, {0, 0, 0, 0}, "....", 0},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guard_->OnStopped();  // a fresh start for each case
    keeper_->Audit().ResetCounts();
    Ini().raidArrivals.Set(c.arrivals);
    Ini().raidSeconds.Set(c.seconds);
    std::string got;
    std::int32_t session = 100;
    for (std::int64_t t : c.at) {
      now_ = kT0 + t;
      ++session;
      got += Arrive("Visitor" + std::to_string(session), session);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).warned, c.warned);
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).ejectFailed, 0);
  }
}

// In raid mode tourists are ejected when "raidtourists" is set; everybody
// else (and tourists without it) is warned with "raidmsg".
TEST_F(RaidGuard, RaidModeEjectsTouristsOrWarns) {
  struct Case {
    int raidTourists;
    int warned, ejected;
  } cases[] = {{1, 2, 3}, {0, 5, 0}};
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raidTourists);
    guard_->OnStopped();
    keeper_->Audit().ResetCounts();
    Ini().raidArrivals.Set(3);
    Ini().raidSeconds.Set(5);
    Ini().raidTourists.Set(c.raidTourists);
    std::string got;
    got += Arrive("\"T1\"", 1);
    got += Arrive("Ann", 2);
    got += Arrive("\"T2\"", 3);
    got += Arrive("\"T3\"", 4);
    got += Arrive("Bob", 5);
    EXPECT_EQ(got, "..RRR");
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).warned, c.warned);
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).ejectFailed, c.ejected);
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).ejected, 0);
  }
}

// "raidsame" different avatars saying the same line, whatever its case and
// blanks, within "raidseconds" start raid mode, and each of them is
// ejected, once; except the one that said it first and those that were in
// sight before it was first said, who are spared (two raiders may repeat
// an innocent's line).
TEST_F(RaidGuard, TheSameLineFromManyAvatarsInAnyCaseAndSpacing) {
  struct Said {
    std::int32_t session;
    std::int64_t at;
    const char* text;
  };
  struct Case {
    const char* what;
    std::vector<Said> lines;
    const char* expected;
    int ejected;
    int spared;
    std::vector<std::int32_t> before = {};  // in sight before the first line
  } cases[] = {
      {"three avatars, case and blanks differ",
       {{1, 0, "Free gold at my place"}, {2, 1, "  FREE   gold at MY place "},
        {3, 2, "free\tGOLD at my place\r\n"}},
       "..E", 2, 1},
      {"a fourth speaker is ejected at once, the first three not again",
       {{1, 0, "buy now"}, {2, 0, "BUY NOW"}, {3, 0, "buy now"}, {4, 1, "Buy Now"}},
       "..EE", 3, 1},
      {"one avatar three times is not three avatars",
       {{1, 0, "spam"}, {1, 1, "SPAM"}, {1, 2, " spam"}}, "...", 0, 0},
      {"a different word is a different line",
       {{1, 0, "free gold"}, {2, 0, "free golds"}, {3, 0, "free gold!"}}, "...", 0, 0},
      {"the first line fell out of the window",
       {{1, 0, "hello all"}, {2, 5, "hello all"}, {3, 10, "hello all"}}, "...", 0, 0},
      {"other chat in between does not matter",
       {{1, 0, "join us"}, {5, 0, "what?"}, {2, 1, "join us"}, {6, 1, "who are you"},
        {3, 2, "JOIN US"}},
       "....E", 2, 1},
      {"blank lines are no line", {{1, 0, "  "}, {2, 0, ""}, {3, 0, "\t"}}, "...", 0, 0},
      {"two repeat what one in sight before said: nobody goes",
       {{1, 0, "nice world"}, {2, 1, "nice world"}, {3, 2, "nice world"}}, "...", 0, 3, {1, 2, 3}},
      {"two newcomers repeat an innocent's line: they go, the innocent stays",
       {{3, 1, "hello there"}, {1, 2, "hello there"}, {2, 3, "hello there"}}, "..E", 2, 1, {3}},
      {"one in sight before the line joins the newcomers: spared",
       {{1, 1, "free stuff"}, {4, 1, "free stuff"}, {2, 2, "free stuff"}}, "..E", 1, 2, {4}},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guard_->OnStopped();
    keeper_->Audit().ResetCounts();
    Ini().raidSame.Set(3);
    Ini().raidSeconds.Set(10);
    now_ = kT0;
    for (std::int32_t s = 1; s <= 6; ++s) {
      const bool before = std::find(c.before.begin(), c.before.end(), s) != c.before.end();
      // The others arrive as the line is first said.
      Present("Avatar" + std::to_string(s), s, before ? kT0 - 100 : kT0 + c.lines.front().at);
    }
    std::string got;
    for (const Said& l : c.lines) {
      now_ = kT0 + l.at;
      got += Says(l.session, l.text);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Counts(KeeperRule::kRaidSame).ejectFailed, c.ejected);
    EXPECT_EQ(Counts(KeeperRule::kRaidSame).spared, c.spared);
    EXPECT_EQ(guard_->RaidMode(), c.ejected + c.spared > 0);
  }
}

// Whispers to the bot disturb nobody: the same whisper from many avatars
// starts no raid.
TEST_F(RaidGuard, WhispersToTheBotAreNotARaid) {
  Make();
  Ini().raidSame.Set(3);
  Ini().raidSeconds.Set(10);
  std::string got;
  for (std::int32_t s = 1; s <= 4; ++s) {
    Present("Avatar" + std::to_string(s), s);
    got += Says(s, "help", /*type=*/2);
  }
  EXPECT_EQ(got, "....");
  EXPECT_FALSE(guard_->RaidMode());
}

// A move of the bot within a world pauses nothing: whoever comes into
// sight after a goto, a teleport or a step of following counts.
TEST_F(RaidGuard, MovesWithinAWorldPauseNothing) {
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  now_ = kT0 + 100;
  EXPECT_EQ(Arrive("Ann", 1), '.');
  guard_->OnBotMoved(/*enteredWorld=*/false);
  EXPECT_EQ(Arrive("Bob", 2), 'R');
  // Nor in raid mode: the next one is met at once.
  now_ = kT0 + 102;
  guard_->OnBotMoved(/*enteredWorld=*/false);
  Arrive("Cid", 3);
  EXPECT_EQ(Counts(KeeperRule::kRaidArrival).warned, 3);
}

// The avatars the world sends when the bot enters it are no raid: the
// arrivals from the entry on, each at most a second after the one before,
// for at most "raidseconds". A quiet second ends the burst.
TEST_F(RaidGuard, TheBurstOfTheBotsOwnEntryIsNoRaid) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> at;  // seconds after entering
    const char* expected;
  } cases[] = {
      {"all at the entry", {0, 0, 0, 0, 0}, "....."},
      {"a burst over a few seconds", {0, 0, 1, 2, 3, 3}, "......"},
      {"a quiet second ends it", {0, 0, 2, 2}, "...R"},
      {"no longer than raidseconds", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, "...........R"},
  };
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guard_->OnStopped();
    now_ = kT0 + 1000;
    guard_->OnBotMoved(/*enteredWorld=*/true);
    std::string got;
    std::int32_t session = 100;
    for (std::int64_t t : c.at) {
      now_ = kT0 + 1000 + t;
      ++session;
      got += Arrive("Visitor" + std::to_string(session), session);
    }
    EXPECT_EQ(got, c.expected);
  }
}

// The library enters again after a lost world by itself: the world's
// settings come first, then its avatars, a burst like any entry. Settings a
// caretaker changes meanwhile open no gap.
TEST_F(RaidGuard, TheBurstAfterALostWorldIsNoRaidButSettingsChangesOpenNoGap) {
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  now_ = kT0 + 100;
  guard_->OnPresenceLost();
  now_ = kT0 + 110;  // about ten seconds later the library is back
  guard_->OnWorldAttributes();
  EXPECT_EQ(Arrive("Ann", 1), '.');
  EXPECT_EQ(Arrive("Bob", 2), '.');
  now_ = kT0 + 200;
  guard_->OnWorldAttributes();
  EXPECT_EQ(Arrive("Cid", 3), '.');
  EXPECT_EQ(Arrive("Dan", 4), 'R');
}

// In raid mode nothing pauses the guard: not even the bot's own entry.
TEST_F(RaidGuard, InRaidModeTheBurstOfAnEntryIsMet) {
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  Ini().raidMinutes.Set(5);
  now_ = kT0 + 100;
  Arrive("Ann", 1);
  ASSERT_EQ(Arrive("Bob", 2), 'R');
  ASSERT_EQ(Counts(KeeperRule::kRaidArrival).warned, 2);
  now_ = kT0 + 101;
  guard_->OnPresenceLost();
  guard_->OnBotMoved(/*enteredWorld=*/true);
  Arrive("Cid", 3);
  Arrive("Dan", 4);
  EXPECT_EQ(Counts(KeeperRule::kRaidArrival).warned, 4);
}

// "raidminutes" 0 still lasts a minute rather than ending at every tick.
TEST_F(RaidGuard, RaidModeLastsAtLeastAMinute) {
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  Arrive("Ann", 1);
  ASSERT_EQ(Arrive("Bob", 2), 'R');
  now_ = kT0 + 59;
  guard_->CheckEnd();
  EXPECT_TRUE(guard_->RaidMode());
  now_ = kT0 + 60;
  guard_->CheckEnd();
  EXPECT_FALSE(guard_->RaidMode());
}

// A dry run holds warnings back as well: they count as "dry run", not as
// warnings given.
TEST_F(RaidGuard, ADryRunWarningIsNotAWarningGiven) {
  Make();
  Ini().dryRun.Set(1);
  Present("Ann", 1);
  EXPECT_FALSE(keeper_->WarnOrEject(1, {}, {}, true, true, KeeperRule::kCaps));
  EXPECT_EQ(Counts(KeeperRule::kCaps).warned, 0);
  EXPECT_EQ(Counts(KeeperRule::kCaps).dryRun, 1);
  keeper_->Warn(1, KeeperRule::kSecure, "stay out", corvane::kModeWhisper);
  EXPECT_EQ(Counts(KeeperRule::kSecure).warned, 0);
  EXPECT_EQ(Counts(KeeperRule::kSecure).dryRun, 1);
}

// Raid mode lasts "raidminutes" after the last arrival that counted; an
// exempt arrival does not prolong it. Owners hear of both ends, and so
// does the error log, as information lines never shown in a message box
// nor taken for the last error.
TEST_F(RaidGuard, RaidModeEndsRaidMinutesAfterTheLastCountedArrival) {
  Make();
  Ini().raidArrivals.Set(2);
  Ini().raidSeconds.Set(10);
  Ini().raidMinutes.Set(2);
  Ini().botOwner.Set("Boss");
  ASSERT_EQ(Ini().showMsgBox.Get(), 1);
  Arrive("Ann", 1);
  Arrive("Bob", 2);
  ASSERT_TRUE(guard_->RaidMode());
  ASSERT_EQ(host_.errors.size(), 1u);
  now_ = kT0 + 100;
  Arrive("Cid", 3);  // counts: the raid lasts until kT0 + 220
  now_ = kT0 + 150;
  Arrive("Boss", 4);  // an owner does not count
  now_ = kT0 + 219;
  guard_->CheckEnd();
  EXPECT_TRUE(guard_->RaidMode());
  now_ = kT0 + 220;
  guard_->CheckEnd();
  EXPECT_FALSE(guard_->RaidMode());
  EXPECT_EQ(host_.errors.size(), 2u);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(robot_->LastErrorLine(), "");
  // Over: arrivals count afresh.
  now_ = kT0 + 300;
  EXPECT_EQ(Arrive("Dan", 5), '.');
  EXPECT_EQ(Arrive("Eve", 6), 'R');
}

// The owners, the names of "secureaccess" and (with "protbots") bots are
// never counted, warned or ejected, neither for arriving nor for talking.
TEST_F(RaidGuard, OwnersAccessNamesAndProtectedBotsAreNeverCounted) {
  struct Case {
    int protBots;
    const char* expected;  // after Boss, Friend, pal, [Bot], then Eve
  } cases[] = {{1, "....."}, {0, "....R"}};
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protBots);
    guard_->OnStopped();
    keeper_->Audit().ResetCounts();
    Ini().raidArrivals.Set(2);
    Ini().raidSame.Set(2);
    Ini().raidSeconds.Set(10);
    Ini().protBots.Set(c.protBots);
    Ini().botOwner.Set("Other, boss");
    Ini().secureAccess.Set("Friend, PAL");
    std::string got;
    got += Arrive("Boss", 1);
    got += Arrive("Friend", 2);
    got += Arrive("pal", 3);
    got += Arrive("[Bot]", 4);
    got += Arrive("Eve", 5);
    EXPECT_EQ(got, c.expected);
    // Only Eve, and the bot when unprotected, were met.
    EXPECT_EQ(Counts(KeeperRule::kRaidArrival).warned, c.protBots ? 0 : 2);
    // The same line from all of the exempt: nobody is ejected for it.
    std::string lines;
    for (std::int32_t s : {1, 2, 3}) lines += Says(s, "we are many");
    if (c.protBots) lines += Says(4, "we are many");
    EXPECT_EQ(lines, c.protBots ? "...." : "...");
    EXPECT_EQ(Counts(KeeperRule::kRaidSame).ejectFailed, 0);
  }
}

// Whatever the rate and the settings, the rings hold at most kMaxHeld.
TEST_F(RaidGuard, HundredThousandArrivalsAndLinesKeepMemoryBounded) {
  Make();
  Ini().raidArrivals.Set(1'000'000);
  Ini().raidSame.Set(1'000'000);
  Ini().raidSeconds.Set(1);
  EXPECT_EQ(guard_->ArrivalCapacity(), CRaidGuard::kMaxHeld);
  EXPECT_EQ(guard_->LineCapacity(), CRaidGuard::kMaxHeld);
  for (std::int32_t s = 1; s <= 16; ++s) Present("Avatar" + std::to_string(s), s);
  for (int i = 0; i < 100'000; ++i) {
    now_ = kT0 + i;
    std::int32_t session = 1 + i % 16;
    guard_->OnAvatarAdd(*robot_->Roster().FindSession(session));
    Says(session, "line number " + std::to_string(i));
  }
  EXPECT_EQ(guard_->ArrivalsHeld(), CRaidGuard::kMaxHeld);
  EXPECT_EQ(guard_->LinesHeld(), CRaidGuard::kMaxHeld);
  EXPECT_FALSE(guard_->RaidMode());
  // Smaller settings shrink what is held.
  Ini().raidArrivals.Set(5);
  Ini().raidSame.Set(2);
  guard_->OnAvatarAdd(*robot_->Roster().FindSession(1));
  Says(1, "one more");
  EXPECT_EQ(guard_->ArrivalsHeld(), 5u);
  EXPECT_LE(guard_->LinesHeld(), guard_->LineCapacity());
  EXPECT_LT(guard_->LineCapacity(), CRaidGuard::kMaxHeld);
}

// A settings file of the keeper's own keys only: the new settings are off
// and bursts of arrivals and lines change nothing, while the keeper's own
// criteria still act.
TEST_F(RaidGuard, ASettingsFileWithoutTheNewKeysChangesNothing) {
  Make("[ejection]\nmaxcaps=1\nalltourists=1\nsecurearea=0\n[announcement]\nnumberwarn=1\n");
  EXPECT_EQ(Ini().maxCaps.Get(), 1);
  for (CIniInt* off : {&Ini().raidArrivals, &Ini().raidSeconds, &Ini().raidSame,
                       &Ini().raidMinutes, &Ini().raidTourists, &Ini().dryRun}) {
    EXPECT_EQ(off->Get(), 0);
  }
  EXPECT_EQ(Ini().raidMsg.Get(), "The world is protected against a raid. Please behave.");
  std::string got;
  for (std::int32_t s = 1; s <= 50; ++s) got += Arrive("\"T" + std::to_string(s) + "\"", s);
  for (std::int32_t s = 1; s <= 50; ++s) got += Says(s, "we are many");
  EXPECT_EQ(got, std::string(100, '.'));
  EXPECT_EQ(keeper_->Audit().CountsText(), "");
  // The keeper itself: the second line in capitals warns, as before.
  CChatLine first{robot_->Roster().FindSession(1), "HI", 1, 0};
  EXPECT_FALSE(keeper_->OnChat(first));
  CChatLine second{robot_->Roster().FindSession(1), "HI", 1, 0};
  EXPECT_TRUE(keeper_->OnChat(second));
  EXPECT_EQ(robot_->Roster().FindSession(1)->warnings, 1);
  EXPECT_EQ(keeper_->Ejections(), 0);
}
