// The library against a server that stops half way through a packet: the
// wait loop sleeps until the rest comes instead of looking again and again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lv.h"
#include "wire/message_catalog.h"
#include "wire/protocol.h"

namespace {

using namespace lv::wire;
using Clock = std::chrono::steady_clock;

// A one-connection server on loopback: it answers the key exchange when told
// to, then sends the first `partial` bytes of a long chat line and nothing more.
class HalfPacketServer {
 public:
  HalfPacketServer(bool secure, size_t partial) : secure_(secure), partial_(partial) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~HalfPacketServer() {
    stop_ = true;
    thread_.join();
    if (conn_ >= 0) ::close(conn_);
    ::close(listen_);
  }
  int port() const { return port_; }
  bool sent() const { return sent_; }

 private:
  void Write() {
    std::vector<uint8_t> out = proto_.TakeOutput();
    if (!out.empty()) ::send(conn_, out.data(), out.size(), MSG_NOSIGNAL);
  }
  void SendHalf() {
    lv::CLVPacket say(MSG_SAY, 4);
    say.AddString(var::kChatMessage, std::string(600, 'a'));
    proto_.Send(say);
    std::vector<uint8_t> out = proto_.TakeOutput();
    ::send(conn_, out.data(), std::min(partial_, out.size()), MSG_NOSIGNAL);
    sent_ = true;
  }
  void Run() {
    while (!stop_) {
      pollfd p{conn_ >= 0 ? conn_ : listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (conn_ < 0) {
        conn_ = ::accept(listen_, nullptr, nullptr);
        continue;
      }
      uint8_t buffer[4096];
      const ssize_t n = ::recv(conn_, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      proto_.Feed(buffer, static_cast<size_t>(n));
      lv::CLVPacket packet;
      while (!sent_ && proto_.NextPacket(packet) == lv::LVRecv::kPacket) {
        if (packet.type() == MSG_HELLO && !secure_) {
          SendHalf();
        } else if (packet.type() == MSG_HELLO) {
          proto_.StartKeyExchange();
        } else {
          proto_.HandleKeyPacket(packet);
          Write();
          if (proto_.secured()) SendHalf();
        }
        Write();
      }
    }
  }

  bool secure_;
  size_t partial_;
  int listen_ = -1, conn_ = -1, port_ = 0;
  lv::CLVProtocol proto_{lv::LVRole::kServer};
  std::atomic<bool> stop_{false}, sent_{false};
  std::thread thread_;
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int g_created = -1;
void OnCreate(int rc) { g_created = rc; }

// A benchmark-like check, with a generous bound: this process only waits
// in lv_wait (and the fake server's thread in poll).
TEST(SlowServer, HalfAPacketCostsTheWaitLoopNoCpu) {
  struct Row {
    const char *name;
    bool secure;
    size_t partial;
  } rows[] = {
      {"in the clear, the first ten bytes", false, 10},
      {"enciphered, half a compressed frame", true, 40},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    HalfPacketServer server(row.secure, row.partial);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    g_created = -1;
    lv_callback_set(LV_CALLBACK_CREATE, OnCreate);
    lv_handle h = nullptr;
    ASSERT_EQ(lv_create("127.0.0.1", server.port(), &h), 0);
    // The server sends its half packet right after its part of the key
    // exchange; the client may take a few more passes to finish its own.
    auto ready = [&] { return server.sent() && (!row.secure || g_created != -1); };
    for (auto until = Clock::now() + std::chrono::seconds(10); !ready() && Clock::now() < until;) lv_wait(10);
    ASSERT_TRUE(server.sent());
    if (row.secure) EXPECT_EQ(g_created, 0);
    lv_wait(100);
    const double before = ProcessCpuSeconds();
    for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) lv_wait(100);
    EXPECT_LT(ProcessCpuSeconds() - before, 0.5);
    lv_term();
  }
}

}  // namespace
