// Losing connections end to end against a real lvserver on loopback: what a
// caller's disconnect handlers may do, when they run, how often, and what a
// lost world leaves behind.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>

#include "lvserver_process.h"
#include "offset_clock.h"
#include "net/session_engine.h"
#include "net/tcp.h"
#include "wire/message_catalog.h"

using namespace lvtest;

namespace {

const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret

[world Beta]

[world Closed]
enter_right = 3
)";

// A loopback port nobody listens on: bound, then closed again.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}


int g_universeDisconnects = 0, g_worldDisconnects = 0, g_worldEntries = 0;

class DisconnectE2E : public ::testing::Test {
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
    g_universeDisconnects = g_worldDisconnects = g_worldEntries = 0;
  }
  void TearDown() override {
    lv_term();
    lv::SetSecondsClock({});
  }
  static void CountDisconnects() {
    lv_event_set(LV_EVENT_UNIVERSE_DISCONNECT, [] { ++g_universeDisconnects; });
    lv_event_set(LV_EVENT_WORLD_DISCONNECT, [] { ++g_worldDisconnects; });
    lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, [] { ++g_worldEntries; });
  }
  static lv_handle Login() {
    lv_handle h = nullptr;
    EXPECT_EQ(CreateAndLogin(server_->port(), 2, "alice-secret", "Ann", &h), 0);
    return h;
  }
  static lv_handle Enter() {
    lv_handle h = Login();
    EXPECT_EQ(lv_enter("Beta"), 0);
    return h;
  }
  // Kills the server; the next send on a connection to it is answered by a
  // reset, and the one after that fails.
  static void KillServerAndProvokeResets() {
    server_->Stop(SIGKILL);
    EXPECT_EQ(lv_state_change(), 0);
    usleep(50 * 1000);
  }

  static LvServerProcess *server_;
};
LvServerProcess *DisconnectE2E::server_ = nullptr;

// ---- what a disconnect handler may do

enum class Action { kTerm, kDestroyAndCreate };
Action g_action;
int g_handlerRuns = 0;
bool g_inCall = false, g_ranInCall = false;
lv_handle g_created = nullptr;
int g_port = 0;

void ActOnDisconnect() {
  if (g_handlerRuns++ > 0) return;
  g_ranInCall = g_inCall;
  if (g_action == Action::kTerm) {
    lv_term();
    return;
  }
  lv_destroy();
  if (lv_create("127.0.0.1", g_port, &g_created) != 0) g_created = nullptr;
}

}  // namespace

// Each trigger raises (or must not raise) a disconnect event while a call is
// running; the handler then releases the instance the call is working on.
// Under the address sanitizer any use of the released instance is fatal.
TEST_F(DisconnectE2E, HandlersMayTerminateOrReplaceTheInstanceThatLostItsConnection) {
  struct Trigger {
    const char *what;
    // Prepares and runs the call, `g_inCall` set around the call proper;
    // returns its result.
    std::function<int()> call;
    int expected;           // the call's result
    bool raisedInCall;      // a waiting call may run the handler itself
    bool raisedLater;       // otherwise the next passes run it, or nothing does
  };
  int seq[3][3] = {};
  const Trigger triggers[] = {
      {"a synchronous enter the world refuses",
       [] {
         Login();
         g_inCall = true;
         return lv_enter("Closed");
       },
       LV_RC_NOT_WELCOME, true, false},
      {"a synchronous create to a closed port",
       [] {
         lv_handle h = nullptr;
         g_inCall = true;
         return lv_create("127.0.0.1", ClosedPort(), &h);
       },
       LV_RC_UNABLE_TO_CONTACT_UNIVERSE, false, false},
      {"a say on a reset connection",
       [] {
         Enter();
         KillServerAndProvokeResets();
         g_inCall = true;
         return lv_say("nobody hears this");
       },
       0, false, true},
      {"a query on a reset connection",
       [&] {
         Enter();
         lv_callback_set(LV_CALLBACK_QUERY, [](int) {});
         KillServerAndProvokeResets();
         g_inCall = true;
         return lv_query(0, 0, seq);
       },
       lv::kErrConnectionReset, false, true},
  };
  for (const Trigger &t : triggers) {
    for (Action action : {Action::kTerm, Action::kDestroyAndCreate}) {
      SCOPED_TRACE(std::string(t.what) + (action == Action::kTerm ? ", then lv_term" : ", then destroy and create"));
      ASSERT_EQ(lv_init(LV_BUILD), 0);
      g_action = action;
      g_handlerRuns = 0;
      g_inCall = g_ranInCall = false;
      g_created = nullptr;
      g_port = server_->port();
      lv_event_set(LV_EVENT_UNIVERSE_DISCONNECT, ActOnDisconnect);
      lv_event_set(LV_EVENT_WORLD_DISCONNECT, ActOnDisconnect);
      int rc = t.call();
      g_inCall = false;
      EXPECT_EQ(rc, t.expected);
      EXPECT_EQ(g_handlerRuns, t.raisedInCall ? 1 : 0) << "handlers run only inside calls that wait";
      if (t.raisedLater) {
        EXPECT_EQ(lv_say("again"), LV_RC_NO_CONNECTION) << "the failed connection is down at once";
        ASSERT_TRUE(server_->Start()) << server_->startLine();
        EXPECT_TRUE(PumpUntil([] { return g_handlerRuns > 0 || lv_wait(0) == LV_RC_NOT_INITIALIZED; }, 5));
        EXPECT_EQ(g_handlerRuns, 1);
        EXPECT_FALSE(g_ranInCall);
      }
      if (g_handlerRuns > 0 && action == Action::kTerm) {
        EXPECT_EQ(lv_instance(), nullptr);
        EXPECT_EQ(lv_wait(0), LV_RC_NOT_INITIALIZED);
      }
      if (g_handlerRuns > 0 && action == Action::kDestroyAndCreate) {
        ASSERT_NE(g_created, nullptr);
        EXPECT_EQ(lv_instance(), g_created);
        EXPECT_EQ(lv_wait(0), 0);
      }
      // Whatever is left to report must find the instances sound.
      for (int i = 0; i < 3; ++i) lv_wait(0);
      lv_term();
    }
  }
}

