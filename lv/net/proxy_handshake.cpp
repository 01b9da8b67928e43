/*
 * Runs the client side of a proxy handshake as a state machine over bytes. The constructor queues
 * the first request; the caller sends what TakeOutput returns, passes each answer to Feed, and
 * takes output again after every Feed. HTTP CONNECT is one request and one response, ending in a
 * 2xx, a failure, or kReconnect when the proxy wants a login that was not sent, after which the
 * caller builds a new handshake with withLogin set. SOCKS5 moves through method selection, an
 * optional user and password exchange, then the CONNECT request and its reply. Any failure is
 * latched in reason_ and detail_.
 */
#include "net/proxy_handshake.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "lv.h"

namespace lv {
namespace {

std::string Base64(std::string_view in) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Each full group of three bytes becomes four digits of six bits each. One or two leftover bytes
  // become two or three digits padded with '=' to four, so "ab" gives three digits and one '='.
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t n = uint8_t(in[i]) << 16;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    for (int shift : {18, 12, 6}) out += kDigits[(n >> shift) & 63];
    out += '=';
  }
  return out;
}

bool IsIPv4Text(const std::string &host, uint8_t out[4]) {
  in_addr address{};
  // inet_pton returns 1 only for a dotted IPv4 text, so a name goes to the proxy as a domain
  // instead.
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  // s_addr is already in network order, so the four bytes land in the order the SOCKS5 request
  // needs.
  std::memcpy(out, &address.s_addr, 4);
  return true;
}

// A status line as a proxy would send it, for the debug log: printable
// characters only, cut short.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 120)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

// Maps the reply field of a failed SOCKS5 connect to text for the failure detail; codes outside 1
// to 8 share one text.
const char *SocksReplyText(int code) {
  switch (code) {
    case 1: return "general SOCKS server failure";
    case 2: return "connection not allowed by ruleset";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused";
    case 6: return "TTL expired";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    default: return "unassigned reply";
  }
}

}  // namespace

CProxyHandshake::CProxyHandshake(const ProxySettings &settings, std::string host, int port, bool withLogin)
    : settings_(settings),
      host_(std::move(host)),
      port_(port),
      withLogin_(withLogin),
      phase_(settings.kind == ProxyKind::kSocks5 ? Phase::kSocksMethod : Phase::kHttpResponse) {
  if (settings_.kind == ProxyKind::kSocks5) {
    // Offer the login only when there is one: a proxy that insists on it
    // then says so (no acceptable method) instead of failing it.
    if (settings_.user.empty())
      output_ = std::string("\x05\x01\x00", 3);
    else
      output_ = std::string("\x05\x02\x00\x02", 4);
  } else {
    QueueHttpRequest();
  }
}

// The exchange leaves output_ empty, so each queued request is handed out exactly once.
std::string CProxyHandshake::TakeOutput() { return std::exchange(output_, std::string()); }

CProxyHandshake::Step CProxyHandshake::Fail(int reason, std::string detail) {
  reason_ = reason;
  detail_ = std::move(detail);
  return Step::kFailed;
}

CProxyHandshake::Step CProxyHandshake::Feed(const uint8_t *data, size_t length, size_t *consumed) {
  *consumed = 0;
  // A handshake that has failed stays failed; later input is not looked at.
  if (reason_ != 0) return Step::kFailed;
  return settings_.kind == ProxyKind::kSocks5 ? FeedSocks(data, length, consumed)
                                              : FeedHttp(data, length, consumed);
}

// ---- HTTP CONNECT

void CProxyHandshake::QueueHttpRequest() {
  // The same host:port authority goes into the request line and the Host header.
  const std::string authority = host_ + ":" + std::to_string(port_);
  output_ = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  // The Basic credentials are the Base64 of user:password, sent only when the previous connection
  // was asked for them.
  if (withLogin_) output_ += "Proxy-Authorization: Basic " + Base64(settings_.user + ":" + settings_.password) + "\r\n";
  output_ += "\r\n";
}

