// Sessions end to end against a real lvserver on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <ctime>

#include <string>
#include <vector>

#include "lvserver_process.h"
#include "offset_clock.h"
#include "tcp_relay.h"
#include "net/session_engine.h"
#include "net/tcp.h"

using namespace lvtest;

namespace {

// Dora is disabled, so her login is refused with CITIZEN_DISABLED. Closed admits only citizen 3,
// so Alice gets NOT_WELCOME there. Citizens 2 and 3 are caretakers of Beta, which lets them send
// console messages and teleports. Avatars sets enable_cav and names no object path.
const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret

[citizen 3]
name = Bob
password = bob-secret

[citizen 4]
name = Dora
password = dora-secret
enabled = no

[citizen 5]
name = Eve
password = eve-secret

[world Beta]
caretakers = 2, 3

[world Closed]
enter_right = 3

[world Avatars]
enable_cav = 32
)";

// One event as some instance saw it. text is filled only for chat. session comes from the chat for
// chat events and from the avatar otherwise. type is read for every event but only compared for
// chat.
struct Seen {
  lv_handle instance;
  int event;
  std::string name;
  std::string text;
  int session;
  int type;
};
std::vector<Seen> g_seen;

// The handlers run with the receiving instance current, so lv_instance() tells which bot heard the
// event. Null strings are stored as empty.
void Record(int event) {
  const char *name = lv_string(LV_AVATAR_NAME);
  const char *text = event == LV_EVENT_CHAT ? lv_string(LV_CHAT_MESSAGE) : "";
  int session = event == LV_EVENT_CHAT ? lv_int(LV_CHAT_SESSION) : lv_int(LV_AVATAR_SESSION);
  g_seen.push_back({lv_instance(), event, name ? name : "", text ? text : "", session, lv_int(LV_CHAT_TYPE)});
}
void OnAdd() { Record(LV_EVENT_AVATAR_ADD); }
void OnChange() { Record(LV_EVENT_AVATAR_CHANGE); }
void OnDelete() { Record(LV_EVENT_AVATAR_DELETE); }
void OnChat() { Record(LV_EVENT_CHAT); }
void OnWorldDisconnect() { Record(LV_EVENT_WORLD_DISCONNECT); }

// An empty name or text matches any value, so callers can test just the instance and the event.
bool SawEvent(lv_handle who, int event, const std::string &name = "", const std::string &text = "") {
  for (const Seen &s : g_seen)
    if (s.instance == who && s.event == event && (name.empty() || s.name == name) && (text.empty() || s.text == text))
      return true;
  return false;
}

class SessionE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new LvServerProcess(kConfig);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Every test starts from a fresh library with all five recording handlers installed, and with
  // the events of earlier tests cleared.
  void SetUp() override {
    g_seen.clear();
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    lv_event_set(LV_EVENT_AVATAR_ADD, OnAdd);
    lv_event_set(LV_EVENT_AVATAR_CHANGE, OnChange);
    lv_event_set(LV_EVENT_AVATAR_DELETE, OnDelete);
    lv_event_set(LV_EVENT_CHAT, OnChat);
    lv_event_set(LV_EVENT_WORLD_DISCONNECT, OnWorldDisconnect);
  }
  void TearDown() override {
    lv_term();
    // Removes the offset clock some tests install, so the next test runs on real time again.
    lv::SetSecondsClock({});
  }

  // Creates an instance and logs it in; the result of lv_login.
  int Login(lv_handle *h, int owner, const char *password, const char *name) {
    return CreateAndLogin(server_->port(), owner, password, name, h);
  }
  // EXPECT rather than ASSERT lets a failed step still return the handle. Every bot stands at z
  // 100 and differs only in x.
  lv_handle Enter(int owner, const char *password, const char *name, int x = 0) {
    lv_handle h = nullptr;
    EXPECT_EQ(Login(&h, owner, password, name), 0) << name;
    EXPECT_EQ(lv_enter("Beta"), 0) << name;
    lv_int_set(LV_MY_X, x);
    lv_int_set(LV_MY_Z, 100);
    EXPECT_EQ(lv_state_change(), 0);
    return h;
  }

  static LvServerProcess *server_;
};
LvServerProcess *SessionE2E::server_ = nullptr;

}  // namespace

