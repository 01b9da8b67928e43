// Sessions through lvserver on loopback: chat round trips against a raw TCP
// echo, and a thousand idle instances in one process, pumped every 50 ms and
// left waiting in lv_wait.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/lvserver_process.h"
#include "tcp_echo.h"

using namespace lvtest;

namespace {

const char *kConfig = R"(
[server]
max_connections = 8000

[citizen 2]
name = Alice
password = alice-secret
bot_limit = 5000

[world Beta]
)";

LvServerProcess *g_server = nullptr;

LvServerProcess &Server() {
  if (g_server == nullptr) {
    g_server = new LvServerProcess(kConfig);
    g_server->logMessages = false;
    if (!g_server->Start()) std::fprintf(stderr, "lvserver did not start: %s\n", g_server->startLine().c_str());
    std::atexit([] { delete g_server; });  // stops the server and removes its files
  }
  return *g_server;
}

lv_handle Join(const std::string &name) {
  lv_handle h = nullptr;
  if (CreateAndLogin(Server().port(), 2, "alice-secret", name.c_str(), &h) != 0 || lv_enter("Beta") != 0)
    return nullptr;
  return h;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// User and system CPU seconds a process has used so far (0 when unknown).
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t end = line.rfind(')');  // the command name may hold blanks
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Bytes the instances received since the last call, in KiB.
double ReceivedKiB(const std::vector<lv_handle> &instances) {
  double total = 0;
  for (lv_handle h : instances) {
    int received = 0;
    lv_instance_set(h);
    lv_traffic_count(&received, nullptr);
    total += received;
  }
  return total / 1024;
}

void RaiseDescriptorLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- chat round trip: A says, B hears and answers, A hears the answer.

lv_handle g_a, g_b;
std::atomic<int> g_pongs{0};

void OnChat() {
  const char *text = lv_string(LV_CHAT_MESSAGE);
  if (lv_instance() == g_b && std::strncmp(text, "ping", 4) == 0) {
    lv_say("pong");
  } else if (lv_instance() == g_a && std::strcmp(text, "pong") == 0) {
    ++g_pongs;
  }
}

void BM_ChatRoundTrip(benchmark::State &state) {
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  lv_init(LV_BUILD);
  lv_event_set(LV_EVENT_CHAT, OnChat);
  g_a = Join("Pinger");
  g_b = Join("Ponger");
  if (!g_a || !g_b) {
    state.SkipWithError("could not join");
    return;
  }
  int sent = 0;
  for (auto _ : state) {
    // Chat is limited to 100 lines a second per instance: rest between bursts.
    if (++sent % 90 == 0) {
      state.PauseTiming();
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
      while (std::chrono::steady_clock::now() < until) lv_wait(1);
      state.ResumeTiming();
    }
    int before = g_pongs;
    lv_instance_set(g_a);
    if (lv_say("ping") != 0) {
      state.SkipWithError("say refused");
      break;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_pongs == before && std::chrono::steady_clock::now() < deadline) lv_wait(0);
    if (g_pongs == before) {
      state.SkipWithError("no answer");
      break;
    }
  }
  lv_term();
}
BENCHMARK(BM_ChatRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(900);

// ---- the same round trip over a plain TCP echo on loopback.

void BM_TcpEchoRoundTrip(benchmark::State &state) { TcpEchoRoundTrip(state); }
BENCHMARK(BM_TcpEchoRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ---- and through a relay that sleeps in epoll, the clients polling as lv_wait(0) does.

void BM_TcpRelayRoundTrip(benchmark::State &state) { TcpRelayRoundTrip(state); }
BENCHMARK(BM_TcpRelayRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ---- many idle instances in one process.

// Joins through the callbacks: up to `inFlight` instances are logging in or
// entering at once, so one instance's key generation overlaps the server's
// work for the others instead of waiting for it.
struct AsyncJoins {
  std::vector<lv_handle> joined;
  int failed = 0;
};
AsyncJoins *g_joins = nullptr;

void OnJoinLogin(int rc) {
  if (rc != 0 || lv_enter("Beta") != 0) ++g_joins->failed;
}
void OnJoinEnter(int rc) {
  if (rc != 0)
    ++g_joins->failed;
  else
    g_joins->joined.push_back(lv_instance());
}

std::vector<lv_handle> JoinInFlight(int count, int inFlight) {
  AsyncJoins joins;
  g_joins = &joins;
  lv_callback_set(LV_CALLBACK_LOGIN, OnJoinLogin);
  lv_callback_set(LV_CALLBACK_ENTER, OnJoinEnter);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  int started = 0;
  auto settled = [&] { return static_cast<int>(joins.joined.size()) + joins.failed; };
  while (settled() < count && std::chrono::steady_clock::now() < deadline) {
    for (; started < count && started - settled() < inFlight; ++started) {
      lv_handle h = nullptr;
      if (CreateAndLogin(Server().port(), 2, "alice-secret", ("Idle" + std::to_string(started)).c_str(), &h) != 0)
        ++joins.failed;
    }
    lv_wait(0);
  }
  lv_callback_set(LV_CALLBACK_LOGIN, nullptr);
  lv_callback_set(LV_CALLBACK_ENTER, nullptr);
  g_joins = nullptr;
  return std::move(joins.joined);
}

// Arguments: instances, and how many join at once (1: each one's login and
// entry are waited for before the next starts).
void BM_ThousandIdleInstances(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const int inFlight = static_cast<int>(state.range(1));
  RaiseDescriptorLimit();
  for (auto _ : state) {
    lv_init(LV_BUILD);
    long rssBefore = ResidentKiB();
    const double serverJoinCpu = ProcessCpuSeconds(Server().pid());
    const double clientJoinCpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::vector<lv_handle> joined;
    if (inFlight > 1) {
      joined = JoinInFlight(count, inFlight);
    } else {
      for (int i = 0; i < count; ++i)
        if (lv_handle h = Join("Idle" + std::to_string(i))) joined.push_back(h);
    }
    double joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["server_join_cpu_s"] = ProcessCpuSeconds(Server().pid()) - serverJoinCpu;
    state.counters["join_cpu_s"] = CpuSeconds() - clientJoinCpu;
    // Let the arrivals settle (every instance has heard of every other one),
    // then measure quiet stretches.
    auto settleStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) lv_wait(0);
    ReceivedKiB(joined);
    // lvserver fans every arrival out to everybody and drains that backlog
    // for a while after the last join: idle means three quiet seconds in a row.
    for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() - settleStart < std::chrono::seconds(300);) {
      lv_wait(1000);
      quiet = ReceivedKiB(joined) <= 16 ? quiet + 1 : 0;
    }
    state.counters["settle_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - settleStart).count();
    long rssAfter = ResidentKiB();
    double cpuStart = CpuSeconds();
    const double serverCpuStart = ProcessCpuSeconds(Server().pid());
    auto pumpStart = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - pumpStart < std::chrono::seconds(5)) {
      lv_wait(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a 50 ms pump, like the bot's
    }
    double cpuShare = (CpuSeconds() - cpuStart) / 5.0;
    // lvserver's share of a core over the same idle stretch.
    state.counters["server_idle_cpu_pct"] = (ProcessCpuSeconds(Server().pid()) - serverCpuStart) / 5.0 * 100;
    double pumpHeard = ReceivedKiB(joined);
    // The same quiet stretch spent inside lv_wait, as a program that only
    // pumps would spend it.
    cpuStart = CpuSeconds();
    pumpStart = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - pumpStart < std::chrono::seconds(5)) lv_wait(1000);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - pumpStart).count();
    double waitShare = (CpuSeconds() - cpuStart) / waited;
    double waitHeard = ReceivedKiB(joined);
    state.counters["joined"] = static_cast<double>(joined.size());
    state.counters["join_s"] = joinSeconds;
    state.counters["KiB_per_instance"] =
        joined.empty() ? 0 : static_cast<double>(rssAfter - rssBefore) / static_cast<double>(joined.size());
    state.counters["idle_cpu_pct"] = cpuShare * 100;
    state.counters["wait_cpu_pct"] = waitShare * 100;
    state.counters["idle_rx_KiB"] = pumpHeard;
    state.counters["wait_rx_KiB"] = waitHeard;
    lv_term();
  }
}
BENCHMARK(BM_ThousandIdleInstances)
    ->Args({1000, 1})
    ->Args({1000, 32})
    ->ArgNames({"instances", "in_flight"})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
