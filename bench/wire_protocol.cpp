// Benchmarks of the wire layer (lv/wire):
//  (a) serializing and parsing a typical chat packet (six variables);
//  (b) the receive pipeline (decipher, frame, inflate, parse) over about 1 MB
//      of world traffic, measured in the same run as raw OpenSSL
//      AES-256-OFB over the same bytes, once inflating with libdeflate (what
//      connections use) and once with zlib. The stream is compressed as the
//      platform's servers do it (zlib, level 9), so only the reading differs;
//      the world mix also as lvserver sends it, in batches (SendBatch).
//      Times are the thread's CPU time, so a busy machine skews them less.
//      The ratio printed at the end is raw cipher time / pipeline time: 1.0
//      means the pipeline costs no more than the cipher alone, 0.5 means
//      twice as much.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "wire/frame_codec.h"
#include "wire/packet.h"
#include "wire/protocol.h"

namespace {

using namespace lv;

constexpr size_t kTrafficBytes = 1 << 20;

// A say message as the world sends it (MSG_SAY: text, name,
// session, citizen, chat type, channel): 200 bytes with an 87-byte line.
CLVPacket ChatPacket(int serial, size_t text = 87) {
  static const char kWords[] = "hello there how is everyone doing today in this lovely world of ours ";
  std::string line;
  for (size_t i = 0; line.size() < text; ++i) line.push_back(kWords[(i + serial) % (sizeof(kWords) - 1)]);
  CLVPacket p(48, 4);
  p.AddString(1, line);
  char name[16];
  std::snprintf(name, sizeof(name), "Visitor%03d", serial % 1000);
  p.AddString(2, name);
  p.AddInt(3, 4000 + serial % 50);
  p.AddInt(4, 100000 + serial % 50);
  p.AddByte(5, 0);
  p.AddInt(6, 0);
  return p;
}

// An avatar change: 14 small variables (positions, state).
CLVPacket AvatarChange(int serial) {
  CLVPacket p(10, 4);
  p.AddString(1, "Visitor" + std::to_string(serial % 1000));
  for (uint16_t id = 2; id < 15; ++id) p.AddInt(id, serial * 31 + id);
  return p;
}

// A cell's worth of objects: big enough to be compressed.
CLVPacket CellObject(int serial) {
  CLVPacket p(20, 4);
  for (int i = 0; i < 6; ++i) {
    p.AddInt(static_cast<uint16_t>(1 + i * 5), serial + i);
    p.AddInt(static_cast<uint16_t>(2 + i * 5), 1000 * i);
    p.AddString(static_cast<uint16_t>(3 + i * 5), "tree" + std::to_string(i % 3) + ".rwx");
    p.AddString(static_cast<uint16_t>(4 + i * 5), "create color green, sign \"Welcome\"");
    p.AddInt(static_cast<uint16_t>(5 + i * 5), 1700000000);
  }
  return p;
}

enum StreamKind { kChatStream, kWorldMix, kWorldMixBatched };

std::vector<CLVPacket> Traffic(bool mixed) {
  std::vector<CLVPacket> out;
  size_t bytes = 0;
  for (int i = 0; bytes < kTrafficBytes; ++i) {
    CLVPacket p = !mixed ? ChatPacket(i) : (i % 4 == 0 ? ChatPacket(i) : (i % 4 != 3 ? AvatarChange(i) : CellObject(i)));
    bytes += p.Size();
    out.push_back(std::move(p));
  }
  return out;
}

const uint8_t *Seed() {
  static uint8_t seed[kKeySeedSize];
  for (size_t i = 0; i < sizeof(seed); ++i) seed[i] = static_cast<uint8_t>(i * 13 + 5);
  return seed;
}

// The enciphered byte stream a world server would send, and its packet count.
struct Stream {
  std::vector<uint8_t> bytes;
  size_t packets = 0;
};
const Stream &EncipheredTraffic(StreamKind kind) {
  static std::map<StreamKind, Stream> cache;
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  CLVProtocol sender(LVRole::kServer);
  sender.set_frame_codec(LVFrameCodec::kZlib);
  sender.StartSendCipher(Seed());
  Stream s;
  std::vector<CLVPacket> traffic = Traffic(kind != kChatStream);
  if (kind == kWorldMixBatched) {
    // What a server queues for one client between two polls.
    constexpr size_t kPerBatch = 64;
    std::vector<CLVPacket *> batch;
    for (auto &p : traffic) batch.push_back(&p);
    for (size_t at = 0; at < batch.size(); at += kPerBatch)
      sender.SendBatch(batch.data() + at, std::min(kPerBatch, batch.size() - at));
    s.packets = traffic.size();
  } else {
    for (auto &p : traffic) {
      sender.Send(p);
      ++s.packets;
    }
  }
  s.bytes = sender.TakeOutput();
  return cache[kind] = std::move(s);
}

// ---- (a) one chat packet

void BM_ChatSerialize(benchmark::State &state) {
  CLVPacket p = ChatPacket(7);
  std::vector<uint8_t> buffer(kMaxPacketSize);
  size_t n = 0;
  for (auto _ : state) {
    p.Serialize(buffer.data(), buffer.size(), &n);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["bytes"] = static_cast<double>(n);
}
BENCHMARK(BM_ChatSerialize);

void BM_ChatBuildAndSerialize(benchmark::State &state) {
  std::vector<uint8_t> buffer(kMaxPacketSize);
  size_t n = 0;
  for (auto _ : state) {
    CLVPacket p = ChatPacket(7);
    p.Serialize(buffer.data(), buffer.size(), &n);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ChatBuildAndSerialize);

void BM_ChatParse(benchmark::State &state) {
  CLVPacket p = ChatPacket(7);
  std::vector<uint8_t> buffer(kMaxPacketSize);
  size_t n = 0;
  p.Serialize(buffer.data(), buffer.size(), &n);
  CLVPacket q;
  for (auto _ : state) {
    size_t used = 0;
    benchmark::DoNotOptimize(q.Parse(buffer.data(), n, &used));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ChatParse);

// ---- (b) receive pipeline against the raw cipher

// The calling thread's CPU time in seconds.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Raw OpenSSL AES-256-OFB over `bytes` in place, the cipher initialised once.
double RawCipherSeconds(std::vector<uint8_t> &bytes, EVP_CIPHER_CTX *ctx, const uint8_t *key, const uint8_t *iv) {
  const double t0 = CpuSeconds();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ofb(), nullptr, key, iv);
  int out = 0;
  EVP_EncryptUpdate(ctx, bytes.data(), &out, bytes.data(), static_cast<int>(bytes.size()));
  benchmark::DoNotOptimize(bytes.data());
  return CpuSeconds() - t0;
}

// Feed the whole stream, then take every packet out.
double PipelineSeconds(CLVProtocol &receiver, const Stream &stream, CLVPacket &packet, size_t *count) {
  const double t0 = CpuSeconds();
  receiver.Reset();
  receiver.StartReceiveCipher(Seed());
  receiver.Feed(stream.bytes.data(), stream.bytes.size());
  size_t n = 0;
  while (receiver.NextPacket(packet) == LVRecv::kPacket) ++n;
  benchmark::DoNotOptimize(packet.var_count());
  *count = n;
  return CpuSeconds() - t0;
}

const char *CodecName(LVFrameCodec codec) { return codec == LVFrameCodec::kZlib ? "zlib" : "libdeflate"; }

struct Comparison {
  double raw = 0, pipeline = 0;
  size_t bytes = 0, packets = 0;
};
const char *const kStreamNames[] = {
    "200-byte chat packets",
    "world mix (chat, avatar changes, compressed cell objects)",
    "world mix in batches of 64 packets",
};
// By stream, then by the codec that inflated it.
std::map<StreamKind, std::map<std::string, Comparison>> g_results;

void BM_ReceivePipelineVsRawCipher(benchmark::State &state) {
  const StreamKind kind = static_cast<StreamKind>(state.range(0));
  const LVFrameCodec codec = state.range(1) != 0 ? LVFrameCodec::kLibdeflate : LVFrameCodec::kZlib;
  const Stream &stream = EncipheredTraffic(kind);
  CLVProtocol receiver(LVRole::kClient);
  receiver.set_frame_codec(codec);
  CLVPacket packet;
  std::vector<uint8_t> raw_copy = stream.bytes;
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  uint8_t key[32], iv[16];
  DeriveKeyFromSeed(Seed(), key, iv);
  double raw = 0, pipe = 0;
  size_t count = 0;
  for (auto _ : state) {
    raw += RawCipherSeconds(raw_copy, ctx, key, iv);
    pipe += PipelineSeconds(receiver, stream, packet, &count);
    if (count != stream.packets || receiver.error()) state.SkipWithError("pipeline lost packets");
  }
  EVP_CIPHER_CTX_free(ctx);
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_MBps"] = stream.bytes.size() / (raw / n) / 1e6;
  state.counters["pipeline_MBps"] = stream.bytes.size() / (pipe / n) / 1e6;
  state.counters["ratio"] = raw / pipe;
  state.counters["packets"] = static_cast<double>(stream.packets);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.bytes.size()));
  Comparison &c = g_results[kind][CodecName(codec)];
  c.raw = raw / n;
  c.pipeline = pipe / n;
  c.bytes = stream.bytes.size();
  c.packets = stream.packets;
}
BENCHMARK(BM_ReceivePipelineVsRawCipher)
    ->ArgsProduct({{kChatStream, kWorldMix, kWorldMixBatched}, {0, 1}})
    ->ArgNames({"stream", "libdeflate"})
    ->Unit(benchmark::kMicrosecond);

// The pipeline's parts, one at a time, over the chat stream.
void BM_PipelineWithoutCipher(benchmark::State &state) {
  CLVProtocol sender(LVRole::kServer);
  size_t packets = 0;
  for (auto &p : Traffic(false)) {
    sender.Send(p);
    ++packets;
  }
  std::vector<uint8_t> clear = sender.TakeOutput();
  CLVProtocol receiver(LVRole::kClient);
  CLVPacket packet;
  for (auto _ : state) {
    receiver.Reset();
    receiver.Feed(clear.data(), clear.size());
    size_t n = 0;
    while (receiver.NextPacket(packet) == LVRecv::kPacket) ++n;
    if (n != packets) state.SkipWithError("lost packets");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clear.size()));
}
BENCHMARK(BM_PipelineWithoutCipher)->Unit(benchmark::kMicrosecond);