TEST_F(SessionE2E, TwoInstancesSeeArrivalsChatWhispersAndDepartures) {
  lv_handle a = Enter(2, "alice-secret", "Ann", 100);
  lv_handle b = Enter(3, "bob-secret", "Ben", 200);
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_AVATAR_ADD) && SawEvent(b, LV_EVENT_AVATAR_ADD); }))
      << "arrivals";
  // The session that Ann's instance saw arrive is Ben's. It must be non-zero to count as a real
  // session.
  int benSession = 0;
  for (const Seen &s : g_seen)
    if (s.instance == a && s.event == LV_EVENT_AVATAR_ADD) benSession = s.session;
  ASSERT_NE(benSession, 0);

  lv_instance_set(b);
  // Moving Ben to x 900 is what makes Ann's instance receive the AVATAR_CHANGE checked below.
  lv_int_set(LV_MY_X, 900);
  ASSERT_EQ(lv_state_change(), 0);
  ASSERT_EQ(lv_say("hello there"), 0);
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_CHAT, "", "hello there"); })) << "chat";
  EXPECT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_AVATAR_CHANGE); })) << "movement";

  int annSession = 0;
  for (const Seen &s : g_seen)
    if (s.instance == b && s.event == LV_EVENT_AVATAR_ADD) annSession = s.session;
  lv_instance_set(b);
  ASSERT_EQ(lv_whisper(annSession, "psst"), 0);
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_CHAT, "", "psst"); })) << "whisper";
  int sayType = -1, whisperType = -1;
  for (const Seen &s : g_seen) {
    if (s.instance == a && s.text == "hello there") sayType = s.type;
    if (s.instance == a && s.text == "psst") whisperType = s.type;
  }
  // Say and whisper must differ by chat type, since both reached the same instance.
  EXPECT_NE(sayType, whisperType);

  lv_instance_set(b);
  ASSERT_EQ(lv_exit(), 0);
  EXPECT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_AVATAR_DELETE); })) << "departure";
  // Ben is still the current instance. After lv_exit he has no world connection, so lv_say is
  // refused locally.
  EXPECT_EQ(lv_say("after leaving"), LV_RC_NO_CONNECTION);
}

TEST_F(SessionE2E, LoginRefusals) {
  const struct {
    int owner;
    const char *password;
    const char *name;
    int rc;
  } cases[] = {
      {2, "wrong-password", "Ann", LV_RC_INVALID_PASSWORD},
      {99, "whatever1", "Ann", LV_RC_NO_SUCH_CITIZEN},
      {4, "dora-secret", "Dee", LV_RC_CITIZEN_DISABLED},
      {2, "alice-secret", "A123456789012345678901", LV_RC_NAME_TOO_LONG},
      {2, "alice-secret", "A", LV_RC_NAME_TOO_SHORT},
      {2, "alice-secret", "[Ann]", LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR},
      {2, "abc", "Ann", LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT},
      {0, "alice-secret", "Ann", LV_RC_NUMBER_OUT_OF_RANGE},
  };
  // After each refusal no session may remain. lv_destroy removes the instance, so every case logs
  // in from a new one.
  for (const auto &c : cases) {
    lv_handle h = nullptr;
    EXPECT_EQ(Login(&h, c.owner, c.password, c.name), c.rc) << c.name << " " << c.owner;
    EXPECT_EQ(lv_session(), 0);
    lv_destroy();
  }
  lv_handle ok = nullptr;
  // The refused name has 22 characters, this one 20. So the length limit lies somewhere from 20 to
  // 21.
  EXPECT_EQ(Login(&ok, 2, "alice-secret", "A1234567890123456789"), 0);  // 20 characters pass
  EXPECT_NE(lv_session(), 0);
}

TEST_F(SessionE2E, WorldRefusals) {
  lv_handle h = nullptr;
  ASSERT_EQ(Login(&h, 2, "alice-secret", "Ann"), 0);
  // The refused entries leave Ann outside any world, so speaking fails. Entering Beta afterwards
  // still works.
  EXPECT_EQ(lv_enter("Nowhere"), LV_RC_NO_SUCH_WORLD);
  EXPECT_EQ(lv_enter("Closed"), LV_RC_NOT_WELCOME);
  EXPECT_EQ(lv_say("x"), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_enter("Beta"), 0);
}

