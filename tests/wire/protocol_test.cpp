// framing, compression, encryption and the key exchange in both
// roles, over plain buffers and over a socketpair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lv.h"
#include "wire/protocol.h"
#include "wire_test_util.h"

namespace lv {

struct CLVProtocolTestAccess {
  static void BreakSendCipher(CLVProtocol &p) { p.send_cipher_.ready_ = false; }
};

namespace {

using test::ChatPacket;
using test::Drain;
using test::Pump;
using test::Serialized;
using Packets = std::vector<std::vector<uint8_t>>;

CLVRsaKey ClientKey() {
  static CLVRsaKey key = CLVRsaKey::FromPem(test::kClientTestKeyPem);
  return key;
}
CLVRsaKey ServerKey() {
  static CLVRsaKey key = CLVRsaKey::FromPem(test::kServerTestKeyPem);
  return key;
}

// Runs the whole exchange through buffers; `record_c2s` / `record_s2c`
// collect every byte that went each way.
void Handshake(CLVProtocol &client, CLVProtocol &server, std::vector<uint8_t> *record_c2s = nullptr,
               std::vector<uint8_t> *record_s2c = nullptr) {
  auto move = [](CLVProtocol &from, CLVProtocol &to, std::vector<uint8_t> *record) {
    std::vector<uint8_t> bytes = from.TakeOutput();
    if (record) record->insert(record->end(), bytes.begin(), bytes.end());
    to.Feed(bytes.data(), bytes.size());
  };
  CLVPacket hello(kHelloType, 1);
  ASSERT_EQ(0, client.Send(hello));
  move(client, server, record_c2s);
  CLVPacket p;
  ASSERT_EQ(LVRecv::kPacket, server.NextPacket(p));
  ASSERT_EQ(kHelloType, p.type());
  ASSERT_EQ(0, server.StartKeyExchange());
  move(server, client, record_s2c);
  ASSERT_EQ(LVRecv::kNeedMore, Drain(client, nullptr));
  ASSERT_EQ(0, client.key_reason());
  EXPECT_TRUE(client.send_cipher_enabled());
  EXPECT_FALSE(client.receive_cipher_enabled());
  move(client, server, record_c2s);
  ASSERT_EQ(LVRecv::kNeedMore, Drain(server, nullptr));
  ASSERT_EQ(0, server.key_reason());
  EXPECT_TRUE(server.secured());
  move(server, client, record_s2c);
  ASSERT_EQ(LVRecv::kNeedMore, Drain(client, nullptr));
  ASSERT_EQ(0, client.key_reason());
  EXPECT_TRUE(client.secured());
}

std::vector<CLVPacket> Traffic() {
  std::vector<CLVPacket> out;
  std::mt19937 rng(11);
  for (int i = 0; i < 5; ++i) out.push_back(ChatPacket(i));                 // plain
  out.push_back(ChatPacket(50, 400));                                          // compressed (v4)
  out.push_back(ChatPacket(51, 400, 3));                                       // compressed (v3)
  CLVPacket big(82, 4);                                                        // large, compressible
  std::vector<uint8_t> zeros(300000, 0);
  big.AddLargeData(1, zeros.data(), zeros.size());
  out.push_back(big);
  CLVPacket noise(82, 4);                                                      // large, incompressible
  std::vector<uint8_t> random(200000);
  for (auto &b : random) b = static_cast<uint8_t>(rng());
  noise.AddLargeData(1, random.data(), random.size());
  out.push_back(noise);
  CLVPacket cav(128, 4);                                                       // exempt type
  std::string def(3000, 'c');
  cav.AddString(3, def);
  out.push_back(cav);
  for (int i = 0; i < 20; ++i) out.push_back(ChatPacket(100 + i, 10 + i * 13, i % 2 ? 3 : 4));
  return out;
}

Packets SendAll(CLVProtocol &from, std::vector<CLVPacket> packets) {
  Packets expected;
  for (auto &p : packets) {
    expected.push_back(Serialized(p));
    EXPECT_EQ(0, from.Send(p));
  }
  return expected;
}

TEST(Protocol, KeyExchangeAndTrafficBothWays) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  Handshake(client, server);
  Packets expect_s2c = SendAll(server, Traffic());
  Packets expect_c2s = SendAll(client, Traffic());
  Pump(server, client);
  Pump(client, server);
  Packets got_c, got_s;
  EXPECT_EQ(LVRecv::kNeedMore, Drain(client, &got_c));
  EXPECT_EQ(LVRecv::kNeedMore, Drain(server, &got_s));
  EXPECT_EQ(expect_s2c, got_c);
  EXPECT_EQ(expect_c2s, got_s);
  EXPECT_EQ(0u, client.buffered());
  EXPECT_EQ(4, client.highest_version());
  EXPECT_EQ(2, client.last_aux());
}

TEST(Protocol, StreamIsEncipheredAfterExchange) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  Handshake(client, server);
  CLVPacket chat = ChatPacket(1);
  std::vector<uint8_t> plain = Serialized(chat);
  ASSERT_EQ(0, client.Send(chat));
  std::vector<uint8_t> wire(client.output(), client.output() + client.output_size());
  ASSERT_EQ(plain.size(), wire.size());
  EXPECT_NE(plain, wire);
  // The same packet twice never looks the same: the keystream runs on.
  ASSERT_EQ(0, client.Send(chat));
  std::vector<uint8_t> second(client.output() + wire.size(), client.output() + client.output_size());
  EXPECT_NE(wire, second);
}

