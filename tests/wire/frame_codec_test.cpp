// Compressed frames written by one implementation read with the other
// (libdeflate and zlib speak one format), the 4 MiB inflate bound, and
// broken streams refused alike by both.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "wire/frame_codec.h"
#include "wire/packet.h"
#include "wire/protocol.h"
#include "wire_test_util.h"

namespace lv::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Every test runs each codec both as writer and as reader, so both directions between the two
// implementations are covered.
constexpr LVFrameCodec kCodecs[] = {LVFrameCodec::kLibdeflate, LVFrameCodec::kZlib};

const char *Name(LVFrameCodec codec) { return codec == LVFrameCodec::kZlib ? "zlib" : "libdeflate"; }

enum class Fill { kZeros, kText, kNoise };

// `count` bytes of a kind: zeros compress best, text as chat does, noise not at all.
Bytes Filled(Fill fill, size_t count, unsigned seed = 1) {
  // The vector starts zeroed, so kZeros needs no further work. The generator is seeded per call,
  // so equal seeds give equal noise.
  Bytes out(count);
  std::mt19937 rng(seed);
  static const char kWords[] = "welcome to the world, visitor; how are you today? ";
  for (size_t i = 0; i < count; ++i) {
    // Text repeats the phrase with a stride of 7 plus a slow drift from i / 61; sizeof(kWords) - 1
    // leaves out the terminating NUL.
    if (fill == Fill::kText) out[i] = static_cast<uint8_t>(kWords[(i * 7 + i / 61) % (sizeof(kWords) - 1)]);
    if (fill == Fill::kNoise) out[i] = static_cast<uint8_t>(rng());
  }
  return out;
}

// Whole packets (type 82, version 4, one data variable each) serialized back
// to back to exactly `total` bytes, none larger than 256 KiB.
Bytes PacketStream(size_t total, Fill fill, std::vector<Bytes> *packets = nullptr) {
  constexpr size_t kPiece = 256 * 1024;
  constexpr size_t kOverhead = kLongHeaderSize + kLongVarHeaderSize;
  // count is total divided by 256 KiB, rounded up, and the packet sizes differ by at most one. For
  // example, 1000000 bytes give four packets of 250000, and kMaxInflatedFrame gives sixteen of
  // exactly 256 KiB.
  const size_t count = (total + kPiece - 1) / kPiece;
  Bytes stream;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = total / count + (i < total % count ? 1 : 0);
    CLVPacket p(82, 4);
    // Each packet's data is its size less the long header and one long variable header, which the
    // size check after serialising confirms. This needs every size to be at least that overhead.
    Bytes data = Filled(fill, size - kOverhead, static_cast<unsigned>(i + 1));
    p.AddLargeData(1, data.data(), data.size());
    Bytes one = Serialized(p);
    EXPECT_EQ(size, one.size());
    if (packets) packets->push_back(one);
    stream.insert(stream.end(), one.begin(), one.end());
  }
  EXPECT_EQ(total, stream.size());
  return stream;
}

// A compressed frame (long header) around a zlib-format stream.
Bytes Frame(const Bytes &stream) {
  // Offset 0 holds the header size, 2 the value 4, 4 the compressed frame type and 12 the whole
  // frame length. The other header bytes stay zero, and the stream follows the header.
  Bytes frame(kLongHeaderSize + stream.size());
  PutU16(&frame[0], kLongHeaderSize);
  PutU16(&frame[2], 4);
  PutU16(&frame[4], kCompressedFrameType);
  PutSplit32(&frame[12], static_cast<uint32_t>(frame.size()));
  std::copy(stream.begin(), stream.end(), frame.begin() + kLongHeaderSize);
  return frame;
}

// The reference writer: zlib's own one-shot compress2.
Bytes Compress2(const Bytes &content, int level = 9) {
  // The buffer starts at compressBound and is cut to the length that compress2 reports.
  uLongf n = compressBound(content.size());
  Bytes out(n);
  EXPECT_EQ(Z_OK, compress2(out.data(), &n, content.data(), content.size(), level));
  out.resize(n);
  return out;
}

