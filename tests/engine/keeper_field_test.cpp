// The keeper in the field, end to end against lvserver with
// scripted visitors: a raid guard that no move of the bot reopens, rights
// lists answered as written, no welcome for the avatars ejected on arrival,
// a midi rotation that never wipes the objects without a file to play,
// waits that last their seconds, and chat that never carries a line break.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "config/dict_list.h"
#include "config/status_text.h"
#include "engine/action_kind.h"
#include "engine/chat_text.h"
#include "engine/dictionary_match.h"
#include "engine/keeper.h"
#include "engine/keeper_names.h"
#include "engine/rights_lookup.h"
#include "object_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::ActionKind;

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;

CDictMember* Entry(CIniDictList& dict, const std::string& phrase, ActionKind action,
                   const std::string& d1, const std::string& d2 = "",
                   int event = corvane::kEventPhrase, int id = 0, int parentId = 0) {
  return dict.Add(phrase, static_cast<int>(action), d1, d2, "", "", "", "", 0,
                  corvane::kMatchBeginning, 0, event, 0, 0, id, parentId);
}

// A scripted tourist arriving once at `at`.
std::string Tourist(const std::string& name, const std::string& at, int x) {
  return "\n[visitor " + name + "]\nkind = tourist\nworld = Beta\nat " + at + " arrive " +
         std::to_string(x) + " 0 300\n";
}

// The audit log's lines as (name, rule, outcome).
struct Decision {
  std::string name, rule, outcome;
  bool operator<(const Decision& o) const {
    return std::tie(name, rule, outcome) < std::tie(o.name, o.rule, o.outcome);
  }
  bool operator==(const Decision& o) const {
    return name == o.name && rule == o.rule && outcome == o.outcome;
  }
};
std::vector<Decision> Decisions(const std::string& dir) {
  std::vector<Decision> out;
  std::istringstream in(ReadFile(dir + "/keeper.log"));
  std::string line;
  while (std::getline(in, line)) {
    auto m = lvtest::RegexFirst(line, R"(^[^\t]*\t([^\t]*)\t-?\d+\t\d+\t([^\t]*)\t([^\t]*)\t)");
    if (!m.empty()) out.push_back({m[1], m[2], m[3]});
  }
  return out;
}
bool Decided(const std::string& dir, const Decision& d) {
  for (const Decision& x : Decisions(dir)) {
    if (x == d) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. The raid guard

// The owner's case: three tourists start raid mode, a visitor makes the
// bot move, and the next tourist is met all the same; before raid mode, a
// move of the bot between arrivals opens no gap either.
TEST_F(EngineWorld, NoMoveOfTheBotPausesTheRaidGuard) {
  // Late enough for a slow start of the bot, and T3 within ten seconds of T1.
  Boot("eject_right = 7\n" + Tourist("T1", "6s", 100) + Tourist("T2", "6200ms", 200) +
       Tourist("T3", "11s", 300) + Tourist("T4", "17s", 400));
  Ini().raidArrivals.Set(3);
  Ini().raidSeconds.Set(10);
  Ini().raidTourists.Set(1);
  Ini().raidMinutes.Set(1);
  Ini().arrivalMsg.Set("Welcome %a to Beta");
  Ini().announceBots.Set(1);
  Ini().botOwner.Set("[Ann]");  // never counted: only the tourists make the raid
  Entry(Ini().dictList, "%b goto me", ActionKind::kGoto, "%a: coming", "me");
  Entry(Ini().dictList, "%b jump", ActionKind::kTeleport, "%a: jumping", "1n 1w");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw", 600, 600);
  // The tourists come after the bot's entry, not with it.
  ASSERT_FALSE(LogMatches("T1")) << "the bot came too late to the world";

  // Two tourists, then the bot moves: the third still makes a raid.
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("\"T2\"") != 0; }, 15));
  Say(ann, "Corvane goto me");
  ASSERT_TRUE(BotSaid("[Ann]: coming"));
  ASSERT_EQ(SessionOf("\"T3\""), 0) << "T3 came before the move";
  EXPECT_TRUE(lvtest::PumpUntil([&] { return Decided(dir_, {"\"T3\"", "raid-arrival", "ejected"}); }, 15))
      << ReadFile(dir_ + "/keeper.log");
  EXPECT_TRUE(Decided(dir_, {"\"T1\"", "raid-arrival", "ejected"}));
  EXPECT_TRUE(Decided(dir_, {"\"T2\"", "raid-arrival", "ejected"}));

  // In raid mode: a teleport within the world, and the next tourist is
  // ejected and never welcomed.
  Say(ann, "Corvane jump");
  ASSERT_TRUE(BotSaid("[Ann]: jumping"));
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Position().z == 1000; }));
  ASSERT_FALSE(LogMatches(R"(T4)")) << "T4 came before the jump";
  EXPECT_TRUE(lvtest::PumpUntil([&] { return Decided(dir_, {"\"T4\"", "raid-arrival", "ejected"}); }, 15))
      << ReadFile(dir_ + "/keeper.log");
  Settle(500);
  // T1 and T2 came before the raid and were welcomed; T3 set it off and T4
  // came in it: ejected on arrival, neither was.
  for (const char* t : {"T1", "T2", "T3", "T4"}) {
    const bool before = t[1] < '3';
    EXPECT_EQ(BotSaidOrWhispered(Logged(std::string("Welcome \"") + t + "\" to Beta")), before) << t;
  }
  EXPECT_TRUE(BotSaid("Welcome [Ann] to Beta"));
}

