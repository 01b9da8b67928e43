// corvane: the world-keeper bot. `corvane --headless [--dir DIR]` runs the
// engine without a window in DIR (default: the working directory).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/headless_host.h"
#include "engine/robot.h"
#include "lv.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: corvane --headless [--dir DIR]\n"
               "  --headless  run the bot without a window (autostart implied)\n"
               "  --dir DIR   directory of Corvane.ini and the logs (default: .)\n");
}

int RunHeadless(const std::string& directory) {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  CHeadlessHost host;
  {
    corvane::CRobot robot(directory, host);
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    auto nextPump = begin;
    auto nextTick = begin + std::chrono::seconds(1);
    const auto startAt = begin + std::chrono::seconds(2);
    bool started = false;
    while (!g_stop && !host.Quit()) {
      auto now = Clock::now();
      if (now >= nextPump) {
        lv_wait(0);
        nextPump += std::chrono::milliseconds(50);
        if (nextPump < now) nextPump = now + std::chrono::milliseconds(50);
      }
      if (now >= nextTick) {
        robot.Ini().SaveIfChanged();
        robot.Tick();
        nextTick += std::chrono::seconds(1);
        if (nextTick < now) nextTick = now + std::chrono::seconds(1);
      }
      if (!started && now >= startAt) {
        started = true;
        robot.Start();
      }
      auto wake = std::min(nextPump, nextTick);
      if (!started) wake = std::min(wake, startAt);
      std::this_thread::sleep_until(wake);
    }
    robot.Stop();
    robot.Ini().SaveAll();
  }  // the engine leaves the library and saves once more
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "corvane: unknown argument %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (!headless) {
    std::fprintf(stderr,
                 "corvane: this build has no window yet; run it with --headless "
                 "(see --help)\n");
    return 1;
  }
  if (!directory.empty() && ::access(directory.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "corvane: no such directory: %s\n", directory.c_str());
    return 1;
  }
  return RunHeadless(directory);
}
