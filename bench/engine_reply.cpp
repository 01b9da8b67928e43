// The bot's reply latency through lvserver: an acting instance says
// "Hi Corvane" and waits until it hears the bot's "Hi [Bench]", next to a
// plain TCP echo on loopback measured in the same run. The path is the chat
// round trip of two instances with the bot's matching in the middle.
//
// BM_HeadlessReply runs the real `corvane --headless` program and measures
// what lvserver's message log sees: from the visitor's line arriving at the
// server to the bot's answer arriving there. CORVANE_BIN overrides the
// program, to compare builds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/robot.h"
#include "program_paths.h"
#include "net/lvserver_process.h"
#include "tcp_echo.h"

namespace {

const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 7]
name = Keeper
password = bench-bot-pw

[citizen 2]
name = Alice
password = alice-secret

[world Beta]
)";

// Only errors are worth seeing while measuring.
class QuietHost : public CNullRobotHost {
 public:
  void ErrorLine(const std::string &line) override { std::fprintf(stderr, "corvane: %s\n", line.c_str()); }
};

// A throw-away directory with the bot's settings for the server's port.
std::string BotDirectory(int port) {
  char pattern[] = "/tmp/corvane-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/Corvane.ini") << "[login]\nuniverse=127.0.0.1:" << port
                                      << "\nid=7\nprivpw=bench-bot-pw\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n";
  return dir;
}

int g_replies = 0;
void OnActorChat() {
  const char *text = lv_string(LV_CHAT_MESSAGE);
  if (text != nullptr && std::strcmp(text, "Hi [Bench]") == 0) ++g_replies;
}

void BM_BotReply(benchmark::State &state) {
  lvtest::LvServerProcess server(kConfig);
  if (!server.Start()) {
    state.SkipWithError("lvserver did not start");
    return;
  }
  const std::string dir = BotDirectory(server.port());
  QuietHost host;
  {
    corvane::CRobot robot(dir, host);
    lv_handle actor = nullptr;
    if (!robot.Start() || lvtest::CreateAndLogin(server.port(), 2, "alice-secret", "Bench", &actor) != 0 ||
        lv_enter("Beta") != 0 || lv_state_change() != 0) {
      state.SkipWithError("could not start the bot or the actor");
    } else {
      lv_instance_event_set(LV_EVENT_CHAT, OnActorChat);
      int said = 0;
      for (auto _ : state) {
        // Both instances may say 100 lines a second: rest between bursts.
        if (++said % 45 == 0) {
          state.PauseTiming();
          auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
          while (std::chrono::steady_clock::now() < until) lv_wait(1);
          state.ResumeTiming();
        }
        const int before = g_replies;
        lv_instance_set(actor);
        if (lv_say("Hi Corvane") != 0) {
          state.SkipWithError("say refused");
          break;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_replies == before && std::chrono::steady_clock::now() < deadline) lv_wait(0);
        if (g_replies == before) {
          state.SkipWithError("the bot did not answer");
          break;
        }
      }
    }
    robot.Stop();
  }
  lv_term();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_BotReply)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(450);

using SteadyClock = std::chrono::steady_clock;

// Follows a growing log file and stamps each complete line when it shows up.
class LogFollower {
 public:
  explicit LogFollower(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY)) {}
  ~LogFollower() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Forgets everything logged so far.
  void SkipToEnd() {
    char buffer[65536];
    while (fd_ >= 0 && ::read(fd_, buffer, sizeof buffer) > 0) {
    }
    pending_.clear();
  }
  // Waits for a line that contains `needle`; its arrival time, or nothing
  // after `limit`. Other lines are skipped. Pumps the library meanwhile.
  bool WaitFor(const std::string &needle, SteadyClock::time_point &when, std::chrono::seconds limit) {
    auto deadline = SteadyClock::now() + limit;
    while (SteadyClock::now() < deadline) {
      char buffer[65536];
      ssize_t n = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
      auto now = SteadyClock::now();
      if (n > 0) pending_.append(buffer, static_cast<std::size_t>(n));
      std::size_t eol;
      while ((eol = pending_.find('\n')) != std::string::npos) {
        bool hit = pending_.find(needle) < eol;
        pending_.erase(0, eol + 1);
        if (hit) {
          when = now;
          return true;
        }
      }
      if (n <= 0) {
        lv_wait(0);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    return false;
  }

 private:
  int fd_;
  std::string pending_;
};

std::string CorvanePath() {
  if (const char *override = std::getenv("CORVANE_BIN")) return override;
  return CORVANE_PATH;
}

void BM_HeadlessReply(benchmark::State &state) {
  lvtest::LvServerProcess server(kConfig);
  if (!server.Start()) {
    state.SkipWithError("lvserver did not start");
    return;
  }
  const std::string dir = BotDirectory(server.port());
  const std::string program = CorvanePath();
  pid_t bot = fork();
  if (bot == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), "corvane", "--headless", "--dir", dir.c_str(), nullptr);
    _exit(127);
  }
  LogFollower log(server.logPath());
  lv_handle actor = nullptr;
  SteadyClock::time_point said, answered;
  const std::string line = R"(W MSG_SAY(48) 102="Hi Corvane")";
  const std::string answer = R"(W MSG_SAY(48) 102="Hi [Bench]")";
  lv_init(corvane::kLibraryBuild);
  if (lvtest::CreateAndLogin(server.port(), 2, "alice-secret", "Bench", &actor) != 0 ||
      lv_enter("Beta") != 0 || lv_state_change() != 0) {
    state.SkipWithError("the visitor could not enter");
  } else {
    // The bot starts 2 s after it began: greet until it answers.
    bool ready = false;
    for (int i = 0; i < 20 && !ready; ++i) {
      lv_say("Hi Corvane");
      ready = log.WaitFor(answer, answered, std::chrono::seconds(1));
    }
    std::vector<double> latencies;
    std::mt19937 random(4711);
    for (auto _ : state) {
      if (!ready) {
        state.SkipWithError("the bot never answered");
        break;
      }
      // Lines come at uneven times, so they meet the bot in every phase of
      // its loop.
      auto pause = std::chrono::milliseconds(60 + random() % 200);
      for (auto until = SteadyClock::now() + pause; SteadyClock::now() < until;) lv_wait(1);
      lv_instance_set(actor);
      log.SkipToEnd();
      if (lv_say("Hi Corvane") != 0 || !log.WaitFor(line, said, std::chrono::seconds(5)) ||
          !log.WaitFor(answer, answered, std::chrono::seconds(5))) {
        state.SkipWithError("a line went unanswered");
        break;
      }
      double seconds = std::chrono::duration<double>(answered - said).count();
      latencies.push_back(seconds);
      state.SetIterationTime(seconds);
    }
    if (!latencies.empty()) {
      std::sort(latencies.begin(), latencies.end());
      state.counters["median_ms"] = latencies[latencies.size() / 2] * 1000;
      state.counters["max_ms"] = latencies.back() * 1000;
    }
  }
  kill(bot, SIGTERM);
  waitpid(bot, nullptr, 0);
  lv_term();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_HeadlessReply)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_TcpEchoRoundTrip(benchmark::State &state) { TcpEchoRoundTrip(state); }
BENCHMARK(BM_TcpEchoRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