// The avatars already in the world when the bot enters it are no raid, nor
// are they when the library enters again after the server was lost.
TEST_F(EngineWorld, TheWorldsOwnAvatarsAtEntryAndReentryAreNoRaid) {
  std::string tourists = "eject_right = 7\n";
  for (int i = 1; i <= 5; ++i) tourists += Tourist("T" + std::to_string(i), "0s", 100 * i);
  Boot(tourists);
  Ini().raidArrivals.Set(3);
  // Shorter than the library takes to enter again after a lost world.
  Ini().raidSeconds.Set(8);
  Ini().raidTourists.Set(1);
  auto allPresent = [&] {
    for (int i = 1; i <= 5; ++i) {
      if (SessionOf("\"T" + std::to_string(i) + "\"") == 0) return false;
    }
    return true;
  };
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil(allPresent));
  Settle(1500);
  EXPECT_TRUE(Decisions(dir_).empty()) << ReadFile(dir_ + "/keeper.log");

  server_->Stop(SIGKILL);
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("\"T1\"") == 0; }, 60));
  ASSERT_TRUE(server_->Start());
  Mark();
  ASSERT_TRUE(lvtest::PumpUntil(allPresent, 60)) << "the bot never came back";
  Settle(1500);
  EXPECT_TRUE(Decisions(dir_).empty()) << ReadFile(dir_ + "/keeper.log");
  EXPECT_FALSE(LogMatches(R"(MSG_EJECT)"));
  EXPECT_TRUE(allPresent());
}

// ---------------------------------------------------------------------------
// 2. Rights lists

