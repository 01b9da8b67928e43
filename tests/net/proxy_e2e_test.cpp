// Connections through proxies: real SOCKS5 and HTTP CONNECT proxies carry a
// login, a world entry and chat to a real lvserver; a hostile proxy shows
// the reason codes of every way a negotiation can go wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lvserver_process.h"
#include "net/tcp.h"
#include "proxy_servers.h"

using namespace lvtest;

namespace {

// Citizen numbers here match the owners the tests log in with: 2 for Alice, 3 for Bob, each with
// the privilege password given. Beta is the only world, and both of them enter it.
const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret

[citizen 3]
name = Bob
password = bob-secret

[world Beta]
)";

// Collects the text of every chat event, whichever instance received it. SetUp clears it, so a
// test sees only its own lines. A null message is stored as an empty string, so the vector never
// holds a null.
std::vector<std::string> g_chat;
void OnChat() {
  const char *text = lv_string(LV_CHAT_MESSAGE);
  g_chat.push_back(text ? text : "");
}

class ProxyE2E : public ::testing::Test {
 protected:
  // One lvserver serves the whole suite. If it does not print its start line, the start line is
  // shown and every test in the suite fails at this assertion.
  static void SetUpTestSuite() {
    server_ = new LvServerProcess(kConfig);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Each test initialises the library afresh and routes its debug lines into debug_. Failed
  // expectations print them through DebugText, which shows what the proxy negotiation saw.
  void SetUp() override {
    g_chat.clear();
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    lv_event_set(LV_EVENT_CHAT, OnChat);
    lv::SetDebugSink([this](const std::string &line) { debug_.push_back(line); });
  }
  // The proxy and its login are cleared explicitly before lv_term, so a proxy set by one test does
  // not carry into the next. The empty sink detaches the lambda that captures this fixture.
  void TearDown() override {
    lv_proxy_set(nullptr, 0);
    lv_proxy_set_login("", "");
    lv_term();
    lv::SetDebugSink({});
  }

  // Logs Alice in through whatever proxy is set, enters Beta, then (directly)
  // Bob, who must hear what Alice says.
  void LoginEnterAndChat(const char *host = "127.0.0.1") {
    // Alice's lv_create is the only connection that goes through the proxy. Her login, world entry
    // and state change all travel through it.
    lv_handle alice = nullptr;
    ASSERT_EQ(lv_create(host, server_->port(), &alice), 0);
    lv_int_set(LV_LOGIN_OWNER, 2);
    lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
    lv_string_set(LV_LOGIN_NAME, "Alice");
    ASSERT_EQ(lv_login(), 0);
    ASSERT_EQ(lv_enter("Beta"), 0);
    ASSERT_EQ(lv_state_change(), 0);

    // Turning the proxy off here leaves Alice's tunnelled connection as it is. Bob's connections,
    // opened after this line, go straight to the server.
    ASSERT_EQ(lv_proxy_set(nullptr, 0), 0);  // only connections opened later are direct
    lv_handle bob = nullptr;
    ASSERT_EQ(CreateAndLogin(server_->port(), 3, "bob-secret", "Bob", &bob), 0);
    ASSERT_EQ(lv_enter("Beta"), 0);
    ASSERT_EQ(lv_state_change(), 0);

    // CreateAndLogin made Bob the current instance. Alice must be made current again so that
    // lv_say speaks as her.
    lv_instance_set(alice);
    ASSERT_EQ(lv_say("through the proxy"), 0);
    EXPECT_TRUE(PumpUntil([] {
      for (const std::string &line : g_chat)
        if (line == "through the proxy") return true;
      return false;
    })) << "Bob never heard Alice";
  }

  // The reason of lv_create through the proxy now set.
  static int CreateThrough(const char *host = "127.0.0.1") {
    // The handle is thrown away. Only the reason code matters to the callers, which compare it
    // with an LV_RC_* value.
    lv_handle h = nullptr;
    return lv_create(host, server_->port(), &h);
  }

  std::string DebugText() const {
    std::string all;
    for (const std::string &line : debug_) all += line + "\n";
    return all;
  }

  static LvServerProcess *server_;
  std::vector<std::string> debug_;
};

LvServerProcess *ProxyE2E::server_ = nullptr;

TEST_F(ProxyE2E, SocksProxyWithoutLoginCarriesLoginEntryAndChat) {
  // Depends on the system's microsocks binary, so the test is skipped rather than failed when it
  // is absent.
  if (!ProgramInstalled("/usr/bin/microsocks")) GTEST_SKIP() << "microsocks is not installed (scripts/deps)";
  ProxyProcess socks;
  ASSERT_TRUE(socks.StartSocks());
  ASSERT_EQ(lv_proxy_set("socks5://127.0.0.1", socks.port()), 0);
  // The universe's name goes to the proxy, which resolves it.
  LoginEnterAndChat("localhost");
}

TEST_F(ProxyE2E, SocksProxyWithLogin) {
  if (!ProgramInstalled("/usr/bin/microsocks")) GTEST_SKIP() << "microsocks is not installed (scripts/deps)";
  ProxyProcess socks;
  ASSERT_TRUE(socks.StartSocks("keeper", "s0cks-pw"));
  // The scheme is matched without regard to case, and a trailing slash after the host is accepted.
  ASSERT_EQ(lv_proxy_set("SOCKS5://127.0.0.1/", socks.port()), 0);
  // With no login set, the proxy's demand for one gives AUTHENTICATION_REQUIRED. A wrong password
  // gives AUTHENTICATION_FAILED instead, so the two cases stay distinguishable.
  EXPECT_EQ(CreateThrough(), LV_RC_PROXY_AUTHENTICATION_REQUIRED) << DebugText();
  lv_proxy_set_login("keeper", "wrong");
  EXPECT_EQ(CreateThrough(), LV_RC_PROXY_AUTHENTICATION_FAILED) << DebugText();
  lv_proxy_set_login("keeper", "s0cks-pw");
  LoginEnterAndChat();
}

TEST_F(ProxyE2E, HttpProxyWithBasicAuthentication) {
  if (!ProgramInstalled("/usr/bin/tinyproxy")) GTEST_SKIP() << "tinyproxy is not installed (scripts/deps)";
  ProxyProcess http;
  // tinyproxy is told to allow CONNECT only to the ports named in lvserver's start line, which are
  // the universe port and Beta's world port.
  ASSERT_TRUE(http.StartHttp(ServerPorts(server_->startLine()), "keeper", "http-pw"));
  ASSERT_EQ(lv_proxy_set("http://127.0.0.1", http.port()), 0);
  EXPECT_EQ(CreateThrough(), LV_RC_PROXY_AUTHENTICATION_REQUIRED) << DebugText();
  lv_proxy_set_login("keeper", "wrong");
  EXPECT_EQ(CreateThrough(), LV_RC_PROXY_AUTHENTICATION_FAILED) << DebugText();
  // The UTF-16 form without a scheme selects HTTP CONNECT just as the plain form does. It replaces
  // the earlier setting, and the login set next applies to it.
  lv_proxy_setW(u"127.0.0.1", http.port());  // no prefix: HTTP CONNECT as well
  lv_proxy_set_login("keeper", "http-pw");
  LoginEnterAndChat();
}

TEST_F(ProxyE2E, HttpProxyRefusingThePortIsToldApartFromAnUnreachableUniverse) {
  if (!ProgramInstalled("/usr/bin/tinyproxy")) GTEST_SKIP() << "tinyproxy is not installed (scripts/deps)";
  ProxyProcess http;
  // Only port 443 is allowed, so tinyproxy refuses the CONNECT to the universe port with a 403.
  // The proxy address is given as an already resolved IPv4 address in network byte order.
  ASSERT_TRUE(http.StartHttp({443}));
  ASSERT_EQ(lv_proxy_set_resolved(htonl(INADDR_LOOPBACK), http.port()), 0);
  EXPECT_EQ(CreateThrough(), LV_RC_PROXY_REFUSED_CONNECTION);
  // The 403 status line shows up in the debug output. This confirms that the refusal came from the
  // proxy and not from an unreachable universe.
  EXPECT_NE(DebugText().find(" 403 "), std::string::npos) << DebugText();
}

TEST_F(ProxyE2E, SettingTheProxy) {
  // Each bad setting is rejected at once with its own code. These are a host that cannot be
  // resolved, a scheme with no host, ports 0 and 65536 outside 1..65535, and the broadcast address
  // 0xFFFFFFFF.
  EXPECT_EQ(lv_proxy_set("proxy.invalid", 8080), LV_RC_CANT_RESOLVE_PROXY_HOST);
  EXPECT_EQ(lv_proxy_set("socks5://", 1080), LV_RC_INVALID_ARGUMENT);
  EXPECT_EQ(lv_proxy_set("127.0.0.1", 0), LV_RC_INVALID_ARGUMENT);
  EXPECT_EQ(lv_proxy_set("127.0.0.1", 65536), LV_RC_INVALID_ARGUMENT);
  EXPECT_EQ(lv_proxy_set_resolved(0xFFFFFFFFu, 8080), LV_RC_INVALID_ARGUMENT);
  // Off again by an empty host, by null, by address 0: the universe is direct.
  for (int off = 0; off < 3; ++off) {
    // The proxy first points at a port where nothing listens. If turning it off failed, the
    // lv_create below would fail with NO_PROXY_HOST_AVAILABLE instead of connecting directly.
    ASSERT_EQ(lv_proxy_set("127.0.0.1", FreeLoopbackPort()), 0);
    // off 0 uses an empty host, off 1 a null UTF-16 host, and off 2 address 0. Each of them must
    // return 0 and disable the proxy.
    ASSERT_EQ(off == 0 ? lv_proxy_set("", 0) : off == 1 ? lv_proxy_setW(nullptr, 0) : lv_proxy_set_resolved(0, 0), 0);
    lv_handle h = nullptr;
    EXPECT_EQ(lv_create("127.0.0.1", server_->port(), &h), 0) << off;
    // Destroys the instance created in this round, so the next round starts without it.
    lv_destroy();
  }
  // The tunnel stays unavailable.
  EXPECT_EQ(lv_tunnel_set("127.0.0.1", 1), LV_RC_NOT_AVAILABLE);
}

TEST_F(ProxyE2E, NothingListensAtTheProxy) {
  // A closed port at the proxy gives a reason of its own. It is neither a timeout nor a universe
  // failure.
  ASSERT_EQ(lv_proxy_set("127.0.0.1", FreeLoopbackPort()), 0);
  EXPECT_EQ(CreateThrough(), LV_RC_NO_PROXY_HOST_AVAILABLE);
}

struct Misbehaviour {
  const char *what;
  bool socks;
  std::string answer;
  HostileProxy::After after;
  int reason;
};

// Concatenates times copies of line. The result is empty when times is 0 or negative.
std::string Repeat(const std::string &line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

TEST_F(ProxyE2E, HostileProxies) {
  using After = HostileProxy::After;
  // The SOCKS method answer that accepts, with no login. It is put in front of a case's answer so
  // that the case reaches the connect reply instead of failing at method selection.
  const std::string socksOk = std::string("\x05\x00", 2);
  // The 9 KiB case sends 92 filler lines of 10 + 90 + 2 = 102 bytes each. That is 9384 bytes, or
  // 9403 with the status line and the blank line, and all of it is valid header. The endless case
  // sends 9216 bytes with no line end at all. Both must fail on size rather than waiting for more
  // input.
  const Misbehaviour cases[] = {
      {"HTTP refuses", false, "HTTP/1.1 403 Forbidden\r\n\r\n", After::kClose, LV_RC_PROXY_REFUSED_CONNECTION},
      {"HTTP bad gateway", false, "HTTP/1.0 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", After::kStaySilent,
       LV_RC_PROXY_REFUSED_CONNECTION},
      {"HTTP garbage", false, "SSH-2.0-something\r\n", After::kStaySilent, LV_RC_INVALID_PROXY_RESPONSE},
      {"HTTP bad status", false, "HTTP/1.1 2x0 OK\r\n\r\n", After::kStaySilent, LV_RC_INVALID_PROXY_RESPONSE},
      {"HTTP 9 KiB of header", false,
       "HTTP/1.1 200 OK\r\n" + Repeat("X-Filler: " + std::string(90, 'f') + "\r\n", 92) + "\r\n", After::kStaySilent,
       LV_RC_PROXY_RESPONSE_TOO_LARGE},
      {"HTTP endless header", false, "HTTP/1.1 200 OK\r\n" + std::string(9216, 'x'), After::kStaySilent,
       LV_RC_PROXY_RESPONSE_TOO_LARGE},
      {"HTTP closes halfway", false, "HTTP/1.1 200 Conn", After::kClose, LV_RC_PROXY_CONNECTION_CLOSED},
      {"HTTP closes at once", false, "", After::kClose, LV_RC_PROXY_CONNECTION_CLOSED},
      {"HTTP wants a login", false, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", After::kClose,
       LV_RC_PROXY_AUTHENTICATION_REQUIRED},
      {"SOCKS garbage", true, "HTTP/1.1 400 Bad Request\r\n\r\n", After::kStaySilent, LV_RC_INVALID_PROXY_RESPONSE},
      {"SOCKS refuses", true, socksOk + std::string("\x05\x05\x00\x01\0\0\0\0\0\0", 10), After::kStaySilent,
       LV_RC_PROXY_REFUSED_CONNECTION},
      {"SOCKS not allowed", true, socksOk + std::string("\x05\x02\x00\x01\0\0\0\0\0\0", 10), After::kClose,
       LV_RC_PROXY_REFUSED_CONNECTION},
      {"SOCKS wants a login", true, std::string("\x05\xFF", 2), After::kClose, LV_RC_PROXY_AUTHENTICATION_REQUIRED},
      {"SOCKS method not offered", true, std::string("\x05\x02", 2), After::kStaySilent, LV_RC_INVALID_PROXY_RESPONSE},
      {"SOCKS closes halfway", true, socksOk + std::string("\x05\x00\x00", 3), After::kClose,
       LV_RC_PROXY_CONNECTION_CLOSED},
  };
  // Each case gets its own HostileProxy on a new port. SCOPED_TRACE names the case in any failure
  // inside the loop.
  for (const Misbehaviour &c : cases) {
    SCOPED_TRACE(c.what);
    HostileProxy proxy(c.answer, c.after);
    ASSERT_EQ(lv_proxy_set(c.socks ? "socks5://127.0.0.1" : "127.0.0.1", proxy.port()), 0);
    const auto start = std::chrono::steady_clock::now();
    // A case that stays silent after its answer still has to be decided by the bytes already sent.
    // The 8-second bound below catches a negotiation that waits instead.
    EXPECT_EQ(CreateThrough(), c.reason) << DebugText();
    // Every one of these is settled by what the proxy did, not by a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  }
}

TEST_F(ProxyE2E, HttpLoginRefusedTwiceAndTheNameGoesToTheProxy) {
  // The proxy answers every connection with a 407 and closes it. This lets the test count how the
  // library retries with a login.
  HostileProxy proxy("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n",
                     HostileProxy::After::kClose);
  // The host has no scheme, so this is HTTP CONNECT.
  ASSERT_EQ(lv_proxy_set("127.0.0.1", proxy.port()), 0);
  lv_proxy_set_login("keeper", "pw");
  // A name this machine cannot resolve is no obstacle: the proxy gets it.
  EXPECT_EQ(CreateThrough("universe.invalid"), LV_RC_PROXY_AUTHENTICATION_FAILED);
  // The first 407 causes exactly one more connection, this time carrying the login. The second 407
  // ends with AUTHENTICATION_FAILED instead of a third attempt.
  EXPECT_EQ(proxy.connections(), 2);  // asked again, with the login, on a new connection
  // rfind with start position 0 returns 0 only when the request begins with this text. So the
  // unresolved name and the server's port are the first thing the proxy receives.
  EXPECT_EQ(proxy.firstRequest().rfind("CONNECT universe.invalid:" + std::to_string(server_->port()) + " HTTP/1.1\r\n", 0),
            0u)
      << proxy.firstRequest();
}

TEST_F(ProxyE2E, SilentProxyTimesOutWithinTheConnectLimit) {
  // An empty answer with kStaySilent means the proxy accepts but never writes. The only way out
  // for the library is its own connect timeout, which the test requires within 12 seconds.
  HostileProxy proxy("", HostileProxy::After::kStaySilent);
  ASSERT_EQ(lv_proxy_set("socks5://127.0.0.1", proxy.port()), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CreateThrough(), LV_RC_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
}

}  // namespace
