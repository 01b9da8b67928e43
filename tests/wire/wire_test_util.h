// Helpers shared by the wire tests: fixed 512-bit test keys and small
// builders. The keys are for tests only; they protect nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/crypto.h"
#include "wire/packet.h"
#include "wire/protocol.h"

namespace lv::test {

inline constexpr const char *kClientTestKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIIBVgIBADANBgkqhkiG9w0BAQEFAASCAUAwggE8AgEAAkEA1d6D92yMvcXQ+7k3
UKAvJQqGSJyRdsj+ySlDQM0VYmr5meCffFYMd9xkjMRT1O3wXr3R+WtSLfxQ65f2
5UP0RQIDAQABAkB+yKmMzPHmMlXAVD1hc4RfPgz7EK3/MAoysF5pFOq/azrB0wiq
66OxmFUIoA9RGqKpV4doPYdhuikSc5C45bnlAiEA/93cLaX9I78FpalsOPsWUCMj
XW4OBqbWXBwwouqwL0sCIQDV+w1AVRVbvH7oDTLZeJdqOi3F+5fqbTj0Wfp/lxbg
rwIhAJU5gYYl/sLwT4zUiMeauOK3+5Ir84Yxm2dREZSSp3qNAiEAzToj03fHLFz1
OoquInXOg0uZazGK2oQ3A+TopEa84nECIQDb3bTA0lAtgBKKQFiJPgmyczvhGtA/
CF0LPe98Yq/HXw==
-----END PRIVATE KEY-----
)";

inline constexpr const char *kServerTestKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEAuPjQbcrdn8TFAsVr
H8Blb75/O/HaX9H2H6wJez2rPFRBOQWX2h+KwuFIMfWKW80gIoUnCkjC1UJiXIB4
pQdw5wIDAQABAkEAjZGpfI6KpxBjtKZCQe/v8uF64fdOKo448K6sJw3g8+8/NoL8
pF8AMuk4+GXMi5iDjVCpsBMhSEuAWrzMqPMiyQIhAN7jXh3yKAoEZHDS180BPUAy
pWuzGhUMZUxruqU1Pfm9AiEA1HN1jjEYb0OeCruTxlwiODE4tf4+touuQ/hfGa5e
1XMCIGAZxn3A6DSRekEPF47DpwYkECDkoy1KH+8YT+xljWg9AiEAgh/5987QZY3n
5jEAETXra7mSP75rEQo7AbzGGwe3ZEsCICg/xaqIcdgrsmg3HhXbcBUVaAPGcd/S
6v39Y743O8+B
-----END PRIVATE KEY-----
)";

inline std::vector<uint8_t> Hex(const std::string &hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::vector<uint8_t> Serialized(CLVPacket packet) {
  std::vector<uint8_t> out(kMaxPacketSize);
  size_t n = 0;
  if (!packet.Serialize(out.data(), out.size(), &n)) return {};
  out.resize(n);
  return out;
}

// A chat-like packet (MSG_SAY, 48) of six variables.
inline CLVPacket ChatPacket(int serial, size_t text_length = 60, uint16_t version = 4) {
  CLVPacket p(48, version);
  std::string text(text_length, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + serial) % 26);
  p.AddString(1, text);
  p.AddString(2, "Visitor" + std::to_string(serial % 100));
  p.AddInt(3, 1000 + serial);
  p.AddInt(4, 424242);
  p.AddByte(5, 1);
  p.AddInt(6, 0);
  return p;
}

// Drains every available packet; key packets are handed to the key exchange.
inline LVRecv Drain(CLVProtocol &proto, std::vector<std::vector<uint8_t>> *packets, bool handle_keys = true) {
  CLVPacket p;
  for (;;) {
    LVRecv r = proto.NextPacket(p);
    if (r != LVRecv::kPacket) return r;
    if (packets) packets->push_back(Serialized(p));
    if (handle_keys && (p.type() == kKeyOfferType || p.type() == kKeySeedType)) proto.HandleKeyPacket(p);
  }
}

// Moves everything one side has queued into the other side's receive buffer.
inline void Pump(CLVProtocol &from, CLVProtocol &to) {
  std::vector<uint8_t> bytes = from.TakeOutput();
  to.Feed(bytes.data(), bytes.size());
}

}  // namespace lv::test
