// The bot in a real world: chat, whispers, owner-only entries, sequences,
// define, forget, remember, status and timer events.

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::CRobot;

namespace {

// Wraps CIniDictList::Add with the order these tests use. Arguments shown with defaults can be
// left off, so most calls give only phrase, action and the first data. The sequence tests chain
// steps by giving each later entry the earlier one's id as parentId, together with event 7.
CDictMember* AddEntry(CIniDictList& dict, const std::string& phrase, int action,
                      const std::string& d1, const std::string& d2 = "", int match = 1,
                      int event = 0, int id = 0, int parentId = 0, int protection = 0,
                      const std::string& d3 = "", const std::string& d4 = "") {
  // Add takes protection before match. The two empty strings and the zeros after match are always
  // passed as they are here.
  return dict.Add(phrase, action, d1, d2, d3, d4, "", "", protection, match, 0, event, 0, 0, id,
                  parentId);
}

}  // namespace

// A visitor the server plays says "Hi Corvane" and gets "Hi <name>" from the
// first-start dictionary; arrival and departure are announced aloud.
TEST_F(EngineWorld, TypicalChatLineOfAHumanVisitor) {
  // Ann is played again every four seconds: she arrives at 1 s, speaks at 2 s and leaves at 3 s,
  // so each expected line comes back each cycle.
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 4s
at 1s arrive 100 0 100
at 2s say Hi Corvane
at 3s leave
)");
  // BotSaid polls for up to ten seconds, looking for an outgoing MSG_SAY in the server log whose
  // text equals the string exactly.
  StartBot();
  EXPECT_TRUE(BotSaid("Welcome Ann to Beta"));
  EXPECT_TRUE(BotSaid("Hi Ann"));
  EXPECT_TRUE(BotSaid("Ann just left."));
}

TEST_F(EngineWorld, ArrivalWhisperedToTheArrivingAvatar) {
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 3s
at 1s arrive 100 0 100
at 2s leave
)");
  // Settings are changed between Boot and StartBot, because Boot builds the engine without
  // starting it.
  Ini().whisperAnc.Set(1);
  StartBot();
  // SessionOf gives 0 while Ann is not in the roster, so this waits for her arrival before her
  // session is used.
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("Ann") != 0; }));
  int ann = SessionOf("Ann");
  EXPECT_TRUE(BotWhispered(ann, "Welcome Ann to Beta"));
  // A departing avatar is never whispered to.
  EXPECT_TRUE(BotSaid("Ann just left."));
}

TEST_F(EngineWorld, AnnouncementsReportedToPresentOwnersOnly) {
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 3s
at 1s arrive 100 0 100
at 2s leave
)");
  Ini().whisperToOwner.Set(1);
  // Only "[Boss]" is ever present here; "Nobody" never logs in. The owner's name carries brackets
  // because acting instances show as "[name]".
  Ini().botOwner.Set("Nobody, [Boss]");
  StartBot();
  lv_handle boss = Actor("Boss", 2, "alice-pw");
  (void)boss;
  int bossSession = SessionOf("[Boss]");
  EXPECT_TRUE(BotWhispered(bossSession, "Welcome Ann to Beta"));
  EXPECT_TRUE(BotWhispered(bossSession, "Ann just left."));
  // mark_ is still 0 here, so the whole log is searched: the announcement must never have gone out
  // aloud.
  EXPECT_FALSE(LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="Welcome Ann)"));
}

TEST_F(EngineWorld, BotsAreAnnouncedOnlyWhenAskedAndIgnoredWhenAsked) {
  Boot();
  StartBot();
  // "bots" clear: a bot's arrival is not announced, but its chat is answered.
  lv_handle rob = Actor("Rob", 2, "alice-pw");
  Say(rob, "Hi Corvane");
  EXPECT_TRUE(BotSaid("Hi [Rob]"));
  EXPECT_FALSE(BotSaidOrWhispered("Welcome [Rob] to Beta"));

  // "bots" set: the next bot is announced.
  Ini().announceBots.Set(1);
  // Mark moves the log window forward, so earlier lines cannot satisfy the checks that follow.
  Mark();
  lv_handle ria = Actor("Ria", 3, "bert-pw");
  EXPECT_TRUE(BotSaid("Welcome [Ria] to Beta"));

  // "ignorebots": bots' chat reaches no entry.
  Ini().ignoreBots.Set(1);
  Mark();
  Say(ria, "Hi Corvane");
  // Waiting for the server to hand Ria's line onward, then settling, gives the bot time to answer
  // before the absence is checked.
  Delivered("Hi Corvane");
  EXPECT_FALSE(BotSaidOrWhispered("Hi [Ria]"));
}