TEST(RightsList, OnlyPlainCitizenNumbersAreLookedUpAndReplaced) {
  const std::map<std::int32_t, std::string> names = {
      {7, "Keeper"}, {12, "Twelve"}, {100, "Hundred"}, {2147483647, "Last"}};
  auto name = [&](std::int32_t n) -> const std::string* {
    auto it = names.find(n);
    return it == names.end() ? nullptr : &it->second;
  };
  struct Case {
    const char* list;
    const char* shown;
    std::vector<std::int32_t> queued;
  } cases[] = {
      {"", "", {}},
      {"*", "*", {}},
      {"0", "0", {}},
      {"7", "Keeper", {7}},
      {"100~105 -103", "100~105, -103", {}},
      {"* 7 0", "*, Keeper, 0", {7}},
      {"7, 12,7", "Keeper, Twelve, Keeper", {7, 12}},
      {"  ,7 ,, 12 ", "Keeper, Twelve", {7, 12}},
      {"0007", "Keeper", {7}},
      {"12~", "12~", {}},
      {"~12", "~12", {}},
      {"-12", "-12", {}},
      {"+12", "+12", {}},
      {"12abc", "12abc", {}},
      {"abc", "abc", {}},
      {"2147483647", "Last", {2147483647}},
      {"2147483648", "2147483648", {}},
      {"99999999999999999999", "99999999999999999999", {}},
      // A number nobody answered for stays as written.
      {"13, 013", "13, 013", {13}},
      {"1~5\t-3\t7", "1~5, -3, Keeper", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(corvane::TranslateRightsList(c.list, name), c.shown);
    EXPECT_EQ(corvane::RightsCitizens(c.list), c.queued);
  }
  EXPECT_EQ(corvane::PlainCitizenNumber("42"), 42);
  EXPECT_EQ(corvane::PlainCitizenNumber("0"), 0);
  EXPECT_EQ(corvane::PlainCitizenNumber("-42"), 0);
  EXPECT_EQ(corvane::PlainCitizenNumber("4 2"), 0);
}

// "*" is everybody, a range stays a range, a denial a denial; only the
// citizen numbers are asked for.
TEST_F(EngineWorld, RightsListsAreAnsweredAsWritten) {
  Boot("enter_right = *\nbuild_right = 100~105 -103, 7, 0\n"
       "[citizen 100]\nname = Hundred\npassword = pw100\n");
  Entry(Ini().dictList, "%b who enters", ActionKind::kEnterRights, "");
  Entry(Ini().dictList, "%b who builds", ActionKind::kBuildRights, "");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Mark();
  Say(ann, "Corvane who enters");
  ASSERT_TRUE(BotSaid("[Ann]: hold on"));
  for (int i = 0; i < 10 && Bot().RightsLookupPending(); ++i) Bot().Tick();
  EXPECT_TRUE(BotSaid("[Ann]: Requested rights are given to *"));
  Mark();
  Say(ann, "Corvane who builds");
  ASSERT_TRUE(BotSaid("[Ann]: hold on"));
  for (int i = 0; i < 10 && Bot().RightsLookupPending(); ++i) Bot().Tick();
  EXPECT_TRUE(BotSaid("[Ann]: Requested rights are given to 100~105, -103, Keeper, 0"));
  // Citizen 7 was looked up, and nobody else: not 0, not 100, not -103.
  std::string log = server_->Log();
  std::set<std::string> asked;
  for (const auto& m : lvtest::RegexAll(log, R"(in c\d+ U MSG_CITIZEN_BY_NUMBER\(24\) [^\n]*?=(-?\d+))")) {
    asked.insert(m[1]);
  }
  EXPECT_EQ(asked, (std::set<std::string>{"7"})) << log;
}

// ---------------------------------------------------------------------------
// 3. Arrival, 5. the status reply's count and 7. the dry run in keeper.log

enum class Ejecting { kGuarded, kDryRun, kWithoutRight };

class ArrivalWorld : public EngineWorld, public ::testing::WithParamInterface<Ejecting> {};

// A tourist the keeper ejects on arrival is not welcomed and runs no
// arrival entry; in a dry run, or when the world refused the ejection, it
// is still there and is welcomed like anybody.
TEST_P(ArrivalWorld, AnAvatarEjectedOnArrivalIsNotWelcomed) {
  const Ejecting mode = GetParam();
  Boot(std::string(mode == Ejecting::kWithoutRight ? "" : "eject_right = 7\n") +
       "\n[visitor Tom]\nkind = tourist\nworld = Beta\nat 3s arrive 0 0 300\n"
       "\n[visitor Ann]\nworld = Beta\ncitizen = 9\nat 4s arrive 100 0 300\n");
  Ini().allTourists.Set(1);
  Ini().dryRun.Set(mode == Ejecting::kDryRun ? 1 : 0);
  Ini().arrivalMsg.Set("Welcome %a to Beta");
  Ini().departureMsg.Set("%a just left");
  Entry(Ini().dictList, "", ActionKind::kReply, "Arrival entry for %a", "", corvane::kEventArrival);
  Entry(Ini().dictList, "", ActionKind::kReply, "Departure entry for %a", "", corvane::kEventDeparture);
  Entry(Ini().dictList, "%b status", ActionKind::kStatus, "");
  StartBot();
  ASSERT_TRUE(BotSaid("Welcome Ann to Beta", 15));
  ASSERT_TRUE(BotSaid("Arrival entry for Ann"));
  Settle(500);
  const std::string outcome = mode == Ejecting::kGuarded  ? "ejected"
                              : mode == Ejecting::kDryRun ? "would eject"
                                                          : "eject failed: unauthorized";
  EXPECT_EQ(Decisions(dir_), (std::vector<Decision>{{"\"Tom\"", "tourist", outcome}}))
      << ReadFile(dir_ + "/keeper.log");
  const bool welcomed = mode != Ejecting::kGuarded;
  EXPECT_EQ(BotSaidOrWhispered(Logged("Welcome \"Tom\" to Beta")), welcomed);
  EXPECT_EQ(BotSaidOrWhispered(Logged("Arrival entry for \"Tom\"")), welcomed);
  EXPECT_EQ(SessionOf("\"Tom\"") != 0, welcomed);
  if (!welcomed) {
    // Turned away as it arrived: its leaving is no departure either, and
    // the world took the ejection (it left), so nothing is awaited.
    ASSERT_TRUE(lvtest::PumpUntil([&] { return LogMatches(R"(out c\d+ W MSG_AVATAR_DELETE\(12\) 29="\\"Tom\\"")"); }));
    Settle(300);
    EXPECT_FALSE(BotSaidOrWhispered(Logged("\"Tom\" just left")));
    EXPECT_FALSE(BotSaidOrWhispered(Logged("Departure entry for \"Tom\"")));
    EXPECT_EQ(Bot().Keeper().EjectionsAwaited(), 0u);
  }

  // The status reply counts a failed ejection as failed, in one line
  // without line breaks.
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  Say(boss, "Corvane status");
  const char* counts = mode == Ejecting::kGuarded  ? "Keeper since start: tourist 1 ejected"
                       : mode == Ejecting::kDryRun ? "Keeper since start: tourist 1 dry run"
                                                   : "Keeper since start: tourist 1 eject failed";
  EXPECT_TRUE(BotSaid(counts));
  if (mode == Ejecting::kWithoutRight) {
    EXPECT_TRUE(lvtest::PumpUntil([&] {
      return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="\[Boss\]: I am in operation for [^"\\]*Last error is <[^"\\]*Unable to eject \\"Tom\\" \(reason: unauthorized\) >")");
    })) << LogSinceMark();
  }
}

