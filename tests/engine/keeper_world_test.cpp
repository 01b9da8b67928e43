// The keeper in a real world: what the offenders hear, who the world
// removes and keeps out, and what the error log and the status reply say.
#include <string>

#include "config/dict_list.h"
#include "config/status_text.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::ActionKind;

namespace {

// The world lets the bot's citizen (7) eject.
constexpr const char* kEjectRight = "eject_right = 7\n";

CDictMember* AddEntry(CIniDictList& dict, const std::string& phrase, ActionKind action,
                      const std::string& d1, const std::string& d2 = "", const std::string& d3 = "",
                      const std::string& d4 = "", int match = 1) {
  return dict.Add(phrase, static_cast<int>(action), d1, d2, d3, d4, "", "", 0, match, 0,
                  corvane::kEventPhrase, 0, 0, 0, 0);
}


std::string Ejected(const std::string& name) {
  return name + " is being ejected due to Beta rule violation";
}

class KeeperWorld : public EngineWorld {
 protected:
  // Moves an actor and waits until the bot saw it there (unless the move
  // may well end in an ejection).
  void MoveTo(lv_handle actor, const std::string& shown, int x, int z, bool wait = true) {
    lv_instance_set(actor);
    lv_int_set(LV_MY_X, x);
    lv_int_set(LV_MY_Z, z);
    ASSERT_EQ(lv_state_change(), 0);
    if (wait) SeenAt(shown, x, z);
  }
  // Waits until the bot saw the avatar at that place.
  void SeenAt(const std::string& shown, int x, int z) {
    EXPECT_TRUE(lvtest::PumpUntil([&] {
      corvane::CUserEntry* u = Bot().Roster().FindPresent(shown);
      return u && u->x == x && u->z == z;
    })) << shown << " never got to " << x << ", " << z;
  }
  bool Gone(const std::string& name) {
    return lvtest::PumpUntil([&] { return SessionOf(name) == 0; });
  }
  int CountInLog(const std::string& pattern) const {
    std::string log = LogSinceMark();
    return lvtest::RegexCount(log, pattern);
  }
  std::string Whispered(int session, const std::string& text) const {
    return R"(in c\d+ W MSG_WHISPER\(95\) 32=)" + std::to_string(session) + " 102=\"" + Rx(text) +
           "\"";
  }
  // Pumps and runs the engine's tick every tenth of a second until `done`.
  bool TickUntil(const std::function<bool()>& done, int seconds = 15) {
    int passes = 0;
    return lvtest::PumpUntil(
        [&] {
          if (++passes % 20 == 0) Bot().Tick();
          return done();
        },
        seconds);
  }
};

}  // namespace

// Lines in capitals: the first passes and is answered, the next one is
// warned and answered by nobody, and after the warnings are used up the
// speaker is ejected; the world keeps it out for "ejectionlength" seconds.
TEST_F(KeeperWorld, ShoutingIsWarnedThenEjectedAndKeptOutForTheEjectionLength) {
  Boot(kEjectRight);
  Ini().maxCaps.Set(1);
  Ini().numberWarn.Set(1);
  Ini().ejectionLength.Set(3);
  StartBot();
  lv_handle sam = Actor("Sam", 2, "alice-pw");
  int session = SessionOf("[Sam]");

  Say(sam, "HI CORVANE");
  EXPECT_TRUE(BotSaid("Hi [Sam]"));
  Mark();
  Say(sam, "HI CORVANE");
  EXPECT_TRUE(BotWhispered(session, "Please be polite, you risk ejection"));
  Delivered("HI CORVANE");
  EXPECT_FALSE(BotSaidOrWhispered("Hi [Sam]"));

  Say(sam, "FINE");
  Say(sam, "I SAID FINE");
  EXPECT_TRUE(BotSaid(Ejected("[Sam]")));
  ASSERT_TRUE(Gone("[Sam]"));
  EXPECT_EQ(Bot().Status().ejections, 1);

  // Refused while the ejection lasts, welcome again once it ran out.
  lv_instance_set(sam);
  EXPECT_EQ(lv_enter("Beta"), LV_RC_EJECTED);
  bool back = false;
  for (int i = 0; i < 40 && !back; ++i) {
    Settle(250);
    lv_instance_set(sam);
    back = lv_enter("Beta") == 0;
  }
  EXPECT_TRUE(back);
}

