// Several packets sent as one batch: they arrive whole and in order, take
// fewer bytes than sent one by one, and no compressed frame inflates beyond
// what its length lets a receiver allocate.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "wire/packet.h"
#include "wire/protocol.h"
#include "wire_test_util.h"

namespace lv::test {
namespace {

// Walks a plain (unenciphered) stream frame by frame: the number of frames,
// and false when a compressed frame inflates beyond its receiver's buffer.
bool FramesFitTheirReceiver(const std::vector<uint8_t> &stream, int *frames) {
  *frames = 0;
  size_t at = 0;
  // Frames are read while a short header still fits. Trailing bytes shorter than a header leave at
  // short of the stream's size, so the function returns false at the end.
  while (at + kShortHeaderSize <= stream.size()) {
    const uint8_t *h = stream.data() + at;
    // The long form is recognised by a first word equal to kLongHeaderSize and a second equal to
    // 4; its length is 32-bit, low word at offset 12 and high word at 14, while the short form's
    // length is its first word.
    const bool long_form = GetU16(h) == kLongHeaderSize && GetU16(h + 2) == 4;
    const size_t header = long_form ? kLongHeaderSize : kShortHeaderSize;
    const size_t total = long_form ? (GetU16(h + 12) | (static_cast<size_t>(GetU16(h + 14)) << 16)) : GetU16(h);
    const uint16_t type = GetU16(h + 4);
    // A length smaller than its own header, or one running past the stream's end, makes the stream
    // unreadable.
    if (total < header || at + total > stream.size()) return false;
    if (type == kCompressedFrameType) {
      // The receiver's buffer is 17 times the frame length, rounded down to a multiple of 1024,
      // plus kDecompressSmallBuffer and capped at kMaxPacketSize; for example, a 100-byte frame
      // gives 1700 / 1024 = 1, so 1024 plus the small buffer.
      size_t capacity = (17u * total) / 1024u * 1024u + kDecompressSmallBuffer;
      if (capacity > kMaxPacketSize) capacity = kMaxPacketSize;
      std::vector<uint8_t> inflated(capacity);
      uLongf length = static_cast<uLongf>(capacity);
      // zlib's uncompress fails rather than writing past length, so a frame that inflates beyond
      // the buffer, or a corrupt frame, makes this return false.
      if (uncompress(inflated.data(), &length, h + header, static_cast<uLong>(total - header)) != Z_OK) return false;
    }
    ++*frames;
    at += total;
  }
  return at == stream.size();
}

TEST(SendBatch, PacketsArriveInOrderInFewerBytes) {
  const struct {
    const char *what;
    int count;
    size_t text;
    uint16_t version;
    // A 2000-letter run of 'a' compresses far beyond 17:1, so any frame holding it could overrun
    // the buffer computed above if the data were not kept within that bound.
    bool dense;  // one letter repeated: far beyond 17:1
    bool smaller;
  } cases[] = {
      {"one packet", 1, 60, 4, false, false},
      {"a few small ones", 5, 60, 4, false, true},
      {"many, several frames", 800, 60, 4, false, true},
      {"short form", 200, 60, 3, false, true},
      {"very dense", 200, 2000, 4, true, true},
  };
  for (const auto &c : cases) {
    std::vector<CLVPacket> packets;
    for (int i = 0; i < c.count; ++i) {
      packets.push_back(ChatPacket(i, c.text, c.version));
      if (c.dense) {
        // Dense cases swap the chat packet for a type 48 packet whose only field is the repeated
        // letter.
        packets.back() = CLVPacket(48);
        packets.back().AddString(1, std::string(c.text, 'a'));
      }
    }
    std::vector<CLVPacket *> pointers;
    for (auto &p : packets) pointers.push_back(&p);

    // Two identical server protocols get the same packets, one packet at a time and as a batch, so
    // their output sizes can be compared.
    CLVProtocol one_by_one(LVRole::kServer), batched(LVRole::kServer);
    for (auto &p : packets) ASSERT_EQ(one_by_one.Send(p), 0) << c.what;
    ASSERT_EQ(batched.SendBatch(pointers.data(), pointers.size()), 0) << c.what;
    const std::vector<uint8_t> plain = one_by_one.TakeOutput(), batch = batched.TakeOutput();
    if (c.smaller) {
      EXPECT_LT(batch.size(), plain.size()) << c.what;
    }
    int frames = 0;
    EXPECT_TRUE(FramesFitTheirReceiver(batch, &frames)) << c.what;
    // Batching may merge packets into frames but must never produce more frames than there are
    // packets.
    EXPECT_LE(frames, c.count) << c.what;

    CLVProtocol receiver(LVRole::kClient);
    receiver.Feed(batch.data(), batch.size());
    std::vector<std::vector<uint8_t>> received;
    // Drain is expected to end with kNeedMore once every packet in the batch has been taken.
    EXPECT_EQ(Drain(receiver, &received, false), LVRecv::kNeedMore) << c.what;
    ASSERT_EQ(received.size(), packets.size()) << c.what;
    // Each packet must come out byte for byte as Serialized gives it, and in the order sent.
    for (size_t i = 0; i < packets.size(); ++i) ASSERT_EQ(received[i], Serialized(packets[i])) << c.what << " #" << i;
  }
}

TEST(SendBatch, IncompressiblePacketsGoAsTheyAre) {
  std::vector<CLVPacket> packets;
  // A fixed seed makes the noise repeat from run to run; the top byte of each draw fills 30
  // payloads of 12000 bytes that do not compress.
  std::mt19937 noise(12345);
  for (int i = 0; i < 30; ++i) {
    std::vector<uint8_t> bytes(12000);
    for (uint8_t &b : bytes) b = static_cast<uint8_t>(noise() >> 24);
    CLVPacket &p = packets.emplace_back(48);
    p.AddData(234, bytes.data(), bytes.size());
  }
  std::vector<CLVPacket *> pointers;
  std::vector<uint8_t> plain;
  for (auto &p : packets) {
    pointers.push_back(&p);
    const std::vector<uint8_t> one = Serialized(p);
    plain.insert(plain.end(), one.begin(), one.end());
  }
  CLVProtocol sender(LVRole::kServer), receiver(LVRole::kClient);
  ASSERT_EQ(sender.SendBatch(pointers.data(), pointers.size()), 0);
  const std::vector<uint8_t> stream = sender.TakeOutput();
  // Nothing gained by compressing: the packets travel plain, back to back.
  EXPECT_EQ(stream, plain);
  receiver.Feed(stream.data(), stream.size());
  std::vector<std::vector<uint8_t>> received;
  EXPECT_EQ(Drain(receiver, &received, false), LVRecv::kNeedMore);
  ASSERT_EQ(received.size(), packets.size());
  for (size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(received[i], Serialized(packets[i])) << i;
}

TEST(SendBatch, NeverCompressedTypesTravelAloneInTheirPlace) {
  std::vector<CLVPacket> packets;
  for (int i = 0; i < 20; ++i) packets.push_back(ChatPacket(i, 300));
  CLVPacket exempt(128);  // a custom avatar message is never compressed
  exempt.AddData(234, std::vector<uint8_t>(600, 7).data(), 600);
  // The exempt packet sits at index 10, between the chat packets, so the batch has to break around
  // it.
  packets.insert(packets.begin() + 10, exempt);
  std::vector<CLVPacket *> pointers;
  for (auto &p : packets) pointers.push_back(&p);
  CLVProtocol sender(LVRole::kServer), receiver(LVRole::kClient);
  ASSERT_EQ(sender.SendBatch(pointers.data(), pointers.size()), 0);
  const std::vector<uint8_t> stream = sender.TakeOutput();
  const std::vector<uint8_t> alone = Serialized(exempt);
  // Finding its serialized bytes intact within the stream shows it was sent uncompressed.
  EXPECT_NE(std::search(stream.begin(), stream.end(), alone.begin(), alone.end()), stream.end());
  receiver.Feed(stream.data(), stream.size());
  std::vector<std::vector<uint8_t>> received;
  // Only the count and contents are checked here, not Drain's return value; the exempt packet must
  // come out at index 10 like the others.
  Drain(receiver, &received, false);
  ASSERT_EQ(received.size(), packets.size());
  for (size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(received[i], Serialized(packets[i])) << i;
}

}  // namespace
}  // namespace lv::test