INSTANTIATE_TEST_SUITE_P(Keeper, ArrivalWorld,
                         ::testing::Values(Ejecting::kGuarded, Ejecting::kDryRun,
                                           Ejecting::kWithoutRight),
                         [](const auto& info) {
                           switch (info.param) {
                             case Ejecting::kGuarded: return "Guarded";
                             case Ejecting::kDryRun: return "DryRun";
                             default: return "WithoutEjectRight";
                           }
                         });

// A banned citizen number is known only after the citizen lookup: the
// arrival of a citizen waits for it. Eve (banned) is ejected and neither
// welcomed nor handed to the arrival entries; Ann (looked up) and Cy (not
// found, so no number) are welcomed once looked up. A dry run welcomes Eve.
class BannedNumberWorld : public EngineWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(BannedNumberWorld, ACitizenWithABannedNumberIsNotWelcomed) {
  const bool dryRun = GetParam();
  Boot("eject_right = 7\n"
       "\n[citizen 1234]\nname = Eve\npassword = eve-pw-1234\n"
       "\n[citizen 9]\nname = Ann\npassword = ann-pw-9\n"
       "\n[visitor Eve]\nworld = Beta\ncitizen = 1234\nat 3s arrive -100 0 300\n"
       "\n[visitor Ann]\nworld = Beta\ncitizen = 9\nat 3s arrive 100 0 300\n"
       "\n[visitor Cy]\nworld = Beta\ncitizen = 31\nat 3s arrive 0 0 400\n");
  Ini().badNames.Add("#1234");
  Ini().dryRun.Set(dryRun ? 1 : 0);
  Ini().arrivalMsg.Set("Welcome %a to Beta");
  Entry(Ini().dictList, "", ActionKind::kReply, "Arrival entry for %a", "", corvane::kEventArrival);
  StartBot();
  auto welcomed = [&](const std::string& name) {
    return BotSaidOrWhispered("Welcome " + name + " to Beta") &&
           BotSaidOrWhispered("Arrival entry for " + name);
  };
  auto eveLeft = [&] { return LogMatches(R"(out c\d+ W MSG_AVATAR_DELETE\(12\) 29="Eve")"); };
  // The engine looks up one citizen a tick.
  int passes = 0;
  auto ticking = [&](const std::function<bool()>& done) {
    return lvtest::PumpUntil([&] {
      if (++passes % 20 == 0) Bot().Tick();
      return done();
    }, 20);
  };
  ASSERT_TRUE(ticking([&] { return welcomed("Ann") && welcomed("Cy"); })) << LogSinceMark();
  ASSERT_TRUE(ticking([&] { return !Decisions(dir_).empty(); }));
  if (dryRun) {
    EXPECT_TRUE(ticking([&] { return welcomed("Eve"); }));
    EXPECT_NE(SessionOf("Eve"), 0);
    EXPECT_FALSE(eveLeft());
  } else {
    ASSERT_TRUE(ticking(eveLeft));
    // Nothing held back comes out later either.
    for (int i = 0; i < 3; ++i) {
      Bot().Tick();
      Settle(200);
    }
    EXPECT_FALSE(BotSaidOrWhispered("Welcome Eve to Beta"));
    EXPECT_FALSE(BotSaidOrWhispered("Arrival entry for Eve"));
    EXPECT_EQ(SessionOf("Eve"), 0);
  }
  // Ejected (or judged) as often as the number check ran before Eve left.
  const Decision eve{"Eve", "badnumber", dryRun ? "would eject" : "ejected"};
  for (const Decision& d : Decisions(dir_)) EXPECT_EQ(d, eve) << ReadFile(dir_ + "/keeper.log");
  EXPECT_NE(SessionOf("Ann"), 0);
  EXPECT_NE(SessionOf("Cy"), 0);
}

