// lvserver under hostile or overwhelming connections: clients that never
// finish the key exchange, and more connections than the process has
// descriptors for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Connections not logged in are not displaced here: the server keeps every
// one it accepts until it runs out of descriptors.
const char *kConfig = R"(
[server]
key_timeout = 2
max_startups = 4096

[citizen 5]
name = Keeper
password = keeperpw

[citizen 6]
name = Plain
password = plainpw

[world Beta]
)";

class ConnectionLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data", log_path_);
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  TempDir dir_;
  const std::string log_path_ = dir_.path() + "/messages.log";
  std::unique_ptr<TestServer> server_;
};

// The log's time stamps (ms since the server started) of its notes that
// contain `text`.
std::vector<int64_t> NotedAt(const std::string &log_path, const std::string &text) {
  std::vector<int64_t> at;
  std::ifstream in(log_path);
  for (std::string line; std::getline(in, line);)
    if (line.find(" -- c") != std::string::npos && line.find(text) != std::string::npos)
      at.push_back(std::stoll(line));
  return at;
}

bool Said(TestClient &from, TestClient &to, const std::string &text) {
  lv::CLVPacket say(MSG_SAY);
  say.AddString(var::kChatMessage, text);
  from.Send(say);
  for (;;) {
    auto p = to.Wait(MSG_SAY);
    if (!p) return false;
    if (p->GetString(var::kChatMessage) == text) return true;
  }
}

TEST_F(ConnectionLimitsTest, DrippingBytesDoesNotExtendTheKeyExchangeLimit) {
  // The start of a packet that announces 200 bytes, one byte at a time: every
  // byte is activity, none completes anything.
  const uint8_t header[] = {0, 200, 0, 2, 0, MSG_HELLO, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0,   0, 0, 0, 0,         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint16_t port : {server_->port(), server_->world_port("Beta")}) {
    TestClient drip;
    ASSERT_TRUE(drip.Connect(port));
    bool dropped = false;
    for (size_t i = 0; i < sizeof header && !dropped; ++i) {
      drip.SendRaw(&header[i], 1);
      dropped = drip.WaitClosed(400);
    }
    EXPECT_TRUE(dropped) << "port " << port;
  }
  // A client that secures its connection in time stays.
  TestClient good;
  ASSERT_TRUE(good.ConnectSecured(server_->port()));
  EXPECT_EQ(good.Login(5, "Keeper", "keeperpw"), 0);
  EXPECT_FALSE(good.WaitClosed(3000));
}

// Lowers this process's descriptor limit (the server runs in it) for the
// life of the object.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min(soft, saved_.rlim_cur);
    ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

int HighestOpenDescriptor() {
  int highest = 0;
  for (int fd = 0; fd < 65536; ++fd)
    if (fcntl(fd, F_GETFD) != -1) highest = fd;
  return highest;
}

TEST_F(ConnectionLimitsTest, RunningOutOfDescriptorsKeepsServingAndRecovers) {
  Visitor a, b;
  ASSERT_EQ(a.Join(*server_, 5, "Alpha", "keeperpw", "Beta"), 0);
  ASSERT_EQ(b.Join(*server_, 6, "Bravo", "plainpw", "Beta"), 0);
  ASSERT_TRUE(Said(a.world, b.world, "before the flood"));

  std::vector<int> flood;
  {
    DescriptorLimit limit(static_cast<rlim_t>(HighestOpenDescriptor() + 40));
    ASSERT_TRUE(limit.ok());
    // Connect until this process has no descriptor left: the server's end of
    // the last connections waits in its backlog, unaccepted.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server_->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 200; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) break;
      flood.push_back(fd);
      if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) break;
    }
    ASSERT_FALSE(flood.empty());
    // The clients already in keep being served while accepting fails.
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(Said(a.world, b.world, "during the flood " + std::to_string(round)));
      EXPECT_TRUE(Said(b.world, a.world, "answer " + std::to_string(round)));
    }
    for (int fd : flood) close(fd);
  }
  // With descriptors free again, newcomers get in.
  Visitor c;
  EXPECT_EQ(c.Join(*server_, 6, "Charlie", "plainpw", "Beta"), 0);
  EXPECT_TRUE(Said(c.world, a.world, "after the flood"));
  // Accepting was tried again only after each rest, not on every pass: the
  // notes of its pauses lie a rest apart.
  const std::vector<int64_t> paused = NotedAt(log_path_, "accept paused");
  ASSERT_FALSE(paused.empty());
  EXPECT_LE(static_cast<int64_t>(paused.size() - 1) * kAcceptBackoffMs,
            paused.back() - paused.front() + kAcceptBackoffMs)
      << paused.size() << " pauses in " << paused.back() - paused.front() << " ms";
}

TEST_F(ConnectionLimitsTest, BurstLongerThanOnePassIsAnsweredInFull) {
  // The server handles a bounded number of requests per client per pass and
  // keeps the rest buffered: every one of them is still answered, in order,
  // with the client sending nothing more.
  Visitor a;
  ASSERT_EQ(a.Join(*server_, 5, "Alpha", "keeperpw", "Beta"), 0);
  constexpr int kRequests = 700;
  for (int i = 0; i < kRequests; ++i) {
    lv::CLVPacket next(MSG_CELL_NEXT);
    next.AddInt(var::kCellIterator, i);
    a.world.Send(next);
  }
  int answered = 0;
  while (answered < kRequests) {
    auto reply = a.world.Wait(MSG_CELL_NEXT);
    if (!reply) break;
    EXPECT_EQ(reply->GetInt(var::kCellIterator), answered) << "answers out of order";
    ++answered;
  }
  EXPECT_EQ(answered, kRequests);
  EXPECT_FALSE(a.world.closed());
}

}  // namespace
}  // namespace lvs::test
