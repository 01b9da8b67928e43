/*
 * Gives the server tests their helpers. TempDir makes a fresh directory and removes it with
 * everything in it. TestServer parses a configuration, moves every listener to a port the system
 * picks and to a loopback address, then runs the server's loop on its own thread until Stop.
 * TestClient wraps a blocking TCP socket and the protocol object proto_: Send runs a packet
 * through proto_ and writes what it produces, while Pump reads, feeds proto_, answers key packets
 * and greetings itself and queues everything else in inbox_. Wait takes queued packets by type,
 * and Visitor::Join chains universe login, world lookup and world entry.
 */
#include "test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "wire/crypto.h"
#include "wire/message_catalog.h"

namespace lvs::test {

using namespace lv::wire;
using Clock = std::chrono::steady_clock;

// mkdtemp replaces the X's in place; if it fails the fixed path is used instead, and the
// destructor removes that one too.
TempDir::TempDir() {
  char tmpl[] = "/tmp/lvserver-test-XXXXXX";
  const char *p = mkdtemp(tmpl);
  path_ = p ? p : "/tmp/lvserver-test";
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestServer::TestServer(const std::string &config, const std::string &data_dir, const std::string &log_path) {
  Config cfg;
  if (!ParseConfig(config, &cfg, &error_)) return;
  // Port 0 lets the system pick a free port; tests read the real one from port() and world_port().
  cfg.port = 0;
  // Loopback only: a configuration may pick another loopback address.
  if (cfg.bind.rfind("127.", 0) != 0) cfg.bind = "127.0.0.1";
  if (cfg.admin_bind.rfind("127.", 0) != 0) cfg.admin_bind = "127.0.0.1";
  cfg.data_dir = data_dir;
  cfg.log_path = log_path;
  for (auto &w : cfg.worlds) w.port = 0;
  server_ = std::make_unique<Server>(std::move(cfg));
  // On a parse or start failure started_ stays false, error_ holds the message and no thread runs.
  if (!server_->Start(&error_)) return;
  started_ = true;
  // The thread uses this object; Stop, which the destructor calls, joins it before the server goes
  // away.
  thread_ = std::thread([this] { server_->Run(); });
}

TestServer::~TestServer() { Stop(); }

void TestServer::Stop() {
  if (!server_) return;
  server_->Stop();
  if (thread_.joinable()) thread_.join();
}

TestClient::TestClient() = default;

TestClient::~TestClient() {
  if (fd_ >= 0) close(fd_);
}

// Marking closed makes Pump, Wait and WaitClosed return at once.
void TestClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  closed_ = true;
}

// With source given, the socket is bound to that local address before connecting. proto_ is reset
// only after a successful connect, so a reused client starts with fresh protocol state.
bool TestClient::Connect(uint16_t port, const char *address, const char *source) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (fd_ < 0 || inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        bind(fd_, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0)
      return false;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address, &a.sin_addr) != 1) return false;
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return false;
  proto_.Reset();
  return true;
}

// Pump answers the key packets as they arrive; this loop only waits up to 10 s for proto_ to
// report secured, and fails at once if the connection ends.
bool TestClient::Secure() {
  lv::CLVPacket hello(MSG_HELLO, 1);
  Send(hello);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!proto_.secured() && Clock::now() < deadline) {
    if (!Pump(100)) return false;
  }
  return proto_.secured();
}

// Repeats until every byte is written; MSG_NOSIGNAL makes writing to a closed peer return an error
// instead of raising SIGPIPE, and on any error the remaining bytes are dropped.
void TestClient::SendRaw(const void *bytes, size_t n) {
  const auto *p = static_cast<const uint8_t *>(bytes);
  while (n > 0) {
    const ssize_t k = send(fd_, p, n, MSG_NOSIGNAL);
    if (k <= 0) return;
    p += k;
    n -= static_cast<size_t>(k);
  }
}

void TestClient::SendFrame(const std::vector<uint8_t> &frame) {
  proto_.SendRawFrame(frame.data(), frame.size());
  std::vector<uint8_t> out = proto_.TakeOutput();
  SendRaw(out.data(), out.size());
}

// Serializes each packet in turn, leaving out any that fail, and deflates the lot at level 9
// behind a 10-byte header.
std::vector<uint8_t> CompressedFrameOf(std::vector<lv::CLVPacket> &packets) {
  std::vector<uint8_t> content;
  for (lv::CLVPacket &p : packets) {
    std::vector<uint8_t> one(p.Size());
    size_t n = 0;
    if (p.Serialize(one.data(), one.size(), &n)) content.insert(content.end(), one.begin(), one.begin() + n);
  }
  uLongf n = compressBound(content.size());
  std::vector<uint8_t> frame(10 + n);
  compress2(frame.data() + 10, &n, content.data(), content.size(), 9);
  frame.resize(10 + n);
  // Short header: total length, aux, type 0xFFFF, version 1, no variables.
  const size_t total = frame.size();
  // Length high byte first, counting the header; only 16 bits are stored.
  const uint8_t header[10] = {static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0, 0, 0xFF, 0xFF,
                              0, 1, 0, 0};
  std::copy(header, header + 10, frame.begin());
  return frame;
}

void TestClient::Send(lv::CLVPacket &p) {
  proto_.Send(p);
  std::vector<uint8_t> out = proto_.TakeOutput();
  SendRaw(out.data(), out.size());
}

