// lvserver against slow and hostile peers: packets that stop half way, a
// deadline for every stage of a connection, every slot held by dawdlers, and
// the administration port (its own address, a growing wait after wrong
// passwords).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;
using Clock = std::chrono::steady_clock;

const char *kCitizens = R"(
[citizen 5]
name = Keeper
password = keeperpw

[world Beta]
)";

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A chat line long enough to travel compressed.
lv::CLVPacket LongSay() {
  lv::CLVPacket say(MSG_SAY);
  say.AddString(var::kChatMessage, std::string(600, 'a'));
  return say;
}

struct Fixture {
  explicit Fixture(const std::string &server_section)
      : server(server_section + kCitizens, dir.path() + "/data", dir.path() + "/messages.log") {}
  TempDir dir;
  TestServer server;
};

// A benchmark-like check, with a generous bound: the server runs in this
// process, which otherwise sleeps, so its CPU time is the server's.
TEST(SlowPeersTest, PartialPacketsCostTheServerNoCpu) {
  Fixture f("[server]\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // The first ten bytes of a packet that announces 65535, in the clear...
  TestClient plain;
  ASSERT_TRUE(plain.Connect(f.server.port()));
  const uint8_t header[] = {0xFF, 0xFF, 0, 2, 0, MSG_HELLO, 0, 1, 0, 0};
  plain.SendRaw(header, sizeof header);
  // ...and half of a compressed frame on a logged-in, enciphered connection.
  TestClient secured;
  ASSERT_TRUE(secured.ConnectSecured(f.server.port()));
  ASSERT_EQ(secured.Login(5, "Keeper", "keeperpw"), 0);
  lv::CLVPacket say = LongSay();
  const std::vector<uint8_t> rest = secured.SendPart(say, 20);
  ASSERT_FALSE(rest.empty());

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_LT(ProcessCpuSeconds() - before, 0.5);
  // Both are still waited for, and the rest completes the packet.
  secured.SendRaw(rest.data(), rest.size());
  EXPECT_EQ(secured.Login(5, "Keeper", "keeperpw"), 0);
  EXPECT_FALSE(plain.WaitClosed(100));
}

TEST(SlowPeersTest, EveryStageOfAConnectionHasADeadline) {
  Fixture f("[server]\nkey_timeout = 1\npacket_seconds = 1\nlogin_seconds = 2\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  Visitor keeper;  // logged in and entered, then quiet: stays
  ASSERT_EQ(keeper.Join(f.server, 5, "Keeper", "keeperpw", "Beta"), 0);

  struct Row {
    const char *name;
    std::function<bool(TestClient &)> start;
    bool chatty;  // sends a heartbeat every few hundred milliseconds
  } rows[] = {
      {"never secured",
       [&](TestClient &c) {
         lv::CLVPacket hello(MSG_HELLO, 1);
         if (!c.Connect(f.server.port())) return false;
         c.Send(hello);
         return true;
       },
       false},
      {"secured, never logs in", [&](TestClient &c) { return c.ConnectSecured(f.server.port()); }, true},
      {"secured on a world, never enters",
       [&](TestClient &c) { return c.ConnectSecured(f.server.world_port("Beta")); }, true},
      {"logged in, a packet begun",
       [&](TestClient &c) {
         if (!c.ConnectSecured(f.server.port()) || c.Login(5, "Keeper2", "keeperpw") != 0) return false;
         lv::CLVPacket say = LongSay();
         c.SendPart(say, 12);
         return true;
       },
       false},
  };
  std::vector<std::unique_ptr<TestClient>> clients;
  for (const Row &row : rows) {
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(row.start(*clients.back())) << row.name;
  }
  const auto start = Clock::now();
  bool all_closed = false;
  while (!all_closed && MsSince(start) < 10000) {
    all_closed = true;
    for (size_t i = 0; i < clients.size(); ++i) {
      if (clients[i]->WaitClosed(50)) continue;
      all_closed = false;
      if (rows[i].chatty) {
        lv::CLVPacket heartbeat(MSG_HEARTBEAT);
        clients[i]->Send(heartbeat);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_TRUE(clients[i]->closed()) << rows[i].name;
  EXPECT_FALSE(keeper.universe.WaitClosed(100));
  EXPECT_FALSE(keeper.world.WaitClosed(100));
}

TEST(SlowPeersTest, ARealClientGetsInPastClientsHoldingEverySlot) {
  Fixture f("[server]\nmax_connections = 4\npacket_seconds = 1\nlogin_seconds = 2\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // Four slots, four dawdlers: two drip a packet a byte at a time, two send
  // heartbeats and never log in.
  std::vector<std::unique_ptr<TestClient>> slow;
  std::vector<std::vector<uint8_t>> drips;
  for (int i = 0; i < 4; ++i) {
    slow.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(slow.back()->ConnectSecured(f.server.port())) << i;
    lv::CLVPacket say = LongSay();
    drips.push_back(i < 2 ? slow.back()->SendPart(say, 1) : std::vector<uint8_t>{});
  }
  {
    // Not turned away: it takes the place of the oldest of them.
    TestClient newcomer;
    EXPECT_TRUE(newcomer.ConnectSecured(f.server.port()));
    EXPECT_TRUE(slow[0]->WaitClosed());
  }
  const auto start = Clock::now();
  bool in = false;
  while (!in && MsSince(start) < 15000) {
    for (size_t i = 0; i < slow.size(); ++i) {
      if (slow[i]->closed()) continue;
      if (!drips[i].empty()) {
        slow[i]->SendRaw(drips[i].data(), 1);
        drips[i].erase(drips[i].begin());
      } else {
        lv::CLVPacket heartbeat(MSG_HEARTBEAT);
        slow[i]->Send(heartbeat);
      }
      slow[i]->WaitClosed(10);
    }
    TestClient real;
    in = real.ConnectSecured(f.server.port()) && real.Login(5, "Keeper", "keeperpw") == 0;
    if (!in) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(in);
}

// ---- the administration port

const char *kAdminPassword = "s3cret-admin";

// The login reply's reason; -1 when the connection ended without one.
int AdminLogin(TestClient &c, const std::string &password) {
  lv::CLVPacket p(MSG_ADMIN_LOGIN);
  p.AddString(var::kAdminPassword, password);
  p.AddInt(var::kBuildNumber, 132);
  p.AddInt(var::kLoginConstant3, 3);
  c.Send(p);
  auto r = c.Wait(MSG_ADMIN_LOGIN, 10000);
  return r ? r->GetInt(var::kReason) : -1;
}

TEST(SlowPeersTest, TheAdministrationPortKeepsToItsOwnAddress) {
  struct Row {
    const char *settings;
    const char *universe_at;
    const char *admin_at;
    const char *not_admin_at;
  } rows[] = {
      {"bind = 127.0.0.2\n", "127.0.0.2", "127.0.0.1", "127.0.0.2"},
      {"bind = 127.0.0.2\nadmin_bind = 127.0.0.3\n", "127.0.0.2", "127.0.0.3", "127.0.0.1"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.settings);
    Fixture f(std::string("[server]\nadmin_port = 0\nadmin_password = s3cret-admin\n") + row.settings);
    ASSERT_TRUE(f.server.started()) << f.server.error();
    TestClient universe, admin, elsewhere;
    EXPECT_TRUE(universe.Connect(f.server.port(), row.universe_at) && universe.Secure());
    ASSERT_TRUE(admin.Connect(f.server.admin_port(), row.admin_at) && admin.Secure());
    EXPECT_EQ(AdminLogin(admin, kAdminPassword), 0);
    EXPECT_FALSE(elsewhere.Connect(f.server.admin_port(), row.not_admin_at));
    EXPECT_NE(f.server.start_line().find(std::string("admin on ") + row.admin_at + ":"), std::string::npos)
        << f.server.start_line();
  }
}

TEST(SlowPeersTest, WrongAdministrationPasswordsMakeTheAddressWait) {
  Fixture f("[server]\nadmin_port = 0\nadmin_password = s3cret-admin\nadmin_retry_delay = 300ms\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // A login on a fresh connection; when its answer came (and when it was
  // sent). An address's wait runs from its last failure, which the client
  // hears of when the wait is over: the gaps are checked with room.
  auto answered = [&](const std::string &password, int *reason, Clock::time_point *sent = nullptr) {
    TestClient admin;
    EXPECT_TRUE(admin.ConnectSecured(f.server.admin_port()));
    if (sent) *sent = Clock::now();
    *reason = AdminLogin(admin, password);
    return Clock::now();
  };
  auto gap = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
  };
  int reason = -1;
  Clock::time_point last = answered("wrong", &reason);
  EXPECT_EQ(reason, LV_RC_INVALID_PASSWORD);
  Clock::time_point sent;  // the last failure, at the latest
  for (int64_t wait : {300, 600, 1200}) {
    const Clock::time_point now = answered("wrong", &reason, &sent);
    EXPECT_EQ(reason, LV_RC_INVALID_PASSWORD) << wait;
    EXPECT_GE(gap(last, now), wait * 3 / 4);
    last = now;
  }
  // While one login waits, another from the same address waits too, on its
  // own: neither is turned away.
  TestClient waiting, second;
  ASSERT_TRUE(waiting.ConnectSecured(f.server.admin_port()));
  ASSERT_TRUE(second.ConnectSecured(f.server.admin_port()));
  lv::CLVPacket login(MSG_ADMIN_LOGIN);
  login.AddString(var::kAdminPassword, kAdminPassword);
  waiting.Send(login);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(AdminLogin(second, kAdminPassword), 0);
  EXPECT_FALSE(second.closed());
  auto reply = waiting.Wait(MSG_ADMIN_LOGIN, 10000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->GetInt(var::kReason), 0);
  EXPECT_GE(gap(sent, Clock::now()), 2400 * 3 / 4);
  // The right password ended the wait: the next failures start again at the
  // first delay (not at 4.8 s).
  last = answered("wrong", &reason);
  EXPECT_LT(gap(last, answered("wrong", &reason)), 2400);
}

}  // namespace
}  // namespace lvs::test