INSTANTIATE_TEST_SUITE_P(Keeper, BannedNumberWorld, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DryRun" : "Guarded"; });

// A welcome held for a citizen number does not wait behind the lookups of
// everybody present: Ann, arriving after 30 citizens whose numbers nobody
// has looked up yet, is looked up first. And a hold lasts at most ten
// seconds: newcomers still waiting then are welcomed without their number,
// and the error log says why.
TEST_F(EngineWorld, AHeldWelcomeIsLookedUpFirstAndWaitsTenSecondsAtMost) {
  Boot("\n[visitor Resident]\nworld = Beta\ncitizen = 40\ncount = 30\nat 2s arrive 100 0 300\n"
       "\n[visitor Ann]\nworld = Beta\ncitizen = 9\nat 7s arrive 0 0 300\n"
       "\n[visitor Late]\nworld = Beta\ncitizen = 41\ncount = 8\nat 10s arrive -100 0 300\n");
  Ini().arrivalMsg.Set("Welcome %a to Beta");
  StartBot();
  auto present = [&](const std::string& prefix, int n) {
    int count = 0;
    for (const corvane::CUserEntry& u : Bot().Roster()) {
      count += u.present && u.name.str().rfind(prefix, 0) == 0;
    }
    return count == n;
  };
  ASSERT_TRUE(lvtest::PumpUntil([&] { return present("Resident", 30); }, 20));
  // From now on arrivals wait for their numbers.
  Ini().badNames.Add("#1234");
  ASSERT_TRUE(lvtest::PumpUntil([&] { return present("Ann", 1); }, 20));
  Settle(200);
  EXPECT_FALSE(BotSaidOrWhispered("Welcome Ann to Beta"));
  int ticks = 0;
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    Bot().Tick();
    ++ticks;
    Settle(50);
    return BotSaidOrWhispered("Welcome Ann to Beta");
  }, 20));
  EXPECT_LE(ticks, 3);

  // Eight newcomers, held; ten seconds later (by the bot's clock) the ones
  // still waiting are welcomed at once.
  ASSERT_TRUE(lvtest::PumpUntil([&] { return present("Late", 8); }, 20));
  Settle(200);
  Bot().Tick();  // one of them is looked up
  Settle(200);
  const std::int64_t later = Bot().Now() + corvane::kMaxHoldSeconds;
  Bot().SetClock([later] { return later; });
  Bot().Tick();
  for (int i = 1; i <= 8; ++i) {
    EXPECT_TRUE(BotSaid("Welcome Late" + std::to_string(i) + " to Beta", 10)) << i;
  }
  const auto told = std::count_if(host_.errors.begin(), host_.errors.end(), [](const std::string& e) {
    return e.find("was not known after 10 seconds") != std::string::npos;
  });
  EXPECT_GE(told, 6);
  EXPECT_LE(told, 7);
}

