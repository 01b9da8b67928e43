// Shared pieces of the fuzz targets: the fixed test key (fuzzing only; it
// protects nothing) and a deterministic way to cut a stream into reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/crypto.h"
#include "wire/packet.h"
#include "wire/protocol.h"
#include "wire/wire_test_util.h"

namespace lv::fuzz {

// The wire tests' fixed client key serves the fuzz targets too.
inline constexpr const char *kTestKeyPem = lv::test::kClientTestKeyPem;

inline const CLVRsaKey &TestKey() {
  static const CLVRsaKey key = CLVRsaKey::FromPem(kTestKeyPem);
  return key;
}

// Read sizes from a small generator seeded by one input byte.
class Cutter {
 public:
  explicit Cutter(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  size_t Next(size_t left) {
    state_ = state_ * 1103515245u + 12345u;
    size_t limit = (state_ >> 28) < 4 ? 16 : ((state_ >> 28) < 12 ? 512 : 65536);
    size_t n = 1 + (state_ >> 8) % limit;
    return n < left ? n : left;
  }

 private:
  uint32_t state_;
};

// Feeds `data` in cuts, draining after every read the way a connection would:
// key messages go to the key exchange, every other packet is read through the
// lookups and sent back (serialize, compress, encipher paths).
inline void Run(CLVProtocol &proto, const uint8_t *data, size_t size, Cutter &cutter) {
  CLVPacket packet;
  int echoes = 0;
  size_t at = 0;
  while (at < size && !proto.error()) {
    size_t n = cutter.Next(size - at);
    proto.Feed(data + at, n);
    at += n;
    for (;;) {
      LVRecv r = proto.NextPacket(packet);
      if (r != LVRecv::kPacket) break;
      if (packet.type() == kKeyOfferType || packet.type() == kKeySeedType) {
        proto.HandleKeyPacket(packet);
        continue;
      }
      for (const auto &var : packet.vars()) {
        std::string s;
        packet.GetString(var.id, &s);
        char small[8];
        packet.GetString(var.id, small, sizeof(small));
        size_t cap = 3;
        uint8_t out[3];
        packet.GetData(var.id, out, &cap);
        (void)packet.GetInt(var.id);
        (void)packet.GetDouble(var.id);
      }
      if (echoes++ < 8) proto.Send(packet);
      proto.TakeOutput();
    }
  }
}

}  // namespace lv::fuzz