// An ejection length below one second, which --check says is rounded to 1,
// reaches the world as 1 second.
TEST_F(KeeperWorld, AnEjectionLengthBelowOneSecondIsSentAsOne) {
  Boot(kEjectRight);
  Ini().maxCaps.Set(1);
  Ini().numberWarn.Set(1);
  Ini().ejectionLength.Set(-5);
  StartBot();
  lv_handle sam = Actor("Sam", 2, "alice-pw");
  int session = SessionOf("[Sam]");
  Mark();
  Say(sam, "HI CORVANE");
  EXPECT_TRUE(BotSaid("Hi [Sam]"));
  Say(sam, "HI CORVANE");
  EXPECT_TRUE(BotWhispered(session, "Please be polite, you risk ejection"));
  Say(sam, "FINE");
  Say(sam, "I SAID FINE");
  ASSERT_TRUE(Gone("[Sam]"));
  EXPECT_TRUE(LogMatches(R"(in c\d+ W MSG_[A-Z_]*EJECT[A-Z_]*\(\d+\)[^\n]* 220=1(\s|$))")) << LogSinceMark();
  EXPECT_FALSE(LogMatches(R"( 220=-5)")) << LogSinceMark();
}

// A scripted visitor that shouts: warned, then ejected; the server removes
// it and its further steps cannot bring it back.
TEST_F(KeeperWorld, AScriptedShouterIsRemovedAndCannotComeBack) {
  Boot(std::string(kEjectRight) + R"(
[visitor Sam]
world = Beta
citizen = 9
at 1s arrive 100 0 100
at 2s say HELLO EVERYBODY
at 3s say I SAID HELLO
at 4s say WHY IS NOBODY ANSWERING
at 5s say HELLO AGAIN
at 6s say ARE YOU THERE
)");
  Ini().maxCaps.Set(1);
  Ini().numberWarn.Set(1);
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("Sam") != 0; }));
  int sam = SessionOf("Sam");
  EXPECT_TRUE(BotWhispered(sam, "Please be polite, you risk ejection"));
  EXPECT_TRUE(BotSaid(Ejected("Sam")));
  EXPECT_TRUE(Gone("Sam"));
  EXPECT_TRUE(LogMatches(R"(out c\d+ W MSG_AVATAR_DELETE\(\d+\) )"));
  ASSERT_TRUE(lvtest::PumpUntil([&] { return LogMatches("visitor Sam cannot arrive in Beta"); }));
  EXPECT_FALSE(LogMatches(R"(MSG_SAY\(48\) 102="ARE YOU THERE")"));
  EXPECT_EQ(SessionOf("Sam"), 0);
}

// Without the eject right the world refuses; the bot logs it, and the
// status reply still counts the attempt.
TEST_F(KeeperWorld, AnEjectionTheWorldRefusesIsLoggedAndCounted) {
  Boot();
  Ini().maxRepeat.Set(1);
  Ini().noWarnings.Set(1);
  StartBot();
  lv_handle sam = Actor("Sam", 2, "alice-pw");
  Say(sam, "again");
  Say(sam, "again");
  EXPECT_TRUE(BotSaid(Ejected("[Sam]")));
  ASSERT_TRUE(lvtest::PumpUntil([&] { return !host_.errors.empty(); }));
  EXPECT_NE(host_.errors.back().find("Unable to eject [Sam] (reason: "), std::string::npos)
      << host_.errors.back();
  EXPECT_TRUE(lvtest::PumpUntil([&] { return LogMatches("eject refused: no eject right"); }));
  Settle();
  EXPECT_NE(SessionOf("[Sam]"), 0);
  EXPECT_EQ(Bot().Status().ejections, 1);
}

