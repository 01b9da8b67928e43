// A flood of arrivals against a real lvserver: a crowd of tourists that
// arrive faster than the chat rate limit lets greetings out and leave soon
// after. The bot keeps its world connection, answers a line said after the
// flood, and greets nobody long after the avatar left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/eject_out.h"
#include "engine/engine_stats.h"
#include "engine/keeper.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;

namespace {

// 2 000 tourists over 13 s (half again as many as the rate limit lets
// greetings out), each leaving 200 ms after it arrived, and somebody who
// speaks to the bot once the crowd has gone.
constexpr const char* kCrowd = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 2000
spread = 13s
position = 100 0 100 0
at 3s arrive
at 3200ms leave

[visitor Asker]
world = Beta
kind = tourist
position = 0 0 100 0
at 16500ms say Hi Corvane
)";

class FloodWorld : public EngineWorld {
 protected:
  // Pumps as the runner does: library passes, posted work, the tick.
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done()) {
      auto now = std::chrono::steady_clock::now();
      if (now > deadline) return false;
      lv_wait(5);
      Bot().RunPosted();
      if (now >= nextTick) {
        Bot().Tick();
        nextTick += std::chrono::seconds(1);
      }
    }
    return true;
  }
};

TEST_F(FloodWorld, AFloodOfArrivalsNeitherDropsTheWorldNorGreetsTheDeparted) {
  Boot(kCrowd);
  // Greetings only: farewells would crowd them out of the waiting lines.
  Ini().departureMsg.Set("");
  StartBot();
  const std::string answer = R"(in c\d+ W MSG_SAY\(48\) 102="Hi \\"Asker\\"")";
  ASSERT_TRUE(RunUntil([&] { return LogMatches(answer); }, 40)) << "no answer after the flood";

  const std::string log = server_->Log();
  // One world connection all along: the bot never left and came back.
  EXPECT_EQ(lvtest::RegexCount(log, R"(accepted world Beta)"), 1);

  // When the bot was told each tourist left, and when it greeted it.
  std::map<std::string, long> left;
  for (const auto& m : lvtest::RegexAll(log, R"((\d+) out c\d+ W MSG_AVATAR_DELETE\(12\) 29="\\"(Fan\d+)\\"")")) {
    left.emplace(m[2], std::stol(m[1]));
  }
  int greetings = 0;
  for (const auto& m :
       lvtest::RegexAll(log, R"((\d+) in c\d+ W MSG_SAY\(48\) 102="Welcome \\"(Fan\d+)\\" to Beta")")) {
    ++greetings;
    auto gone = left.find(m[2]);
    if (gone == left.end()) continue;
    // Greeting somebody who left a moment ago may happen (the bot had not
    // read the departure yet); long after, never.
    EXPECT_LE(std::stol(m[1]), gone->second + 300) << m[2] << " greeted after leaving";
  }
  EXPECT_GT(greetings, 0);
  EXPECT_LT(greetings, 2000);  // the rate limit held greetings back
  EXPECT_EQ(left.size(), 2000u);
  for (const std::string& e : host_.errors) EXPECT_EQ(e.find("Unable to talk"), std::string::npos) << e;
}

// 2 000 tourists in 5 s, each present for 3 s, and five citizens who say
// "Hi Corvane" one after another while the crowd pours in.
constexpr const char* kCrowdWithAskers = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 2000
spread = 5s
position = 100 0 100
at 3s arrive
at 6s leave

[visitor Asker]
world = Beta
citizen = 50
count = 5
spread = 4s
position = 0 0 100
at 4s say Hi Corvane
)";

enum class Flood { kGreeted, kRaid };

class AnswerInFlood : public FloodWorld, public ::testing::WithParamInterface<Flood> {};

