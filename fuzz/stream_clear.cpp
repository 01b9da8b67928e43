// The receive path of the stream in the clear: framing,
// inflation, parsing and the key messages, cut into reads at input-chosen
// points. The first byte picks the role and the cuts.
#include <cstdint>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace lv;
  if (size < 1) return 0;
  static CLVProtocol client(LVRole::kClient);
  static CLVProtocol server(LVRole::kServer);
  static bool ready = [] {
    client.SetOwnKey(fuzz::TestKey());
    server.SetOwnKey(fuzz::TestKey());
    return true;
  }();
  (void)ready;
  CLVProtocol &proto = (data[0] & 1) ? server : client;
  proto.Reset();
  fuzz::Cutter cutter(data[0]);
  fuzz::Run(proto, data + 1, size - 1, cutter);
  return 0;
}
