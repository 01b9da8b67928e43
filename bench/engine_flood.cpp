// The bot under a flood of arrivals, with the raid guard off.
//
// BM_CrowdWithPresent/N: 5 000 tourists arrive over 5 s, each says a line
// and leaves, through a real lvserver, while N other avatars are present
// (100 and 100 000). Counted: the bot's CPU per visitor (its arrival, line
// and departure, library work included), which must not grow with N.
//
// BM_AnswerAfterFlood: lvserver sends 20 000 tourists in 10 s (each
// leaving 2 s after it arrived) and then somebody says "Hi Corvane"; the
// bot runs as its runner runs it. Counted: the time from the line reaching
// the server to the answer reaching it (answer_ms), and from the last
// arrival to the answer (after_flood_ms), the bot's CPU seconds, and its
// world connections (1: never dropped).
//
// BM_AnswerDuringFlood/N/raid: N tourists arrive over 10 s (each present
// for 2 s) and an arrival entry greets each with "Welcome %a"; with raid
// set, the raid guard ejects them as tourists and says so. Five citizens
// say "Hi Corvane" during the flood. Counted: how many were answered, and
// the largest and the median time from a line reaching the server to its
// answer reaching it (answer_max_ms, answer_median_ms; -1 when one was
// never answered).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/engine_stats.h"
#include "engine/robot.h"
#include "net/lvserver_process.h"

namespace {

const char* kWorld = R"(
[server]
heartbeat = 30

[citizen 7]
name = Keeper
password = bench-bot-pw
bot_limit = 5

[world Beta]
)";

const char* kFlood = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 20000
spread = 10s
position = 100 0 100 0
at 4s arrive
at 6s leave

[visitor Asker]
kind = tourist
world = Beta
position = 0 0 100 0
at 14100ms say Hi Corvane
)";

class QuietHost : public CNullRobotHost {
 public:
  void ErrorLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

std::string BotDirectory(int port) {
  char pattern[] = "/tmp/corvane-bench-flood-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  std::ofstream(dir + "/Corvane.ini") << "[login]\nuniverse=127.0.0.1:" << port
                                      << "\nid=7\nprivpw=bench-bot-pw\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n";
  return dir;
}

double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One crowd visitor's life: it arrives, says a line, and leaves.
const char* kCrowd = R"(
[visitor Fan]
kind = tourist
world = Beta
count = 5000
spread = 5s
position = 100 0 100 0
at 3s arrive
at 3500ms say does anybody know where the museum is
at 4s leave
)";

// Pumps as the runner does until `done` holds or `seconds` pass.
template <class Done>
void Run(corvane::CRobot& robot, Done done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    lv_wait(5);
    robot.RunPosted();
    if (std::chrono::steady_clock::now() >= nextTick) {
      robot.Tick();
      nextTick += std::chrono::seconds(1);
    }
  }
}

// The crowd's 5 000 visitors come and go through the library while N other
// avatars are present (entered into the roster directly: the server need
// not carry them).
void BM_CrowdWithPresent(benchmark::State& state) {
  const auto present = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    lvtest::LvServerProcess server(std::string(kWorld) + kCrowd);
    server.logMessages = false;
    if (!server.Start()) {
      state.SkipWithError("lvserver did not start");
      return;
    }
    const std::string dir = BotDirectory(server.port());
    QuietHost host;
    {
      corvane::CRobot robot(dir, host);
      if (!robot.Start()) {
        state.SkipWithError("the bot did not start");
        return;
      }
      for (std::int32_t i = 0; i < present; ++i) {
        corvane::CUserEntry& u = robot.Roster().GetOrCreate(-1 - i);
        u.name = "Resident" + std::to_string(i);
        u.present = 1;
        u.citizenState = -1;
      }
      const int base = robot.Roster().Count();
      // The crowd begins: its first visitor is in the roster.
      Run(robot, [&] { return robot.Roster().Count() > base; }, 20);
      const double cpu0 = CpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      // It is over when the roster is back to what it was.
      Run(robot, [&] { return robot.Roster().Count() <= base; }, 60);
      state.counters["cpu_us_per_visitor"] = (CpuSeconds() - cpu0) * 1e6 / 5000;
      state.counters["crowd_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      state.counters["present"] = present;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

// The library's own complaints (a send queue over its limit drops the
// connection) go to stderr while measuring.
int g_libraryLines = 0;
void OnLibraryLine(const char* line) {
  ++g_libraryLines;
  std::fprintf(stderr, "lv: %s\n", line);
}

long LogTime(const std::string& log, const std::string& pattern, bool last = false) {
  std::regex rx("(\\d+) " + pattern);
  long found = -1;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), rx); it != std::sregex_iterator(); ++it) {
    found = std::stol((*it)[1]);
    if (!last) break;
  }
  return found;
}

