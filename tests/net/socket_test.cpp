// The TCP transport on loopback and on socket pairs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/socket.h"
#include "net/tcp.h"

using lv::CLVSocket;

namespace {

// Records each notification it gets: failure codes in order, a count of connect notifications, and
// the received bytes. With consume set, each data notification drains the whole receive buffer.
// Clearing consume leaves the bytes in the buffer, which is how the buffer growth tests make data
// pile up.
class RecordingSocket : public CLVSocket {
 public:
  std::vector<int> failures;
  int connected = 0;
  std::string received;
  bool consume = true;

 protected:
  // Takes every received byte, then removes that same length. The `now` it is given goes on to
  // RemoveFromBuffer, whose time argument decides when the buffer shrinks (see the eleven second
  // test).
  void OnDataReceived(int64_t now) override {
    if (!consume) return;
    received.append(reinterpret_cast<const char *>(ReceivedData()), ReceivedLength());
    RemoveFromBuffer(ReceivedLength(), now);
  }
  void OnFailed(int error) override { failures.push_back(error); }
  void OnConnected() override { ++connected; }
};

// A listening socket on 127.0.0.1 with a kernel-chosen port.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
  }
  int Accept() { return ::accept(fd, nullptr, nullptr); }
  ~Listener() { ::close(fd); }
};

// Polls at most 2000 times with a 1 ms sleep after each, so it gives up after roughly two seconds.
// It never fails a test itself; the assertions after it do.
void PollUntil(CLVSocket &s, const std::function<bool()> &done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    s.Poll(lv::NowSeconds());
    usleep(1000);
  }
}

}  // namespace

// A clean exchange, followed by a peer close that must be reported once, as a connection reset.
TEST(Socket, ConnectsExchangesAndSeesPeerCloseOnce) {
  Listener listener;
  RecordingSocket s;
  ASSERT_EQ(s.Connect(htonl(INADDR_LOOPBACK), listener.port), 0);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  PollUntil(s, [&] { return s.state() == CLVSocket::kConnected; });
  ASSERT_EQ(s.connected, 1);

  const std::string hello = "hello over loopback";
  ASSERT_EQ(s.Send(reinterpret_cast<const uint8_t *>(hello.data()), hello.size()), 0);
  char buffer[64] = {};
  ASSERT_EQ(::recv(peer, buffer, sizeof buffer, 0), static_cast<ssize_t>(hello.size()));
  ASSERT_EQ(::send(peer, "reply", 5, 0), 5);
  PollUntil(s, [&] { return s.received.size() == 5; });
  EXPECT_EQ(s.received, "reply");

  ::close(peer);
  PollUntil(s, [&] { return !s.failures.empty(); });
  // The extra polls after the first failure show that the reset is not reported a second time.
  for (int i = 0; i < 5; ++i) s.Poll(lv::NowSeconds());
  EXPECT_EQ(s.failures, std::vector<int>{lv::kErrConnectionReset});
  EXPECT_EQ(s.state(), CLVSocket::kFailed);
  EXPECT_EQ(s.Poll(lv::NowSeconds()), lv::kErrShutdown);
  EXPECT_EQ(s.Send(reinterpret_cast<const uint8_t *>("x"), 1), lv::kErrNotConnected);
}

TEST(Socket, RefusedConnectionFails) {
  int port;
  {
    // The port comes from a socket that is closed at the end of this block. Connect may report the
    // refusal directly or later through OnFailed, and the check accepts either.
    Listener closed;  // bound, then closed again: nobody listens there
    port = closed.port;
  }
  RecordingSocket s;
  int rc = s.Connect(htonl(INADDR_LOOPBACK), port);
  if (rc == 0) PollUntil(s, [&] { return !s.failures.empty(); });
  EXPECT_TRUE(rc == lv::kErrConnectionRefused ||
              s.failures == std::vector<int>{lv::kErrConnectionRefused});
  EXPECT_EQ(s.connected, 0);
}