// proto_ handles the whole packet, so its state moves on as if all of it had gone out; only the
// first count bytes are written, and the rest is returned for a later SendRaw.
std::vector<uint8_t> TestClient::SendPart(lv::CLVPacket &p, size_t count) {
  proto_.Send(p);
  std::vector<uint8_t> out = proto_.TakeOutput();
  count = std::min(count, out.size());
  SendRaw(out.data(), count);
  return std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(count), out.end());
}

// Reads what arrives within `ms`; key packets are handled here. False once
// the connection has ended.
bool TestClient::Pump(int ms) {
  // A poll timeout is not an end: true with nothing read. recv returning 0 or an error marks the
  // client closed.
  if (closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  uint8_t buf[65536];
  const ssize_t n = recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  proto_.Feed(buf, static_cast<size_t>(n));
  lv::CLVPacket pk;
  for (;;) {
    const lv::LVRecv r = proto_.NextPacket(pk);
    if (r != lv::LVRecv::kPacket) break;
    // Key packets are answered at once and never reach inbox_.
    if (pk.type() == MSG_KEY_OFFER || pk.type() == MSG_KEY_SEED) {
      proto_.HandleKeyPacket(pk);
      std::vector<uint8_t> out = proto_.TakeOutput();
      SendRaw(out.data(), out.size());
      continue;
    }
    // A greeting is answered with a hello but still queued, so tests can wait for it.
    if (pk.type() == MSG_GREETING) {
      lv::CLVPacket hello(MSG_HELLO, 1);
      Send(hello);
    }
    inbox_.push_back(pk);
  }
  return true;
}

std::optional<lv::CLVPacket> TestClient::Wait(uint16_t type, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
      if (it->type() == type) {
        lv::CLVPacket p = *it;
        inbox_.erase(it);
        return p;
      }
    }
    // Pumps in slices of at most 100 ms so the inbox is searched again after each read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !Pump(static_cast<int>(std::min<int64_t>(left, 100)))) {
      if (closed_) {
        // Packets that arrived with the close may still be queued.
        for (auto it = inbox_.begin(); it != inbox_.end(); ++it)
          if (it->type() == type) {
            lv::CLVPacket p = *it;
            inbox_.erase(it);
            return p;
          }
      }
      // nullopt on timeout, or once the connection has ended with nothing of that type left.
      if (left <= 0 || closed_) return std::nullopt;
    }
  }
}

// Whatever arrives meanwhile is queued as usual; returns whether the connection had ended by the
// deadline.
bool TestClient::WaitClosed(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!closed_ && Clock::now() < deadline) Pump(100);
  return closed_;
}

void TestClient::Discard(uint16_t type) {
  std::erase_if(inbox_, [&](const lv::CLVPacket &p) { return p.type() == type; });
}

// Sends a digest of the password, not the password. session is stored from any reply, failed or
// not; -1 when no reply comes.
int TestClient::Login(int32_t owner, const std::string &name, const std::string &password, int32_t *session_out) {
  lv::CLVPacket p(MSG_LOGIN);
  p.AddInt(var::kBuildNumber, 132);
  p.AddInt(var::kLoginConstant3, 3);
  p.AddInt(var::kLoginOwner, owner);
  p.AddInt(var::kLoginConstant393223, 393223);
  p.AddString(var::kLoginName, name);
  p.AddString(var::kLoginEmail, "");
  p.AddString(var::kLoginApplication, "tests");
  p.AddString(var::kPrivilegeDigest, lv::PasswordDigest(password));
  Send(p);
  auto r = Wait(MSG_LOGIN);
  if (!r) return -1;
  session = r->GetInt(var::kSession);
  if (session_out) *session_out = session;
  return r->GetInt(var::kReason);
}

// port and ticket are written only when a reply arrives; the ticket's bytes are kept as a string.
int TestClient::Lookup(const std::string &world, uint16_t *port, std::string *ticket) {
  lv::CLVPacket p(MSG_WORLD_LOOKUP);
  p.AddString(var::kWorldName, world);
  Send(p);
  auto r = Wait(MSG_WORLD_LOOKUP);
  if (!r) return -1;
  std::vector<uint8_t> t;
  r->GetData(var::kWorldTicket, &t);
  *ticket = std::string(t.begin(), t.end());
  *port = static_cast<uint16_t>(r->GetInt(var::kWorldServerPort));
  return r->GetInt(var::kReason);
}

// Stops at the first failing step and returns its reason, or -1 when a connection fails or a reply
// never comes. The enter packet carries the ticket from the lookup and the session from the
// universe login.
int Visitor::Join(const TestServer &server, int32_t owner, const std::string &name, const std::string &password,
                  const std::string &world_name, int32_t event_mask) {
  if (!universe.ConnectSecured(server.port())) return -1;
  if (int rc = universe.Login(owner, name, password, &session)) return rc;
  uint16_t port = 0;
  std::string ticket;
  if (int rc = universe.Lookup(world_name, &port, &ticket)) return rc;
  if (!world.ConnectSecured(port)) return -1;
  lv::CLVPacket e(MSG_ENTER);
  e.AddString(var::kWorldName, world_name);
  e.AddData(var::kWorldTicket, ticket.data(), ticket.size());
  e.AddInt(var::kSession, session);
  e.AddInt(var::kLoginOwner, owner);
  e.AddByte(var::kGlobalEntry, 0);
  e.AddInt(var::kEventMask, event_mask);
  world.Send(e);
  auto r = world.Wait(MSG_ENTER);
  return r ? r->GetInt(var::kReason) : -1;
}

}  // namespace lvs::test
