// lvserver against clients that never mean to log in or that guess
// passwords: connections not logged in are bounded apart and make room for
// newcomers, a connection may do little before its login, wrong passwords
// make their network wait and close the connection after the third, and the
// administration port keeps every login waiting on its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv.h"
#include "regex_text.h"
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

const char *kAdminPassword = "s3cret-admin";

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Fixture {
  explicit Fixture(const std::string &server_section)
      : server(server_section + kCitizens, dir.path() + "/data", dir.path() + "/messages.log") {}
  std::string Log() const {
    std::ifstream in(dir.path() + "/messages.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempDir dir;
  TestServer server;
};

// Bare connections (no key exchange, nothing sent), each made again the
// moment the server closes it, on a thread of their own until destroyed.
class ReconnectFlood {
 public:
  ReconnectFlood(uint16_t port, int count) {
    thread_ = std::thread([this, port, count] {
      std::vector<int> fds(static_cast<size_t>(count), -1);
      while (!stop_.load()) {
        for (int &fd : fds) {
          if (fd >= 0) continue;
          fd = Connect(port);
          if (fd >= 0) connects_.fetch_add(1);
        }
        std::vector<pollfd> polled;
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), 20) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
          if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          char b[64];
          if (recv(fds[i], b, sizeof b, MSG_DONTWAIT) > 0) continue;
          close(fds[i]);
          fds[i] = -1;
        }
      }
      for (int fd : fds)
        if (fd >= 0) close(fd);
    });
  }
  ~ReconnectFlood() {
    stop_.store(true);
    thread_.join();
  }
  int connects() const { return connects_.load(); }

 private:
  static int Connect(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> connects_{0};
  std::thread thread_;
};

// ---- connections that have not logged in

TEST(HostileClientsTest, ANewConnectionTakesThePlaceOfTheOldestNotLoggedIn) {
  // No random refusals: the table fills, then makes room.
  Fixture f("[server]\nmax_startups = 4\nstartups_drop_from = 4\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  Visitor keeper;  // logged in before the table fills: never displaced
  ASSERT_EQ(keeper.Join(f.server, 5, "Keeper", "keeperpw", "Beta"), 0);
  std::vector<std::unique_ptr<TestClient>> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(waiting.back()->ConnectSecured(f.server.port())) << i;
  }
  std::vector<std::unique_ptr<TestClient>> newcomers;
  for (int newcomer = 0; newcomer < 2; ++newcomer) {
    newcomers.push_back(std::make_unique<TestClient>());
    EXPECT_TRUE(newcomers.back()->ConnectSecured(f.server.port())) << newcomer;
    EXPECT_TRUE(waiting[static_cast<size_t>(newcomer)]->WaitClosed()) << newcomer;
  }
  EXPECT_FALSE(waiting[2]->WaitClosed(200));
  EXPECT_FALSE(waiting[3]->WaitClosed(200));
  // Those that got least far go first: a bare connection, newer than the
  // secured ones, makes room before them.
  TestClient bare, last;
  ASSERT_TRUE(bare.Connect(f.server.port()));
  EXPECT_TRUE(waiting[2]->WaitClosed());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(last.ConnectSecured(f.server.port()));
  EXPECT_TRUE(bare.WaitClosed());
  EXPECT_FALSE(waiting[3]->WaitClosed(200));
  EXPECT_FALSE(keeper.universe.closed());
  EXPECT_FALSE(keeper.world.closed());
}