// zlib writes through compress2. The libdeflate path goes through CompressFrame with 1024 bytes of
// room above the content size, where a result of 0 means it failed.
Bytes WrittenBy(LVFrameCodec codec, const Bytes &content, int level = 9) {
  if (codec == LVFrameCodec::kZlib) return Compress2(content, level);
  Bytes out(content.size() + 1024);
  const size_t n = CompressFrame(codec, level, content.data(), content.size(), out.data(), out.size());
  EXPECT_GT(n, 0u);
  out.resize(n);
  return out;
}

// What one receive produced: each packet serialised again, whether the connection failed, every
// log line, and the bytes still buffered.
struct Received {
  std::vector<Bytes> packets;
  bool error = false;
  std::vector<std::string> log;
  size_t buffered = 0;
};

// Feeds all bytes in one call, then drains NextPacket until it stops returning a packet. The error
// flag must agree with the protocol's own, and the decompression buffer must never have grown past
// the inflate bound.
Received Receive(LVFrameCodec codec, const Bytes &bytes) {
  CLVProtocol proto(LVRole::kClient);
  proto.set_frame_codec(codec);
  Received r;
  proto.set_log_sink([&](const std::string &line) { r.log.push_back(line); });
  proto.Feed(bytes.data(), bytes.size());
  CLVPacket p;
  LVRecv rc;
  while ((rc = proto.NextPacket(p)) == LVRecv::kPacket) r.packets.push_back(Serialized(p));
  r.error = rc == LVRecv::kError;
  EXPECT_EQ(r.error, proto.error());
  EXPECT_LE(proto.decompression_capacity(), kMaxInflatedFrame);
  r.buffered = proto.buffered();
  return r;
}

struct Payload {
  const char *name;
  Fill fill;
  size_t size;
};

// Frames are at most 393210 bytes long, so incompressible content stays below that.
const Payload kPayloads[] = {
    {"small text", Fill::kText, 300},
    {"small noise", Fill::kNoise, 300},
    {"incompressible, near the largest frame", Fill::kNoise, 380000},
    {"highly compressible, 1 MB", Fill::kZeros, 1000000},
    {"text near the 4 MiB bound", Fill::kText, kMaxInflatedFrame - 100},
    {"zeros filling the bound exactly", Fill::kZeros, kMaxInflatedFrame},
};

TEST(FrameCodec, EachImplementationInflatesWhatTheOtherWrites) {
  for (const Payload &payload : kPayloads) {
    // For every payload, level and writer, zlib's uncompress must reproduce the content. Each
    // reader must then inflate it exactly into a buffer of the content's size, and report kNoSpace
    // when given one byte less.
    const Bytes content = Filled(payload.fill, payload.size);
    for (int level : {9, 6}) {
      for (LVFrameCodec writer : kCodecs) {
        const Bytes stream = WrittenBy(writer, content, level);
        const std::string where = std::string(payload.name) + ", written by " + Name(writer) + " at level " +
                                  std::to_string(level);
        // zlib's uncompress is the reference reader.
        Bytes out(content.size());
        uLongf n = out.size();
        ASSERT_EQ(Z_OK, uncompress(out.data(), &n, stream.data(), stream.size())) << where;
        EXPECT_TRUE(n == content.size() && out == content) << where;
        for (LVFrameCodec reader : kCodecs) {
          Bytes inflated(content.size());
          size_t produced = 0;
          ASSERT_EQ(LVInflateResult::kDone,
                    InflateFrame(reader, stream.data(), stream.size(), inflated.data(), inflated.size(), &produced))
              << where << ", read by " << Name(reader);
          EXPECT_TRUE(produced == content.size() && inflated == content) << where << ", read by " << Name(reader);
          // An empty content would leave no byte to take away; no payload in the table is empty.
          if (content.empty()) continue;
          EXPECT_EQ(LVInflateResult::kNoSpace, InflateFrame(reader, stream.data(), stream.size(), inflated.data(),
                                                            inflated.size() - 1, &produced))
              << where << ", read by " << Name(reader) << " into one byte too few";
        }
      }
    }
  }
}

