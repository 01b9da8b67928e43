// Handler tables, the interest mask and the wait passes.
#include <vector>

#include "fake_session.h"

using namespace lvtest;

namespace {
// The handlers are plain functions, so they record into file-scope state that SetUp clears before
// each test.
std::vector<lv_handle> g_seen;  // the current instance at each chat event
int g_calls = 0;
void RecordCurrent() { g_seen.push_back(lv_instance()); }
void Count() { ++g_calls; }
void CountCallback(int) { ++g_calls; }
void Other() {}
}  // namespace

class EventsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_seen.clear();
    g_calls = 0;
  }
  // Raises `event` on an instance during each of its passes.
  void RaiseEachPass(lv_handle h, int event) {
    // The script stays registered, so the event is raised again on every later pass of this
    // instance, not just the next one.
    Script(h, [event](lv::CLVSDK &i) { i.RaiseEvent(event); });
  }
};

TEST_F(EventsTest, SlotNumbersAreBounded) {
  // Event slots run 0..64 and callback slots 0..56. One past each end and any negative number are
  // refused with LV_RC_INVALID_ATTRIBUTE, and the getter then returns null.
  const int bad[] = {-1, -65, 65, 1000};
  for (int n : bad) {
    EXPECT_EQ(lv_event_set(n, Count), LV_RC_INVALID_ATTRIBUTE) << n;
    EXPECT_EQ(lv_event(n), nullptr);
  }
  const int badCallbacks[] = {-1, 57};
  for (int n : badCallbacks) {
    EXPECT_EQ(lv_callback_set(n, CountCallback), LV_RC_INVALID_ATTRIBUTE) << n;
    EXPECT_EQ(lv_callback(n), nullptr);
  }
  // The globals are set before Create, so they work on the library state from lv_init alone. The
  // instance setters below need the instance.
  EXPECT_EQ(lv_event_set(64, Count), 0);
  EXPECT_EQ(lv_event(64), Count);
  EXPECT_EQ(lv_callback_set(56, CountCallback), 0);
  Create();
  EXPECT_EQ(lv_instance_event_set(-1, Count), LV_RC_INVALID_ATTRIBUTE);
  EXPECT_EQ(lv_instance_callback_set(-1, CountCallback), LV_RC_INVALID_ATTRIBUTE);
}

TEST_F(EventsTest, InterestMaskBits) {
  const struct {
    std::vector<int> events;
    // Each case fills a fresh slot table with the listed events and compares the computed mask.
    // Some events share bits: chat and avatar change both include 0x1. Disconnect, telegram and
    // slot 60 add no bits at all.
    uint32_t mask;
  } cases[] = {
      {{}, 0},
      {{LV_EVENT_CHAT}, 0x1 | 0x8},
      {{LV_EVENT_AVATAR_CHANGE}, 0x1 | 0x2},
      {{LV_EVENT_AVATAR_ADD}, 0x1},
      {{LV_EVENT_OBJECT_DELETE}, 0x10},
      {{LV_EVENT_OBJECT_CLICK, LV_EVENT_OBJECT_BUMP}, 0x1 | 0x20 | 0x40},
      {{LV_EVENT_ENTITY_LINKS}, 0x200},
      {{LV_EVENT_LASER_BEAM}, 0x800},
      {{LV_EVENT_URL_CLICK}, 0x1000},
      {{LV_EVENT_WORLD_CAV_DEFINITION_CHANGE}, 0x4000},
      {{LV_EVENT_TERRAIN_CHANGED, LV_EVENT_CONSOLE_MESSAGE}, 0x100 | 0x400},
      {{LV_EVENT_UNIVERSE_DISCONNECT, LV_EVENT_TELEGRAM, 60}, 0},
  };
  for (const auto &c : cases) {
    std::array<lv_event_fn, lv::kEventCount> slots{};
    for (int e : c.events) slots[e] = Count;
    EXPECT_EQ(lv::ComputeInterestMask(slots), c.mask) << c.events.size();
  }
}

TEST_F(EventsTest, MaskFollowsSlotChangesAndReachesConnectedWorld) {
  lv_handle h = Create();
  Of(h)->worldConnected = true;
  // worldConnected lets mask changes be forwarded through InterestMaskChanged, which records them
  // in masksSent.
  ASSERT_EQ(lv_instance_event_set(LV_EVENT_CHAT, Count), 0);
  EXPECT_EQ(Of(h)->interestMask, 0x9u);
  ASSERT_EQ(lv_event_set(LV_EVENT_AVATAR_ADD, Count), 0);
  ASSERT_EQ(lv_instance_event_set(LV_EVENT_CHAT, nullptr), 0);
  EXPECT_EQ(Of(h)->interestMask, 0x1u);  // avatar add keeps bit 0x1
  ASSERT_EQ(lv_event_set(LV_EVENT_AVATAR_ADD, nullptr), 0);
  EXPECT_EQ(Of(h)->interestMask, 0u);
  std::vector<uint32_t> sent;
  // Collects only the masks, in send order, to show that a mask is sent only when it changes.
  for (auto &[instance, mask] : World().masksSent) sent.push_back(mask);
  // Setting avatar add while chat was set left the mask at 0x9: not resent.
  EXPECT_EQ(sent, (std::vector<uint32_t>{0x9, 0x1, 0x0}));
  Of(h)->worldConnected = false;
  ASSERT_EQ(lv_instance_event_set(LV_EVENT_CHAT, Count), 0);
  // Changing a slot while disconnected still updates the mask, but sends nothing.
  EXPECT_EQ(World().masksSent.size(), 3u);  // no world, nothing sent
}