// A dry run's warning and ejection are told apart in keeper.log.
TEST_F(EngineWorld, ADryRunLogsWhatItWouldHaveDone) {
  Boot("eject_right = 7\n");
  Ini().maxCaps.Set(1);
  Ini().numberWarn.Set(1);
  Ini().dryRun.Set(1);
  StartBot();
  lv_handle loud = Actor("Loud", 2, "alice-pw");
  Say(loud, "HELLO");
  Say(loud, "HELLO AGAIN");  // a warning
  Say(loud, "HELLO");
  Say(loud, "HELLO AGAIN");  // an ejection
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Decisions(dir_).size() == 2; }));
  EXPECT_EQ(Decisions(dir_), (std::vector<Decision>{{"[Loud]", "caps", "would warn"},
                                                     {"[Loud]", "caps", "would eject"}}));
}

// ---------------------------------------------------------------------------
// 4. Midi rotation

class MidiField : public ObjectWorld {};

// With nothing to play the jukeboxes keep what their owner put on them,
// at the first query and at every "time" after it; a file, once given,
// plays as before.
TEST_F(MidiField, WithoutAFileToPlayNoObjectIsChanged) {
  Boot("build_right = *\n");
  Ini().midiModel.Set("jukebox.rwx");
  Ini().midiDescr.Set("music");
  Ini().midiTime.Set(2);
  Ini().dictList.Add("%b play", static_cast<int>(ActionKind::kPlayMidi), "%r", "", "", "", "", "", 0, 0,
                     0, 0, 0, 0, 0, 0);
  lv_handle builder = Plain("Builder");
  Build(1000, 1000, "jukebox.rwx", "music", "create sign \"Owner's jukebox\"");
  Build(-2000, -3000, "jukebox.rwx", "music", "create sound owner.mid");
  lv_instance_set(builder);
  lv_destroy();
  auto actions = [&] {
    std::multiset<std::string> a;
    for (const WorldObject& o : QueryModel("jukebox.rwx")) a.insert(o.action);
    return a;
  };
  const std::multiset<std::string> owners = {"create sign \"Owner's jukebox\"", "create sound owner.mid"};
  ASSERT_EQ(actions(), owners);
  StartBot();
  ASSERT_TRUE(CacheComplete());
  Settle();
  for (int i = 0; i < 5; ++i) {
    Ticks(1);
    Settle(100);
  }
  EXPECT_EQ(Bot().Status().midiState, 1);
  EXPECT_NE(std::find(host_.midiStatus.begin(), host_.midiStatus.end(), "No midi file to play"),
            host_.midiStatus.end());
  EXPECT_EQ(actions(), owners);
  // "playmidi" with nothing given changes nothing either.
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane play");
  Settle(500);
  EXPECT_EQ(actions(), owners);
  EXPECT_FALSE(LogMatches(R"(MSG_OBJECT_CHANGE)"));
  // A file given plays.
  Say(ann, "Corvane play tune.mid");
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    return actions() == std::multiset<std::string>{"create sound tune.mid", "create sound tune.mid"};
  }));
  (void)ann;
}

