// The bot's chat on its way out, against a stand-in for the library's rate
// limit (100 lines per window of 1000 ms, said and whispered apart) that
// takes its slots by the library's own rule.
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

  // The library's rule, step for step: a line after the window ran out (or
  // before it began) opens a new one and counts as its first; a full window
  // refuses; the first line of an empty window starts it.
  bool TakeSlot(Window& w) {
    if (now > w.start + 1000 || now < w.start) {
      w.start = now;
      w.count = 1;
      return true;
    }
    if (w.count >= 100) return false;
    if (w.count++ == 0) w.start = now;
    return true;
  }

  int Send(const CChatOutLine& line) {
    Window& w = line.to != 0 ? whisper : say;
    if (!TakeSlot(w)) return 401;
    // A refusal for another reason comes after the slot was taken (an
    // invalid channel), as in the library.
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

// Keeper warnings go before replies and replies before announcements; a
// line with a callback is told whether the library took it, and the sinks
// count what left and what was lost.
TEST(ChatOut, WarningsGoFirstAndLearnWhetherTheyWentOut) {
  Fixture f;
  int sentLines = 0, lostLines = 0;
  f.out.SetLineSinks([&](const CChatOutLine&) { ++sentLines; },
                     [&](const CChatOutLine&) { ++lostLines; });
  for (int s = 1; s <= 100; ++s) f.out.Send({s, s, ChatKind::kReply, "r"});  // whispers full
  std::vector<std::pair<int, bool>> told;
  auto line = [&](int to, ChatKind kind, const char* text) {
    CChatOutLine l{to, to, kind, text};
    l.done = [&told, to](bool sent) { told.emplace_back(to, sent); };
    return l;
  };
  f.out.Send(line(201, ChatKind::kAnnouncement, "greeting"));
  f.out.Send(line(202, ChatKind::kReply, "answer"));
  f.out.Send(line(203, ChatKind::kWarning, "warning"));
  f.out.Send(line(204, ChatKind::kWarning, "warning to one who leaves"));
  EXPECT_TRUE(told.empty());  // all wait
  EXPECT_EQ(f.out.Waiting(ChatKind::kWarning), 2u);
  f.out.Forget(204);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_pair(204, false));

  f.lib.now += 1001;
  f.out.Flush();
  ASSERT_EQ(f.lib.sent.size(), 103u);
  EXPECT_EQ(f.lib.sent[100].text, "warning");
  EXPECT_EQ(f.lib.sent[101].text, "answer");
  EXPECT_EQ(f.lib.sent[102].text, "greeting");
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{204, false}, {203, true}, {202, true}, {201, true}}));
  EXPECT_EQ(sentLines, 103);
  EXPECT_EQ(lostLines, 1);

  // A line refused for another reason is lost; its callback may send at once.
  f.lib.failWith = 439;
  CChatOutLine refused{0, 7, ChatKind::kWarning, "refused"};
  refused.done = [&](bool sent) {
    told.emplace_back(7, sent);
    f.lib.failWith = 0;
    f.out.Send({0, 8, ChatKind::kReply, "sent from the callback"});
  };
  f.out.Send(std::move(refused));
  EXPECT_EQ(told.back(), std::make_pair(7, false));
  EXPECT_EQ(f.lib.sent.back().text, "sent from the callback");
  EXPECT_EQ(lostLines, 2);
}

// Announcements leave their share of every window to the other kinds, and
// a flood of them never delays a warning or a reply: each goes out at once
// while the window has room, and in the next window at the latest.
TEST(ChatOut, NoFloodOfAnnouncementsHoldsBackWarningsOrReplies) {
  Fixture f;
  for (int second = 0; second < 5; ++second) {
    for (int s = 1; s <= 400; ++s) f.Greet(second * 1000 + s);
    const std::size_t before = f.lib.sent.size();
    f.Answer(90000 + second);
    f.out.Send({0, 80000 + second, ChatKind::kWarning, "warned"});
    ASSERT_EQ(f.lib.sent.size(), before + 2) << second;
    EXPECT_EQ(f.lib.sent[before].about, 90000 + second);
    EXPECT_EQ(f.lib.sent[before + 1].about, 80000 + second);
    f.lib.now += 1001;
    f.out.Tick();
  }
}
