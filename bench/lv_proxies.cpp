// Joining a world and chatting through a proxy against directly: lv_create,
// login and entry as one join, and a chat round trip (the instance behind
// the proxy says "ping", a direct one answers "pong"), each direct, through
// microsocks (SOCKS5) and through tinyproxy (HTTP CONNECT) on loopback.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "net/lvserver_process.h"
#include "net/proxy_servers.h"

using namespace lvtest;

namespace {

const char *kConfig = R"(
[citizen 2]
name = Alice
password = alice-secret
bot_limit = 50

[world Beta]
)";

LvServerProcess *g_server = nullptr;
ProxyProcess *g_socks = nullptr;
ProxyProcess *g_http = nullptr;

LvServerProcess &Server() {
  if (g_server == nullptr) {
    g_server = new LvServerProcess(kConfig);
    g_server->logMessages = false;
    if (!g_server->Start()) std::fprintf(stderr, "lvserver did not start: %s\n", g_server->startLine().c_str());
    std::atexit([] {
      delete g_socks;
      delete g_http;
      delete g_server;
    });
  }
  return *g_server;
}

const char *const kVia[] = {"direct", "socks5", "http"};

// Sets the library's proxy for the way `via`; false when its proxy is missing.
bool UseWay(int via) {
  Server();
  if (via == 0) return lv_proxy_set(nullptr, 0) == 0;
  if (via == 1) {
    if (!g_socks) {
      g_socks = new ProxyProcess;
      if (!g_socks->StartSocks()) return false;
    }
    return lv_proxy_set("socks5://127.0.0.1", g_socks->port()) == 0;
  }
  if (!g_http) {
    g_http = new ProxyProcess;
    if (!g_http->StartHttp(ServerPorts(Server().startLine()))) return false;
  }
  return lv_proxy_set("http://127.0.0.1", g_http->port()) == 0;
}

int g_joinFailure = 0;

lv_handle Join(const char *name) {
  lv_handle h = nullptr;
  int rc = CreateAndLogin(Server().port(), 2, "alice-secret", name, &h);
  if (rc == 0) rc = lv_enter("Beta");
  g_joinFailure = rc;
  return rc == 0 ? h : nullptr;
}

void BM_Join(benchmark::State &state) {
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  lv_init(LV_BUILD);
  const int via = static_cast<int>(state.range(0));
  if (!UseWay(via)) {
    state.SkipWithError("the proxy did not start");
    return;
  }
  state.SetLabel(kVia[via]);
  // A name of its own per join: a relay may pass the last joiner's close on
  // to the server only after the next one logged in.
  int joins = 0;
  for (auto _ : state) {
    const std::string name = std::string("J ") + kVia[via] + " " + std::to_string(++joins);
    lv_handle h = Join(name.c_str());
    if (!h) {
      state.SkipWithError(("could not join: reason " + std::to_string(g_joinFailure)).c_str());
      break;
    }
    state.PauseTiming();
    lv_destroy();
    lv_wait(0);
    state.ResumeTiming();
  }
  lv_proxy_set(nullptr, 0);
  lv_term();
}
BENCHMARK(BM_Join)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);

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
  const int via = static_cast<int>(state.range(0));
  if (!UseWay(via)) {
    state.SkipWithError("the proxy did not start");
    return;
  }
  state.SetLabel(kVia[via]);
  g_a = Join("Pinger");  // through the proxy
  lv_proxy_set(nullptr, 0);
  g_b = Join("Ponger");  // directly
  if (!g_a || !g_b) {
    state.SkipWithError("could not join");
    lv_term();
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
    const int before = g_pongs;
    lv_instance_set(g_a);
    if (lv_say("ping") != 0) {
      state.SkipWithError("say refused");
      break;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_pongs == before && std::chrono::steady_clock::now() < deadline) lv_wait(1);
    if (g_pongs == before) {
      state.SkipWithError("no answer");
      break;
    }
  }
  lv_term();
}
BENCHMARK(BM_ChatRoundTrip)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