TEST_F(EventsTest, GlobalSetOverridesInstanceSlots) {
  lv_handle a = Create();
  // The instance setter changes only a's own table, so b starts from the unchanged global table.
  ASSERT_EQ(lv_instance_event_set(LV_EVENT_CHAT, Other), 0);
  lv_handle b = Create();
  EXPECT_EQ(lv_event(LV_EVENT_CHAT), nullptr);  // b started from the global table
  // The global setter overwrites the slot in existing instances too, which is why a now reports
  // Count instead of Other.
  ASSERT_EQ(lv_event_set(LV_EVENT_CHAT, Count), 0);
  lv_instance_set(a);
  EXPECT_EQ(lv_event(LV_EVENT_CHAT), Count);
  lv_instance_set(nullptr);
  EXPECT_EQ(lv_event(LV_EVENT_CHAT), Count);  // the global table without an instance
  (void)b;
}

TEST_F(EventsTest, EachInstanceIsCurrentForItsOwnEvents) {
  // Registered before Create so both instances copy the handler from the global table.
  lv_event_set(LV_EVENT_CHAT, RecordCurrent);
  lv_handle a = Create(), b = Create();
  RaiseEachPass(a, LV_EVENT_CHAT);
  RaiseEachPass(b, LV_EVENT_CHAT);
  lv_instance_set(b);
  // One pass visits a then b in creation order. Each is current while its event is delivered, and
  // the caller's current instance (b) is restored after the pass.
  ASSERT_EQ(lv_wait(0), 0);
  EXPECT_EQ(g_seen, (std::vector<lv_handle>{a, b}));
  EXPECT_EQ(lv_instance(), b);
}