// ---------------------------------------------------------------------------
// 6. Waits, timed by the server as the headless program runs

TEST_F(EngineWorld, AWaitOfNSecondsLastsAtLeastNAndLessThanNPlusOneAndAHalf) {
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 12s
at 1s arrive
at 1500ms say Corvane story
at 11s leave
)");
  std::filesystem::path corvane(CORVANE_PATH);
  if (!std::filesystem::exists(corvane)) GTEST_SKIP() << "corvane is not built: " << corvane;
  CIniDictList& d = Ini().dictList;
  Entry(d, "%b story", ActionKind::kReply, "story begins", "", corvane::kEventPhrase, 900);
  Entry(d, "", ActionKind::kWait, "1", "", corvane::kEventSequence, 901, 900);
  Entry(d, "", ActionKind::kReply, "after one", "", corvane::kEventSequence, 902, 901);
  Entry(d, "", ActionKind::kWait, "3", "", corvane::kEventSequence, 903, 902);
  Entry(d, "", ActionKind::kReply, "after three", "", corvane::kEventSequence, 904, 903);
  robot_.reset();  // saves the settings for the program

  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(corvane.c_str(), "corvane", "--headless", "--dir", dir_.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // The server's time stamps (milliseconds) of the bot's lines.
  std::map<std::string, long long> at;
  bool done = lvtest::PumpUntil([&] {
    at.clear();
    std::string log = server_->Log();
    for (const auto& m :
         lvtest::RegexAll(log, R"re((\d+) in c\d+ W MSG_SAY\(48\) 102="(story begins|after one|after three)")re")) {
      if (!at.count(m[2])) at[m[2]] = std::stoll(m[1]);
    }
    return at.size() == 3;
  }, 40);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(done) << server_->Log();
  const long long one = at["after one"] - at["story begins"];
  const long long three = at["after three"] - at["after one"];
  std::cout << "wait 1 took " << one << " ms, wait 3 took " << three << " ms\n";
  EXPECT_GE(one, 1000);
  EXPECT_LT(one, 2500);
  EXPECT_GE(three, 3000);
  EXPECT_LT(three, 4500);
}

// ---------------------------------------------------------------------------
// 8. Chat out

