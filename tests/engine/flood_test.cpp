// A flood of arrivals against a real lvserver: a crowd of tourists that
// arrive faster than the chat rate limit lets greetings out and leave soon
// after. The bot keeps its world connection, answers a line said after the
// flood, and greets nobody long after the avatar left.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>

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

}  // namespace