// Names, chat and remembered data are never read as formats.
TEST_F(EngineWorld, FormatLookingNamesPrintAsThemselves) {
  Boot();
  Ini().announceBots.Set(1);
  Ini().reportWhisper.Set(1);
  Ini().botOwner.Set("[Own]");
  StartBot();
  lv_handle owner = Actor("Own", 3, "bert-pw");
  int ownerSession = SessionOf("[Own]");
  lv_handle odd = Actor("%s%n%x", 2, "alice-pw");
  EXPECT_TRUE(BotSaid("Welcome [%s%n%x] to Beta"));
  Say(odd, "Hi Corvane");
  EXPECT_TRUE(BotSaid("Hi [%s%n%x]"));
  // The whispered text, percent signs included, must reach the owner unchanged through the
  // "reportWhisper" report.
  Whisper(odd, "Corvane", "%d%s%%n");
  EXPECT_TRUE(BotWhispered(ownerSession, "Whisper from [%s%n%x]: %d%s%%n"));
  (void)owner;
}

TEST_F(EngineWorld, WhisperedPhrasesAndWhisperedReplies) {
  Boot();
  Ini().whisperReply.Set(1);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  int annSession = SessionOf("[Ann]");
  // A whispered phrase is answered by whisper (chat type 2, "whisperreply").
  Whisper(ann, "Corvane", "Hi Corvane");
  EXPECT_TRUE(BotWhispered(annSession, "Hi [Ann]"));
  // An entry marked to whisper its reply whispers even to said chat.
  CDictMember* e = AddEntry(Ini().dictList, "%b secret", 1, "psst %a");
  // The flag is set on the entry after it was added, and it takes effect from the next matching
  // line.
  e->whisperReply = 1;
  Say(ann, "Corvane secret");
  EXPECT_TRUE(BotWhispered(annSession, "psst [Ann]"));
  // "respondtowhisper" clear: whispered lines reach no entry.
  Ini().respondToWhisper.Set(0);
  Mark();
  Whisper(ann, "Corvane", "hello Corvane");
  // Nothing positive can be waited for, so a fixed 800 ms pause comes before the negative check.
  Settle(800);
  EXPECT_FALSE(BotSaidOrWhispered("Greetings [Ann]"));
}

TEST_F(EngineWorld, OwnerOnlyEntriesAnswerOwnersOnly) {
  Boot();
  // The spaces around the name still let the owner match as "[Boss]".
  Ini().botOwner.Set(" [Boss] ");
  // protection=2 is the owner-only marking the test name refers to.
  AddEntry(Ini().dictList, "%b secret", 1, "Secret for %a", "", 1, 0, 0, 0, /*protection=*/2);
  AddEntry(Ini().dictList, "%b ping", 1, "pong %a");
  StartBot();
  lv_handle guest = Actor("Guest", 2, "alice-pw");
  Say(guest, "Corvane secret");
  Say(guest, "Corvane ping");
  // Waiting for the later "ping" reply gives the earlier "secret" line time to be handled before
  // its absence is checked.
  EXPECT_TRUE(BotSaid("pong [Guest]"));
  EXPECT_FALSE(BotSaidOrWhispered("Secret for [Guest]"));
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  Say(boss, "Corvane secret");
  EXPECT_TRUE(BotSaid("Secret for [Boss]"));
}

TEST_F(EngineWorld, SequenceWaitsAndKeepsSpeakerAndParameter) {
  Boot();
  CIniDictList& d = Ini().dictList;
  // match 0 puts the rest of the line after the phrase into %r, which is why the reply reads
  // "about of dragons".
  AddEntry(d, "%b story", 1, "Story for %a about %r", "", /*match=*/0, 0, 100);
  // Action 39 is the waiting step, with its count in the first data. It runs after entry 100.
  AddEntry(d, "", 39, "2", "", 0, 7, 101, 100);
  AddEntry(d, "", 1, "The end for %a about %r", "", 0, 7, 102, 101);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  lv_handle ben = Actor("Ben", 3, "bert-pw");
  Say(ann, "Corvane story of dragons");
  ASSERT_TRUE(BotSaid("Story for [Ann] about of dragons"));
  // After the first step, the chain stays parked as one waiting entry.
  EXPECT_EQ(Bot().Waits().Count(), 1);
  Say(ben, "Hi Corvane");
  // Ben's line is answered while Ann's chain waits, yet the resumed step still uses Ann's name and
  // parameter.
  ASSERT_TRUE(BotSaid("Hi [Ben]"));
  // Two whole seconds: the step came between ticks, so the third resumes it.
  Bot().Tick();
  Bot().Tick();
  EXPECT_EQ(Bot().Waits().Count(), 1);
  // The status text is updated during ticks and counts the parked steps.
  EXPECT_EQ(host_.status, "1 waiting entries.");
  Bot().Tick();
  EXPECT_EQ(Bot().Waits().Count(), 0);
  EXPECT_TRUE(BotSaid("The end for [Ann] about of dragons"));
}

