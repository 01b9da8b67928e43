// The bot through a proxy: it logs in, enters its world and answers chat
// through each real proxy kind, and a start the proxy spoils names the proxy
// and the reason.
#include <cstdlib>

#include "engine/engine_world.h"
#include "net/proxy_servers.h"

namespace {

using enginetest::EngineWorld;
using lvtest::ProgramInstalled;
using lvtest::ProxyProcess;

class ProxyWorld : public EngineWorld {
 protected:
  void TearDown() override {
    unsetenv(CIniData::kProxyPasswordVariable);
    lv_proxy_set(nullptr, 0);
    EngineWorld::TearDown();
  }
  void UseProxy(const char* kind, int port, const char* user = "", const char* password = "") {
    Ini().proxyKind.Set(kind);
    Ini().proxyHost.Set("127.0.0.1");
    Ini().proxyPort.Set(port);
    Ini().proxyUser.Set(user);
    Ini().proxyPassword.Set(password);
  }
  // The bot is in Beta through the proxy; a visitor who comes directly is
  // greeted and answered.
  void StartAndChat() {
    StartBot();
    if (HasFatalFailure()) return;
    lv_proxy_set(nullptr, 0);  // the visitor connects directly
    Mark();
    lv_handle rob = Actor("Rob", 2, "alice-pw");
    Say(rob, "Hi Corvane");
    EXPECT_TRUE(BotSaid("Hi [Rob]"));
    lv_instance_set(rob);
    lv_destroy();
    Bot().Stop();
  }
};

TEST_F(ProxyWorld, BotEntersThroughEachRealProxy) {
  if (!ProgramInstalled("/usr/bin/microsocks") || !ProgramInstalled("/usr/bin/tinyproxy"))
    GTEST_SKIP() << "microsocks or tinyproxy is not installed (scripts/deps)";
  Boot();
  {
    SCOPED_TRACE("SOCKS5 without a login");
    ProxyProcess socks;
    ASSERT_TRUE(socks.StartSocks());
    UseProxy("socks5", socks.port());
    StartAndChat();
  }
  {
    SCOPED_TRACE("SOCKS5 with a login, the password from the environment");
    ProxyProcess socks;
    ASSERT_TRUE(socks.StartSocks("keeper", "from-env"));
    UseProxy("SOCKS5", socks.port(), "keeper", "not-this-one");
    setenv(CIniData::kProxyPasswordVariable, "from-env", 1);
    StartAndChat();
    unsetenv(CIniData::kProxyPasswordVariable);
  }
  {
    SCOPED_TRACE("HTTP CONNECT with Basic authentication");
    ProxyProcess http;
    ASSERT_TRUE(http.StartHttp(lvtest::ServerPorts(server_->startLine()), "keeper", "http-pw"));
    UseProxy("http", http.port(), "keeper", "http-pw");
    StartAndChat();
  }
}

TEST_F(ProxyWorld, FailedStartNamesTheProxyAndTheReason) {
  if (!ProgramInstalled("/usr/bin/microsocks")) GTEST_SKIP() << "microsocks is not installed (scripts/deps)";
  Boot();
  ProxyProcess socks;
  ASSERT_TRUE(socks.StartSocks("keeper", "s0cks"));
  const std::string proxy = "socks5://127.0.0.1:" + std::to_string(socks.port());
  struct Case {
    const char* user;
    const char* password;
    const char* reason;
    const char* hint;
  };
  const Case cases[] = {
      {"", "", "(reason: proxy authentication required)", "asks for a login"},
      {"keeper", "wrong", "(reason: proxy authentication failed)", "refused the login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    UseProxy("socks5", socks.port(), c.user, c.password);
    EXPECT_FALSE(Bot().Start());
    ASSERT_FALSE(host_.errors.empty());
    const std::string& error = host_.errors.back();
    EXPECT_NE(error.find("Unable to create bot instance " + std::string(c.reason)), std::string::npos) << error;
    EXPECT_NE(error.find("The proxy " + proxy), std::string::npos) << error;
    EXPECT_NE(error.find(c.hint), std::string::npos) << error;
  }
  // A kind the bot does not know stops the start before anything connects.
  Ini().proxyKind.Set("socks4");
  EXPECT_FALSE(Bot().Start());
  EXPECT_NE(host_.errors.back().find("Unable to set the proxy"), std::string::npos) << host_.errors.back();
}

}  // namespace
