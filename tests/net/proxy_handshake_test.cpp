// What the proxy negotiation sends, byte for byte, and how it reads answers
// that come in pieces.
#include "net/proxy_handshake.h"

#include <gtest/gtest.h>

#include <string>

#include "lv.h"

namespace {

using lv::CProxyHandshake;
using lv::ProxyKind;
using lv::ProxySettings;
using Step = CProxyHandshake::Step;

// Builds the proxy settings for a handshake. An empty user means no login is offered.
ProxySettings Settings(ProxyKind kind, std::string user = "", std::string password = "") {
  ProxySettings s;
  s.kind = kind;
  s.user = std::move(user);
  s.password = std::move(password);
  return s;
}

// Passes the bytes to the handshake. consumed reports how many of them the handshake used, so
// whatever follows belongs to the tunnelled stream.
Step Feed(CProxyHandshake &h, const std::string &bytes, size_t *consumed) {
  return h.Feed(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), consumed);
}

TEST(ProxyHandshake, HttpConnectAndItsBasicLogin) {
  // RFC 7617's example: Aladdin / open sesame; and the padding of each length.
  struct Case {
    const char *user, *password, *basic;
  };
  const Case cases[] = {{"Aladdin", "open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                        {"a", "", "YTo="},
                        {"ab", "", "YWI6"},
                        {"ab", "c", "YWI6Yw=="}};
  for (const Case &c : cases) {
    // The first attempt never carries credentials, even when they are set. Only a handshake built
    // with the trailing true, the retry, adds Proxy-Authorization. The credentials a:, ab: and
    // ab:c are 2, 3 and 4 bytes long, so their encodings end with one, no and two padding
    // characters.
    CProxyHandshake first(Settings(ProxyKind::kHttp, c.user, c.password), "uni.example", 6670);
    EXPECT_EQ(first.TakeOutput(), "CONNECT uni.example:6670 HTTP/1.1\r\nHost: uni.example:6670\r\n\r\n");
    CProxyHandshake again(Settings(ProxyKind::kHttp, c.user, c.password), "uni.example", 6670, true);
    EXPECT_EQ(again.TakeOutput(), std::string("CONNECT uni.example:6670 HTTP/1.1\r\nHost: uni.example:6670\r\n"
                                              "Proxy-Authorization: Basic ") +
                                      c.basic + "\r\n\r\n");
  }
}

TEST(ProxyHandshake, HttpAnswerInPiecesAndTheStreamBehindIt) {
  CProxyHandshake h(Settings(ProxyKind::kHttp), "10.0.0.1", 6670);
  const std::string answer = "HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\nSTREAM";
  size_t consumed = 0;
  // Each call passes every byte received so far, starting from the first. All prefixes shorter
  // than size - 6, the length up to the final CRLF CRLF, must report kNeedMore, because the header
  // is not complete until that last newline.
  for (size_t n = 1; n < answer.size() - 6; ++n) ASSERT_EQ(Feed(h, answer.substr(0, n), &consumed), Step::kNeedMore) << n;
  ASSERT_EQ(Feed(h, answer, &consumed), Step::kDone);
  // kDone leaves the bytes behind the header unconsumed, so STREAM stays for the session.
  EXPECT_EQ(answer.substr(consumed), "STREAM");
}

TEST(ProxyHandshake, HttpLoginIsAskedForOnceThenRefused) {
  const std::string ask = "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n";
  size_t consumed = 0;
  // With no login set, a 407 is final (AUTHENTICATION_REQUIRED). With a login, the first 407 asks
  // for kReconnect, and a 407 on the retry is AUTHENTICATION_FAILED.
  CProxyHandshake none(Settings(ProxyKind::kHttp), "h", 1);
  EXPECT_EQ(Feed(none, ask, &consumed), Step::kFailed);
  EXPECT_EQ(none.reason(), LV_RC_PROXY_AUTHENTICATION_REQUIRED);
  CProxyHandshake first(Settings(ProxyKind::kHttp, "u", "p"), "h", 1);
  EXPECT_EQ(Feed(first, ask, &consumed), Step::kReconnect);
  CProxyHandshake second(Settings(ProxyKind::kHttp, "u", "p"), "h", 1, true);
  EXPECT_EQ(Feed(second, ask, &consumed), Step::kFailed);
  EXPECT_EQ(second.reason(), LV_RC_PROXY_AUTHENTICATION_FAILED);
}

TEST(ProxyHandshake, SocksNamesGoAsNamesAndAddressesAsAddresses) {
  size_t consumed = 0;
  CProxyHandshake byName(Settings(ProxyKind::kSocks5), "uni.example", 6670);
  // The greeting offers a single method when no user is set. The test below, which has
  // credentials, offers two.
  EXPECT_EQ(byName.TakeOutput(), std::string("\x05\x01\x00", 3));
  EXPECT_EQ(Feed(byName, std::string("\x05\x00", 2), &consumed), Step::kNeedMore);
  EXPECT_EQ(consumed, 2u);
  // A name goes out as its length followed by its text: 0x0b is 11, the length of uni.example. The
  // port follows in network order: 0x1a0e is 26 × 256 + 14 = 6670.
  EXPECT_EQ(byName.TakeOutput(), std::string("\x05\x01\x00\x03\x0buni.example\x1a\x0e", 18));

  CProxyHandshake byAddress(Settings(ProxyKind::kSocks5, "user", "pw"), "127.0.0.2", 443);
  EXPECT_EQ(byAddress.TakeOutput(), std::string("\x05\x02\x00\x02", 4));
  EXPECT_EQ(Feed(byAddress, std::string("\x05\x02", 2), &consumed), Step::kNeedMore);
  // The login sub-negotiation sends each field with a length prefix: 4 for user and 2 for pw.
  EXPECT_EQ(byAddress.TakeOutput(), std::string("\x01\x04user\x02pw", 9));
  EXPECT_EQ(Feed(byAddress, std::string("\x01\x00", 2), &consumed), Step::kNeedMore);
  EXPECT_EQ(byAddress.TakeOutput(), std::string("\x05\x01\x00\x01\x7f\x00\x00\x02\x01\xbb", 10));
  // A reply with a bound name, and the stream's first bytes right behind it.
  const std::string reply = std::string("\x05\x00\x00\x03\x04host\x00\x50", 11) + "XY";
  // The reply carries a bound name: a 4-byte length prefix for host, then a 2-byte port, 11 bytes
  // in all. Ten bytes leave the port incomplete, so kNeedMore is returned. The full reply reports
  // as consumed exactly those 11 bytes and not XY.
  EXPECT_EQ(Feed(byAddress, reply.substr(0, 10), &consumed), Step::kNeedMore);
  EXPECT_EQ(Feed(byAddress, reply, &consumed), Step::kDone);
  EXPECT_EQ(reply.substr(consumed), "XY");
}

}  // namespace