TEST_F(EngineWorld, StopDropsWaitingSteps) {
  Boot();
  CIniDictList& d = Ini().dictList;
  AddEntry(d, "%b later", 39, "1", "", 1, 0, 100);
  AddEntry(d, "", 1, "too late", "", 0, 7, 101, 100);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane later");
  // The wait step is reached only after the chat line has been handled, so this polls for it.
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Waits().Count() == 1; }));
  // Stop empties both the parked steps and the roster. Later ticks then find nothing to resume.
  Bot().Stop();
  EXPECT_EQ(Bot().Waits().Count(), 0);
  EXPECT_EQ(Bot().Roster().FindPresent("[Ann]"), nullptr);
  Bot().Tick();
  Bot().Tick();
  EXPECT_FALSE(BotSaidOrWhispered("too late"));
}

TEST_F(EngineWorld, DefineThenUseTheNewPhrase) {
  Boot();
  // The first-start "%b define" is for public speakers only; this one is not.
  AddEntry(Ini().dictList, "%b teach", 4, "", "", 0);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane teach weather");
  ASSERT_TRUE(BotSaid("[Ann]: Please enter definition for weather"));
  // The speaker's next line becomes the definition of "weather".
  Say(ann, "Sunny with a chance of %a");
  ASSERT_TRUE(BotSaid("[Ann]: Definition successful."));
  EXPECT_NE(Ini().dictList.Find(0, "weather"), nullptr);
  // Each successful definition reports one dictionary change to the host.
  EXPECT_EQ(host_.dictionaryChanges, 1);
  Say(ann, "weather today");
  EXPECT_TRUE(BotSaid("Sunny with a chance of [Ann]"));
  // Read-only phrases cannot be replaced.
  Say(ann, "Corvane teach %b version");
  ASSERT_TRUE(BotSaid("[Ann]: Please enter definition for %b version"));
  Say(ann, "nonsense");
  EXPECT_TRUE(BotSaid("[Ann]: sorry, cannot replace read-only phrases."));
}

TEST_F(EngineWorld, ForgetRemovesEntriesButNotBuiltInsAndStopsTheChain) {
  Boot();
  CIniDictList& d = Ini().dictList;
  // Action 7 removes the entry named by the rest of the line. The chained entry 101 speaks after
  // it.
  AddEntry(d, "%b drop", 7, "", "", 0, 0, 100);
  AddEntry(d, "", 1, "after forget", "", 0, 7, 101, 100);
  AddEntry(d, "fish", 1, "blub");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane drop fish");
  ASSERT_TRUE(BotSaid("[Ann]: Entry removed."));
  EXPECT_EQ(d.Find(0, "fish"), nullptr);
  EXPECT_TRUE(BotSaid("after forget"));
  Mark();
  Say(ann, "Corvane drop fish");
  EXPECT_TRUE(BotSaid("[Ann]: fish was not found."));
  // A search that finds nothing still runs the chain.
  EXPECT_TRUE(BotSaid("after forget"));
  Mark();
  Say(ann, "Corvane drop %b version");
  ASSERT_TRUE(BotSaid("[Ann]: sorry, cannot remove read-only phrases."));
  // A later line whose chain goes on: the only "after forget" is its own.
  Say(ann, "Corvane drop nothing");
  ASSERT_TRUE(BotSaid("[Ann]: nothing was not found."));
  ASSERT_TRUE(BotSaid("after forget"));
  std::string log = LogSinceMark();
  // find returns the first occurrence. The log since Mark also covers the read-only refusal, so an
  // "after forget" from that refusal would come before "nothing was not found" and fail this
  // check.
  EXPECT_GT(log.find("102=\"after forget\""), log.find("nothing was not found"));
}