TEST(Protocol, OverASocketpair) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  CLVProtocol *side[2] = {&client, &server};
  Packets received[2];
  bool greeted = false;
  auto pump = [&]() {
    for (int i = 0; i < 2; ++i) {
      CLVProtocol &me = *side[i];
      while (me.output_size() > 0) {
        ssize_t n = ::send(fds[i], me.output(), me.output_size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        me.ConsumeOutput(static_cast<size_t>(n));
      }
      for (;;) {
        uint8_t *space = me.ReceiveSpace(4096);
        ssize_t n = ::recv(fds[i], space, 1000 + (i * 700), 0);  // odd read sizes
        if (n <= 0) break;
        me.CommitReceived(static_cast<size_t>(n));
      }
      CLVPacket p;
      for (;;) {
        LVRecv r = me.NextPacket(p);
        ASSERT_NE(LVRecv::kError, r);
        if (r != LVRecv::kPacket) break;
        if (p.type() == kKeyOfferType || p.type() == kKeySeedType) {
          EXPECT_EQ(0, me.HandleKeyPacket(p));
        } else if (p.type() == kHelloType && i == 1) {
          EXPECT_EQ(0, me.StartKeyExchange());
          greeted = true;
        } else {
          received[i].push_back(Serialized(p));
        }
      }
    }
  };
  CLVPacket hello(kHelloType, 1);
  ASSERT_EQ(0, client.Send(hello));
  for (int round = 0; round < 200 && !(client.secured() && server.secured()); ++round) pump();
  ASSERT_TRUE(greeted);
  ASSERT_TRUE(client.secured());
  ASSERT_TRUE(server.secured());
  Packets expect_s2c = SendAll(server, Traffic());
  Packets expect_c2s = SendAll(client, Traffic());
  for (int round = 0; round < 5000 && (received[0].size() < expect_s2c.size() || received[1].size() < expect_c2s.size());
       ++round) {
    pump();
    if (HasFatalFailure()) break;
  }
  EXPECT_EQ(expect_s2c, received[0]);
  EXPECT_EQ(expect_c2s, received[1]);
  close(fds[0]);
  close(fds[1]);
}

// Replays a recorded byte stream into a fresh receiver cut at random points.
Packets Replay(const std::vector<uint8_t> &stream, LVRole role, const CLVRsaKey &key, std::mt19937 &rng,
               size_t max_piece) {
  CLVProtocol receiver(role);
  receiver.SetOwnKey(key);
  Packets got;
  size_t at = 0;
  while (at < stream.size()) {
    size_t piece = std::min<size_t>(stream.size() - at, 1 + rng() % max_piece);
    receiver.Feed(stream.data() + at, piece);
    at += piece;
    if (Drain(receiver, &got) != LVRecv::kNeedMore) {
      ADD_FAILURE() << (role == LVRole::kClient ? "client" : "server") << " failed at " << at << " of "
                    << stream.size();
      break;
    }
    receiver.TakeOutput();  // its own answers are not looked at
  }
  EXPECT_EQ(0u, receiver.buffered());
  return got;
}