void BM_AnswerAfterFlood(benchmark::State& state) {
  for (auto _ : state) {
    lvtest::LvServerProcess server(std::string(kWorld) + kFlood);
    if (!server.Start()) {
      state.SkipWithError("lvserver did not start");
      return;
    }
    const std::string dir = BotDirectory(server.port());
    QuietHost host;
    double cpu = 0;
    {
      corvane::CRobot robot(dir, host);
      lv_debug_callback_set(OnLibraryLine);
      g_libraryLines = 0;
      const double cpu0 = CpuSeconds();
      if (!robot.Start()) {
        state.SkipWithError("the bot did not start");
        return;
      }
      const std::string answer = R"(in c\d+ W MSG_SAY\(48\) 102="Hi \\"Asker\\"")";
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      auto nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      auto nextLook = nextTick;
      for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) break;
        lv_wait(5);
        robot.RunPosted();
        if (now >= nextTick) {
          robot.Tick();
          nextTick += std::chrono::seconds(1);
        }
        if (now >= nextLook) {
          nextLook += std::chrono::milliseconds(500);
          if (std::regex_search(server.Log(), std::regex(answer))) break;
        }
      }
      cpu = CpuSeconds() - cpu0;
      const std::string log = server.Log();
      const long said = LogTime(log, R"(out c\d+ W MSG_SAY\(48\) 102="Hi Corvane")");
      const long answered = LogTime(log, answer);
      const long lastArrival = LogTime(log, R"(-- c0 visitor "Fan\d+" arrives)", true);
      std::regex accepted("accepted world Beta");
      state.counters["answer_ms"] = answered >= 0 && said >= 0 ? answered - said : -1;
      state.counters["after_flood_ms"] = answered >= 0 && lastArrival >= 0 ? answered - lastArrival : -1;
      state.counters["world_connections"] = static_cast<double>(
          std::distance(std::sregex_iterator(log.begin(), log.end(), accepted), std::sregex_iterator()));
      state.counters["bot_cpu_s"] = cpu;
      state.counters["library_lines"] = g_libraryLines;
      lv_debug_callback_set(nullptr);
      std::regex arrived("visitor \"Fan\\d+\" arrives");
      state.counters["arrivals"] = static_cast<double>(
          std::distance(std::sregex_iterator(log.begin(), log.end(), arrived), std::sregex_iterator()));
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

std::string FloodWithAskers(int tourists) {
  return R"(
[visitor Fan]
kind = tourist
world = Beta
count = )" + std::to_string(tourists) + R"(
spread = 10s
position = 100 0 100 0
at 4s arrive
at 6s leave

[visitor Asker]
world = Beta
citizen = 50
count = 5
spread = 8s
position = 0 0 100 0
at 5s say Hi Corvane
)";
}