TEST(Socket, QueueHoldsAtMost513Entries) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  RecordingSocket s;
  s.Adopt(pair[0]);
  // Fill the kernel buffers so that everything else has to queue.
  std::vector<uint8_t> big(4 << 20, 'x');
  // 4 MiB is more than the socketpair buffers take, so part of it stays behind as the single
  // queued entry.
  ASSERT_EQ(s.Send(big.data(), big.size()), 0);
  ASSERT_EQ(s.queuedEntries(), 1u);
  const uint8_t small[8] = {};
  while (s.queuedEntries() < 512) ASSERT_EQ(s.Send(small, sizeof small), 0);
  EXPECT_EQ(s.Send(small, sizeof small), 0);
  EXPECT_EQ(s.queuedEntries(), 513u);
  EXPECT_EQ(s.Send(small, sizeof small), -2);
  EXPECT_EQ(s.queuedEntries(), 0u);
  EXPECT_EQ(s.state(), CLVSocket::kFailed);
  // A send never runs the failed notification itself: the next poll step
  // does, once.
  EXPECT_TRUE(s.failures.empty());
  // The failure is notified by the first poll, with the same -2. After that, polls only return
  // kErrShutdown.
  EXPECT_EQ(s.Poll(lv::NowSeconds()), -2);
  EXPECT_EQ(s.Poll(lv::NowSeconds()), lv::kErrShutdown);
  EXPECT_EQ(s.failures, std::vector<int>{-2});
  ::close(pair[1]);
}

TEST(Socket, APeerResetSeenBySendIsNotifiedByThePollStep) {
  Listener listener;
  RecordingSocket s;
  ASSERT_EQ(s.Connect(htonl(INADDR_LOOPBACK), listener.port), 0);
  int peer = listener.Accept();
  PollUntil(s, [&] { return s.state() == CLVSocket::kConnected; });
  // A linger time of zero makes the close send a reset instead of an orderly shutdown.
  linger abort{1, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(peer);  // a reset, so the next send fails
  const uint8_t byte = 1;
  int rc = 0;
  // Early sends can still succeed before the reset arrives, so this retries up to 100 times, 1 ms
  // apart.
  for (int i = 0; i < 100 && rc == 0; ++i) {
    rc = s.Send(&byte, 1);
    usleep(1000);
  }
  EXPECT_NE(rc, 0);
  EXPECT_EQ(s.state(), CLVSocket::kFailed);
  EXPECT_TRUE(s.failures.empty());
  EXPECT_EQ(s.Send(&byte, 1), lv::kErrNotConnected);
  // The poll returns the code the failed send got and notifies it exactly once.
  EXPECT_EQ(s.Poll(lv::NowSeconds()), rc);
  EXPECT_EQ(s.failures, std::vector<int>{rc});
}

TEST(Socket, QueuedBytesArriveInOrder) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  RecordingSocket s;
  s.Adopt(pair[0]);
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // Every seventh block is large. For example, i=0 gives "0" plus 20000 'a', and i=1 gives "1;".
    // The mix of sizes puts both large and tiny entries on the queue.
    std::string block = std::to_string(i) + (i % 7 == 0 ? std::string(20000, 'a' + i % 26) : ";");
    expected += block;
    ASSERT_EQ(s.Send(reinterpret_cast<const uint8_t *>(block.data()), block.size()), 0);
    // Stops at 400 entries so that the 513-entry limit is never reached.
    if (s.queuedEntries() > 400) break;
  }
  std::string got;
  char buffer[65536];
  // Each pass flushes part of the queue and reads the other end without blocking, until every
  // expected byte has arrived in order.
  for (int i = 0; i < 100000 && got.size() < expected.size(); ++i) {
    s.Poll(lv::NowSeconds());
    ssize_t n = ::recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
  ::close(pair[1]);
}

TEST(Socket, LargeSendRaisesTheSendBuffer) {
  Listener listener;
  RecordingSocket s;
  ASSERT_EQ(s.Connect(htonl(INADDR_LOOPBACK), listener.port), 0);
  int peer = listener.Accept();
  PollUntil(s, [&] { return s.state() == CLVSocket::kConnected; });
  s.SetRecordedBuffers(65536, 65536);
  std::vector<uint8_t> block(70000, 'z');
  ASSERT_EQ(s.Send(block.data(), block.size()), 0);
  // 98304 is 65536 × 1.5: the recorded send buffer is expected to grow to that after a 70000-byte
  // send.
  EXPECT_EQ(s.recordedSendBuffer(), 98304);
  ::close(peer);
}