TEST(Protocol, SameStreamCutAnywhereGivesSamePackets) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  client.SetOwnKey(ClientKey());
  server.SetOwnKey(ServerKey());
  std::vector<uint8_t> c2s, s2c;
  Handshake(client, server, &c2s, &s2c);
  SendAll(server, Traffic());
  SendAll(client, Traffic());
  std::vector<uint8_t> tail = server.TakeOutput();
  s2c.insert(s2c.end(), tail.begin(), tail.end());
  tail = client.TakeOutput();
  c2s.insert(c2s.end(), tail.begin(), tail.end());

  std::mt19937 rng(1234);
  const Packets reference_s2c = Replay(s2c, LVRole::kClient, ClientKey(), rng, s2c.size());
  const Packets reference_c2s = Replay(c2s, LVRole::kServer, ServerKey(), rng, c2s.size());
  ASSERT_EQ(2u + Traffic().size(), reference_s2c.size());  // offer, seed, traffic
  ASSERT_EQ(3u + Traffic().size(), reference_c2s.size());  // hello, seed, offer, traffic
  for (size_t max_piece : {1u, 3u, 17u, 200u, 5000u, 100000u}) {
    const int rounds = max_piece == 1 ? 1 : 6;
    for (int round = 0; round < rounds; ++round) {
      EXPECT_EQ(reference_s2c, Replay(s2c, LVRole::kClient, ClientKey(), rng, max_piece)) << max_piece;
      EXPECT_EQ(reference_c2s, Replay(c2s, LVRole::kServer, ServerKey(), rng, max_piece)) << max_piece;
    }
  }
}

TEST(Protocol, HasMoreOnlyWhileAWholePacketWaits) {
  // Read as a server's pending list and the library's drain loop read it:
  // packets are taken only while HasMore says so, and none is left behind.
  for (size_t piece : {1u, 7u, 1000u}) {
    CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
    Handshake(client, server);
    const Packets expected = SendAll(server, Traffic());
    const std::vector<uint8_t> bytes = server.TakeOutput();
    Packets got;
    for (size_t at = 0; at < bytes.size();) {
      const size_t n = std::min(piece, bytes.size() - at);
      client.Feed(bytes.data() + at, n);
      at += n;
      while (client.HasMore()) {
        CLVPacket p;
        const LVRecv r = client.NextPacket(p);
        ASSERT_NE(LVRecv::kError, r) << piece;
        if (r == LVRecv::kNeedMore) break;  // only right after new bytes, still enciphered
        got.push_back(Serialized(p));
      }
      // A packet that is only partly here is not worth another look.
      ASSERT_FALSE(client.HasMore()) << piece << " at " << at;
    }
    EXPECT_EQ(expected, got) << piece;
  }
}

TEST(Protocol, CiphertextInTheSameReadAsTheServersSeed) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  CLVPacket hello(kHelloType, 1);
  client.Send(hello);
  Pump(client, server);
  Drain(server, nullptr, false);
  server.StartKeyExchange();
  Pump(server, client);
  Drain(client, nullptr);
  Pump(client, server);
  Drain(server, nullptr);  // sends its seed, then enciphers from here on
  ASSERT_TRUE(server.secured());
  Packets expected = SendAll(server, {ChatPacket(1), ChatPacket(2, 500), ChatPacket(3)});
  std::vector<uint8_t> all = server.TakeOutput();  // seed (clear) + ciphertext, one read
  client.Feed(all.data(), all.size());
  CLVPacket p;
  ASSERT_EQ(LVRecv::kPacket, client.NextPacket(p));
  ASSERT_EQ(kKeySeedType, p.type());
  EXPECT_EQ(0, client.decrypted_mark());  // nothing deciphered while the cipher was off
  EXPECT_EQ(0, client.HandleKeyPacket(p));
  EXPECT_TRUE(client.secured());
  Packets got;
  ASSERT_EQ(LVRecv::kPacket, client.NextPacket(p));
  EXPECT_EQ(static_cast<int32_t>(client.buffered()), client.decrypted_mark());
  got.push_back(Serialized(p));
  EXPECT_EQ(LVRecv::kNeedMore, Drain(client, &got));
  EXPECT_EQ(expected, got);
  EXPECT_EQ(0, client.decrypted_mark());
}

size_t FrameSize(CLVPacket packet) {
  CLVProtocol proto(LVRole::kClient);
  EXPECT_EQ(0, proto.Send(packet));
  return proto.output_size();
}

bool SentCompressed(CLVPacket packet) {
  CLVProtocol proto(LVRole::kClient);
  EXPECT_EQ(0, proto.Send(packet));
  const uint8_t *o = proto.output();
  return GetU16(o + 4) == kCompressedFrameType;
}

CLVPacket OfSize(uint16_t type, size_t size, uint16_t version = 4) {
  CLVPacket p(type, version);
  const size_t overhead = (version == 4 ? 16 + 12 : 10 + 4);
  if (size - overhead - 1 <= kMaxStringText) {
    p.AddString(1, std::string(size - overhead - 1, 'a'));
  } else {
    std::vector<uint8_t> data(size - overhead, 'a');
    p.AddData(1, data.data(), data.size());
  }
  EXPECT_EQ(size, p.Size());
  return p;
}