TEST(FrameCodec, CompressedFramesOfEitherWriterThroughTheReceivePath) {
  for (const Payload &payload : kPayloads) {
    std::vector<Bytes> expected;
    // The content is whole packets, so the receive path can split the inflated frame back into the
    // same packets and leave nothing buffered.
    const Bytes content = PacketStream(payload.size, payload.fill, &expected);
    for (LVFrameCodec writer : kCodecs) {
      const Bytes frame = Frame(WrittenBy(writer, content));
      // The compressed frame must still fit within the largest packet size.
      ASSERT_LE(frame.size(), kMaxPacketSize) << payload.name;
      for (LVFrameCodec reader : kCodecs) {
        const std::string where =
            std::string(payload.name) + ", written by " + Name(writer) + ", read by " + Name(reader);
        const Received r = Receive(reader, frame);
        EXPECT_FALSE(r.error) << where;
        EXPECT_TRUE(r.packets == expected) << where << ": " << r.packets.size() << " of " << expected.size();
        EXPECT_EQ(0u, r.buffered) << where;
      }
    }
  }
}

TEST(FrameCodec, ConnectionsOfEitherCodecUnderstandEachOther) {
  std::vector<CLVPacket> traffic;
  // Thirty chat packets, with the second argument growing by 37 and the last argument 3 when i is
  // a multiple of three and 4 otherwise. Three 300000-byte packets of zeros, text and noise
  // follow.
  for (int i = 0; i < 30; ++i) traffic.push_back(ChatPacket(i, 20 + i * 37, i % 3 ? 4 : 3));
  for (Fill fill : {Fill::kZeros, Fill::kText, Fill::kNoise}) {
    CLVPacket big(82, 4);
    const Bytes data = Filled(fill, 300000);
    big.AddLargeData(1, data.data(), data.size());
    traffic.push_back(big);
  }
  std::vector<Bytes> expected;
  for (auto &p : traffic) expected.push_back(Serialized(p));

  for (LVFrameCodec writer : kCodecs) {
    for (bool batch : {false, true}) {
      CLVProtocol sender(LVRole::kServer);
      sender.set_frame_codec(writer);
      // Each writer sends the same traffic once as one batch and once packet by packet. Both
      // outputs must read back identically with either reader.
      if (batch) {
        std::vector<CLVPacket *> all;
        for (auto &p : traffic) all.push_back(&p);
        ASSERT_EQ(0, sender.SendBatch(all.data(), all.size()));
      } else {
        for (auto &p : traffic) ASSERT_EQ(0, sender.Send(p));
      }
      const Bytes wire = sender.TakeOutput();
      size_t plain = 0;
      for (const Bytes &p : expected) plain += p.size();
      EXPECT_LT(wire.size(), plain) << Name(writer);  // something was compressed
      for (LVFrameCodec reader : kCodecs) {
        const Received r = Receive(reader, wire);
        EXPECT_FALSE(r.error) << Name(writer) << " -> " << Name(reader) << (batch ? ", batch" : "");
        EXPECT_TRUE(r.packets == expected) << Name(writer) << " -> " << Name(reader) << (batch ? ", batch" : "");
      }
    }
  }
}

// A refused frame fails the connection with the inflate error and leaves
// nothing buffered or delivered; an accepted one delivers every packet.
void ExpectVerdict(const Received &r, bool refused, const std::vector<Bytes> &expected, const std::string &where) {
  EXPECT_EQ(refused, r.error) << where;
  EXPECT_EQ(0u, r.buffered) << where;
  if (refused) {
    EXPECT_TRUE(r.packets.empty()) << where;
    ASSERT_FALSE(r.log.empty()) << where;
    // The first log line must be the inflate failure itself, not a later consequence of it.
    EXPECT_EQ("Protocol error Decompress", r.log[0]) << where;
  } else {
    EXPECT_TRUE(r.packets == expected) << where;
  }
}