CProxyHandshake::Step CProxyHandshake::FeedHttp(const uint8_t *data, size_t length, size_t *consumed) {
  // The data must hold the whole answer from its first byte: nothing is consumed while waiting,
  // and each call searches again from the start.
  const std::string_view text(reinterpret_cast<const char *>(data), length);
  // Anything that does not begin like a status line is not worth waiting for.
  constexpr std::string_view kVersion = "HTTP/1.";
  // Only as many characters as have arrived are compared, so a partial "HT" keeps waiting while
  // "SSH-" fails at once.
  if (text.substr(0, kVersion.size()) != kVersion.substr(0, std::min(text.size(), kVersion.size())))
    return Fail(LV_RC_INVALID_PROXY_RESPONSE, "not an HTTP answer: " + Printable(text));
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (length > kProxyResponseLimit)
      return Fail(LV_RC_PROXY_RESPONSE_TOO_LARGE, "answer longer than " + std::to_string(kProxyResponseLimit) + " bytes");
    return Step::kNeedMore;
  }
  const size_t headerLength = end + 4;
  if (headerLength > kProxyResponseLimit)
    return Fail(LV_RC_PROXY_RESPONSE_TOO_LARGE, "answer longer than " + std::to_string(kProxyResponseLimit) + " bytes");

  // "HTTP/1.x SP 3DIGIT [SP reason]"
  const std::string_view status = text.substr(0, text.find("\r\n"));
  // Checks byte 7 as the minor version digit, a space at 8, three digits at 9 to 11, and a space
  // at 12 if the line goes on. For "HTTP/1.1 200 OK" this yields 200.
  if (status.size() < 12 || status[8] != ' ' || !std::isdigit(uint8_t(status[7])) ||
      !std::all_of(status.begin() + 9, status.begin() + 12, [](char c) { return std::isdigit(uint8_t(c)); }) ||
      (status.size() > 12 && status[12] != ' '))
    return Fail(LV_RC_INVALID_PROXY_RESPONSE, "malformed status line: " + Printable(status));
  const int code = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
  detail_ = Printable(status);
  if (code >= 200 && code < 300) {
    *consumed = headerLength;
    return Step::kDone;
  }
  // Some proxies answer a refused login with 401 instead of another 407.
  if (code == 407 || code == 401) {
    // With no user configured there is nothing to retry with; if the login was already sent, it
    // was refused.
    if (settings_.user.empty()) return Fail(LV_RC_PROXY_AUTHENTICATION_REQUIRED, detail_);
    if (withLogin_) return Fail(LV_RC_PROXY_AUTHENTICATION_FAILED, detail_);
    *consumed = length;
    return Step::kReconnect;
  }
  return Fail(LV_RC_PROXY_REFUSED_CONNECTION, detail_);
}

// ---- SOCKS5

void CProxyHandshake::QueueSocksRequest() {
  // The CONNECT request: version 5, command 1, a reserved zero, then the address type and address.
  output_ = std::string("\x05\x01\x00", 3);
  uint8_t ip[4];
  if (IsIPv4Text(host_, ip)) {
    output_ += '\x01';
    output_.append(reinterpret_cast<const char *>(ip), 4);
  } else {
    output_ += '\x03';  // the name goes to the proxy, which resolves it
    output_ += static_cast<char>(host_.size());
    output_ += host_;
  }
  // The port goes big-endian, so 443 is sent as 0x01 0xBB.
  output_ += static_cast<char>((port_ >> 8) & 0xFF);
  output_ += static_cast<char>(port_ & 0xFF);
}