TEST_F(EngineWorld, RememberWithCalculatorAndDataPlaceholders) {
  Boot();
  CIniDictList& d = Ini().dictList;
  // Action 44 stores into the data named by the second data. A third data beginning with "=" is
  // calculated: (2+3)*4 gives 20.
  AddEntry(d, "%b calc", 44, "%a: The result is %result", "result", 0, 0, 0, 0, 0, "=%r");
  // The fourth data "yes" makes the stored value permanent, as checked below.
  AddEntry(d, "%b note", 44, "noted %a.colour", "%a.colour", 0, 0, 0, 0, 0, "%r", "yes");
  // With no "count" stored yet, "=%count + 1" yields 1, and then 2 on the next run.
  AddEntry(d, "%b count", 44, "count is %count", "count", 1, 0, 0, 0, 0, "=%count + 1");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane calc (2+3)*4");
  EXPECT_TRUE(BotSaid("[Ann]: The result is 20"));
  Say(ann, "Corvane note blue");
  EXPECT_TRUE(BotSaid("noted blue"));
  // The key is found by both this lower-case spelling and "[Ann].colour" below.
  const CDataEntry* colour = Ini().rememberedData.Find("[ann].colour");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->value, "blue");
  EXPECT_EQ(colour->permanent, 1);
  Say(ann, "Corvane count");
  EXPECT_TRUE(BotSaid("count is 1"));
  Say(ann, "Corvane count");
  EXPECT_TRUE(BotSaid("count is 2"));
  EXPECT_GT(host_.dataChanges, 0);
  EXPECT_EQ(Ini().ChangeCounter(), 1);
  // Temporary data goes with Stop; permanent data stays.
  Bot().Stop();
  EXPECT_EQ(Ini().rememberedData.Find("count"), nullptr);
  EXPECT_NE(Ini().rememberedData.Find("[Ann].colour"), nullptr);
}

TEST_F(EngineWorld, StatusReplyAndOwnerReply) {
  Boot();
  std::int64_t now = 1'000'000;
  // A settable clock lets the test move time by exact seconds.
  Bot().SetClock([&] { return now; });
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  // 3661 s is 1 hour, 1 minute and 1 second. The reply leaves out the seconds.
  now += 3661;
  Say(ann, "Corvane status");
  EXPECT_TRUE(BotSaid(
      "[Ann]: I am in operation for 1 hour and 1 minute. 0 people were ejected. Last error is "
      "<none>"));
  // The owner's name comes from a citizen lookup through the universe.
  Say(ann, "Corvane owner");
  // Citizen 7 is named Keeper in ServerConfig.
  EXPECT_TRUE(BotSaid("My Owner is Citizen Keeper (CitNo 7)"));
}

TEST_F(EngineWorld, TimerAndVrtEventsFollowTheTicks) {
  Boot();
  std::int64_t now = 2'000'000;
  Bot().SetClock([&] { return now; });
  CIniDictList& d = Ini().dictList;
  // The phrase "3" is the N of the timer rule.
  AddEntry(d, "3", 44, "tick %ticks", "ticks", 0, corvane::kEventTimer, 0, 0, 0, "=%ticks+1");
  StartBot();
  auto ticks = [&] {
    const std::string* v = Ini().rememberedData.Get("ticks");
    return v ? *v : std::string("-");
  };
  // N = 3: first after N + 1 ticks, then every N + 2.
  std::vector<std::string> seen;
  for (int i = 1; i <= 9; ++i) {
    Bot().Tick();
    seen.push_back(ticks());
  }
  // Traced: ticks 1 to 3 show nothing, the 4th stores 1, and the 9th (five ticks later) stores 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"-", "-", "-", "1", "1", "1", "1", "1", "2"}));
  EXPECT_TRUE(BotSaid("tick 2"));

  // A VRT entry for two minutes from now runs once in its minute.
  std::int64_t vrt = Bot().VrtNow() + 120;
  std::time_t t = static_cast<std::time_t>(vrt);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char phrase[8];
  std::snprintf(phrase, sizeof phrase, "%02d:%02d", tm.tm_hour, tm.tm_min);
  AddEntry(d, phrase, 44, "", "vrt", 0, corvane::kEventVrt, 0, 0, 0, "=%vrt+1");
  auto vrtRuns = [&] {
    const std::string* v = Ini().rememberedData.Get("vrt");
    return v ? *v : std::string("0");
  };
  // The clock does not move during these ticks, so the target minute is never reached.
  for (int i = 0; i < 31; ++i) Bot().Tick();
  EXPECT_EQ(vrtRuns(), "0");
  // If vrt % 60 is 15, the clock moves 105 s, which brings VRT to vrt minus 15, the first second
  // of the phrase's minute.
  now += 120 - (vrt % 60);  // the start of that minute
  for (int i = 0; i < 31; ++i) Bot().Tick();
  EXPECT_EQ(vrtRuns(), "1");
  // 31 more seconds stay inside that same minute, so the entry must not run again.
  now += 31;
  for (int i = 0; i < 31; ++i) Bot().Tick();
  EXPECT_EQ(vrtRuns(), "1") << "once per minute";
}