void BM_AnswerDuringFlood(benchmark::State& state) {
  const int tourists = static_cast<int>(state.range(0));
  const bool raid = state.range(1) != 0;
  for (auto _ : state) {
    lvtest::LvServerProcess server(std::string(kWorld) + (raid ? "eject_right = 7\n" : "") +
                                   FloodWithAskers(tourists));
    if (!server.Start()) {
      state.SkipWithError("lvserver did not start");
      return;
    }
    const std::string dir = BotDirectory(server.port());
    QuietHost host;
    {
      corvane::CRobot robot(dir, host);
      robot.Ini().departureMsg.Set("");
      // An arrival entry that greets: "Welcome %a".
      robot.Ini().dictList.Add("", 1, "Welcome %a", "", "", "", "", "", 0, corvane::kMatchBeginning, 0,
                               corvane::kEventArrival, 0, 0, 0, 0);
      if (raid) {
        robot.Ini().raidArrivals.Set(50);
        robot.Ini().raidSeconds.Set(10);
        robot.Ini().raidTourists.Set(1);
      }
      if (!robot.Start()) {
        state.SkipWithError("the bot did not start");
        return;
      }
      // Until every line was answered (and a moment more), or long after
      // the flood.
      const std::regex answerSeen(R"rx(in c\d+ W MSG_SAY\(48\) 102="Hi Asker\d")rx");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
      auto nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      auto nextLook = nextTick;
      auto quietUntil = deadline;
      for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline || now > quietUntil) break;
        lv_wait(5);
        robot.RunPosted();
        if (now >= nextTick) {
          robot.Tick();
          nextTick += std::chrono::seconds(1);
        }
        if (now >= nextLook && quietUntil == deadline) {
          nextLook += std::chrono::milliseconds(500);
          const std::string log = server.Log();
          const auto answers = std::distance(std::sregex_iterator(log.begin(), log.end(), answerSeen),
                                             std::sregex_iterator());
          if (answers >= 5) quietUntil = now + std::chrono::seconds(1);
        }
      }
      const std::string log = server.Log();
      std::vector<long> said;
      std::regex sayRx(R"((\d+) out c\d+ W MSG_SAY\(48\) 102="Hi Corvane")");
      for (auto it = std::sregex_iterator(log.begin(), log.end(), sayRx); it != std::sregex_iterator(); ++it) {
        said.push_back(std::stol((*it)[1]));
      }
      std::map<int, long> answered;
      std::regex answerRx(R"rx((\d+) in c\d+ W MSG_SAY\(48\) 102="Hi Asker(\d)")rx");
      for (auto it = std::sregex_iterator(log.begin(), log.end(), answerRx); it != std::sregex_iterator(); ++it) {
        answered.emplace(std::stoi((*it)[2]), std::stol((*it)[1]));
      }
      std::vector<double> delays;
      bool missing = false;
      for (std::size_t i = 0; i < said.size(); ++i) {
        auto a = answered.find(static_cast<int>(i) + 1);
        if (a == answered.end()) {
          missing = true;
          continue;
        }
        delays.push_back(static_cast<double>(a->second - said[i]));
      }
      std::sort(delays.begin(), delays.end());
      state.counters["said"] = static_cast<double>(said.size());
      state.counters["answered"] = static_cast<double>(answered.size());
      state.counters["answer_max_ms"] = missing || delays.empty() ? -1 : delays.back();
      state.counters["answer_median_ms"] = delays.empty() ? -1 : delays[delays.size() / 2];
      std::regex accepted("accepted world Beta");
      state.counters["world_connections"] = static_cast<double>(
          std::distance(std::sregex_iterator(log.begin(), log.end(), accepted), std::sregex_iterator()));
      state.counters["lines_heard"] = static_cast<double>(robot.Stats().LinesHeard());
      state.counters["chat_dropped"] = static_cast<double>(robot.Stats().LinesDropped());
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

}  // namespace

BENCHMARK(BM_CrowdWithPresent)->Arg(100)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnswerAfterFlood)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnswerDuringFlood)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
