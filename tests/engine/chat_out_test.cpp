// The bot's chat on its way out, against a stand-in for the library's rate
// limit (100 lines per window of 1000 ms, said and whispered apart).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/chat_out.h"

using corvane::CChatOut;
using corvane::CChatOutLine;
using corvane::ChatKind;

namespace {

struct Library {
  struct Window {
    std::uint64_t start = 0;
    int count = 0;
  } say, whisper;
  std::uint64_t now = 5000;
  int failWith = 0;  // a reason other than the limit, for every line
  std::vector<CChatOutLine> sent;

  int Send(const CChatOutLine& line) {
    Window& w = line.to != 0 ? whisper : say;
    if (now > w.start + 1000 || now < w.start) w = Window{now, 0};
    if (w.count >= 100) return 401;
    ++w.count;
    if (failWith != 0) return failWith;
    sent.push_back(line);
    return 0;
  }
};

struct Fixture {
  Library lib;
  std::vector<int> failures;
  std::vector<std::pair<int, int>> summaries;
  CChatOut out{[this](const CChatOutLine& l) { return lib.Send(l); },
               [this](int reason) { failures.push_back(reason); },
               [this](int full, int left) { summaries.emplace_back(full, left); },
               [this] { return lib.now; }};

  void Greet(int session) { out.Send({0, session, ChatKind::kAnnouncement, "Welcome " + std::to_string(session)}); }
  void Answer(int session) { out.Send({0, session, ChatKind::kReply, "Hi " + std::to_string(session)}); }
  int SentAbout(int session) const {
    int n = 0;
    for (const CChatOutLine& l : lib.sent) n += l.about == session;
    return n;
  }
};

}  // namespace

// A burst of greetings: the limit's share goes out, a bounded number waits
// (the newest), the rest is dropped; a reply still goes out at once and
// waiting lines follow as windows open. One summary when the burst is over.
TEST(ChatOut, AFloodOfGreetingsLeavesRoomForReplies) {
  Fixture f;
  for (int s = 1; s <= 1000; ++s) f.Greet(s);
  EXPECT_EQ(f.lib.sent.size(), 90u);
  EXPECT_EQ(f.out.Waiting(), CChatOut::kHeldLines);
  f.Answer(5000);
  ASSERT_EQ(f.lib.sent.size(), 91u);
  EXPECT_EQ(f.lib.sent.back().text, "Hi 5000");

  f.lib.now += 1001;
  f.out.Flush();
  EXPECT_EQ(f.lib.sent.size(), 181u);
  EXPECT_EQ(f.SentAbout(901), 1);  // the oldest of the newest hundred
  EXPECT_EQ(f.SentAbout(900), 0);  // dropped
  f.out.Tick();
  EXPECT_TRUE(f.summaries.empty());  // still waiting

  // A second without new waiting lines ends the burst.
  f.lib.now += 1001;
  f.out.Tick();
  EXPECT_EQ(f.out.Waiting(), 0u);
  EXPECT_EQ(f.SentAbout(1000), 1);
  ASSERT_EQ(f.summaries.size(), 1u);
  EXPECT_EQ(f.summaries[0], std::make_pair(1000 - 90 - 100, 0));
  f.out.Tick();
  EXPECT_EQ(f.summaries.size(), 1u);
  EXPECT_TRUE(f.failures.empty());
}

// Replies keep their order and go before waiting announcements; whispers
// have their own window.
TEST(ChatOut, RepliesGoFirstAndWhispersHaveTheirOwnWindow) {
  Fixture f;
  for (int s = 1; s <= 95; ++s) f.Answer(s);  // 95 of the window's 100
  for (int s = 101; s <= 110; ++s) f.Greet(s);
  for (int s = 201; s <= 210; ++s) f.Answer(s);
  f.out.Send({300, 300, ChatKind::kReply, "psst"});
  ASSERT_EQ(f.lib.sent.size(), 101u);  // 100 said, the whisper too
  EXPECT_EQ(f.lib.sent.back().text, "psst");
  f.lib.now += 1001;
  f.out.Flush();
  std::vector<int> order;
  for (std::size_t i = 101; i < f.lib.sent.size(); ++i) order.push_back(f.lib.sent[i].about);
  std::vector<int> expected = {206, 207, 208, 209, 210};
  for (int s = 101; s <= 110; ++s) expected.push_back(s);
  EXPECT_EQ(order, expected);
}

// Lines about an avatar who left, and lines whispered to it, are not sent.
TEST(ChatOut, LinesAboutAnAvatarWhoLeftAreDropped) {
  Fixture f;
  for (int s = 1; s <= 100; ++s) f.Greet(s);
  f.lib.whisper = {f.lib.now, 100};  // whispers shut for this window
  f.out.Send({95, 0, ChatKind::kReply, "to 95"});
  f.out.Send({0, 0, ChatKind::kReply, "filler"});
  for (int i = 0; i < 20; ++i) f.Answer(1000);
  f.out.Forget(95);
  f.out.Forget(96);
  f.lib.now += 1001;
  f.out.Flush();
  f.lib.now += 1001;
  f.out.Tick();
  f.out.Tick();
  EXPECT_EQ(f.SentAbout(95), 0);
  EXPECT_EQ(f.SentAbout(96), 0);
  EXPECT_EQ(f.SentAbout(97), 1);
  for (const CChatOutLine& l : f.lib.sent) EXPECT_NE(l.to, 95);
  ASSERT_EQ(f.summaries.size(), 1u);
  EXPECT_EQ(f.summaries[0].second, 3);  // two greetings and the whisper
}

// A refusal for another reason than the limit is reported and not retried.
TEST(ChatOut, OtherFailuresAreReportedOnceAndNotHeld) {
  Fixture f;
  f.lib.failWith = 439;
  f.Answer(1);
  f.Greet(2);
  EXPECT_EQ(f.failures, (std::vector<int>{439, 439}));
  EXPECT_EQ(f.out.Waiting(), 0u);
  f.out.Clear();
  f.out.Tick();
  EXPECT_TRUE(f.summaries.empty());
}