// -1 marks a callback that has not fired yet, since every real result is 0 or a code.
static int g_loginRc = -1, g_enterRc = -1, g_addressRc = -1;

TEST_F(SessionE2E, CallbackFormsGiveTheSameResults) {
  lv_callback_set(LV_CALLBACK_LOGIN, [](int rc) { g_loginRc = rc; });
  lv_callback_set(LV_CALLBACK_ENTER, [](int rc) { g_enterRc = rc; });
  lv_callback_set(LV_CALLBACK_ADDRESS, [](int rc) { g_addressRc = rc; });
  g_loginRc = g_enterRc = g_addressRc = -1;
  lv_handle h = nullptr;
  // With the login callback set, lv_login returns 0 at once. The refusal arrives only through the
  // callback while lv_wait is pumped.
  ASSERT_EQ(Login(&h, 2, "wrong-password", "Ann"), 0);
  ASSERT_TRUE(PumpUntil([] { return g_loginRc != -1; }));
  EXPECT_EQ(g_loginRc, LV_RC_INVALID_PASSWORD);

  g_loginRc = -1;
  // The same instance stays current, so a second lv_login with the right password retries on it.
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
  ASSERT_EQ(lv_login(), 0);
  ASSERT_TRUE(PumpUntil([] { return g_loginRc != -1; }));
  EXPECT_EQ(g_loginRc, 0);
  ASSERT_EQ(lv_enter("Beta"), 0);
  ASSERT_TRUE(PumpUntil([] { return g_enterRc != -1; }));
  EXPECT_EQ(g_enterRc, 0);
  // Asks for the address of the bot's own session. Its result comes through the address callback.
  ASSERT_EQ(lv_address(lv_session()), 0);
  ASSERT_TRUE(PumpUntil([] { return g_addressRc != -1; }));
  EXPECT_EQ(g_addressRc, 0);
}

TEST_F(SessionE2E, SynchronousAddress) {
  lv_handle a = Enter(2, "alice-secret", "Ann");
  lv_handle b = Enter(3, "bob-secret", "Ben");
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(b, LV_EVENT_AVATAR_ADD); }));
  int annSession = 0;
  for (const Seen &s : g_seen)
    if (s.instance == b && s.event == LV_EVENT_AVATAR_ADD) annSession = s.session;
  lv_instance_set(b);
  // Without an address callback, lv_address waits and fills the avatar fields before it returns.
  ASSERT_EQ(lv_address(annSession), 0);
  EXPECT_EQ(lv_int(LV_AVATAR_SESSION), annSession);
  // 0x0100007F holds the bytes 127, 0, 0, 1 from lowest to highest. That is the loopback address
  // kept in network byte order.
  EXPECT_EQ(static_cast<uint32_t>(lv_int(LV_AVATAR_ADDRESS)), 0x0100007Fu);
  (void)a;
}

TEST_F(SessionE2E, SayRateLimit) {
  Enter(2, "alice-secret", "Ann");
  int refused = 0;
  // 101 lines are sent back to back. At most one may be refused, since the window may restart
  // during the burst.
  for (int i = 0; i < 101; ++i)
    if (lv_say("line") == LV_RC_NOT_YET) ++refused;
  // The window restarts once more than a second has passed, so at most the
  // 101st line inside one window is refused.
  EXPECT_LE(refused, 1);
  uint64_t start = lv_tick();
  int rc = 0;
  // The loop stops at 300 lines or 900 ms, whichever comes first, so the burst stays inside one
  // window and must hit NOT_YET.
  for (int i = 0; i < 300 && rc == 0 && lv_tick() - start < 900; ++i) rc = lv_say("more");
  EXPECT_EQ(rc, LV_RC_NOT_YET);
  // Whispers are limited in a window of their own, so one is still accepted right after says were
  // refused.
  EXPECT_EQ(lv_whisper(1, "whispers have their own window"), 0);
}

namespace {
int g_worldAttributes = 0;
}  // namespace