CProxyHandshake::Step CProxyHandshake::FeedSocks(const uint8_t *data, size_t length, size_t *consumed) {
  size_t at = 0;
  // Queues the CONNECT request once any method or login step is done. The host must fit the
  // one-byte length of a domain address, and an empty host is refused too.
  auto wantTarget = [&]() -> Step {
    if (host_.empty() || host_.size() > 255) return Fail(LV_RC_INVALID_ARGUMENT, "host name too long for SOCKS5");
    QueueSocksRequest();
    phase_ = Phase::kSocksReply;
    return Step::kNeedMore;
  };
  // Several answers may arrive in one buffer, so the loop keeps advancing `at` through the phases
  // until it runs short of bytes or finishes. `*consumed` tells the caller how many bytes to drop
  // before the next call.
  for (;;) {
    const uint8_t *p = data + at;
    const size_t left = length - at;
    switch (phase_) {
      case Phase::kSocksMethod: {
        if (left < 2) return Step::kNeedMore;
        if (p[0] != 5) return Fail(LV_RC_INVALID_PROXY_RESPONSE, "not a SOCKS5 answer");
        at += 2;
        *consumed = at;
        // Method 0 means no authentication, so the request is queued at once and the loop goes on
        // to look for its reply.
        if (p[1] == 0) {
          if (Step s = wantTarget(); s != Step::kNeedMore) return s;
          break;
        }
        if (p[1] == 0xFF)
          return settings_.user.empty() ? Fail(LV_RC_PROXY_AUTHENTICATION_REQUIRED, "no acceptable method")
                                        : Fail(LV_RC_PROXY_AUTHENTICATION_FAILED, "no acceptable method");
        // Method 2 is user and password, and it is accepted only if it was offered, that is, if a
        // user is set.
        if (p[1] != 2 || settings_.user.empty())
          return Fail(LV_RC_INVALID_PROXY_RESPONSE, "method " + std::to_string(p[1]) + " was not offered");
        if (settings_.user.size() > 255 || settings_.password.size() > 255)
          return Fail(LV_RC_PROXY_AUTHENTICATION_FAILED, "user or password longer than 255 bytes");
        // Assigning replaces output_; the login message is version 1, then the user and the
        // password, each preceded by its one-byte length.
        output_ = '\x01';
        output_ += static_cast<char>(settings_.user.size());
        output_ += settings_.user;
        output_ += static_cast<char>(settings_.password.size());
        output_ += settings_.password;
        phase_ = Phase::kSocksLogin;
        break;
      }
      case Phase::kSocksLogin: {
        if (left < 2) return Step::kNeedMore;
        // The login answer's version byte is accepted as either 1 or 5; only a status of 0 means
        // success.
        if (p[0] != 1 && p[0] != 5) return Fail(LV_RC_INVALID_PROXY_RESPONSE, "not a SOCKS5 login answer");
        if (p[1] != 0) return Fail(LV_RC_PROXY_AUTHENTICATION_FAILED, "login refused, status " + std::to_string(p[1]));
        at += 2;
        *consumed = at;
        if (Step s = wantTarget(); s != Step::kNeedMore) return s;
        break;
      }
      case Phase::kSocksReply: {
        // Five bytes are enough to read the address type and, for a domain, its length byte at
        // p[4].
        if (left < 5) return Step::kNeedMore;
        if (p[0] != 5 || p[2] != 0) return Fail(LV_RC_INVALID_PROXY_RESPONSE, "not a SOCKS5 reply");
        if (p[1] != 0)
          return Fail(LV_RC_PROXY_REFUSED_CONNECTION,
                      "SOCKS5 reply " + std::to_string(p[1]) + " (" + SocksReplyText(p[1]) + ")");
        size_t address;
        switch (p[3]) {
          case 1: address = 4; break;
          case 3: address = 1 + size_t(p[4]); break;
          case 4: address = 16; break;
          default: return Fail(LV_RC_INVALID_PROXY_RESPONSE, "unknown address type " + std::to_string(p[3]));
        }
        // Four header bytes, the address, and two port bytes; an IPv4 reply is therefore 10 bytes
        // long.
        const size_t total = 4 + address + 2;
        if (left < total) return Step::kNeedMore;
        at += total;
        *consumed = at;
        detail_ = "SOCKS5 reply 0";
        return Step::kDone;
      }
      // Reached only in the HTTP phase, which a SOCKS5 handshake never takes.
      default: return Fail(LV_RC_INVALID_PROXY_RESPONSE, "unexpected answer");
    }
  }
}

}  // namespace lv