// Bad names, bad citizen numbers and tourists are ejected on sight,
// announced unless "nobadnamesannouce" is set; others stay.
class KeeperOnSight : public KeeperWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(KeeperOnSight, BadNamesNumbersAndTouristsAreEjectedOnSight) {
  const bool quiet = GetParam();
  Boot(std::string(kEjectRight) + kOnSightVisitors + R"(
[visitor Ann]
world = Beta
citizen = 9
at 1s arrive 0 0 -300
)");
  Ini().badNames.Add("mallory");
  Ini().badNames.Add("#1234");
  Ini().allTourists.Set(1);
  Ini().noBadNamesAnnounce.Set(quiet ? 1 : 0);
  StartBot();
  // The world told the bot that each of them left.
  const char* names[3] = {"Mallory", "Eve", "\"Tom\""};
  auto left = [&](const std::string& name) {
    return LogMatches(R"(out c\d+ W MSG_AVATAR_DELETE\(12\) 29=")" + Rx(Logged(name)) + "\"");
  };
  ASSERT_TRUE(TickUntil([&] { return left(names[0]) && left(names[1]) && left(names[2]); }));
  Settle();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SessionOf(name), 0);
    EXPECT_EQ(BotSaidOrWhispered(Logged(Ejected(name))), !quiet);
  }
  EXPECT_NE(SessionOf("Ann"), 0);
  EXPECT_FALSE(left("Ann"));
  EXPECT_FALSE(BotSaidOrWhispered(Ejected("Ann")));
  EXPECT_EQ(Bot().Status().ejections, 3);
  if (!quiet) {
    // The name is judged before the arrival is announced.
    std::string log = LogSinceMark();
    EXPECT_LT(log.find("102=\"" + Ejected("Mallory")), log.find("102=\"Welcome Mallory to Beta"));
  }
}

INSTANTIATE_TEST_SUITE_P(Announced, KeeperOnSight, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Quiet" : "Announced"; });

// Without "alltourists" a tourist stays.
TEST_F(KeeperWorld, TouristsStayUnlessAllTouristsIsSet) {
  Boot(std::string(kEjectRight) + R"(
[visitor Tom]
kind = tourist
world = Beta
at 1s arrive 0 0 300
)");
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("\"Tom\"") != 0; }));
  Settle(500);
  EXPECT_NE(SessionOf("\"Tom\""), 0);
  EXPECT_FALSE(BotSaidOrWhispered(Ejected("\"Tom\"")));
}

// The idle check runs at the first tick and then every 61 ticks; it ejects
// without warning whoever did nothing for more than "maxidle" minutes.
TEST_F(KeeperWorld, IdleAvatarsAreEjectedAtTheIdleChecks) {
  Boot(kEjectRight);
  std::int64_t now = 1'700'000'000;
  Bot().SetClock([&] { return now; });
  Ini().maxIdle.Set(10);
  StartBot();
  // Arriving and taking up position are activity: each one is seen
  // through before the clock moves on.
  lv_handle ida = Actor("Ida", 2, "alice-pw");
  SeenAt("[Ida]", 200, 200);
  now += 61;
  lv_handle ned = Actor("Ned", 3, "bert-pw");
  SeenAt("[Ned]", 200, 200);
  now += 600;  // Ida 11 minutes, Ned 9 whole minutes
  Mark();
  Bot().Tick();
  EXPECT_TRUE(BotSaid(Ejected("[Ida]")));
  EXPECT_TRUE(Gone("[Ida]"));
  EXPECT_FALSE(BotSaidOrWhispered(Ejected("[Ned]")));

  // Ned idles on; the next check comes 61 ticks after the first. Saying
  // something is activity too.
  lv_handle talker = Actor("Tim", 2, "alice-pw");
  SeenAt("[Tim]", 200, 200);
  now += 700;
  Say(talker, "still here");
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    corvane::CUserEntry* u = Bot().Roster().FindPresent("[Tim]");
    return u && u->lastActivity == now;
  }));
  for (int i = 0; i < 60; ++i) Bot().Tick();
  Settle();
  EXPECT_NE(SessionOf("[Ned]"), 0);
  Bot().Tick();
  EXPECT_TRUE(BotSaid(Ejected("[Ned]")));
  EXPECT_TRUE(Gone("[Ned]"));
  EXPECT_NE(SessionOf("[Tim]"), 0);
  EXPECT_EQ(Bot().Status().ejections, 2);
  (void)ida;
  (void)ned;
}

// "remote eject" names its target after the phrase; it ignores the bot
// protection and does not count.
TEST_F(KeeperWorld, RemoteEjectOfAPresentAndAnAbsentName) {
  Boot(kEjectRight);
  AddEntry(Ini().dictList, "%b eject", ActionKind::kRemoteEject, "Bye %r", "", "", "", 0);
  Ini().protBots.Set(1);
  StartBot();
  lv_handle bob = Actor("Bob", 3, "bert-pw");
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane eject [bob]  ");
  EXPECT_TRUE(BotSaid("Bye [bob]"));
  EXPECT_TRUE(Gone("[Bob]"));
  Say(ann, "Corvane eject Nobody");
  EXPECT_TRUE(BotSaid("Nobody is not here."));
  Say(ann, "Corvane eject");
  EXPECT_TRUE(BotSaid("No name given."));
  EXPECT_NE(SessionOf("[Ann]"), 0);
  EXPECT_EQ(Bot().Status().ejections, 0);
  (void)bob;
}

