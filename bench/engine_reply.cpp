// The bot's reply latency through lvserver: an acting instance says
// "Hi Corvane" and waits until it hears the bot's "Hi [Bench]", next to a
// plain TCP echo on loopback measured in the same run. The path is the chat
// round trip of two instances with the bot's matching in the middle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/robot.h"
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

class QuietHost : public CRobotHost {
 public:
  void ErrorLine(const std::string &line) override { std::fprintf(stderr, "corvane: %s\n", line.c_str()); }
  void ErrorMessageBox(const std::string &line) override { ErrorLine(line); }
  void ClearErrorLog() override {}
  void StatusText(const std::string &) override {}
  void MidiStatusText(const std::string &) override {}
  void RunningStateChanged(bool) override {}
  void UserLogLine(const std::string &) override {}
  void DictionaryChanged() override {}
  void DataChanged() override {}
  void QuitRequested() override {}
};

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
  char pattern[] = "/tmp/corvane-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/Corvane.ini") << "[login]\nuniverse=127.0.0.1:" << server.port()
                                      << "\nid=7\nprivpw=bench-bot-pw\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n";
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

void BM_TcpEchoRoundTrip(benchmark::State &state) { TcpEchoRoundTrip(state); }
BENCHMARK(BM_TcpEchoRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