void BM_SendChat(benchmark::State &state) {
  CLVProtocol sender(LVRole::kServer);
  sender.StartSendCipher(Seed());
  CLVPacket p = ChatPacket(3);
  for (auto _ : state) {
    sender.Send(p);
    sender.ConsumeOutput(sender.output_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.Size()));
}
BENCHMARK(BM_SendChat);

// A cell object packet (about 700 bytes), sent compressed, by either codec.
void BM_SendCompressed(benchmark::State &state) {
  CLVProtocol sender(LVRole::kServer);
  sender.set_frame_codec(state.range(0) != 0 ? LVFrameCodec::kLibdeflate : LVFrameCodec::kZlib);
  sender.StartSendCipher(Seed());
  CLVPacket p = CellObject(3);
  size_t wire = 0;
  for (auto _ : state) {
    sender.Send(p);
    wire = sender.output_size();
    sender.ConsumeOutput(wire);
  }
  state.counters["packet_bytes"] = static_cast<double>(p.Size());
  state.counters["frame_bytes"] = static_cast<double>(wire);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.Size()));
}
BENCHMARK(BM_SendCompressed)->Arg(0)->Arg(1)->ArgName("libdeflate");

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto &[kind, by_codec] : g_results) {
    for (const auto &[codec, c] : by_codec) {
      std::printf("\nreceive pipeline over %zu bytes (%zu packets) of %s, inflated by %s:\n", c.bytes, c.packets,
                  kStreamNames[kind], codec.c_str());
      std::printf("  raw AES-256-OFB     %8.1f us  %7.1f MB/s\n", c.raw * 1e6, c.bytes / c.raw / 1e6);
      std::printf("  decipher+frame+parse %7.1f us  %7.1f MB/s\n", c.pipeline * 1e6, c.bytes / c.pipeline / 1e6);
      std::printf("  ratio (raw / pipeline) %.2f  (goal >= 0.50)\n", c.raw / c.pipeline);
    }
  }
  for (StreamKind kind : {kWorldMix, kWorldMixBatched}) {
    auto it = g_results.find(kind);
    if (it == g_results.end()) continue;
    std::printf("\n%s ratio:", kind == kWorldMix ? "world mix" : "world mix in batches");
    const char *sep = " ";
    for (const auto &[codec, c] : it->second) {
      std::printf("%s%s %.2f", sep, codec.c_str(), c.raw / c.pipeline);
      sep = ", ";
    }
    std::printf("\n");
  }
  return 0;
}