// In a dry run "remote eject" is a keeper decision like the others: the
// world keeps the avatar and the audit log says what would have happened.
TEST_F(KeeperWorld, RemoteEjectInADryRunEjectsNobody) {
  Boot(kEjectRight);
  AddEntry(Ini().dictList, "%b eject", ActionKind::kRemoteEject, "Bye %r", "", "", "", 0);
  Ini().dryRun.Set(1);
  StartBot();
  lv_handle bob = Actor("Bob", 3, "bert-pw");
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane eject [bob]");
  EXPECT_TRUE(BotSaid("Bye [bob]"));
  Settle();
  EXPECT_FALSE(LogMatches(R"(MSG_EJECTION\(112\))"));
  EXPECT_NE(SessionOf("[Bob]"), 0);
  EXPECT_NE(ReadFile(dir_ + "/keeper.log").find("[Bob]\t"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ + "/keeper.log").find("\tdictionary\twould eject\t"), std::string::npos);
  (void)bob;
}

// "move avatar" teleports a present avatar to a location or to someone.
TEST_F(KeeperWorld, MoveAvatarToALocationAndToSomebody) {
  Boot(std::string("caretakers = 7\n") + R"(
[visitor Ann]
world = Beta
citizen = 9
at 1s arrive 100 0 100
)");
  AddEntry(Ini().dictList, "%b move", ActionKind::kMoveAvatar, "Moving %r", "%r", "2n 3w", "yes",
           0);
  AddEntry(Ini().dictList, "%b fetch", ActionKind::kMoveAvatar, "", "%r", "@[Boss]", "no", 0);
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("Ann") != 0; }));
  lv_handle boss = Actor("Boss", 2, "alice-pw", 500, 700);
  auto at = [&](const char* name, int x, int z) {
    return lvtest::PumpUntil([&] {
      corvane::CUserEntry* u = Bot().Roster().FindPresent(name);
      return u && u->x == x && u->z == z;
    });
  };
  Say(boss, "Corvane move Ann");
  EXPECT_TRUE(BotSaid("Moving Ann"));
  EXPECT_TRUE(at("Ann", 3000, 2000));
  Say(boss, "Corvane fetch ann");
  EXPECT_TRUE(at("Ann", 500, 700));
  // An avatar with its own connection is told where to go, warp included.
  Mark();
  Say(boss, "Corvane move [Boss]");
  EXPECT_TRUE(
      lvtest::PumpUntil([&] { return LogMatches(R"(out c\d+ W MSG_TELEPORT\(\d+\) [^\n]*)"); }));
  std::string log = LogSinceMark();
  const auto m = lvtest::RegexFirst(log, R"(out c\d+ W MSG_TELEPORT\(\d+\) ([^\n]*))");
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m[1].find("=3000"), std::string::npos) << m[1];
  EXPECT_NE(m[1].find("=2000"), std::string::npos) << m[1];
  // Nobody of that name: nothing is sent.
  Mark();
  Say(boss, "Corvane move Nobody");
  EXPECT_TRUE(BotSaid("Moving Nobody"));
  Settle();
  EXPECT_FALSE(LogMatches("MSG_TELEPORT"));
}