TEST(Protocol, CompressionThreshold) {
  struct Row {
    uint16_t type;
    size_t size;
    uint16_t version;
    bool compressed;
  } rows[] = {
      {48, 239, 4, false}, {48, 240, 4, true},    {48, 239, 3, false},   {48, 240, 3, true},
      {128, 240, 4, false}, {128, 4000, 4, false}, {128, 60000, 4, false}, {94, 5000, 4, false},
      {101, 5000, 4, false}, {129, 5000, 4, false}, {192, 5000, 4, false}, {193, 5000, 4, true},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.compressed, SentCompressed(OfSize(row.type, row.size, row.version)))
        << row.type << " " << row.size << " v" << row.version;
  }
  // Compression is used only when it makes the frame shorter.
  CLVPacket noise(48, 4);
  std::mt19937 rng(3);
  std::vector<uint8_t> random(1000);
  for (auto &b : random) b = static_cast<uint8_t>(rng());
  noise.AddData(1, random.data(), random.size());
  EXPECT_FALSE(SentCompressed(noise));
  EXPECT_EQ(noise.Size(), FrameSize(noise));
}

TEST(Protocol, CompressedFrameHeaders) {
  for (uint16_t version : {2, 4}) {
    CLVProtocol proto(LVRole::kClient);
    CLVPacket p = OfSize(48, 1000, version);
    ASSERT_EQ(0, proto.Send(p));
    const uint8_t *o = proto.output();
    const size_t n = proto.output_size();
    ASSERT_LT(n, 1000u);
    if (version == 4) {
      EXPECT_EQ(16, GetU16(o));
      EXPECT_EQ(4, GetU16(o + 2));
      EXPECT_EQ(0xFFFF, GetU16(o + 4));
      EXPECT_EQ(0, GetU16(o + 6));
      EXPECT_EQ(0, GetU16(o + 8));
      EXPECT_EQ(0, GetU16(o + 10));
      EXPECT_EQ(n, GetSplit32(o + 12));
    } else {
      EXPECT_EQ(n, GetU16(o));
      EXPECT_EQ(0, GetU16(o + 2));
      EXPECT_EQ(0xFFFF, GetU16(o + 4));
      EXPECT_EQ(version, GetU16(o + 6));
      EXPECT_EQ(0, GetU16(o + 8));
    }
    // zlib format with header and checksum, level 9.
    const size_t header = version == 4 ? 16 : 10;
    std::vector<uint8_t> inflated(2000);
    uLongf len = inflated.size();
    ASSERT_EQ(Z_OK, uncompress(inflated.data(), &len, o + header, n - header));
    inflated.resize(len);
    EXPECT_EQ(Serialized(OfSize(48, 1000, version)), inflated);
  }
}

std::vector<uint8_t> CompressedFrame(const std::vector<uint8_t> &content, uint16_t version) {
  uLongf n = compressBound(content.size());
  const size_t header = version == 4 ? 16 : 10;
  std::vector<uint8_t> frame(header + n);
  EXPECT_EQ(Z_OK, compress2(frame.data() + header, &n, content.data(), content.size(), 9));
  frame.resize(header + n);
  if (version == 4) {
    PutU16(&frame[0], 16);
    PutU16(&frame[2], 4);
    PutU16(&frame[4], 0xFFFF);
    PutU16(&frame[6], 0);
    PutU16(&frame[8], 0);
    PutU16(&frame[10], 0);
    PutSplit32(&frame[12], static_cast<uint32_t>(frame.size()));
  } else {
    PutU16(&frame[0], static_cast<uint16_t>(frame.size()));
    PutU16(&frame[2], 0);
    PutU16(&frame[4], 0xFFFF);
    PutU16(&frame[6], version);
    PutU16(&frame[8], 0);
  }
  return frame;
}

TEST(Protocol, ThreePacketsInOneCompressedFrame) {
  for (uint16_t version : {3, 4}) {
    std::vector<uint8_t> content;
    Packets expected;
    for (int i = 0; i < 3; ++i) {
      expected.push_back(Serialized(ChatPacket(i, 80, i == 1 ? 3 : 4)));
      content.insert(content.end(), expected.back().begin(), expected.back().end());
    }
    std::vector<uint8_t> frame = CompressedFrame(content, version);
    std::vector<uint8_t> after = Serialized(ChatPacket(9));
    CLVProtocol proto(LVRole::kClient);
    proto.Feed(frame.data(), frame.size());
    proto.Feed(after.data(), after.size());
    CLVPacket p;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p)) << i;
      EXPECT_EQ(expected[i], Serialized(p));
      // The frame leaves the receive buffer only after its third packet.
      EXPECT_EQ(i < 2 ? frame.size() + after.size() : after.size(), proto.buffered()) << i;
    }
    ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
    EXPECT_EQ(after, Serialized(p));
    EXPECT_EQ(LVRecv::kNeedMore, proto.NextPacket(p));
    EXPECT_FALSE(proto.error());
  }
}

