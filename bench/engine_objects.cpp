// Caching a world of 100 000 objects through lvserver: the bot's object
// cache (every object kept, sectors and cells indexed, the property queries
// repeated until complete) next to the bare 5 x 5 queries of the same world
// by the library alone, with a counter for each object, in the same run.
//
// Figures: milliseconds per full read, the cache's time against the bare
// read ("vs_bare"), the heap the cache holds per object and the growth of
// the peak resident set per object. LV_BENCH_OBJECTS overrides the size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/object_cache.h"
#include "engine/robot.h"
#include "net/lvserver_process.h"

namespace {

int Objects() {
  const char *n = std::getenv("LV_BENCH_OBJECTS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 100000;
}

const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret
bot_limit = 4

[world Beta]
caretakers = 2
build_right = *
)";

// Only errors are worth seeing while measuring.
class QuietHost : public CNullRobotHost {
 public:
  void ErrorLine(const std::string &line) override { std::fprintf(stderr, "corvane: %s", line.c_str()); }
};

lvtest::LvServerProcess *g_server = nullptr;
QuietHost g_host;
corvane::CRobot *g_robot = nullptr;
lv_handle g_reader = nullptr;
int g_results = 0, g_failures = 0;
long g_delivered = 0;
int g_sequence[5][5];
double g_bareSeconds = 0;

void OnResult(int rc) {
  ++g_results;
  g_failures += rc != 0;
}
void OnReaderCellBegin() {
  const int sx = lv_sector_from_cell(lv_int(LV_CELL_X)), sz = lv_sector_from_cell(lv_int(LV_CELL_Z));
  if (sx >= -2 && sx <= 2 && sz >= -2 && sz <= 2) g_sequence[sz + 2][sx + 2] = lv_int(LV_CELL_SEQUENCE);
}
void OnReaderCellObject() { ++g_delivered; }

lv_handle Enter(const char *name) {
  lv_handle h = nullptr;
  if (lv_create("127.0.0.1", g_server->port(), &h) != 0) return nullptr;
  lv_int_set(LV_LOGIN_OWNER, 2);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, "alice-secret");
  lv_string_set(LV_LOGIN_NAME, name);
  if (lv_login() != 0 || lv_enter("Beta") != 0) return nullptr;
  return h;
}

// The world, the bot (logged in, its cache off until measured) and a bare
// reader, once per process.
bool Prepare() {
  static bool ready = false;
  if (ready) return true;
  g_server = new lvtest::LvServerProcess(kConfig);
  if (!g_server->Start()) return false;
  static const std::string dir = std::filesystem::temp_directory_path() / "corvane-bench-objects";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Corvane.ini") << "[login]\nuniverse=127.0.0.1:" << g_server->port()
                                      << "\nid=2\nprivpw=alice-secret\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n"
                                      << "[midi]\nactive=0\n[objects]\nactive=0\n";
  g_robot = new corvane::CRobot(dir, g_host);  // initialises the library

  // The same world as bench_lv_objects: sectors -2..2, cells -20..19.
  lv_handle filler = Enter("Filler");
  if (!filler) return false;
  lv_instance_callback_set(LV_CALLBACK_OBJECT_RESULT, OnResult);
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, "tree01.rwx");
  lv_string_set(LV_OBJECT_DESCRIPTION, "a tree");
  lv_string_set(LV_OBJECT_ACTION, "");
  const int objects = Objects();
  for (int i = 0; i < objects; ++i) {
    lv_int_set(LV_OBJECT_X, -20000 + (i * 7919) % 40000);
    lv_int_set(LV_OBJECT_Z, -20000 + (i * 104729) % 40000);
    lv_object_add();
    while (i - g_results > 500) lv_wait(1);
  }
  while (g_results < objects) lv_wait(5);
  if (g_failures != 0) std::fprintf(stderr, "%d objects refused\n", g_failures);
  lv_instance_set(filler);
  lv_destroy();

  g_reader = Enter("Reader");
  if (!g_reader) return false;
  lv_instance_callback_set(LV_CALLBACK_QUERY, nullptr);  // wait for each answer
  lv_instance_event_set(LV_EVENT_CELL_BEGIN, OnReaderCellBegin);
  lv_instance_event_set(LV_EVENT_CELL_OBJECT, OnReaderCellObject);

  if (!g_robot->Start()) return false;
  // Registered after the library's first use, so that it runs before the
  // crypto library's own clean-up at exit.
  std::atexit([] {
    delete g_robot;
    delete g_server;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  ready = true;
  return true;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_BareQuery5x5(benchmark::State &state) {
  if (!Prepare()) {
    state.SkipWithError("lvserver or login failed");
    return;
  }
  long total = 0;
  double seconds = 0;
  for (auto _ : state) {
    lv_instance_set(g_reader);
    for (auto &row : g_sequence)
      for (int &s : row) s = 0;
    g_delivered = 0;
    auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    do {
      if (lv_query_5x5(0, 0, g_sequence) != 0) {
        state.SkipWithError("query failed");
        return;
      }
    } while (!lv_bool(LV_QUERY_COMPLETE) && ++rounds < 10000);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += g_delivered;
  }
  g_bareSeconds = seconds / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_BareQuery5x5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ObjectCache5x5(benchmark::State &state) {
  if (!Prepare()) {
    state.SkipWithError("lvserver or login failed");
    return;
  }
  corvane::CObjectCache &objects = g_robot->ObjectCache();
  corvane::CLVProperty &cache = objects.Property();
  g_robot->Ini().objectsActive.Set(1);
  const long rssBefore = PeakRssKiB();
  double seconds = 0;
  double heapPerObject = 0;
  for (auto _ : state) {
    cache.Clear();
    malloc_trim(0);
    const std::size_t heapBefore = mallinfo2().uordblks;
    auto start = std::chrono::steady_clock::now();
    objects.StartQuery();
    while (!cache.Complete()) lv_wait(5);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t heapAfter = mallinfo2().uordblks;
    heapPerObject = static_cast<double>(heapAfter - heapBefore) / cache.ObjectCount();
  }
  const double mean = seconds / static_cast<double>(state.iterations());
  state.counters["objects"] = cache.ObjectCount();
  state.counters["heap_B_per_object"] = heapPerObject;
  state.counters["peak_rss_B_per_object"] =
      static_cast<double>(PeakRssKiB() - rssBefore) * 1024.0 / cache.ObjectCount();
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
  if (g_bareSeconds > 0) state.counters["vs_bare"] = mean / g_bareSeconds;
}
BENCHMARK(BM_ObjectCache5x5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