TEST(Socket, ReceiveBufferGrowsForBurstsAndShrinksAfterElevenSeconds) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  RecordingSocket s;
  // The 200000 bytes must stay in the buffer, so the capacity has to grow to hold them.
  s.consume = false;  // hold the bytes like an incomplete frame would
  s.Adopt(pair[0]);
  std::vector<uint8_t> burst(200000, 'b');
  size_t sent = 0;
  const int64_t t0 = 1000;
  for (int i = 0; i < 200 && s.ReceivedLength() < burst.size(); ++i) {
    if (sent < burst.size()) {
      ssize_t n = ::send(pair[1], burst.data() + sent, burst.size() - sent, MSG_DONTWAIT);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    s.Poll(t0);
  }
  ASSERT_EQ(s.ReceivedLength(), burst.size());
  EXPECT_GT(s.receiveCapacity(), burst.size());
  EXPECT_LE(s.receiveCapacity(), CLVSocket::kMaxReceiveCapacity);

  // Clears the recorded sizes before the shrink steps.
  s.SetRecordedBuffers(0, 0);
  s.RemoveFromBuffer(burst.size(), t0);
  // Ten seconds after the buffer emptied, the capacity is still raised. At eleven seconds it falls
  // back to the initial size.
  s.RemoveFromBuffer(0, t0 + 10);
  EXPECT_GT(s.receiveCapacity(), CLVSocket::kInitialReceiveCapacity);
  s.RemoveFromBuffer(0, t0 + 11);
  EXPECT_EQ(s.receiveCapacity(), CLVSocket::kInitialReceiveCapacity);
  ::close(pair[1]);
}

TEST(Socket, ReceiveBufferHoldsTheLargestPacket) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  RecordingSocket s;
  s.consume = false;
  s.Adopt(pair[0]);
  // With consume off, all 393210 bytes must end up held in the receive buffer at once.
  std::vector<uint8_t> packet(393210, 'p');
  size_t sent = 0;
  for (int i = 0; i < 2000 && s.ReceivedLength() < packet.size(); ++i) {
    if (sent < packet.size()) {
      ssize_t n = ::send(pair[1], packet.data() + sent, packet.size() - sent, MSG_DONTWAIT);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    s.Poll(1);
  }
  EXPECT_EQ(s.ReceivedLength(), packet.size());
  ::close(pair[1]);
}

TEST(Socket, OverRemovalSetsTheErrorFlag) {
  RecordingSocket s;
  // Asking to remove 5 bytes from an empty buffer sets the error flag and leaves the length at 0.
  s.RemoveFromBuffer(5, 0);
  EXPECT_TRUE(s.errorFlag());
  EXPECT_EQ(s.ReceivedLength(), 0u);
}

TEST(Resolve, AddressesAndNames) {
  const struct {
    const char *name;
    bool ok;
    uint32_t address;
  } cases[] = {{"127.0.0.1", true, htonl(INADDR_LOOPBACK)},
               {"localhost", true, htonl(INADDR_LOOPBACK)},
               {"0.0.0.0", false, 0},
               {"255.255.255.255", false, 0},
               {"", false, 0},
               {nullptr, false, 0}};
  // Loopback and localhost resolve. The all-zero address, the broadcast address, the empty name
  // and null are all rejected. The address is only compared for the cases that succeed.
  for (const auto &c : cases) {
    uint32_t address = 0;
    EXPECT_EQ(lv::ResolveIPv4(c.name, &address), c.ok) << (c.name ? c.name : "(null)");
    if (c.ok) {
      EXPECT_EQ(address, c.address);
    }
  }
}

TEST(DebugLog, FormatsWithErrorNumber) {
  std::vector<std::string> lines;
  lv::SetDebugSink([&](const std::string &line) { lines.push_back(line); });
  // Any error number is appended in square brackets after the formatted text.
  lv::DebugLog(lv::kErrConnectionReset, "TCP::Connect::%s", "connect");
  lv::DebugLog(0, "%s", std::string(3000, 'q').c_str());
  // Resetting the sink matters: the lambda holds a reference to `lines`, which is destroyed when
  // the test ends.
  lv::SetDebugSink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "TCP::Connect::connect [10054]");
  // A 3000-character message comes out cut to under 1700 characters.
  EXPECT_LT(lines[1].size(), 1700u);
}
