// The memory a real lvserver process holds for clients that never log in
// and never read, each sending what it may before a login (and more): read
// from the process's own status. A program of its own, labelled "memory".
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/lvserver_process.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// A field of /proc/<pid>/status in KiB (VmRSS, VmHWM); -1 when missing.
long StatusKib(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Compressed frames of world lookups that inflate to `bytes`.
std::vector<uint8_t> LookupFrame(size_t bytes) {
  lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
  lookup.AddString(var::kWorldName, "Beta");
  std::vector<lv::CLVPacket> lookups(bytes / lookup.Size(), lookup);
  return CompressedFrameOf(lookups);
}

TEST(NeverLoggedInMemoryTest, FortyClientsThatNeverLogInHoldLittle) {
  lvtest::LvServerProcess server("[server]\n[citizen 5]\nname = Keeper\npassword = keeperpw\n[world Beta]\n");
  server.logMessages = false;
  ASSERT_TRUE(server.Start());
  const long before = StatusKib(server.pid(), "VmRSS");
  ASSERT_GT(before, 0);
  // Half send a frame as large as any frame may inflate to, half one just
  // within what a connection may send before its login (and then requests
  // beyond what it is answered).
  const std::vector<uint8_t> largest = LookupFrame(lv::kMaxInflatedFrame - 1024);
  const std::vector<uint8_t> within = LookupFrame(kMaxInflatedBeforeLogin - 1024);
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 40; ++i) {
    auto c = std::make_unique<TestClient>();
    ASSERT_TRUE(c->ConnectSecured(static_cast<uint16_t>(server.port()))) << i;
    const int small = 4096;
    setsockopt(c->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    c->SendFrame(i % 2 ? largest : within);
    clients.push_back(std::move(c));
  }
  // Time for the server to take in all of it.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long held = StatusKib(server.pid(), "VmRSS") - before;
  const long peak = StatusKib(server.pid(), "VmHWM") - before;
  RecordProperty("held_kib", std::to_string(held));
  RecordProperty("peak_kib", std::to_string(peak));
  EXPECT_LT(held, 100 * 1024) << "KiB held by 40 clients";
  EXPECT_LT(peak, 100 * 1024) << "KiB at the peak";
  // None of them is kept: too large a frame, or too many requests.
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_TRUE(clients[i]->WaitClosed()) << i;
}

}  // namespace
}  // namespace lvs::test
