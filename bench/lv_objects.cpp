// Property queries through lvserver on loopback: a world of 100 000 objects
// spread over the 5 x 5 sectors around the origin, read back with repeated
// 5 x 5 queries until the world says the answer is complete.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/lvserver_process.h"
#include "rules/cells.h"

using namespace lvtest;

namespace {

// LV_BENCH_OBJECTS overrides the size of the world.
int Objects() {
  const char *n = std::getenv("LV_BENCH_OBJECTS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 100000;
}

const char *kConfig = R"(
[server]

[citizen 2]
name = Alice
password = alice-secret

[world Beta]
caretakers = 2
build_right = *
)";

LvServerProcess *g_server = nullptr;
int g_results = 0, g_failures = 0;
long g_delivered = 0;
int g_sequence[5][5];

void OnResult(int rc) {
  ++g_results;
  g_failures += rc != 0;
}
void OnCellBegin() {
  // Every cell of a sector carries the sector's number: remember it so the
  // next query asks only for what is still missing.
  const int sx = lv::SectorOfCell(lv_int(LV_CELL_X)), sz = lv::SectorOfCell(lv_int(LV_CELL_Z));
  if (sx >= -2 && sx <= 2 && sz >= -2 && sz <= 2) g_sequence[sz + 2][sx + 2] = lv_int(LV_CELL_SEQUENCE);
}
void OnCellObject() { ++g_delivered; }

// One instance in the world, and the world filled once per process.
bool Prepare() {
  static bool ready = false;
  if (ready) return true;
  g_server = new LvServerProcess(kConfig);
  g_server->logMessages = false;
  if (!g_server->Start()) return false;
  std::atexit([] { delete g_server; });
  lv_init(LV_BUILD);
  lv_handle h = nullptr;
  if (lv_create("127.0.0.1", g_server->port(), &h) != 0) return false;
  lv_int_set(LV_LOGIN_OWNER, 2);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
  lv_string_set(LV_LOGIN_NAME, "Filler");
  if (lv_login() != 0 || lv_enter("Beta") != 0) return false;
  lv_instance_callback_set(LV_CALLBACK_OBJECT_RESULT, OnResult);
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, "tree01.rwx");
  lv_string_set(LV_OBJECT_DESCRIPTION, "a tree");
  // Sectors -2..2 cover cells -20..19: 40 x 40 cells, coordinates -20000..19999.
  const int objects = Objects();
  for (int i = 0; i < objects; ++i) {
    lv_int_set(LV_OBJECT_X, -20000 + (i * 7919) % 40000);
    lv_int_set(LV_OBJECT_Z, -20000 + (i * 104729) % 40000);
    lv_object_add();
    while (i - g_results > 500) lv_wait(1);
  }
  while (g_results < objects) lv_wait(5);
  if (g_failures != 0) std::fprintf(stderr, "%d objects refused\n", g_failures);
  lv_instance_callback_set(LV_CALLBACK_OBJECT_RESULT, nullptr);
  lv_event_set(LV_EVENT_CELL_BEGIN, OnCellBegin);
  lv_event_set(LV_EVENT_CELL_OBJECT, OnCellObject);
  ready = true;
  return true;
}

void BM_Query5x5WholeWorld(benchmark::State &state) {
  if (!Prepare()) {
    state.SkipWithError("lvserver or login failed");
    return;
  }
  long total = 0;
  for (auto _ : state) {
    for (auto &row : g_sequence)
      for (int &s : row) s = 0;
    g_delivered = 0;
    int rounds = 0;
    do {
      if (lv_query_5x5(0, 0, g_sequence) != 0) {
        state.SkipWithError("query failed");
        return;
      }
      ++rounds;
    } while (!lv_bool(LV_QUERY_COMPLETE) && rounds < 10000);
    total += g_delivered;
    state.counters["queries"] = rounds;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["objects_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Query5x5WholeWorld)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
