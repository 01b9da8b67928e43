// The byte-level negotiation with a proxy server, kept apart from the socket:
// HTTP CONNECT with Basic authentication, and SOCKS5 with user and password.
// The proxy layer of a connection feeds it what the proxy sends and writes
// what it asks to send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lv {

enum class ProxyKind { kNone = 0, kHttp = 1, kSocks5 = 2 };

struct ProxySettings {
  ProxyKind kind = ProxyKind::kNone;
  uint32_t address = 0;  // network order
  int port = 0;
  std::string user, password;  // UTF-8; an empty user means no login is set
};

// A proxy answer longer than this is refused.
inline constexpr size_t kProxyResponseLimit = 8192;

class CProxyHandshake {
 public:
  enum class Step {
    kNeedMore,   // waiting for more bytes from the proxy
    kDone,       // the tunnel is through; the stream starts after `consumed`
    kFailed,     // reason() says why
    kReconnect,  // open a new connection to the proxy and start again with the login
  };

  // `host` is the target as the proxy should reach it: a name (the proxy
  // resolves it) or dotted IPv4. `withLogin` sends the login at once (an
  // HTTP proxy asked for it on the previous connection).
  CProxyHandshake(const ProxySettings &settings, std::string host, int port, bool withLogin = false);

  // The bytes to send now (the first request, or the next one), once.
  std::string TakeOutput();
  // Reads what the proxy sent; `*consumed` is how many bytes belong to the
  // negotiation (the rest, after kDone, is the stream's).
  Step Feed(const uint8_t *data, size_t length, size_t *consumed);

  int reason() const { return reason_; }
  // What the proxy answered, for the debug log.
  const std::string &detail() const { return detail_; }

 private:
  Step FeedHttp(const uint8_t *data, size_t length, size_t *consumed);
  Step FeedSocks(const uint8_t *data, size_t length, size_t *consumed);
  Step Fail(int reason, std::string detail);
  void QueueHttpRequest();
  void QueueSocksRequest();

  enum class Phase { kHttpResponse, kSocksMethod, kSocksLogin, kSocksReply };

  ProxySettings settings_;
  std::string host_;
  int port_;
  bool withLogin_;
  Phase phase_;
  std::string output_;
  int reason_ = 0;
  std::string detail_;
};

}  // namespace lv
