// Avatars in and out of sight, and the order in which avatar notices and
// other messages reach a client.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

const char *kConfig = R"(
[citizen 5]
name = Keeper
password = keeperpw
bot_limit = 100

[world Near]
sight = 1000

[world Open]
sight = 0

[visitor Close]
world = Near
citizen = 5
position = 500 0 0
at 0s arrive

[visitor Distant]
world = Near
citizen = 5
position = 50000 0 0
at 0s arrive
)";

class SightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data");
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  TempDir dir_;
  std::unique_ptr<TestServer> server_;
};

// Names of the avatars whose notices of `type` arrive within `ms`.
std::set<std::string> Names(TestClient &c, uint16_t type, int ms) {
  std::set<std::string> names;
  while (auto p = c.Wait(type, ms)) names.insert(p->GetString(var::kAvatarName));
  return names;
}

TEST_F(SightTest, FarAvatarsAreNotAnnouncedUntilTheyComeIntoSight) {
  Visitor me;
  ASSERT_EQ(me.Join(*server_, 5, "Watcher", "keeperpw", "Near"), 0);
  EXPECT_EQ(Names(me.world, MSG_AVATAR_ADD, 1500), (std::set<std::string>{"Close"}));

  // Walking over to the distant one: it arrives, the close one leaves.
  lv::CLVPacket walk(MSG_STATE_CHANGE);
  walk.AddInt(var::kX, 49800);
  walk.AddInt(var::kY, 0);
  walk.AddInt(var::kZ, 300);
  me.world.Send(walk);
  auto add = me.world.Wait(MSG_AVATAR_ADD);
  ASSERT_TRUE(add);
  EXPECT_EQ(add->GetString(var::kAvatarName), "Distant");
  auto gone = me.world.Wait(MSG_AVATAR_DELETE);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->GetString(var::kAvatarName), "Close");
  EXPECT_TRUE(Names(me.world, MSG_AVATAR_ADD, 500).empty());
}

TEST_F(SightTest, EveryArrivalIsAnnouncedBeforeWhatTheNewcomerSays) {
  Visitor first;
  ASSERT_EQ(first.Join(*server_, 5, "First", "keeperpw", "Open"), 0);
  constexpr int kComers = 30;
  std::vector<std::unique_ptr<Visitor>> comers;
  for (int i = 0; i < kComers; ++i) {
    comers.push_back(std::make_unique<Visitor>());
    ASSERT_EQ(comers.back()->Join(*server_, 5, "Comer" + std::to_string(i), "keeperpw", "Open"), 0) << i;
    lv::CLVPacket say(MSG_SAY);
    say.AddString(var::kChatMessage, "hello " + std::to_string(i));
    comers.back()->world.Send(say);
  }
  // Everything the first avatar receives, in order (nothing waits for a
  // type the server never sends here).
  auto says = [&] {
    return std::count_if(first.world.inbox().begin(), first.world.inbox().end(),
                         [](const lv::CLVPacket &p) { return p.type() == MSG_SAY; });
  };
  for (int tries = 0; tries < 50 && says() < kComers; ++tries) first.world.Wait(MSG_TELEPORT, 200);
  ASSERT_EQ(says(), kComers);
  // Each line is heard after its speaker's arrival; every arrival is heard.
  std::set<std::string> announced;
  for (const lv::CLVPacket &p : first.world.inbox()) {
    if (p.type() == MSG_AVATAR_ADD) announced.insert(p.GetString(var::kAvatarName));
    if (p.type() == MSG_SAY) {
      EXPECT_TRUE(announced.count(p.GetString(var::kAvatarName))) << p.GetString(var::kAvatarName) << " spoke first";
    }
  }
  EXPECT_EQ(announced.size(), static_cast<size_t>(kComers));
  // The last comer was told of everybody before it.
  EXPECT_EQ(Names(comers.back()->world, MSG_AVATAR_ADD, 1500).size(), static_cast<size_t>(kComers));
}

TEST_F(SightTest, AvatarNoticesFollowTheInterestMask) {
  Visitor watcher, mover;
  ASSERT_EQ(watcher.Join(*server_, 5, "Watcher", "keeperpw", "Near", 0), 0);
  ASSERT_EQ(mover.Join(*server_, 5, "Mover", "keeperpw", "Near"), 0);
  auto move = [&](int32_t x) {
    lv::CLVPacket walk(MSG_STATE_CHANGE);
    walk.AddInt(var::kX, x);
    mover.world.Send(walk);
  };
  // No avatar bit: nobody is announced, nothing of their moves.
  move(100);
  EXPECT_TRUE(Names(watcher.world, MSG_AVATAR_ADD, 1000).empty());
  EXPECT_TRUE(Names(watcher.world, MSG_AVATAR_CHANGE, 100).empty());
  // Asking for avatars brings those in sight at once; changes stay away
  // until their own bit is set too.
  lv::CLVPacket mask(MSG_EVENT_MASK);
  mask.AddInt(var::kEventMask, 0x1);
  watcher.world.Send(mask);
  EXPECT_EQ(Names(watcher.world, MSG_AVATAR_ADD, 1000), (std::set<std::string>{"Close", "[Mover]"}));
  move(200);
  EXPECT_TRUE(Names(watcher.world, MSG_AVATAR_CHANGE, 500).empty());
  lv::CLVPacket both(MSG_EVENT_MASK);
  both.AddInt(var::kEventMask, 0x3);
  watcher.world.Send(both);
  move(300);
  EXPECT_EQ(Names(watcher.world, MSG_AVATAR_CHANGE, 1000), (std::set<std::string>{"[Mover]"}));
  mover.world.Close();
  EXPECT_EQ(Names(watcher.world, MSG_AVATAR_DELETE, 1000), (std::set<std::string>{"[Mover]"}));
}

}  // namespace
}  // namespace lvs::test