TEST(HostileClientsTest, ARealClientLogsInWhileBareConnectsRefillEveryFreedPlace) {
  Fixture f("[server]\nmax_startups = 8\nkey_timeout = 2\nlogin_seconds = 2\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  Visitor keeper;
  ASSERT_EQ(keeper.Join(f.server, 5, "Keeper", "keeperpw", "Beta"), 0);
  ReconnectFlood flood(f.server.port(), 24);
  // Wait until the flood has had to reconnect: every place was taken.
  const auto filled = Clock::now();
  while (flood.connects() < 48 && MsSince(filled) < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(flood.connects(), 48);
  const auto start = Clock::now();
  bool in = false;
  for (int attempt = 1; !in && MsSince(start) < 60000; ++attempt) {
    TestClient real;
    in = real.ConnectSecured(f.server.port()) && real.Login(5, "Keeper2", "keeperpw") == 0;
    if (in) {
      // And, logged in, it is not displaced by what keeps coming.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      uint16_t port = 0;
      std::string ticket;
      EXPECT_EQ(real.Lookup("Beta", &port, &ticket), 0) << "attempt " << attempt;
    }
  }
  EXPECT_TRUE(in);
  // Logged in before the flood: still served.
  uint16_t port = 0;
  std::string ticket;
  EXPECT_EQ(keeper.universe.Lookup("Beta", &port, &ticket), 0);
  EXPECT_FALSE(keeper.world.WaitClosed(100));
}

// ---- before the login

TEST(HostileClientsTest, BeforeItsLoginAConnectionGetsSixteenAnswersAndNoMore) {
  Fixture f("[server]\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  TestClient c;
  ASSERT_TRUE(c.ConnectSecured(f.server.port()));
  for (int i = 0; i < 40; ++i) {
    lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
    lookup.AddString(var::kWorldName, "Beta");
    c.Send(lookup);
    lv::CLVPacket heartbeat(MSG_HEARTBEAT);  // never counted
    c.Send(heartbeat);
  }
  EXPECT_TRUE(c.WaitClosed());
  int answers = 0;
  while (auto r = c.Wait(MSG_WORLD_LOOKUP, 0)) {
    EXPECT_EQ(r->GetInt(var::kReason), LV_RC_NOT_LOGGED_IN);
    ++answers;
  }
  EXPECT_EQ(answers, kMaxRequestsBeforeLogin);
  // A client that logs in first is answered whatever it asks.
  TestClient in;
  ASSERT_TRUE(in.ConnectSecured(f.server.port()));
  ASSERT_EQ(in.Login(5, "Keeper", "keeperpw"), 0);
  for (int i = 0; i < 40; ++i) {
    uint16_t port = 0;
    std::string ticket;
    ASSERT_EQ(in.Lookup("Beta", &port, &ticket), 0) << i;
  }
}

TEST(HostileClientsTest, ACompressedFrameBeforeTheLoginInflatesToSixtyFourKibAtMost) {
  Fixture f("[server]\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // Heartbeats cost nothing to answer; a frame of them tests the bound alone.
  auto frame_of = [](size_t bytes) {
    lv::CLVPacket heartbeat(MSG_HEARTBEAT);
    std::vector<lv::CLVPacket> heartbeats(bytes / heartbeat.Size(), heartbeat);
    return CompressedFrameOf(heartbeats);
  };
  const std::vector<uint8_t> within = frame_of(kMaxInflatedBeforeLogin - 1000);
  const std::vector<uint8_t> beyond = frame_of(kMaxInflatedBeforeLogin + 1000);
  struct Case {
    const char *what;
    bool log_in_first;
    const std::vector<uint8_t> *frame;
    bool dropped;
  } cases[] = {
      {"within the bound", false, &within, false},
      {"beyond the bound", false, &beyond, true},
      {"beyond the bound, logged in", true, &beyond, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TestClient client;
    ASSERT_TRUE(client.ConnectSecured(f.server.port()));
    if (c.log_in_first) {
      ASSERT_EQ(client.Login(5, "Keeper", "keeperpw"), 0);
    }
    client.SendFrame(*c.frame);
    lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
    lookup.AddString(var::kWorldName, "Beta");
    client.Send(lookup);
    auto answer = client.Wait(MSG_WORLD_LOOKUP);
    const std::string log = f.Log();
    EXPECT_EQ(answer.has_value(), !c.dropped) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    if (c.dropped) {
      EXPECT_TRUE(client.WaitClosed());
    }
  }
}

TEST(HostileClientsTest, AClientThatReadsNothingIsDroppedOnceItsAnswersPileUp) {
  Fixture f("[server]\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  TestClient reader, deaf;
  for (TestClient *c : {&reader, &deaf}) {
    ASSERT_TRUE(c->ConnectSecured(f.server.port()));
    ASSERT_EQ(c->Login(5, c == &reader ? "Reader" : "Deaf", "keeperpw"), 0);
  }
  // A small receive window, so the answers pile up at the server.
  const int small = 4096;
  setsockopt(deaf.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Each answer carries a ticket of a few hundred bytes: far more than the
  // bound and the sockets' buffers together.
  constexpr int kLookups = 80000;
  for (int i = 0; i < kLookups; i += 1000) {
    for (int j = 0; j < 1000; ++j) {
      lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
      lookup.AddString(var::kWorldName, "Beta");
      deaf.Send(lookup);
    }
    uint16_t port = 0;
    std::string ticket;
    ASSERT_EQ(reader.Lookup("Beta", &port, &ticket), 0) << "the others are served meanwhile";
  }
  // What did arrive ends in the close, long before all the answers.
  EXPECT_TRUE(deaf.WaitClosed(30000));
  size_t answers = 0;
  for (const lv::CLVPacket &p : deaf.inbox()) answers += p.type() == MSG_WORLD_LOOKUP;
  EXPECT_LT(answers, static_cast<size_t>(kLookups));
  EXPECT_FALSE(reader.closed());
}

// ---- wrong passwords

TEST(HostileClientsTest, AGuesserIsSlowedByItsNetworkAndDroppedAfterThreeTries) {
  Fixture f("[server]\nlogin_retry_delay = 200ms\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  TestClient guesser;
  ASSERT_TRUE(guesser.ConnectSecured(f.server.port()));
  const auto start = Clock::now();
  for (int i = 0; i < 20; ++i) {
    lv::CLVPacket p(MSG_LOGIN);
    p.AddInt(var::kLoginOwner, 5);
    p.AddString(var::kLoginName, "Guess");
    p.AddString(var::kPrivilegeDigest, lv::PasswordDigest("guess" + std::to_string(i)));
    guesser.Send(p);
  }
  std::vector<int64_t> answered;  // ms after the guesses went out
  while (auto r = guesser.Wait(MSG_LOGIN, 10000)) {
    EXPECT_EQ(r->GetInt(var::kReason), LV_RC_INVALID_PASSWORD);
    answered.push_back(MsSince(start));
  }
  EXPECT_TRUE(guesser.WaitClosed());
  ASSERT_EQ(answered.size(), static_cast<size_t>(kMaxWrongPasswords));
  // Each refusal waits for its network: 200 ms, then 400 and 800 more.
  EXPECT_GE(answered[0], 200 * 3 / 4);
  EXPECT_GE(answered[1] - answered[0], 400 * 3 / 4);
  EXPECT_GE(answered[2] - answered[1], 800 * 3 / 4);
  // Another address of the loopback network is the same network: its
  // wrong password is refused after the next wait, 1.6 s...
  TestClient other;
  ASSERT_TRUE(other.Connect(f.server.port(), "127.0.0.1", "127.0.0.2") && other.Secure());
  const auto guess = Clock::now();
  EXPECT_EQ(other.Login(5, "Keeper", "wrongpw"), LV_RC_INVALID_PASSWORD);
  EXPECT_GE(MsSince(guess), 1600 * 3 / 4);
  // ...and the right one gets in once it is over.
  EXPECT_EQ(other.Login(5, "Keeper", "keeperpw"), 0);
  // Each wrong password is noted with its citizen and address.
  const std::string log = f.Log();
  EXPECT_EQ(lvtest::RegexCount(log, "wrong password for citizen 5 from 127\\.0\\.0\\.1 "), 3) << log;
  EXPECT_EQ(lvtest::RegexCount(log, "wrong password for citizen 5 from 127\\.0\\.0\\.2 "), 1) << log;
}

// ---- the administration port

int AdminLogin(TestClient &c, const std::string &password, int ms = 10000) {
  lv::CLVPacket p(MSG_ADMIN_LOGIN);
  p.AddString(var::kAdminPassword, password);
  p.AddInt(var::kBuildNumber, 132);
  p.AddInt(var::kLoginConstant3, 3);
  c.Send(p);
  auto r = c.Wait(MSG_ADMIN_LOGIN, ms);
  return r ? r->GetInt(var::kReason) : -1;
}

TEST(HostileClientsTest, TheAdministratorGetsInWhileGuessersFromOtherAddressesFail) {
  Fixture f("[server]\nadmin_port = 0\nadmin_password = s3cret-admin\nadmin_retry_delay = 100ms\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // Five guessers, each from an address of its own, all before the
  // administrator: every login waits its turn, none is turned away.
  std::vector<std::unique_ptr<TestClient>> guessers;
  for (int i = 0; i < 5; ++i) {
    guessers.push_back(std::make_unique<TestClient>());
    const std::string from = "127.0.1." + std::to_string(i + 1);
    ASSERT_TRUE(guessers.back()->Connect(f.server.admin_port(), "127.0.0.1", from.c_str()) &&
                guessers.back()->Secure());
    lv::CLVPacket p(MSG_ADMIN_LOGIN);
    p.AddString(var::kAdminPassword, "guess" + std::to_string(i));
    guessers.back()->Send(p);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  TestClient admin;
  ASSERT_TRUE(admin.Connect(f.server.admin_port(), "127.0.0.1", "127.0.2.1") && admin.Secure());
  EXPECT_EQ(AdminLogin(admin, kAdminPassword, 30000), 0);
  for (auto &g : guessers) {
    auto r = g->Wait(MSG_ADMIN_LOGIN, 30000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetInt(var::kReason), LV_RC_INVALID_PASSWORD);
    EXPECT_TRUE(g->WaitClosed());
  }
  EXPECT_FALSE(admin.closed());
}

TEST(HostileClientsTest, NoMoreThanTenWrongAdministrationPasswordsAMinute) {
  Fixture f("[server]\nadmin_port = 0\nadmin_password = s3cret-admin\nadmin_retry_delay = 1ms\n");
  ASSERT_TRUE(f.server.started()) << f.server.error();
  // One guess from each of twelve addresses, one after the other: with a 1 ms
  // first wait only the bound of ten a minute holds the last two back.
  int answered = 0;
  for (int i = 0; i < 12; ++i) {
    TestClient g;
    const std::string from = "127.0.3." + std::to_string(i + 1);
    ASSERT_TRUE(g.Connect(f.server.admin_port(), "127.0.0.1", from.c_str()) && g.Secure());
    answered += AdminLogin(g, "guess", i < kAdminFailuresAMinute ? 10000 : 2000) == LV_RC_INVALID_PASSWORD;
  }
  EXPECT_EQ(answered, kAdminFailuresAMinute);
}

}  // namespace
}  // namespace lvs::test