TEST(Protocol, FrameInflatingBetterThanSeventeenToOneIsDelivered) {
  std::vector<uint8_t> content;
  std::vector<uint8_t> one = Serialized(ChatPacket(7, 200));
  for (int i = 0; i < 4000; ++i) content.insert(content.end(), one.begin(), one.end());  // ~1 MB
  std::vector<uint8_t> frame = CompressedFrame(content, 4);
  ASSERT_GT(content.size(), 17 * frame.size());
  ASSERT_GT(content.size(), kMaxPacketSize);
  CLVProtocol proto(LVRole::kClient);
  proto.Feed(frame.data(), frame.size());
  CLVPacket p;
  int count = 0;
  while (proto.NextPacket(p) == LVRecv::kPacket) {
    ASSERT_EQ(one, Serialized(p));
    ++count;
  }
  EXPECT_EQ(4000, count);
  EXPECT_FALSE(proto.error());
  EXPECT_EQ(0u, proto.buffered());
}

TEST(Protocol, ZipBombIsAProtocolError) {
  std::vector<uint8_t> content(kMaxInflatedFrame + 1, 0);
  std::vector<uint8_t> frame = CompressedFrame(content, 4);
  CLVProtocol proto(LVRole::kClient);
  std::vector<std::string> log;
  proto.set_log_sink([&](const std::string &line) { log.push_back(line); });
  proto.Feed(frame.data(), frame.size());
  CLVPacket p;
  EXPECT_EQ(LVRecv::kError, proto.NextPacket(p));
  EXPECT_TRUE(proto.error());
  EXPECT_EQ(0u, proto.buffered());
  EXPECT_LE(proto.decompression_capacity(), kMaxInflatedFrame);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("Protocol error Decompress", log[0]);
}