TEST_F(EngineWorld, SeenRandomAndListAvatars) {
  Boot();
  std::int64_t now = 3'000'000;
  Bot().SetClock([&] { return now; });
  // Remembering names keeps departed avatars, which the "last seen" reply needs.
  Ini().rememberNames.Set(1);
  CIniDictList& d = Ini().dictList;
  AddEntry(d, "%b seen", 10, "", "", 0);
  // Every choice in the list is 4, so the random pick is fixed. The spaces around the commas do
  // not reach the output.
  AddEntry(d, "%b dice", 13, "The dice show %s and %s", "4,4 , 4");
  AddEntry(d, "%b who", 20, "%a: I can see %s");
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  lv_handle ben = Actor("Ben", 3, "bert-pw");
  now += 65;
  // The lower-case name still finds Ben, and the reply echoes it as typed. 65 s gives "1 minute
  // and 5 seconds".
  Say(ann, "Corvane seen [ben]");
  EXPECT_TRUE(BotSaid("[Ann]: [ben] is here, for 1 minute and 5 seconds now"));
  Say(ann, "Corvane seen Zed");
  EXPECT_TRUE(BotSaid("[Ann]: Zed was not seen."));
  Say(ann, "Corvane dice");
  EXPECT_TRUE(BotSaid("The dice show 4 and 4"));
  Say(ann, "Corvane who");
  EXPECT_TRUE(BotSaid("[Ann]: I can see [Ann], [Ben]"));
  lv_instance_set(ben);
  lv_exit();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Roster().FindPresent("[Ben]") == nullptr; }));
  // 7260 s after Ben left is 2 hours and 1 minute.
  now += 7260;
  Say(ann, "Corvane seen [Ben]");
  EXPECT_TRUE(BotSaid("[Ann]: [Ben] last seen 2 hours and 1 minute ago"));
}

TEST_F(EngineWorld, LogActionWritesTheUserLog) {
  Boot();
  AddEntry(Ini().dictList, "%b note", 9, "%a: noted.", "", 0);
  // With an empty second data, the speaker's whole line is logged; here the template is logged
  // with %a and %r filled in.
  AddEntry(Ini().dictList, "%b mark", 9, "marked", "%a marks %r", 0);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane note");
  ASSERT_TRUE(BotSaid("[Ann]: noted."));
  Say(ann, "Corvane mark %s here");
  ASSERT_TRUE(BotSaid("marked"));
  ASSERT_EQ(host_.userLog.size(), 2u);
  // Each user-log line begins with a bracketed stamp ending in ":]".
  EXPECT_TRUE(lvtest::RegexSearch(host_.userLog[0], R"(^\[.+:\] \[Ann\]:Corvane note$)"))
      << host_.userLog[0];
  EXPECT_TRUE(lvtest::RegexSearch(host_.userLog[1], R"(\] \[Ann\] marks %s here$)"))
      << host_.userLog[1];
  // The file in the bot folder holds the same lines, each ending in a newline.
  std::ifstream in(dir_ + "/corvane.log");
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, host_.userLog[0] + "\n" + host_.userLog[1] + "\n");
}

TEST_F(EngineWorld, LogActionFileErrorGivesBothValues) {
  Boot();
  AddEntry(Ini().dictList, "%b note", 9, "%a: noted.", "", 0);
  StartBot();
  // A directory where the log file should be makes the write fail.
  std::filesystem::create_directory(dir_ + "/corvane.log");
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane note");
  EXPECT_TRUE(BotSaid("[Ann]: Error <Is a directory> while saving entry"));
  ASSERT_FALSE(host_.errors.empty());
  // The same failure also goes to the host's error lines, worded with "log entry".
  EXPECT_NE(host_.errors.back().find("Error <Is a directory> while saving log entry."),
            std::string::npos);
}
