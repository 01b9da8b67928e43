// The command line of both programs. `corvaned [--dir DIR]` runs the engine
// without a window, as does `corvane --headless`; `corvane [--dir DIR]` opens
// the window. `--check`, `--try` and `--status` look at a bot's settings or
// state and end; none of them connects or changes a file. Settings and logs
// live in DIR (default: the working directory).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app/headless_host.h"
#include "app/headless_service.h"
#include "app/modes.h"
#include "app/program.h"
#include "engine/robot.h"
#include "engine/runner.h"
#include "lv.h"

namespace {

// The runner the signal handlers reach. It is null outside RunHeadless, so a signal before or
// after the run finds nothing to ask.
std::atomic<corvane::CRunner*> g_runner{nullptr};

// SIGINT and SIGTERM become a quit request to the runner; the loop, not the handler, does the
// ending.
void OnSignal(int) {
  if (corvane::CRunner* r = g_runner.load()) r->RequestQuit();
}

void OnReloadSignal(int) {
  if (corvane::CRunner* r = g_runner.load()) r->RequestReload();
}

// The window program lists the window and --headless; corvaned's bare form runs the bot. Both end
// with the shared notes on the other options.
void Usage(std::FILE* to, const CProgram& program) {
  if (program.runWindow) {
    std::fprintf(to,
                 "usage: corvane [--dir DIR]             open the window\n"
                 "       corvane --headless [--dir DIR]  run the bot without a window\n"
                 "       corvane --check [--dir DIR]     check the settings, change nothing\n"
                 "       corvane --try \"LINE\" [--as NAME] [--event phrase|whisper|arrival|departure]\n"
                 "               [--dir DIR]             what the bot would do, offline\n"
                 "       corvane --status [--dir DIR]    the running bot's status.json\n"
                 "  --headless  no window and no display needed (autostart implied);\n"
                 "              corvaned does the same without the window's libraries\n"
                 "              SIGHUP reloads Corvane.ini and corvane.mls, checked first\n");
  } else {
    std::fprintf(to,
                 "usage: corvaned [--dir DIR]             run the bot (autostart implied)\n"
                 "       corvaned --check [--dir DIR]     check the settings, change nothing\n"
                 "       corvaned --try \"LINE\" [--as NAME] [--event phrase|whisper|arrival|departure]\n"
                 "                [--dir DIR]             what the bot would do, offline\n"
                 "       corvaned --status [--dir DIR]    the running bot's status.json\n"
                 "  SIGHUP      reloads Corvane.ini and corvane.mls, checked first\n");
  }
  std::fprintf(to,
               "  --check     every problem as FILE:LINE: error|warning: text;\n"
               "              exit 0 clean, 1 warnings only, 2 errors\n"
               "  --try       the entry chosen, its actions and the keeper's verdict\n"
               "  --status    exit 1 when the file is stale (>30 s) or the bot is not in its world\n"
               "  --dir DIR   directory of Corvane.ini and the logs (default: .)\n");
}

// Built in order: host, robot over the host, service over the robot, and runner driving the
// service with the library pump. They are destroyed in reverse when this returns.
int RunHeadless(const std::string& directory) {
  // Ignored so that a write to a closed socket or pipe fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  CHeadlessHost host;
  corvane::CRobot robot(directory, host);
  CHeadlessService service(robot, directory);
  corvane::CLibraryPump pump;
  corvane::CRunner runner(service, pump);
  host.OnQuit([&runner] { runner.Post(corvane::CRunner::Command::kQuit); });

  // Set before the handlers are installed, so a signal arriving the moment they are has a runner
  // to reach.
  g_runner = &runner;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  struct sigaction reload {};
  reload.sa_handler = OnReloadSignal;
  sigemptyset(&reload.sa_mask);
  sigaction(SIGHUP, &reload, nullptr);
  // Blocks until the runner's loop ends; its result becomes the exit status.
  int rc = runner.Run();
  // Signals from here on end the program the ordinary way; a late reload
  // request is no reason to end before the final save.
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // Cleared while the runner still exists, so the pointer never outlives it.
  g_runner = nullptr;
  return rc;
}  // the engine leaves the library and saves once more

}  // namespace

// One pass over the arguments. The mode starts as window or headless depending on whether
// runWindow is set. Each mode flag counts toward modes, and the last --dir, --as or --event given
// wins.
int RunProgram(int argc, char** argv, const CProgram& program) {
  enum class Mode { kWindow, kHeadless, kCheck, kTry, kStatus } mode =
      program.runWindow ? Mode::kWindow : Mode::kHeadless;
  int modes = 0;
  std::string directory;
  std::string screenshots;
  CTryRequest tryRequest;
  bool asGiven = false, eventGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // corvaned has no window to leave, so --headless there falls through to the unknown-argument
    // branch and exits 2.
    if (arg == "--headless" && program.runWindow) {
      mode = Mode::kHeadless;
      ++modes;
    } else if (arg == "--check") {
      mode = Mode::kCheck;
      ++modes;
    } else if (arg == "--status") {
      mode = Mode::kStatus;
      ++modes;
    } else if (arg == "--try" && i + 1 < argc) {
      mode = Mode::kTry;
      ++modes;
      tryRequest.line = argv[++i];
    } else if (arg == "--as" && i + 1 < argc) {
      tryRequest.name = argv[++i];
      asGiven = true;
    } else if (arg == "--event" && i + 1 < argc) {
      tryRequest.event = argv[++i];
      eventGiven = true;
    } else if (arg == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (arg == "--screenshots" && i + 1 < argc && program.runWindow) {
      // Not in the usage: pictures of every page and dialog (scripts/screenshots).
      screenshots = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout, program);
      return 0;
    } else {
      std::fprintf(stderr, "%s: unknown argument %s\n", program.name, arg.c_str());
      Usage(stderr, program);
      return 2;
    }
  }
  // For example, `--check --status` makes modes 2, and `--as Bob` without --try is refused. Only
  // the window program's message names --headless.
  if (modes > 1 || ((asGiven || eventGiven) && mode != Mode::kTry)) {
    std::fprintf(stderr, "%s: %s--check, --try and --status go alone; "
                         "--as and --event only with --try\n",
                 program.name, program.runWindow ? "--headless, " : "");
    Usage(stderr, program);
    return 2;
  }
  // Only a given directory is checked; an empty one means the working directory. A missing one
  // gives 2 for --check, matching its error code, and 1 for the other modes.
  if (!directory.empty() && ::access(directory.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "%s: no such directory: %s\n", program.name, directory.c_str());
    return mode == Mode::kCheck ? 2 : 1;
  }
  switch (mode) {
    case Mode::kHeadless: return RunHeadless(directory);
    case Mode::kCheck: return RunCheck(directory);
    case Mode::kTry: return RunTry(directory, tryRequest);
    case Mode::kStatus: return RunStatus(directory);
    case Mode::kWindow: break;
  }
  // Reached only in kWindow, which is chosen only when runWindow is set, so the pointer is not
  // null here.
  return program.runWindow(argc, argv, directory, screenshots);
}
