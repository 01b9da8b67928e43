// corvane: the world-keeper bot. `corvane [--dir DIR]` opens the window;
// `corvane --headless [--dir DIR]` runs the engine without one. Settings and
// logs live in DIR (default: the working directory).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app/headless_host.h"
#include "app/window_app.h"
#include "engine/robot.h"
#include "engine/runner.h"
#include "lv.h"

namespace {

std::atomic<corvane::CRunner*> g_runner{nullptr};

void OnSignal(int) {
  if (corvane::CRunner* r = g_runner.load()) r->RequestQuit();
}

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: corvane [--dir DIR]             open the window\n"
               "       corvane --headless [--dir DIR]  run the bot without a window\n"
               "  --headless  no window and no display needed (autostart implied)\n"
               "  --dir DIR   directory of Corvane.ini and the logs (default: .)\n");
}

int RunHeadless(const std::string& directory) {
  signal(SIGPIPE, SIG_IGN);
  CHeadlessHost host;
  corvane::CRobot robot(directory, host);
  corvane::CRobotDriver driver(robot, /*alwaysStart=*/true);
  corvane::CLibraryPump pump;
  corvane::CRunner runner(driver, pump);
  host.OnQuit([&runner] { runner.Post(corvane::CRunner::Command::kQuit); });

  g_runner = &runner;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  int rc = runner.Run();
  // Signals from here on end the program the ordinary way.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  g_runner = nullptr;
  return rc;
}  // the engine leaves the library and saves once more

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string directory;
  std::string screenshots;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (arg == "--screenshots" && i + 1 < argc) {
      // Not in the usage: pictures of every page and dialog (scripts/screenshots).
      screenshots = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "corvane: unknown argument %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (!directory.empty() && ::access(directory.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "corvane: no such directory: %s\n", directory.c_str());
    return 1;
  }
  if (headless) return RunHeadless(directory);
  return RunWindow(argc, argv, directory, screenshots);
}