TEST_F(SessionE2E, SilentServerIsDroppedAndTheWatchdogEntersAgain) {
  UseOffsetClock();
  g_worldAttributes = 0;
  lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, [] { ++g_worldAttributes; });
  lv_handle a = Enter(2, "alice-secret", "Ann");
  // Entering delivered at least one world-attributes event before Enter returned. A later rise in
  // the count marks a new entry.
  int entries = g_worldAttributes;
  ASSERT_GE(entries, 1);
  // The session clock jumps past the silence limit in one step, so the drop comes from the clock
  // and not from waiting in real time.
  g_clockOffset += 92;  // nothing heard for 92 seconds
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_WORLD_DISCONNECT); }, 5));
  // 11-second steps with at most 40 of them move the clock up to 440 seconds while pumping, enough
  // for the watchdog to log in and enter again.
  EXPECT_TRUE(AdvanceUntil([&] { return g_worldAttributes > entries && lv_session() != 0; }, 11))
      << "re-entered by the watchdog";
  EXPECT_EQ(lv_say("back again"), 0);
}

TEST_F(SessionE2E, RestartedServerIsReconnectedAndReentered) {
  UseOffsetClock();
  g_worldAttributes = 0;
  lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, [] { ++g_worldAttributes; });
  lv_handle a = Enter(2, "alice-secret", "Ann");
  int entries = g_worldAttributes;
  // SIGKILL closes the server's sockets without any goodbye. Start later reuses the same port, so
  // the library's reconnection finds the new server.
  server_->Stop(SIGKILL);
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(a, LV_EVENT_WORLD_DISCONNECT); }, 5));
  // Between the drop and the reconnection, the library refuses to send.
  EXPECT_EQ(lv_say("nobody hears this"), LV_RC_NO_CONNECTION);
  ASSERT_TRUE(server_->Start()) << server_->startLine();
  EXPECT_TRUE(AdvanceUntil([&] { return g_worldAttributes > entries; }, 11)) << "re-entered after the restart";
  EXPECT_NE(lv_session(), 0);
  EXPECT_EQ(lv_say("back again"), 0);
}

static int g_universeDisconnects = 0;

TEST_F(SessionE2E, GarbageMidStreamFailsCleanlyAndRecovers) {
  UseOffsetClock();
  // The bot connects to the relay's port instead of the server's. This lets the test corrupt or
  // hold the traffic.
  TcpRelay relay(server_->port());
  g_worldAttributes = 0;
  g_universeDisconnects = 0;
  lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, [] { ++g_worldAttributes; });
  lv_event_set(LV_EVENT_UNIVERSE_DISCONNECT, [] { ++g_universeDisconnects; });
  lv_handle h = nullptr;
  ASSERT_EQ(lv_create("127.0.0.1", relay.port(), &h), 0);
  lv_int_set(LV_LOGIN_OWNER, 2);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
  lv_string_set(LV_LOGIN_NAME, "Ann");
  ASSERT_EQ(lv_login(), 0);
  ASSERT_EQ(lv_enter("Beta"), 0);
  // The count after the first entry. Only entries made after recovery raise it above this value.
  int entries = g_worldAttributes;

  relay.Corrupt();
  // With an enter callback set, lv_enter returns without waiting for the corrupted reply. The
  // failure then shows only as a disconnect.
  lv_callback_set(LV_CALLBACK_ENTER, [](int) {});
  ASSERT_EQ(lv_enter("Beta"), 0);  // its lookup reply arrives corrupted
  // A frame that never completes is dropped by the silence rule at the latest.
  EXPECT_TRUE(AdvanceUntil([] { return g_universeDisconnects > 0; }, 30)) << "the corrupted stream is dropped";
  EXPECT_TRUE(AdvanceUntil([&] { return g_worldAttributes > entries && lv_session() != 0; }, 11))
      << "logged in and entered again through the watchdog";
  // At least two connections went through the relay, so recovery reconnected instead of reusing
  // the broken stream.
  EXPECT_GE(relay.connections(), 2);
}