TEST_F(EventsTest, NestedWaitsDeliverNothing) {
  static int nestedWait, nestedInstanceWait;
  nestedWait = nestedInstanceWait = -1;
  lv_event_set(LV_EVENT_CHAT, [] {
    ++g_calls;
    // A wait nested inside a handler returns 0 without running a pass. The nested instance wait
    // reports LV_RC_NOT_YET instead. g_calls staying at 1 confirms that no second delivery
    // happened.
    nestedWait = lv_wait(0);
    nestedInstanceWait = lv_instance_wait(lv_instance());
  });
  lv_handle a = Create();
  RaiseEachPass(a, LV_EVENT_CHAT);
  ASSERT_EQ(lv_wait(0), 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(nestedWait, 0);
  EXPECT_EQ(nestedInstanceWait, LV_RC_NOT_YET);
}

TEST_F(EventsTest, HandlerThatCreatesLeavesNewInstanceCurrent) {
  static lv_handle created;
  created = nullptr;
  lv_event_set(LV_EVENT_CHAT, [] {
    // `created` guards against creating another instance on each later raise within the pass.
    if (!created) lv_create_resolved(0, 0, &created);
  });
  lv_handle a = Create(), b = Create();
  RaiseEachPass(a, LV_EVENT_CHAT);
  lv_instance_set(b);
  int before = World().processed;
  ASSERT_EQ(lv_wait(0), 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(lv_instance(), created);
  // The pass reaches a, b and then the new instance, giving 3 Process calls. The new instance
  // stays current instead of b being restored.
  EXPECT_EQ(World().processed - before, 3);  // the new instance is reached in the same pass
}

TEST_F(EventsTest, HandlerThatSwitchesCurrentOfResumeInstance) {
  static lv_handle target;
  lv_handle a = Create(), b = Create();
  target = a;
  // A switch made by the handler of the instance that was current when the wait began is kept once
  // the wait returns.
  Script(b, [](lv::CLVSDK &) { lv_instance_set(target); });
  lv_instance_set(b);
  lv_wait(0);
  EXPECT_EQ(lv_instance(), a);  // b was current and its handler switched

  // An empty script clears b's script, and Process skips an empty function.
  Script(b, {});
  Script(a, [](lv::CLVSDK &) { lv_instance_set(nullptr); });
  lv_instance_set(b);
  lv_wait(0);
  EXPECT_EQ(lv_instance(), b);  // another instance's switch does not stick
}

// Destroying from inside a handler marks the instance destroyed. Later raises on it deliver
// nothing, and its memory lives until the next pass releases it.
TEST_F(EventsTest, HandlerThatDestroysItsInstance) {
  lv_event_set(LV_EVENT_CHAT, [] {
    ++g_calls;
    lv_destroy();
  });
  lv_handle a = Create();
  Script(a, [](lv::CLVSDK &i) {
    i.RaiseEvent(LV_EVENT_CHAT);
    i.RaiseEvent(LV_EVENT_CHAT);  // destroyed: silent
  });
  lv_wait(0);
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(lv::State().instances.size(), 1u);  // released at the next pass
  lv_wait(0);
  EXPECT_TRUE(lv::State().instances.empty());
}

TEST_F(EventsTest, HandlerThatTerminatesDoesNotFreeTheRunningInstance) {
  lv_event_set(LV_EVENT_CHAT, [] {
    ++g_calls;
    lv_term();
  });
  lv_handle a = Create(), b = Create();
  Script(a, [](lv::CLVSDK &i) {
    i.RaiseEvent(LV_EVENT_CHAT);
    // Touches the instance after lv_term to show that it is still allocated while its own Process
    // runs.
    i.attributes.StoreInt(LV_MY_X, 5);  // still alive: ASan would flag a freed instance
    i.RaiseEvent(LV_EVENT_CHAT);
  });
  RaiseEachPass(b, LV_EVENT_CHAT);
  EXPECT_EQ(lv_wait(0), 0);
  // After termination the pass stops, so b's event is never delivered. Nothing is left queued for
  // release, and the next wait reports LV_RC_NOT_INITIALIZED.
  EXPECT_EQ(g_calls, 1);  // the walk stops; b is never reached
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_TRUE(lv::State().releasedLater.empty());
  EXPECT_EQ(lv_wait(0), LV_RC_NOT_INITIALIZED);
}

TEST_F(EventsTest, HandlerThatReinitialisesDoesNotFreeTheRunningInstance) {
  // Re-initialising inside a handler clears the instances and the handler tables once the running
  // instance returns, so lv_event reads null afterwards.
  lv_event_set(LV_EVENT_CHAT, [] {
    ++g_calls;
    lv_init(LV_BUILD);
  });
  lv_handle a = Create();
  Script(a, [](lv::CLVSDK &i) {
    i.RaiseEvent(LV_EVENT_CHAT);
    i.attributes.StoreInt(LV_MY_X, 5);
  });
  EXPECT_EQ(lv_wait(0), 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_TRUE(lv::State().instances.empty());
  EXPECT_EQ(lv_event(LV_EVENT_CHAT), nullptr);
}

TEST_F(EventsTest, InstanceWaitRunsOneInstanceOrReleasesIt) {
  lv_event_set(LV_EVENT_CHAT, RecordCurrent);
  lv_handle a = Create(), b = Create();
  RaiseEachPass(a, LV_EVENT_CHAT);
  RaiseEachPass(b, LV_EVENT_CHAT);
  // The instance wait runs only a's pass and restores the current instance (b), so only a is
  // recorded.
  ASSERT_EQ(lv_instance_wait(a), 0);
  EXPECT_EQ(g_seen, std::vector<lv_handle>{a});
  EXPECT_EQ(lv_instance(), b);
  EXPECT_EQ(lv_instance_wait(nullptr), LV_RC_NO_INSTANCE);

  // After lv_destroy, b is marked destroyed but can still be made current. An instance wait on it
  // releases it and leaves no current instance. Setting it afterwards fails with
  // LV_RC_NO_INSTANCE.
  lv_destroy();  // b
  ASSERT_EQ(lv_instance_set(b), 0);
  ASSERT_EQ(lv_instance_wait(b), 0);
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_EQ(lv_instance_set(b), LV_RC_NO_INSTANCE);
}

TEST_F(EventsTest, CallbacksReceiveTheReasonAndRespectDestroyed) {
  static int lastRc;
  lastRc = -1;
  lv_callback_set(LV_CALLBACK_QUERY, [](int rc) { lastRc = rc; });
  lv_handle a = Create();
  // The callback receives the reason code given to RaiseCallback.
  Script(a, [](lv::CLVSDK &i) { i.RaiseCallback(LV_CALLBACK_QUERY, 463); });
  lv_wait(0);
  EXPECT_EQ(lastRc, 463);
  lastRc = -1;
  // With destroyed set, RaiseCallback is called directly, outside any wait, and delivers nothing.
  Of(a)->destroyed = true;
  Of(a)->RaiseCallback(LV_CALLBACK_QUERY, 1);
  EXPECT_EQ(lastRc, -1);
}

TEST_F(EventsTest, TimedWaitRunsSeveralPasses) {
  Create();
  int before = World().processed;
  // A non-zero wait keeps running passes. At least two Process calls are counted for 20.
  ASSERT_EQ(lv_wait(20), 0);
  EXPECT_GE(World().processed - before, 2);
}

TEST_F(EventsTest, FailingInstanceDoesNotWedgeThePass) {
  lv_event_set(LV_EVENT_CHAT, Count);
  lv_handle a = Create(), b = Create();
  // a throws on every pass. Both waits still return 0, b's event is delivered in each pass, and b
  // stays current.
  Script(a, [](lv::CLVSDK &) { throw std::runtime_error("broken stream"); });
  RaiseEachPass(b, LV_EVENT_CHAT);
  EXPECT_EQ(lv_wait(0), 0);
  EXPECT_EQ(lv_wait(0), 0);
  EXPECT_EQ(g_calls, 2);  // b delivered in both passes
  EXPECT_EQ(lv_instance(), b);
}