// Whatever the bot says of its own accord in a flood (an arrival entry's
// greeting, the raid guard's notices and warnings) gives way to answers:
// every "Hi Corvane" said during the flood is answered, promptly.
TEST_P(AnswerInFlood, EveryLineSaidToTheBotIsAnswered) {
  const bool raid = GetParam() == Flood::kRaid;
  Boot(std::string(raid ? "eject_right = 7\n" : "") + kCrowdWithAskers);
  Ini().departureMsg.Set("");
  Ini().dictList.Add("", static_cast<int>(corvane::ActionKind::kReply), "Welcome %a", "", "", "", "",
                     "", 0, corvane::kMatchBeginning, 0, corvane::kEventArrival, 0, 0, 0, 0);
  if (raid) {
    Ini().raidArrivals.Set(50);
    Ini().raidSeconds.Set(10);
    Ini().raidTourists.Set(1);
  }
  StartBot();
  const std::string answer = R"rx((\d+) in c\d+ W MSG_SAY\(48\) 102="Hi Asker(\d)")rx";
  ASSERT_TRUE(RunUntil([&] { return lvtest::RegexCount(server_->Log(), answer) >= 5; }, 40))
      << "not every line was answered";
  // Let the crowd's end come through too.
  RunUntil([] { return false; }, 2);

  const std::string log = server_->Log();
  std::vector<long> said;
  for (const auto& m : lvtest::RegexAll(log, R"((\d+) out c\d+ W MSG_SAY\(48\) 102="Hi Corvane")")) {
    said.push_back(std::stol(m[1]));
  }
  std::map<int, long> answered;
  for (const auto& m : lvtest::RegexAll(log, answer)) answered.emplace(std::stoi(m[2]), std::stol(m[1]));
  ASSERT_EQ(said.size(), 5u);
  ASSERT_EQ(answered.size(), 5u);
  std::ostringstream delays;
  long worst = 0;
  for (int i = 0; i < 5; ++i) {
    const long delay = answered[i + 1] - said[static_cast<std::size_t>(i)];
    delays << " " << delay;
    worst = std::max(worst, delay);
  }
  // The aim is a second; a loaded machine gets room.
  EXPECT_LT(worst, 3000) << "answer delays in ms:" << delays.str();
  // The flood did crowd the chat: the bot had more to say than it could.
  if (raid) {
    EXPECT_GT(lvtest::RegexCount(log, R"(in c\d+ W MSG_SAY\(48\) 102="\\"Fan\d+\\" is being ejected)"), 0);
  } else {
    EXPECT_GT(lvtest::RegexCount(log, R"(in c\d+ W MSG_SAY\(48\) 102="Welcome \\"Fan\d+\\"")"), 0);
  }
  EXPECT_GT(Bot().Stats().LinesDropped(), 0);
  EXPECT_GE(Bot().Stats().Replies(), 5);
}

INSTANTIATE_TEST_SUITE_P(Flood, AnswerInFlood, ::testing::Values(Flood::kGreeted, Flood::kRaid),
                         [](const auto& info) { return info.param == Flood::kRaid ? "Raid" : "Greeted"; });

// 2 000 tourists in 5 s, each whispered a greeting by an arrival entry, and
// a citizen who repeats one line every 300 ms meanwhile.
constexpr const char* kCrowdWithRepeater = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 2000
spread = 5s
position = 100 0 100
at 3s arrive
at 6s leave

[visitor Loud]
world = Beta
citizen = 60
position = 0 0 100
at 4000ms say buy cheap gold
at 4300ms say buy cheap gold
at 4600ms say buy cheap gold
at 4900ms say buy cheap gold
at 5200ms say buy cheap gold
at 5500ms say buy cheap gold
at 5800ms say buy cheap gold
at 6100ms say buy cheap gold
at 6400ms say buy cheap gold
at 6700ms say buy cheap gold
at 7000ms say buy cheap gold
at 7300ms say buy cheap gold
at 7600ms say buy cheap gold
at 7900ms say buy cheap gold
)";

