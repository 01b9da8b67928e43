// The keeper's ejection requests on their way out: at most a window's worth
// a second, in order, bounded, and none for an avatar who left.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/eject_out.h"

using corvane::CEjectOut;
using corvane::CEjectRequest;

namespace {

struct Paced {
  std::uint64_t now = 5000;
  std::vector<std::int32_t> sent;
  std::vector<std::pair<int, int>> drops;
  CEjectOut out{[this](const CEjectRequest& r) { sent.push_back(r.decision.session); },
                [this](int full, int left) { drops.emplace_back(full, left); },
                [this] { return now; }};

  void Request(std::int32_t session) {
    CEjectRequest r;
    r.decision.session = session;
    out.Send(r);
  }
};

constexpr int kWindow = CEjectOut::kPerWindow;

TEST(EjectOut, ABurstLeavesAWindowsWorthASecondInOrder) {
  Paced p;
  for (int s = 1; s <= 2 * kWindow + 10; ++s) p.Request(s);
  EXPECT_EQ(p.sent.size(), static_cast<std::size_t>(kWindow));
  EXPECT_EQ(p.out.Waiting(), static_cast<std::size_t>(kWindow + 10));
  p.now += CEjectOut::kWindowMs - 1;
  p.out.Flush();
  EXPECT_EQ(p.sent.size(), static_cast<std::size_t>(kWindow));
  p.now += 1;
  p.out.Flush();
  EXPECT_EQ(p.sent.size(), static_cast<std::size_t>(2 * kWindow));
  p.now += CEjectOut::kWindowMs;
  p.out.Tick();
  ASSERT_EQ(p.sent.size(), static_cast<std::size_t>(2 * kWindow + 10));
  for (std::size_t i = 0; i < p.sent.size(); ++i) EXPECT_EQ(p.sent[i], static_cast<std::int32_t>(i + 1));
  // Nothing was lost, so nothing is reported.
  p.out.Tick();
  EXPECT_TRUE(p.drops.empty());
}

TEST(EjectOut, AnAvatarWhoLeftOrWaitsAlreadyIsNotRequestedAgain) {
  Paced p;
  for (int s = 1; s <= kWindow + 3; ++s) p.Request(s);
  p.Request(kWindow + 1);  // waits already
  p.out.Forget(kWindow + 2);
  p.now += CEjectOut::kWindowMs;
  p.out.Flush();
  ASSERT_EQ(p.sent.size(), static_cast<std::size_t>(kWindow + 2));
  EXPECT_EQ(p.sent[kWindow], kWindow + 1);
  EXPECT_EQ(p.sent[kWindow + 1], kWindow + 3);
  // Only departures dropped requests: no line about it.
  p.out.Tick();
  p.out.Tick();
  EXPECT_TRUE(p.drops.empty());
}

TEST(EjectOut, AFullQueueDropsItsOldestAndSaysSoOncePerBurst) {
  Paced p;
  const int total = kWindow + static_cast<int>(CEjectOut::kHeldRequests) + 7;
  for (int s = 1; s <= total; ++s) p.Request(s);
  EXPECT_EQ(p.out.Waiting(), CEjectOut::kHeldRequests);
  p.out.Forget(total);
  // The burst goes on while requests wait; then one line for all of it.
  for (int second = 0; p.out.Waiting() != 0 || second < 2; ++second) {
    p.now += CEjectOut::kWindowMs;
    p.out.Tick();
  }
  p.out.Tick();
  ASSERT_EQ(p.drops.size(), 1u);
  EXPECT_EQ(p.drops[0], std::make_pair(7, 1));
  // The seven oldest waiting went.
  ASSERT_GT(p.sent.size(), static_cast<std::size_t>(kWindow));
  EXPECT_EQ(p.sent[kWindow], kWindow + 8);
  EXPECT_EQ(p.sent.back(), total - 1);
}

}  // namespace