// The secure area: exactly on the radius is inside, the warning zone warns
// once per visit, the access list is exempt, and a name is put into the
// text once, as it is.
TEST_F(KeeperWorld, SecureAreaEjectsIntrudersAndWarnsOnce) {
  // The bot stands 10 m north of where newcomers appear; visitors arrive
  // where their script says.
  Boot(std::string(kEjectRight) + R"(
[visitor Rim]
world = Beta
citizen = 21
at 2s arrive 0 0 700

[visitor %a%a]
world = Beta
citizen = 22
at 2s arrive 100 0 1000
)");
  Ini().location.Set("Beta 1n 0w 0a 0");
  Ini().secureArea.Set(1);
  Ini().secureRadius.Set(3);
  Ini().secWarnFullArea.Set(0);
  Ini().secWarnFullRadius.Set(6);
  Ini().secureAccess.Set("[Friend], Someone");
  StartBot();

  EXPECT_TRUE(BotSaid("Intruder detected. Ejecting Rim"));  // exactly 3 m away
  EXPECT_TRUE(BotSaid("Intruder detected. Ejecting %a%a"));
  EXPECT_TRUE(Gone("Rim"));
  EXPECT_TRUE(Gone("%a%a"));

  Mark();
  lv_handle friendly = Actor("Friend", 3, "bert-pw");
  MoveTo(friendly, "[Friend]", 0, 900);
  lv_handle walker = Actor("Walker", 3, "bert-pw");
  int session = SessionOf("[Walker]");
  const std::string warning = "Warning. Please do not proceed. You risk ejection.";
  MoveTo(walker, "[Walker]", 0, 600);  // 4 m: the warning zone
  EXPECT_TRUE(BotWhispered(session, warning));
  MoveTo(walker, "[Walker]", 0, 500);
  MoveTo(walker, "[Walker]", 0, 300);  // 7 m: out of the zone
  MoveTo(walker, "[Walker]", 0, 550);  // and in again
  EXPECT_TRUE(lvtest::PumpUntil([&] { return CountInLog(Whispered(session, warning)) >= 2; }));
  Settle();
  EXPECT_EQ(CountInLog(Whispered(session, warning)), 2);
  MoveTo(walker, "[Walker]", 0, 800, false);  // 2 m
  EXPECT_TRUE(BotSaid("Intruder detected. Ejecting [Walker]"));
  EXPECT_TRUE(Gone("[Walker]"));

  EXPECT_NE(SessionOf("[Friend]"), 0);
  EXPECT_FALSE(BotSaidOrWhispered("Intruder detected. Ejecting [Friend]"));
  // Secure-area ejections are not counted.
  EXPECT_EQ(Bot().Status().ejections, 0);
}

// "secure area" switches the area on after its delay and checks everybody.
TEST_F(KeeperWorld, SecureAreaActionStartsAfterItsDelay) {
  Boot(kEjectRight);
  AddEntry(Ini().dictList, "%b secure", ActionKind::kSecureArea, "Securing the area", "1");
  Ini().secureRadius.Set(10);
  StartBot();
  lv_handle near = Actor("Near", 2, "alice-pw", 0, 300);
  Say(near, "Corvane secure");
  EXPECT_TRUE(BotSaid("Securing the area"));
  Bot().Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 0);
  Bot().Tick();
  EXPECT_EQ(Ini().secureArea.Get(), 1);
  EXPECT_EQ(host_.secureAreaChanges, std::vector<bool>{true});
  EXPECT_TRUE(BotSaid("Intruder detected. Ejecting [Near]"));
  EXPECT_TRUE(Gone("[Near]"));
}

// The dictionary's "eject" action: its own warning and eject texts, the
// owners told of each warning.
TEST_F(KeeperWorld, DictionaryEjectWarnsNotifiesOwnersThenEjects) {
  Boot(kEjectRight);
  AddEntry(Ini().dictList, "*badword*", ActionKind::kEject, "Mind your words, %a",
           "  Out you go, %a", "", "", 5);
  Ini().numberWarn.Set(1);
  Ini().notifyWarn.Set(1);
  Ini().botOwner.Set("[Boss]");
  StartBot();
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  lv_handle rude = Actor("Rude", 2, "alice-pw");
  int bossSession = SessionOf("[Boss]");
  int rudeSession = SessionOf("[Rude]");
  Say(rude, "you BADWORD you");
  EXPECT_TRUE(BotWhispered(rudeSession, "Mind your words, [Rude]"));
  EXPECT_TRUE(BotWhispered(bossSession, "[Rude] just got an ejection warning"));
  Say(rude, "badword again");
  EXPECT_TRUE(BotSaid("Out you go, [Rude]"));
  EXPECT_TRUE(Gone("[Rude]"));
  EXPECT_EQ(Bot().Status().ejections, 1);
  (void)boss;
}

// After the ejection settings change, the checks run on everybody present.
TEST_F(KeeperWorld, EjectionChecksRunOnEverybodyPresent) {
  Boot(kEjectRight);
  StartBot();
  lv_handle late = Actor("Late", 2, "alice-pw");
  lv_handle stays = Actor("Stays", 3, "bert-pw");
  Ini().badNames.Add("[late]");
  Ini().noBadNamesAnnounce.Set(1);
  Mark();
  Bot().RunEjectionChecks();
  EXPECT_TRUE(Gone("[Late]"));
  EXPECT_FALSE(BotSaidOrWhispered(Ejected("[Late]")));
  EXPECT_NE(SessionOf("[Stays]"), 0);
  (void)late;
  (void)stays;
}