TEST(Protocol, BrokenCompressedFramesAreProtocolErrors) {
  std::vector<uint8_t> two = Serialized(ChatPacket(1));
  std::vector<uint8_t> second = Serialized(ChatPacket(2));
  two.insert(two.end(), second.begin(), second.end() - 1);  // the second cut short
  std::vector<uint8_t> truncated_first = Serialized(ChatPacket(1));
  truncated_first.pop_back();
  std::vector<uint8_t> garbage_frame = {0x00, 0x10, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> empty_payload = {0x00, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00};
  std::vector<uint8_t> nothing_inflated = CompressedFrame({}, 4);
  struct Row {
    const char *name;
    std::vector<uint8_t> bytes;
    int packets_before_error;
    const char *first_log;
  } rows[] = {
      {"truncated second packet", CompressedFrame(two, 4), 1, "Protocol error Decompress 2nd round"},
      {"truncated only packet", CompressedFrame(truncated_first, 3), 0, "Protocol error CompressedData"},
      {"not zlib", garbage_frame, 0, "Protocol error Decompress"},
      {"no payload", empty_payload, 0, "Protocol error Decompress"},
      {"inflates to nothing", nothing_inflated, 0, "Protocol error CompressedData"},
  };
  for (const auto &row : rows) {
    CLVProtocol proto(LVRole::kClient);
    std::vector<std::string> log;
    proto.set_log_sink([&](const std::string &line) { log.push_back(line); });
    proto.Feed(row.bytes.data(), row.bytes.size());
    CLVPacket p;
    int delivered = 0;
    LVRecv r;
    while ((r = proto.NextPacket(p)) == LVRecv::kPacket) ++delivered;
    EXPECT_EQ(LVRecv::kError, r) << row.name;  // never a stall
    EXPECT_EQ(row.packets_before_error, delivered) << row.name;
    ASSERT_FALSE(log.empty()) << row.name;
    EXPECT_EQ(row.first_log, log[0]) << row.name;
    EXPECT_EQ(0u, proto.buffered()) << row.name;
  }
}

TEST(Protocol, FramingTable) {
  std::vector<uint8_t> chat = Serialized(ChatPacket(1));
  std::vector<uint8_t> chat3 = Serialized(ChatPacket(1, 60, 3));
  auto long_header = [](uint32_t total, uint16_t type, uint16_t version) {
    std::vector<uint8_t> b(16);
    PutU16(&b[0], 16);
    PutU16(&b[2], version);
    PutU16(&b[4], type);
    PutU16(&b[6], 2);
    PutSplit32(&b[12], total);
    return b;
  };
  std::vector<uint8_t> greeting0(10);
  PutU16(&greeting0[0], 10);
  PutU16(&greeting0[4], 101);
  struct Row {
    const char *name;
    std::vector<uint8_t> bytes;
    LVRecv result;
  } rows[] = {
      {"nine bytes", std::vector<uint8_t>(chat.begin(), chat.begin() + 9), LVRecv::kNeedMore},
      {"partial long", std::vector<uint8_t>(chat.begin(), chat.end() - 1), LVRecv::kNeedMore},
      {"partial short", std::vector<uint8_t>(chat3.begin(), chat3.end() - 1), LVRecv::kNeedMore},
      {"whole long", chat, LVRecv::kPacket},
      {"whole short", chat3, LVRecv::kPacket},
      {"greeting version 0", greeting0, LVRecv::kPacket},
      {"length 393211 falls back to short", long_header(393211, 48, 2), LVRecv::kError},
      {"length 393210 waits", long_header(393210, 48, 4), LVRecv::kNeedMore},
      {"bad short header", std::vector<uint8_t>{0, 10, 0, 2, 0x01, 0x10, 0, 1, 0, 0}, LVRecv::kError},
      {"short version 4", std::vector<uint8_t>{0, 10, 0, 2, 0, 48, 0, 4, 0, 0}, LVRecv::kError},
      {"short big total waits", std::vector<uint8_t>{0xFF, 0xFF, 0, 2, 0, 48, 0, 3, 0, 0}, LVRecv::kNeedMore},
      {"short total below header", std::vector<uint8_t>{0, 4, 0, 2, 0, 48, 0, 3, 0, 0}, LVRecv::kError},
  };
  for (const auto &row : rows) {
    CLVProtocol proto(LVRole::kClient);
    std::vector<std::string> log;
    proto.set_log_sink([&](const std::string &line) { log.push_back(line); });
    proto.Feed(row.bytes.data(), row.bytes.size());
    // Worth a NextPacket exactly when it will not say it needs more.
    EXPECT_EQ(row.result != LVRecv::kNeedMore, proto.HasMore()) << row.name;
    CLVPacket p;
    EXPECT_EQ(row.result, proto.NextPacket(p)) << row.name;
    EXPECT_FALSE(proto.HasMore()) << row.name;
    if (row.result == LVRecv::kError) {
      EXPECT_TRUE(proto.error()) << row.name;
      EXPECT_EQ(0u, proto.buffered()) << row.name;
      ASSERT_EQ(1u, log.size()) << row.name;
      EXPECT_EQ("Protocol error UNSERIALIZE  m_recvBufLen=" + std::to_string(row.bytes.size()) + " isSet=0", log[0]);
      // The flag stays until the connection is reset.
      proto.Feed(chat.data(), chat.size());
      EXPECT_EQ(LVRecv::kError, proto.NextPacket(p)) << row.name;
      CLVPacket any = ChatPacket(1);
      EXPECT_EQ(0, proto.Send(any));
      EXPECT_EQ(0u, proto.output_size());
      proto.Reset();
      EXPECT_FALSE(proto.error());
      proto.Feed(chat.data(), chat.size());
      EXPECT_EQ(LVRecv::kPacket, proto.NextPacket(p)) << row.name;
    }
  }
}

TEST(Protocol, MixedVersionsBackToBackAndVersionBookkeeping) {
  CLVProtocol proto(LVRole::kClient);
  std::vector<uint8_t> stream;
  CLVPacket a(5, 1, 7), b(6, 3), c(7, 4, 9);
  a.AddInt(1, 1);
  for (CLVPacket *p : {&a, &b, &c}) {
    std::vector<uint8_t> s = Serialized(*p);
    stream.insert(stream.end(), s.begin(), s.end());
  }
  proto.Feed(stream.data(), stream.size());
  EXPECT_EQ(1, proto.highest_version());
  CLVPacket p;
  ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
  EXPECT_EQ(1, proto.highest_version());
  EXPECT_EQ(7, proto.last_aux());
  ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
  EXPECT_EQ(3, proto.highest_version());
  ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
  EXPECT_EQ(4, proto.highest_version());
  EXPECT_EQ(9, proto.last_aux());
  EXPECT_EQ(LVRecv::kNeedMore, proto.NextPacket(p));
  proto.Reset();
  EXPECT_EQ(1, proto.highest_version());
}

TEST(Protocol, KeyOfferOfWrongSizeGives463AndNoReply) {
  CLVRsaKey server_key = ServerKey();
  uint8_t record[kKeyRecordSize + 1] = {};
  ASSERT_TRUE(server_key.ToRecord(record));
  for (size_t size : {259u, 261u, 0u, 260u}) {
    CLVProtocol client(LVRole::kClient);
    CLVPacket offer(kKeyOfferType, 3);
    if (size) offer.AddData(kKeyVariable, record, size);
    const int expected = size == 260 ? LV_RC_SUCCESS : LV_RC_PROTOCOL_ERROR;
    EXPECT_EQ(expected, client.HandleKeyPacket(offer)) << size;
    EXPECT_EQ(expected, client.key_reason()) << size;
    if (expected) {
      EXPECT_EQ(0u, client.output_size()) << size;
      EXPECT_FALSE(client.send_cipher_enabled());
    } else {
      EXPECT_GT(client.output_size(), 384u);
      EXPECT_TRUE(client.send_cipher_enabled());
    }
  }
}

TEST(Protocol, BadServerKeyRecordsGive463) {
  uint8_t good[kKeyRecordSize];
  ASSERT_TRUE(ServerKey().ToRecord(good));
  struct Row {
    const char *name;
    size_t index;
    uint8_t value;
    bool fill;
  } rows[] = {
      {"zero modulus", 4, 0, true}, {"even modulus", 131, 0x10, false}, {"short modulus", 68, 0x01, false},
      {"exponent 1", 132, 0, true},
  };
  for (const auto &row : rows) {
    uint8_t r[kKeyRecordSize];
    std::memcpy(r, good, sizeof(r));
    if (row.fill) {
      std::memset(r + row.index, 0, 128);
      if (row.index == 132) r[259] = 1;
    } else {
      r[row.index] = row.value;
    }
    CLVProtocol client(LVRole::kClient);
    CLVPacket offer(kKeyOfferType, 3);
    offer.AddData(kKeyVariable, r, sizeof(r));
    EXPECT_EQ(LV_RC_PROTOCOL_ERROR, client.HandleKeyPacket(offer)) << row.name;
    EXPECT_EQ(0u, client.output_size()) << row.name;
  }
}

TEST(Protocol, ReceivedSeedChecks) {
  CLVRsaKey own = ClientKey();
  uint8_t record[kKeyRecordSize];
  ASSERT_TRUE(own.ToRecord(record));
  CLVRsaKey to_client;
  ASSERT_EQ(0, CLVRsaKey::FromRecord(record, sizeof(record), &to_client));
  auto sealed = [&](const std::vector<uint8_t> &plain, size_t chunk) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < plain.size(); at += chunk) {
      uint8_t block[64];
      size_t n = 0;
      EXPECT_TRUE(to_client.EncryptChunks(plain.data() + at, std::min(chunk, plain.size() - at), block, &n));
      out.insert(out.end(), block, block + n);
    }
    return out;
  };
  std::vector<uint8_t> seed(256);
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i * 31 + 7);
  std::vector<uint8_t> good = sealed(seed, 48);
  ASSERT_EQ(384u, good.size());
  std::vector<uint8_t> short_yield = sealed(std::vector<uint8_t>(seed.begin(), seed.begin() + 240), 40);
  ASSERT_EQ(384u, short_yield.size());  // six blocks, only 240 bytes
  std::vector<uint8_t> zero_seed = sealed(std::vector<uint8_t>(256, 0), 48);
  std::vector<uint8_t> seven = sealed(std::vector<uint8_t>(seed.begin(), seed.end()), 40);  // 7 blocks
  std::vector<uint8_t> random(384);
  std::mt19937 rng(9);
  for (auto &b : random) b = static_cast<uint8_t>(rng() & 0x7F);
  std::vector<uint8_t> one_bad = good;
  one_bad[200] ^= 0x01;
  struct Row {
    const char *name;
    std::vector<uint8_t> data;
    bool present;
    int rc;
  } rows[] = {
      {"good", good, true, LV_RC_SUCCESS},
      {"missing", {}, false, LV_RC_PROTOCOL_ERROR},
      {"all zero", std::vector<uint8_t>(384, 0), true, LV_RC_PROTOCOL_ERROR},
      {"383 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1), true, LV_RC_PROTOCOL_ERROR},
      {"448 bytes", seven, true, LV_RC_PROTOCOL_ERROR},
      {"320 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 320), true, LV_RC_PROTOCOL_ERROR},
      {"yields 240 bytes", short_yield, true, LV_RC_PROTOCOL_ERROR},
      {"zero seed", zero_seed, true, LV_RC_PROTOCOL_ERROR},
      {"garbage blocks", random, true, LV_RC_PROTOCOL_ERROR},
      {"one flipped bit", one_bad, true, LV_RC_PROTOCOL_ERROR},
  };
  for (const auto &row : rows) {
    CLVProtocol client(LVRole::kClient);
    client.SetOwnKey(own);
    CLVPacket p(kKeySeedType, 3);
    if (row.present) p.AddData(kKeyVariable, row.data.data(), row.data.size());
    EXPECT_EQ(row.rc, client.HandleKeyPacket(p)) << row.name;
    EXPECT_EQ(row.rc == 0, client.receive_cipher_enabled()) << row.name;
  }
  // The good seed gives the key's derivation.
  CLVProtocol client(LVRole::kClient);
  client.SetOwnKey(own);
  CLVPacket p(kKeySeedType, 3);
  p.AddData(kKeyVariable, good.data(), good.size());
  ASSERT_EQ(0, client.HandleKeyPacket(p));
  CLVProtocol sender(LVRole::kServer);
  sender.StartSendCipher(seed.data());
  CLVPacket chat = ChatPacket(4);
  sender.Send(chat);
  Pump(sender, client);
  CLVPacket q;
  ASSERT_EQ(LVRecv::kPacket, client.NextPacket(q));
  EXPECT_EQ(Serialized(ChatPacket(4)), Serialized(q));
}

TEST(Protocol, CipherFailureWhileSendingDropsTheFrameAndFails) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  Handshake(client, server);
  CLVPacket chat = ChatPacket(1);
  ASSERT_EQ(0, client.Send(chat));
  const size_t before = client.output_size();
  CLVProtocolTestAccess::BreakSendCipher(client);
  std::vector<std::string> log;
  client.set_log_sink([&](const std::string &line) { log.push_back(line); });
  EXPECT_EQ(LV_RC_SEND_FAILED, client.Send(chat));
  EXPECT_EQ(before, client.output_size());  // no plain frame queued
  EXPECT_TRUE(client.error());
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(0, client.Send(chat));  // failed connection: nothing more is sent
  EXPECT_EQ(before, client.output_size());
}