TEST(FrameCodec, InflateBoundIsFourMebibytes) {
  const struct {
    const char *name;
    size_t inflated;
    bool refused;
  } rows[] = {
      {"just within the bound", kMaxInflatedFrame, false},
      {"one byte past the bound", kMaxInflatedFrame + 1, true},
      {"far past the bound", 4 * kMaxInflatedFrame, true},
  };
  for (const auto &row : rows) {
    std::vector<Bytes> expected;
    // kMaxInflatedFrame bytes make 16 packets of 256 KiB, one byte more makes 17, and four times
    // the bound makes 64. All are zeros, so the compressed frame stays small while the inflated
    // size crosses the bound.
    const Bytes content = PacketStream(row.inflated, Fill::kZeros, &expected);
    for (LVFrameCodec writer : kCodecs) {
      const Bytes frame = Frame(WrittenBy(writer, content));
      for (LVFrameCodec reader : kCodecs) {
        const std::string where = std::string(row.name) + ", written by " + Name(writer) + ", read by " + Name(reader);
        ExpectVerdict(Receive(reader, frame), row.refused, expected, where);
      }
    }
  }
}

// The two zlib header bytes with a valid check value (a multiple of 31).
Bytes ZlibHeader(uint8_t cmf, uint8_t flags) {
  // Keeps the top three flag bits and sets the low five so that cmf * 256 + flags is divisible by
  // 31. For 0x78, 0xA0: 0x78A0 = 30880 leaves a remainder of 4, so 27 is added and flags becomes
  // 0xBB. The outer % 31 turns a remainder of 0 into 0 rather than 31.
  flags &= 0xE0;
  flags = static_cast<uint8_t>(flags | (31 - (cmf * 256 + flags) % 31) % 31);
  return {cmf, flags};
}

TEST(FrameCodec, BrokenStreamsGetTheSameVerdictFromBoth) {
  std::vector<Bytes> packets;
  // 20000 bytes of text as whole packets; every accepted row must deliver exactly these packets.
  const Bytes content = PacketStream(20000, Fill::kText, &packets);
  const Bytes good = Compress2(content);
  auto changed = [&](auto edit) {
    Bytes s = good;
    edit(s);
    return s;
  };
  auto with_header = [&](Bytes header) {
    Bytes s = good;
    // Only the two header bytes of the good stream are replaced; its deflate data and checksum
    // stay as they are.
    s[0] = header[0];
    s[1] = header[1];
    return s;
  };
  const struct {
    const char *name;
    Bytes stream;
    bool refused;
  } rows[] = {
      {"intact", good, false},
      {"bytes after the checksum are ignored", changed([](Bytes &s) { s.insert(s.end(), {1, 2, 3, 4, 5}); }), false},
      {"wrong checksum", changed([](Bytes &s) { s.back() ^= 0x01; }), true},
      {"deflate data changed", changed([](Bytes &s) { s[s.size() / 2] ^= 0x5A; }), true},
      {"header check value wrong", changed([](Bytes &s) { s[1] ^= 0x01; }), true},
      {"not deflate", with_header(ZlibHeader(0x79, 0x80)), true},
      {"window larger than 32 KiB", with_header(ZlibHeader(0x88, 0x80)), true},
      {"preset dictionary asked for", with_header(ZlibHeader(0x78, 0xA0)), true},
      {"checksum cut short", changed([](Bytes &s) { s.resize(s.size() - 2); }), true},
      {"deflate data cut short", changed([](Bytes &s) { s.resize(s.size() / 2); }), true},
      {"header only", changed([](Bytes &s) { s.resize(2); }), true},
      {"one byte", changed([](Bytes &s) { s.resize(1); }), true},
  };
  // In the zlib header, CMF 0x79 names compression method 9 rather than deflate, 0x88 asks for a
  // 2^16-byte window, and flag bit 0x20 asks for a preset dictionary. Flipping the last byte
  // breaks the Adler-32 checksum. Both readers must accept or refuse each row alike.
  for (const auto &row : rows) {
    for (LVFrameCodec reader : kCodecs) {
      const std::string where = std::string(row.name) + ", read by " + Name(reader);
      ExpectVerdict(Receive(reader, Frame(row.stream)), row.refused, packets, where);
    }
  }
}

}  // namespace
}  // namespace lv::test
