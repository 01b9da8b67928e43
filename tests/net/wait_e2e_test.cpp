// lv_wait with a time end to end: what it delivers while it waits, and that
// a step of the system's clock moves neither its deadline nor lv_tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "api/library.h"
#include "lvserver_process.h"

using namespace lvtest;

namespace {

// A visitor the server plays says "tick" four times a second.
const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret

[world Beta]
sight = 0

[visitor Vic]
world = Beta
citizen = 9
repeat = 250ms
at 100ms say tick
)";

int g_ticks = 0;
std::atomic<int64_t> g_wallOffsetMs{0};
int64_t g_stepMs = 0;  // applied by the first tick heard, then cleared

uint64_t SteppedWallClock() {
  using namespace std::chrono;
  auto real = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<uint64_t>(real + g_wallOffsetMs.load());
}

void OnChat() {
  const char *text = lv_string(LV_CHAT_MESSAGE);
  if (text == nullptr || std::strcmp(text, "tick") != 0) return;
  ++g_ticks;
  g_wallOffsetMs += g_stepMs;
  g_stepMs = 0;
}

class WaitE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new LvServerProcess(kConfig);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    lv_event_set(LV_EVENT_CHAT, OnChat);
    lv_handle h = nullptr;
    ASSERT_EQ(CreateAndLogin(server_->port(), 2, "alice-secret", "Ann", &h), 0);
    ASSERT_EQ(lv_enter("Beta"), 0);
    ASSERT_EQ(lv_state_change(), 0);
    g_ticks = 0;
    ASSERT_TRUE(PumpUntil([] { return g_ticks > 0; })) << "the visitor talks";
    g_ticks = 0;
  }
  void TearDown() override {
    lv_term();
    lv::SetWallClock({});
    g_wallOffsetMs = 0;
    g_stepMs = 0;
  }

  static LvServerProcess *server_;
};
LvServerProcess *WaitE2E::server_ = nullptr;

}  // namespace

TEST_F(WaitE2E, ATimedWaitDeliversWhatArrivesMeanwhile) {
  ASSERT_EQ(lv_wait(2000), 0);
  EXPECT_GE(g_ticks, 2) << "lines said while waiting are delivered during the wait";
}

// The system's time is set while lv_wait runs (by the handler of the first
// line it delivers): forward, which once ended the wait at once, and back,
// which once sent lv_tick backwards. The steps stay under the session's
// silence limit, which does count wall-clock seconds.
TEST_F(WaitE2E, AStepOfTheSystemClockMovesNeitherTheDeadlineNorTheTick) {
  lv::SetWallClock(SteppedWallClock);
  for (int64_t step : {60000, -60000}) {
    SCOPED_TRACE(step);
    g_wallOffsetMs = 0;
    g_ticks = 0;
    g_stepMs = step;
    const uint64_t before = lv_tick();
    ASSERT_EQ(lv_wait(2000), 0);
    EXPECT_EQ(g_stepMs, 0) << "the clock was stepped during the wait";
    EXPECT_GE(g_ticks, 2) << "the wait went on after the step";
    EXPECT_GE(lv_tick(), before);
  }
}