TEST(Protocol, PacketTooLargeGives415) {
  CLVProtocol proto(LVRole::kClient);
  CLVPacket p(82, 4);
  std::vector<uint8_t> data(kMaxPacketSize - 16 - 12 + 1, 1);
  p.AddLargeData(1, data.data(), data.size());
  EXPECT_EQ(LV_RC_SEND_FAILED, proto.Send(p));
  EXPECT_EQ(0u, proto.output_size());
  EXPECT_FALSE(proto.error());
  CLVPacket fits(82, 4);
  data.pop_back();
  fits.AddLargeData(1, data.data(), data.size());
  EXPECT_EQ(0, proto.Send(fits));
  // A short-header packet cannot exceed 65535 bytes.
  CLVPacket v3(82, 3);
  for (int i = 0; i < 20; ++i) v3.AddData(1, data.data(), 4000);
  EXPECT_EQ(LV_RC_SEND_FAILED, proto.Send(v3));
}

TEST(Protocol, ResetDropsEverything) {
  CLVProtocol client(LVRole::kClient), server(LVRole::kServer);
  Handshake(client, server);
  CLVPacket big(82, 4);
  std::vector<uint8_t> zeros(100000, 0);
  big.AddLargeData(1, zeros.data(), zeros.size());
  server.Send(big);
  Pump(server, client);
  CLVPacket p;
  ASSERT_EQ(LVRecv::kPacket, client.NextPacket(p));
  EXPECT_GT(client.decompression_capacity(), 8192u);
  client.Feed("abc", 3);
  client.Reset();
  EXPECT_FALSE(client.send_cipher_enabled());
  EXPECT_FALSE(client.receive_cipher_enabled());
  EXPECT_EQ(0u, client.buffered());
  EXPECT_EQ(0, client.decrypted_mark());
  EXPECT_EQ(0u, client.decompression_capacity());
  EXPECT_EQ(1, client.highest_version());
  // A new exchange works on the same objects.
  server.Reset();
  Handshake(client, server);
}

TEST(Protocol, PlainPacketAfterCompressedFrameFreesLargeDecompressionBuffer) {
  CLVProtocol proto(LVRole::kClient);
  std::vector<uint8_t> frame = CompressedFrame(std::vector<uint8_t>(Serialized(OfSize(48, 50000))), 4);
  proto.Feed(frame.data(), frame.size());
  CLVPacket p;
  ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
  EXPECT_GT(proto.decompression_capacity(), 8192u);
  std::vector<uint8_t> chat = Serialized(ChatPacket(1));
  proto.Feed(chat.data(), chat.size());
  ASSERT_EQ(LVRecv::kPacket, proto.NextPacket(p));
  EXPECT_EQ(0u, proto.decompression_capacity());
}

}  // namespace
}  // namespace lv