TEST_F(SessionE2E, AReplyArrivingAfterItsWaitGaveUpAnswersNoLaterWait) {
  TcpRelay relay(server_->port());
  lv_handle h = nullptr;
  ASSERT_EQ(lv_create("127.0.0.1", relay.port(), &h), 0);
  lv_int_set(LV_LOGIN_OWNER, 2);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
  lv_string_set(LV_LOGIN_NAME, "Late");
  // The sleep hook is a no-op, so a wait that gets no reply reaches its step limit at once.
  ASSERT_EQ(lv_login(), 0);
  // Waits count their steps without sleeping, so giving up is quick.
  lv::CSessionEngine::SetSleepHook([](int) {});

  relay.Hold(true);
  // While the relay holds traffic, the reply for citizen 3 cannot arrive in time, and the wait
  // gives up.
  EXPECT_EQ(lv_citizen_attributes_by_number(3), LV_RC_TIMEOUT);
  relay.Hold(false);
  // Pumping after the release delivers the late reply to the instance's citizen fields without any
  // wait asking for it.
  ASSERT_TRUE(PumpUntil([] {
    const char *name = lv_string(LV_CITIZEN_NAME);
    return name != nullptr && std::string(name) == "Bob";
  })) << "the late reply arrives between waits";

  relay.Hold(true);
  // The wait for citizen 4 must time out. If it took the earlier reply, citizen 3's data would
  // pass as citizen 4's.
  EXPECT_EQ(lv_citizen_attributes_by_number(4), LV_RC_TIMEOUT) << "the stale reply must not answer this wait";
  relay.Hold(false);
  lv::CSessionEngine::SetSleepHook({});
}

// The last line the server logged for a message type received from a client.
static std::string LastReceived(const std::string &log, const std::string &message) {
  // Lines logged for client messages contain " in ". When several lines match, the last one wins.
  std::string found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" in ") != std::string::npos && line.find(message) != std::string::npos) found = line;
  return found;
}

TEST_F(SessionE2E, ChatAndPresenceRequestRules) {
  lv_handle h = nullptr;
  ASSERT_EQ(Login(&h, 5, "eve-secret", "Eve"), 0);
  // Logged in but not yet in a world, so chat and state changes are refused locally.
  EXPECT_EQ(lv_say("before entering"), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_state_change(), LV_RC_NO_CONNECTION);
  ASSERT_EQ(lv_enter("Beta"), 0);

  // Each call runs in order while the array is built, and only its code is kept. The listen call
  // therefore goes out before the state changes below.
  const struct {
    const char *what;
    int rc;
    int expected;
  } codes[] = {
      {"channel 3", lv_say_channel("x", 3), LV_RC_INVALID_ARGUMENT},
      {"global channel without owner 1", lv_say_channel("x", 0x1000000), LV_RC_INVALID_ARGUMENT},
      {"channel 0 means 1", lv_say_channel("channel zero", 0), 0},
      {"empty say", lv_say(""), LV_RC_MESSAGE_LENGTH_BAD},
      {"empty whisper", lv_whisper(1, nullptr), LV_RC_MESSAGE_LENGTH_BAD},
      {"console without text", lv_console_message(0), LV_RC_MESSAGE_LENGTH_BAD},
      {"avatar set without caretaker", lv_avatar_set(1), LV_RC_UNAUTHORIZED},
      {"avatar location without caretaker", lv_avatar_location(0, 1, "x"), LV_RC_UNAUTHORIZED},
      {"url click without url", lv_url_click(nullptr), LV_RC_INVALID_ARGUMENT},
      {"url click of 3002 bytes", lv_url_click(std::string(3002, 'u').c_str()), 0},
      {"url click of 3003 bytes", lv_url_click(std::string(3003, 'u').c_str()), LV_RC_INVALID_ARGUMENT},
      {"listen", lv_listen(static_cast<int>(0xFFFFFFFF)), 0},
  };
  for (const auto &c : codes) EXPECT_EQ(c.rc, c.expected) << c.what;

  for (int a : {LV_MY_X, LV_MY_Y, LV_MY_Z, LV_MY_YAW, LV_MY_PITCH, LV_MY_TYPE, LV_MY_GESTURE, LV_MY_ZONE, LV_MY_STATE})
    lv_int_set(a, 0);
  ASSERT_EQ(lv_state_change(), 0);
  // Bots may not take type 65535. The state change still succeeds but resets the type to 0.
  lv_int_set(LV_MY_TYPE, 65535);  // not for bots
  ASSERT_EQ(lv_state_change(), 0);
  EXPECT_EQ(lv_int(LV_MY_TYPE), 0);

  // The state changes travel behind the listen on the same connection: wait
  // until the server has read the last of them too.
  ASSERT_TRUE(PumpUntil([&] {
    std::string log = server_->Log();
    std::size_t listen = log.rfind("MSG_LISTEN(211)"), state = log.rfind("MSG_STATE_CHANGE(74)");
    return listen != std::string::npos && state != std::string::npos && state > listen;
  }));
  std::string log = server_->Log();
  // 499 is 0x1F3, so the all-bits listen request went out reduced to those bits in the logged
  // field 376.
  EXPECT_NE(LastReceived(log, "MSG_LISTEN(211)").find("376=499"), std::string::npos) << "0x1F3";
  // Channel 0 was sent as channel 1.
  EXPECT_NE(LastReceived(log, "channel zero").find("376=1"), std::string::npos);
  std::string state = LastReceived(log, "MSG_STATE_CHANGE(74)");
  // Nothing follows the message number on the log line, so a state change with every field at 0
  // carried no variables.
  EXPECT_EQ(state.substr(state.find("(74)")), "(74)") << "no variables when everything is 0";
}