// Keeper warnings wait in the chat queue ahead of everything else while
// whispered greetings fill the rate limit: the offender is ejected only
// after it was sent both of its warnings.
TEST_F(FloodWorld, WarningsReachTheOffenderBeforeItIsEjected) {
  Boot(std::string("eject_right = 7\n") + kCrowdWithRepeater);
  Ini().departureMsg.Set("");
  Ini().whisperReply.Set(1);
  Ini().dictList.Add("", static_cast<int>(corvane::ActionKind::kReply), "Welcome %a", "", "", "", "",
                     "", 0, corvane::kMatchBeginning, 0, corvane::kEventArrival, 1, 0, 0, 0);
  Ini().maxRepeat.Set(1);
  Ini().numberWarn.Set(2);
  Ini().noWarnings.Set(0);
  StartBot();
  const std::string ejection = R"((\d+) in c\d+ W MSG_EJECTION\(112\))";
  ASSERT_TRUE(RunUntil([&] { return lvtest::RegexSearch(server_->Log(), ejection); }, 40))
      << "the offender was never ejected";
  const std::string log = server_->Log();
  const long ejectedAt = std::stol(lvtest::RegexAll(log, ejection).front()[1]);
  int warningsBefore = 0;
  for (const auto& m : lvtest::RegexAll(
           log, R"((\d+) in c\d+ W MSG_WHISPER\(95\) 32=\d+ 102="Please be polite, you risk ejection")")) {
    warningsBefore += std::stol(m[1]) < ejectedAt;
  }
  EXPECT_EQ(warningsBefore, 2);
  // Greetings did fill the whisper window: some waited, some were dropped.
  EXPECT_GT(Bot().Stats().LinesDropped(), 0);
}

// A raid of 1 000 tourists in 2 s who stay until ejected, and five
// citizens who say "Hi Corvane" while it goes on.
constexpr const char* kRaidThatStays = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 1000
spread = 2s
position = 100 0 100
at 3s arrive
at 300s leave

[visitor Asker]
world = Beta
citizen = 50
count = 5
spread = 4s
position = 0 0 100
at 4s say Hi Corvane
)";

// The raid guard ejects every tourist, but at a pace the world connection
// carries: the bot keeps its one connection (and the lines said to it
// meanwhile), and the requests it could not send at once go out later.
TEST_F(FloodWorld, ARaidIsEjectedAtAPaceThatKeepsTheWorld) {
  Boot(std::string("eject_right = 7\n") + kRaidThatStays);
  Ini().departureMsg.Set("");
  Ini().raidArrivals.Set(50);
  Ini().raidSeconds.Set(10);
  Ini().raidTourists.Set(1);
  StartBot();
  const std::string answer = R"rx(in c\d+ W MSG_SAY\(48\) 102="Hi Asker(\d)")rx";
  const std::string ejection = R"rx((\d+) in c\d+ W MSG_EJECTION\(112\))rx";
  corvane::CKeeper& keeper = Bot().Keeper();
  ASSERT_TRUE(RunUntil(
      [&] {
        return lvtest::RegexCount(server_->Log(), ejection) >= 1000 && keeper.EjectionsWaiting() == 0 &&
               keeper.EjectionsAwaited() == 0;
      },
      120))
      << "ejections sent: " << lvtest::RegexCount(server_->Log(), ejection)
      << ", waiting: " << keeper.EjectionsWaiting() << ", awaited: " << keeper.EjectionsAwaited();

  const std::string log = server_->Log();
  EXPECT_EQ(lvtest::RegexCount(log, R"(accepted world Beta)"), 1);
  EXPECT_EQ(lvtest::RegexCount(log, answer), 5);
  // Every tourist once, and each went.
  EXPECT_EQ(lvtest::RegexCount(log, ejection), 1000);
  EXPECT_EQ(lvtest::RegexCount(log, R"(out c\d+ W MSG_AVATAR_DELETE\(12\) 29="\\"Fan\d+\\"")"), 1000);
  EXPECT_EQ(keeper.Ejections(), 1000);
  // The pace: no second of the raid carried much more than one window's
  // worth (room for a window's end and the next one's start, and jitter).
  std::vector<long> at;
  for (const auto& m : lvtest::RegexAll(log, ejection)) at.push_back(std::stol(m[1]));
  std::sort(at.begin(), at.end());
  std::size_t busiest = 0;
  for (std::size_t i = 0, j = 0; j < at.size(); ++j) {
    while (at[j] - at[i] >= 1000) ++i;
    busiest = std::max(busiest, j - i + 1);
  }
  EXPECT_LE(busiest, static_cast<std::size_t>(3 * corvane::CEjectOut::kPerWindow));
  for (const std::string& e : host_.errors) EXPECT_EQ(e.find("Unable to eject"), std::string::npos) << e;
}

}  // namespace
