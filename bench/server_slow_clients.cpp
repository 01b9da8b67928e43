// lvserver with every slot held by slow clients: 64 connections that finish
// the key exchange and then send one byte every ten seconds, at
// max_connections = 64 and the default deadlines. Measures how long a real
// client, trying twice a second, takes to log in.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_client.h"
#include "wire/message_catalog.h"

using namespace lvs::test;
using namespace lv::wire;

namespace {

using Clock = std::chrono::steady_clock;

const char *kConfig = R"(
[server]
max_connections = 64

[citizen 5]
name = Keeper
password = keeperpw
)";

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_LoginPastSlowClients(benchmark::State &state) {
  constexpr int kSlots = 64;
  for (auto _ : state) {
    TempDir dir;
    TestServer server(kConfig, dir.path() + "/data");
    if (!server.started()) return state.SkipWithError(server.error().c_str());
    std::vector<std::unique_ptr<TestClient>> slow;
    std::vector<std::vector<uint8_t>> drips;
    for (int i = 0; i < kSlots; ++i) {
      slow.push_back(std::make_unique<TestClient>());
      if (!slow.back()->ConnectSecured(server.port())) return state.SkipWithError("a slow client was refused");
      lv::CLVPacket say(MSG_SAY);
      say.AddString(var::kChatMessage, std::string(600, 'a'));
      drips.push_back(slow.back()->SendPart(say, 0));
    }
    {
      TestClient probe;
      if (probe.ConnectSecured(server.port())) return state.SkipWithError("the slots were not all taken");
    }
    const double cpu_start = CpuSeconds();
    const auto start = Clock::now();
    auto next_drip = start;
    bool in = false;
    while (!in && SecondsSince(start) < 120) {
      if (Clock::now() >= next_drip) {
        for (size_t i = 0; i < slow.size(); ++i) {
          if (slow[i]->closed() || drips[i].empty()) continue;
          slow[i]->SendRaw(drips[i].data(), 1);
          drips[i].erase(drips[i].begin());
        }
        next_drip += std::chrono::seconds(10);
      }
      TestClient real;
      in = real.ConnectSecured(server.port()) && real.Login(5, "Keeper", "keeperpw") == 0;
      if (!in) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    state.counters["login_s"] = in ? SecondsSince(start) : -1;
    state.counters["cpu_s"] = CpuSeconds() - cpu_start;  // the server's, mostly: it runs in this process
  }
}
BENCHMARK(BM_LoginPastSlowClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