namespace {
std::string g_console;
int g_teleportX = 0;
std::string g_teleportWorld;
}  // namespace

TEST_F(SessionE2E, ConsoleMessagesAndTeleportsArrive) {
  // These handlers run on Ben's instance, which receives the console message and the teleport.
  lv_event_set(LV_EVENT_CONSOLE_MESSAGE, [] { g_console = lv_string(LV_CONSOLE_MESSAGE); });
  lv_event_set(LV_EVENT_TELEPORT, [] {
    g_teleportX = lv_int(LV_TELEPORT_X);
    g_teleportWorld = lv_string(LV_TELEPORT_WORLD);
  });
  g_console.clear();
  g_teleportX = 0;
  // Ann, citizen 2, is a caretaker of Beta, which console messages and teleports to another
  // session need.
  lv_handle caretaker = Enter(2, "alice-secret", "Ann");
  lv_handle visitor = Enter(3, "bob-secret", "Ben");
  ASSERT_TRUE(PumpUntil([&] { return SawEvent(caretaker, LV_EVENT_AVATAR_ADD); }));
  int benSession = 0;
  for (const Seen &s : g_seen)
    if (s.instance == caretaker && s.event == LV_EVENT_AVATAR_ADD) benSession = s.session;

  lv_instance_set(caretaker);
  // The message, its colour and the teleport target are set on the caretaker's instance before
  // each call reads them.
  lv_string_set(LV_CONSOLE_MESSAGE, "Welcome to the console");
  lv_int_set(LV_CONSOLE_RED, 255);
  ASSERT_EQ(lv_console_message(benSession), 0);
  lv_string_set(LV_TELEPORT_WORLD, "Beta");
  lv_int_set(LV_TELEPORT_X, 12345);
  ASSERT_EQ(lv_teleport(benSession), 0);
  EXPECT_TRUE(PumpUntil([] { return g_console == "Welcome to the console"; })) << "console message";
  EXPECT_TRUE(PumpUntil([] { return g_teleportX == 12345; })) << "teleport";
  EXPECT_EQ(g_teleportWorld, "Beta");
  (void)visitor;
}

// A world that names no object server gets the library's default location,
// so a custom avatar the world allows its bots is not refused for want of
// an object path.
TEST_F(SessionE2E, AWorldWithoutAnObjectPathGetsTheDefaultOne) {
  lv_handle h = nullptr;
  ASSERT_EQ(Login(&h, 2, "alice-secret", "Ann"), 0);
  ASSERT_EQ(lv_enter("Avatars"), 0);
  // Avatars names no object path, so the library fills in its default, and that default is not
  // empty.
  EXPECT_STREQ(lv_string(LV_WORLD_OBJECT_PATH), LV_DEFAULT_OBJECT_PATH);
  EXPECT_STRNE(LV_DEFAULT_OBJECT_PATH, "");
  EXPECT_EQ(lv_int(LV_WORLD_ENABLE_CAV), 32);  // bots may wear one
  // 0xFFFD stays set after the state change in this world, where Beta's rule reset 65535 to 0.
  lv_int_set(LV_MY_TYPE, 0xFFFD);
  ASSERT_EQ(lv_state_change(), 0);
  EXPECT_EQ(lv_int(LV_MY_TYPE), 0xFFFD);
}