namespace {
int g_createCallbacks = 0, g_createRc = -1;
}  // namespace

TEST_F(DisconnectE2E, AnAsynchronousCreateThatCannotConnectEndsWithItsCallback) {
  UseOffsetClock();
  CountDisconnects();
  g_createCallbacks = 0;
  g_createRc = -1;
  lv_callback_set(LV_CALLBACK_CREATE, [](int rc) {
    ++g_createCallbacks;
    g_createRc = rc;
  });
  lv_handle h = nullptr;
  ASSERT_EQ(lv_create("127.0.0.1", ClosedPort(), &h), 0);
  EXPECT_EQ(g_createCallbacks, 0) << "not from inside lv_create";
  ASSERT_TRUE(PumpUntil([] { return g_createCallbacks > 0; }, 5));
  EXPECT_EQ(g_createRc, LV_RC_UNABLE_TO_CONTACT_UNIVERSE);
  // Nothing tries again, nothing is reported as lost.
  for (int i = 0; i < 5; ++i) {
    g_clockOffset += 10;
    lv_wait(20);
  }
  EXPECT_EQ(g_createCallbacks, 1);
  EXPECT_EQ(g_universeDisconnects, 0);
}

TEST_F(DisconnectE2E, OneUniverseDisconnectPerLossHoweverManyReconnectsFail) {
  UseOffsetClock();
  CountDisconnects();
  Enter();
  for (int loss = 1; loss <= 2; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss));
    server_->Stop(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return g_universeDisconnects >= loss; }, 5));
    // The watchdog tries every 9 seconds; every attempt is refused.
    for (int attempt = 0; attempt < 4; ++attempt) {
      g_clockOffset += 10;
      lv_wait(50);
    }
    EXPECT_EQ(g_universeDisconnects, loss);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
    const int entries = g_worldEntries;
    ASSERT_TRUE(AdvanceUntil([&] { return g_worldEntries > entries; }, 10)) << "back in the world";
    EXPECT_EQ(g_universeDisconnects, loss);
  }
}

namespace {
int g_cellResults = 0;
}  // namespace

// A cell iteration whose reply never comes (the world went away first) must
// not block the next one for the life of the instance.
TEST_F(DisconnectE2E, ACellIterationPendingWhenTheWorldGoesIsForgotten) {
  UseOffsetClock();
  CountDisconnects();
  // The iteration goes out just before the world goes away (leaving), or to
  // a world that is already gone (its server killed), so no reply can end it.
  const struct {
    const char *how;
    std::function<void()> before, drop;
    std::function<bool()> back;
  } cases[] = {
      {"left and entered again", [] {}, [] { EXPECT_EQ(lv_exit(), 0); }, [] { return lv_enter("Beta") == 0; }},
      {"lost and entered again by the watchdog", [] { server_->Stop(SIGKILL); },
       [] { EXPECT_TRUE(PumpUntil([] { return g_worldDisconnects > 0; }, 5)); },
       [] {
         const int entries = g_worldEntries;
         return server_->Start() && AdvanceUntil([&] { return g_worldEntries > entries; }, 10);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    CountDisconnects();
    g_worldDisconnects = 0;
    g_cellResults = 0;
    lv_callback_set(LV_CALLBACK_CELL_RESULT, [](int) { ++g_cellResults; });
    Enter();
    lv_int_set(LV_CELL_ITERATOR, 0);
    c.before();
    ASSERT_EQ(lv_cell_next(), 0);
    EXPECT_EQ(lv_cell_next(), LV_RC_QUERY_IN_PROGRESS);
    c.drop();
    ASSERT_TRUE(c.back());
    EXPECT_EQ(lv_cell_next(), 0);
    EXPECT_TRUE(PumpUntil([] { return g_cellResults > 0; }));
    lv_term();
  }
}

TEST_F(DisconnectE2E, SendingOnAConnectionThatIsNotUpIsRefusedWithNotConnected) {
  lv_handle h = Login();
  lv::CSessionEngine *engine = lv::CSessionEngine::Of(*lv::CLVSDK::FromHandle(h));
  ASSERT_NE(engine, nullptr);
  const struct {
    const char *when;
    std::function<void()> before;
  } cases[] = {
      {"before any world was entered", [] {}},
      {"after leaving the world", [] {
         ASSERT_EQ(lv_enter("Beta"), 0);
         ASSERT_EQ(lv_exit(), 0);
       }},
  };
  for (const auto &c : cases) {
    c.before();
    lv::CLVPacket say(lv::wire::MSG_SAY);
    say.AddString(lv::wire::var::kChatMessage, "into the void");
    EXPECT_EQ(engine->SendWorld(say), lv::kErrNotConnected) << c.when;
  }
}
