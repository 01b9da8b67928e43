// Test helpers: an lvserver running in-process on a thread of its own, and a
// blocking client that speaks the protocol (client role) over loopback.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server.h"
#include "wire/packet.h"
#include "wire/protocol.h"

namespace lvs::test {

// A fresh data directory under /tmp, removed at destruction unless kept.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

class TestServer {
 public:
  // `config` is the text of a configuration file; port, data directory and
  // message log are set here.
  TestServer(const std::string &config, const std::string &data_dir, const std::string &log_path = "");
  ~TestServer();
  bool started() const { return started_; }
  const std::string &error() const { return error_; }
  uint16_t port() const { return server_->universe_port(); }
  uint16_t world_port(const std::string &name) const { return server_->world_port(name); }
  uint16_t admin_port() const { return server_->admin_port(); }
  std::string start_line() const { return server_->StartLine(); }
  void Stop();

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
  bool started_ = false;
  std::string error_;
};

class TestClient {
 public:
  TestClient();
  ~TestClient();
  // From `source` when given (any 127.x.y.z address serves on loopback).
  bool Connect(uint16_t port, const char *address = "127.0.0.1", const char *source = nullptr);
  // HELLO, then the key exchange until both ciphers are on.
  bool Secure();
  bool ConnectSecured(uint16_t port) { return Connect(port) && Secure(); }
  void Send(lv::CLVPacket &p);
  void SendRaw(const void *bytes, size_t n);
  // A frame as given, enciphered like everything after the key exchange.
  void SendFrame(const std::vector<uint8_t> &frame);
  // Sends the first `count` bytes of the packet as it goes on the wire;
  // returns the rest.
  std::vector<uint8_t> SendPart(lv::CLVPacket &p, size_t count);
  void Close();
  // The next packet of `type` (earlier packets of other types are kept for
  // later Waits); nullopt after `ms` or when the connection ends.
  std::optional<lv::CLVPacket> Wait(uint16_t type, int ms = 5000);
  // True once the server has closed the connection (within `ms`).
  bool WaitClosed(int ms = 5000);
  bool closed() const { return closed_; }
  int fd() const { return fd_; }
  // Everything received so far that no Wait has taken.
  std::deque<lv::CLVPacket> &inbox() { return inbox_; }
  // Drops queued packets of a type.
  void Discard(uint16_t type);

  // Universe: login; the reply's reason (or -1 when no reply came).
  int Login(int32_t owner, const std::string &name, const std::string &password, int32_t *session = nullptr);
  // Universe: world lookup; reason, and on success the port and ticket.
  int Lookup(const std::string &world, uint16_t *port, std::string *ticket);

  int32_t session = 0;

 private:
  bool Pump(int ms);
  int fd_ = -1;
  bool closed_ = false;
  lv::CLVProtocol proto_{lv::LVRole::kClient};
  std::deque<lv::CLVPacket> inbox_;
};

// One compressed frame holding `packets` back to back (short header,
// version 1), however well they compress: what Send never makes.
std::vector<uint8_t> CompressedFrameOf(std::vector<lv::CLVPacket> &packets);

// A logged-in universe client plus its entered world client.
struct Visitor {
  TestClient universe;
  TestClient world;
  int32_t session = 0;
  // Logs in and enters; returns the first nonzero reason, or 0.
  // `event_mask` is the interest mask sent with the entry (every event by default).
  int Join(const TestServer &server, int32_t owner, const std::string &name, const std::string &password,
           const std::string &world_name, int32_t event_mask = -1);
};

}  // namespace lvs::test
