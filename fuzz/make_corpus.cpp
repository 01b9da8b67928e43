// Writes the seed corpus of the three fuzz targets into <dir>/<target>/.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "wire/message_catalog.h"

using namespace lv;
using Bytes = std::vector<uint8_t>;

namespace {

// Serializes into a buffer of the largest packet size and trims it to the bytes written; it
// returns an empty vector when Serialize fails, so a failed seed is written as an empty file.
Bytes Serialized(CLVPacket p) {
  Bytes out(kMaxPacketSize);
  size_t n = 0;
  if (!p.Serialize(out.data(), out.size(), &n)) return {};
  out.resize(n);
  return out;
}

// A type 48 packet whose first string repeats one letter; i = 1 gives 'b', and i = 27 gives 'b'
// again.
CLVPacket Chat(int i, uint16_t version, size_t length = 40) {
  CLVPacket p(48, version);
  p.AddString(1, std::string(length, static_cast<char>('a' + i % 26)));
  p.AddString(2, "Visitor");
  p.AddInt(3, 1000 + i);
  p.AddInt(4, 42);
  p.AddByte(5, 1);
  p.AddInt(6, 0);
  return p;
}

// Fills one variable of each value kind; large data is added only in the version 4 form.
CLVPacket AllTypes(uint16_t version) {
  CLVPacket p(200, version);
  p.AddByte(1, 7);
  p.AddInt(2, -1);
  p.AddFloat(3, 1.5f);
  p.AddString(4, "text");
  const uint8_t raw[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  p.AddData(5, raw, sizeof(raw));
  p.AddInt64(6, 1234567890123LL);
  p.AddDouble(7, 2.25);
  if (version == 4) p.AddLargeData(8, raw, sizeof(raw));
  return p;
}

// Wraps zlib output at compression level 9 in a frame header of 16 bytes for version 4 and 10
// bytes for other versions.
Bytes Compressed(const Bytes &content, uint16_t version) {
  // compressBound gives an upper bound, and the frame is shrunk to the real compressed size before
  // its length is stored.
  uLongf n = compressBound(content.size());
  const size_t header = version == 4 ? 16 : 10;
  Bytes frame(header + n);
  compress2(frame.data() + header, &n, content.data(), content.size(), 9);
  frame.resize(header + n);
  // The version 4 header stores the whole frame length in 32 bits at offset 12, and the other form
  // stores it in 16 bits at offset 0.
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

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A message as a server would send it on one connection, every variable
// the client reads filled with a plausible value of its usual type.
CLVPacket Received(const wire::MessageInfo &m, const wire::ReceivedLayout &layout) {
  using wire::CatalogType;
  // Variables the layout fixes carry their catalog value; any other variable gets a sample of its
  // primary type, and an id missing from the catalog is treated as Int.
  CLVPacket p(m.type);
  // Only the first twelve bytes are set; the remaining 116 are zero.
  const uint8_t block[128] = {1, 2, 3, 4, 5, 6, 7, 8, 0x45, 0, 0xfe, 0xff};
  for (const wire::VarRef &v : layout.vars) {
    if (v.fixed) {
      p.AddInt(v.id, v.value);
      continue;
    }
    const wire::VariableInfo *info = wire::FindVariable(v.id);
    switch (info ? info->primaryType : CatalogType::Int) {
      case CatalogType::Byte: p.AddByte(v.id, 4); break;
      case CatalogType::Float: p.AddFloat(v.id, 1.5f); break;
      case CatalogType::String: p.AddString(v.id, "Visitor"); break;
      case CatalogType::Data: p.AddData(v.id, block, sizeof block); break;
      default: p.AddInt(v.id, 1); break;
    }
  }
  return p;
}

void Write(const std::filesystem::path &dir, const std::string &name, const Bytes &bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus <dir>\n");
    return 2;
  }
  std::filesystem::path root = argv[1];
  Bytes greeting0 = {0x00, 0x0A, 0x00, 0x02, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00};
  // A packet of type 36 with no variables.
  Bytes hello = Serialized(CLVPacket(36, 1));

  // packet_parse: single packets of both forms.
  auto pp = root / "packet_parse";
  Write(pp, "chat_v4", Serialized(Chat(1, 4)));
  Write(pp, "chat_v3", Serialized(Chat(2, 3)));
  Write(pp, "all_types_v4", Serialized(AllTypes(4)));
  Write(pp, "all_types_v2", Serialized(AllTypes(2)));
  Write(pp, "greeting_v0", greeting0);
  Write(pp, "hello", hello);

  // Key messages a peer could send.
  uint8_t record[kKeyRecordSize];
  fuzz::TestKey().ToRecord(record);
  CLVPacket offer(kKeyOfferType, 3);
  offer.AddData(kKeyVariable, record, sizeof(record));
  CLVRsaKey pub;
  CLVRsaKey::FromRecord(record, sizeof(record), &pub);
  uint8_t seed[kKeySeedSize];
  // Seed bytes run 1, 6, 11, and so on.
  for (size_t i = 0; i < sizeof(seed); ++i) seed[i] = static_cast<uint8_t>(i * 5 + 1);
  uint8_t sealed[kEncryptedSeedSize];
  size_t sealed_n = 0;
  // The seed is enciphered with the public key read back from the test key's own record.
  pub.EncryptChunks(seed, sizeof(seed), sealed, &sealed_n);
  CLVPacket seed_packet(kKeySeedType, 3);
  seed_packet.AddData(kKeyVariable, sealed, sealed_n);

  // A stream: first byte = role bit and cut seed, then the bytes.
  Bytes three = Cat({Serialized(Chat(1, 4)), Serialized(Chat(2, 3)), Serialized(AllTypes(4))});
  Bytes big = Serialized(Chat(9, 4, 3000));
  auto sc = root / "stream_clear";
  // Only the server stream starts with an odd byte.
  Write(sc, "client_plain", Cat({{0x00}, greeting0, Serialized(Chat(1, 4)), Serialized(Chat(2, 3))}));
  Write(sc, "client_compressed", Cat({{0x02}, Compressed(three, 4), Compressed(big, 3), Serialized(Chat(3, 4))}));
  Write(sc, "client_key_offer", Cat({{0x04}, Serialized(offer), Serialized(Chat(4, 4))}));
  Write(sc, "client_key_seed", Cat({{0x06}, Serialized(seed_packet), Serialized(Chat(5, 4))}));
  Write(sc, "server_hello_seed_offer", Cat({{0x01}, hello, Serialized(seed_packet), Serialized(offer)}));

  // stream_secured: plaintext that the harness enciphers after its seed.
  auto ss = root / "stream_secured";
  Write(ss, "plain", Cat({{0x00}, Serialized(Chat(1, 4)), Serialized(Chat(2, 3)), Serialized(AllTypes(4))}));
  Write(ss, "compressed", Cat({{0x03}, Compressed(three, 4), Serialized(Chat(3, 4))}));
  Write(ss, "big", Cat({{0x05}, Compressed(big, 4), big}));
  Write(ss, "greeting", Cat({{0x07}, greeting0, hello}));

  // dispatch: every message the client reads, on its connection, once in a
  // fresh session and once logged in with callbacks set.
  auto dp = root / "dispatch";
  for (const wire::MessageInfo &m : wire::Messages()) {
    for (const wire::ReceivedLayout &layout : m.received) {
      // The catalog counts connections from one, while dispatch picks universe, world, transfer or
      // voice by the byte modulo 4.
      const auto connection = static_cast<uint8_t>(static_cast<int>(layout.connection) - 1);
      const Bytes packet = Serialized(Received(m, layout));
      const std::string name = std::string(m.name) + "_" + std::to_string(connection);
      // Flags 0 deliver the packet once, without callbacks and without a login.
      Write(dp, name, Cat({{0x00, connection}, packet}));
      // Flags 7 turn on callbacks, a pretended login and terrain version 2, then deliver the same
      // packet twice on the same connection.
      Write(dp, name + "_in", Cat({{0x07, connection}, packet, {connection}, packet}));
    }
  }
  return 0;
}