// Whatever the source of a text (the dictionary, what a visitor said, a
// remembered value, the error log, the settings), what the bot says,
// whispers or reports holds no line break and no other control character.
TEST_F(EngineWorld, NothingTheBotSaysCarriesALineBreak) {
  Boot("eject_right = 7\n");
  CIniDictList& d = Ini().dictList;
  Entry(d, "%b lines", ActionKind::kReply, "one\r\ntwo\nthree\rfour\x0b" "five\tsix\x7f" "seven");
  Entry(d, "%b echo", ActionKind::kReply, "%a said %r");
  Entry(d, "%b motto", ActionKind::kReply, "Motto: %motto");
  Entry(d, "%b psst", static_cast<ActionKind>(22), "quiet\r\nplease");
  Entry(d, "%b report", ActionKind::kReply, "for\nthe owners")->reportToOwner = 1;
  Entry(d, "%b status", ActionKind::kStatus, "");
  Entry(d, "%b separators", ActionKind::kReply, "a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d\xc2\x9f" "e");
  Ini().rememberedData.Set("motto", "be\r\nkind", 1);
  Ini().arrivalMsg.Set("Hello\r\n%a");
  Ini().announceBots.Set(1);
  Ini().botOwner.Set("[Boss]");
  Ini().maxCaps.Set(1);
  Ini().numberWarn.Set(1);
  Ini().ejectWarning.Set("Stop\r\nshouting, %a");
  StartBot();
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  const int bossSession = SessionOf("[Boss]");
  ASSERT_TRUE(BotSaid("Hello [Boss]"));
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  const int annSession = SessionOf("[Ann]");
  ASSERT_TRUE(BotSaid("Hello [Ann]"));

  Say(ann, "Corvane lines");
  EXPECT_TRUE(BotSaid("one two three four five six seven"));
  Say(ann, "Corvane echo up\x0b" "and\tdown");
  EXPECT_TRUE(BotSaid("[Ann] said up and down"));
  Say(ann, "Corvane motto");
  EXPECT_TRUE(BotSaid("Motto: be kind"));
  Say(ann, "Corvane psst");
  EXPECT_TRUE(BotWhispered(annSession, "quiet please"));
  Say(ann, "Corvane report");
  EXPECT_TRUE(BotWhispered(bossSession, "for the owners"));
  Say(ann, "Corvane separators");
  EXPECT_TRUE(BotSaid("a b c d e"));
  Bot().LogError("Something broke");
  Say(ann, "Corvane status");
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="\[Ann\]: I am in operation for [^"]*Last error is <[^"\\]*: Something broke >")");
  }));
  Say(ann, "SHOUT");
  Say(ann, "SHOUT AGAIN");
  EXPECT_TRUE(BotWhispered(annSession, "Stop shouting, [Ann]"));

  // The bot's own connection sent no control character in anything.
  std::string log = server_->Log();
  const auto m = lvtest::RegexFirst(log, R"(in (c\d+) W MSG_SAY\(48\) 102="one two)");
  ASSERT_FALSE(m.empty());
  const std::string bot = m[1];
  std::istringstream lines(log);
  std::string line;
  int sent = 0;
  while (std::getline(lines, line)) {
    if (line.find(" in " + bot + " W MSG_SAY") == std::string::npos &&
        line.find(" in " + bot + " W MSG_WHISPER") == std::string::npos) {
      continue;
    }
    ++sent;
    EXPECT_EQ(line.find("\\x"), std::string::npos) << line;
    EXPECT_EQ(line.find("\xc2\x85"), std::string::npos) << line;
    EXPECT_EQ(line.find("\xe2\x80\xa8"), std::string::npos) << line;
  }
  EXPECT_GE(sent, 10);
  (void)boss;
}

TEST(ChatOut, LineBreaksAndControlsBecomeBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\r\nb", "a b"},
      {"a\n\rb", "a  b"},
      {"a\rb\nc", "a b c"},
      {"tab\there", "tab here"},
      {std::string("nul\0here", 8), "nul here"},
      {"del\x7f", "del "},
      {"nel\xc2\x85" "c1\xc2\x80\xc2\x9f", "nel c1  "},
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls ps "},
      // Characters that are no controls stay; bytes of no character become
      // U+FFFD, so a name from the world is valid UTF-8 in the bot's chat.
      {"\xc3\xa9t\xc3\xa9 \xc2\xa0 \xe2\x80\xa7 \xff", "\xc3\xa9t\xc3\xa9 \xc2\xa0 \xe2\x80\xa7 \xEF\xBF\xBD"},
      {"ends with CR LF\r\n", "ends with CR LF "},
      {"\xc2", "\xEF\xBF\xBD"},
      {"\xe2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Bidirectional overrides and isolates cannot turn the line around.
      {"a\xe2\x80\xae" "b\xe2\x81\xa6" "c\xe2\x80\xaa" "d\xe2\x81\xa9", "a b c d "},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::OneChatLine(c.in), c.out) << c.in;
}
