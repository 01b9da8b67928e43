// Packet parsing: no crash, no over-read, and whatever parses
// serializes back to bytes that parse into the same packet.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace lv;
  // Copy into a buffer of exactly `size` bytes so any over-read is caught.
  std::vector<uint8_t> input(data, data + size);
  CLVPacket packet;
  size_t used = 0;
  const int rc = packet.Parse(input.data(), input.size(), &used);
  if (rc != PARSE_OK) {
    if (packet.var_count() != 0) abort();  // never half a packet
    return 0;
  }
  if (used > size || used != packet.total_length()) abort();
  for (const auto &var : packet.vars()) {
    char text[16];
    packet.GetString(var.id, text, sizeof(text));
    std::string s;
    packet.GetString(var.id, &s);
    std::vector<uint8_t> d;
    packet.GetData(var.id, &d);
  }
  std::vector<uint8_t> first(kMaxPacketSize);
  size_t n1 = 0;
  if (!packet.Serialize(first.data(), first.size(), &n1)) return 0;  // version 0, or too long for its form
  first.resize(n1);
  CLVPacket again;
  size_t used2 = 0;
  if (again.Parse(first.data(), first.size(), &used2) != PARSE_OK || used2 != n1) abort();
  std::vector<uint8_t> second(kMaxPacketSize);
  size_t n2 = 0;
  if (!again.Serialize(second.data(), second.size(), &n2)) abort();
  second.resize(n2);
  if (first != second) abort();
  return 0;
}
