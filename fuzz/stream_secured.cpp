// The receive path after a key exchange with the fixed test key:
// the stream starts with the server's MSG_KEY_SEED (a fixed seed enciphered
// with the test key's public half), and the fuzz input follows it enciphered
// with the key derived from that seed, in the same read as the seed. So the
// fuzzer shapes the plaintext, and the deciphering, the decrypted mark and
// everything after it run for real. The first input byte picks the cuts.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"

namespace {

struct Fixture {
  uint8_t seed[lv::kKeySeedSize];
  std::vector<uint8_t> seed_frame;  // the clear MSG_KEY_SEED frame
  Fixture() {
    for (size_t i = 0; i < sizeof(seed); ++i) seed[i] = static_cast<uint8_t>(i * 97 + 13);
    uint8_t record[lv::kKeyRecordSize];
    lv::fuzz::TestKey().ToRecord(record);
    lv::CLVRsaKey pub;
    lv::CLVRsaKey::FromRecord(record, sizeof(record), &pub);
    uint8_t sealed[lv::kEncryptedSeedSize];
    size_t n = 0;
    pub.EncryptChunks(seed, sizeof(seed), sealed, &n);
    lv::CLVPacket packet(lv::kKeySeedType, 3);
    packet.AddData(lv::kKeyVariable, sealed, n);
    seed_frame.resize(lv::kMaxPacketSize);
    size_t len = 0;
    packet.Serialize(seed_frame.data(), seed_frame.size(), &len);
    seed_frame.resize(len);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace lv;
  if (size < 1) return 0;
  static Fixture fixture;
  static CLVProtocol client(LVRole::kClient);
  static CLVStreamCipher sender;
  static bool ready = [] {
    client.SetOwnKey(fuzz::TestKey());
    return true;
  }();
  (void)ready;
  client.Reset();
  std::vector<uint8_t> stream(fixture.seed_frame);
  const size_t at = stream.size();
  stream.insert(stream.end(), data + 1, data + size);
  sender.StartFromSeed(fixture.seed);
  sender.Apply(stream.data() + at, stream.size() - at);
  fuzz::Cutter cutter(data[0]);
  fuzz::Run(client, stream.data(), stream.size(), cutter);
  return 0;
}
