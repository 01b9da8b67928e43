// lvserver: a stand-in universe with its worlds, for running the library and
// the bot end to end on one machine.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "config.h"
#include "server.h"

namespace {

lvs::Server *g_server = nullptr;

void OnSignal(int) {
  if (g_server) g_server->Stop();
}

void Usage() {
  std::fprintf(stderr,
               "usage: lvserver --config FILE [--port N] [--bind ADDRESS] [--data DIR] [--log FILE|-]\n"
               "  --port 0 picks a free port; the start line names the ports in use.\n");
}

}  // namespace

int main(int argc, char **argv) {
  std::string config_path, port, bind, data, log;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string *out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--config") ok = value(&config_path);
    else if (a == "--port") ok = value(&port);
    else if (a == "--bind") ok = value(&bind);
    else if (a == "--data") ok = value(&data);
    else if (a == "--log") ok = value(&log);
    else if (a == "--help" || a == "-h") return Usage(), 0;
    else ok = false;
    if (!ok) return Usage(), 2;
  }
  if (config_path.empty()) return Usage(), 2;
  lvs::Config cfg;
  std::string error;
  if (!lvs::LoadConfig(config_path, &cfg, &error)) {
    std::fprintf(stderr, "lvserver: %s: %s\n", config_path.c_str(), error.c_str());
    return 1;
  }
  if (!port.empty()) {
    char *end = nullptr;
    const long p = std::strtol(port.c_str(), &end, 10);
    if (*end || p < 0 || p > 65535) return Usage(), 2;
    cfg.port = static_cast<int>(p);
  }
  if (!bind.empty()) cfg.bind = bind;
  if (!data.empty()) cfg.data_dir = data;
  if (!log.empty()) cfg.log_path = log;

  // Every packet of 240 bytes or more is compressed with a fresh zlib state of
  // some 270 KiB; served by mmap, each one costs page faults and a TLB flush.
  // Keep such blocks on the heap and the heap from shrinking after each.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);

  // Each client holds two sockets (universe and world): raise the soft limit
  // on open files as far as the hard limit allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  lvs::Server server(std::move(cfg));
  if (!server.Start(&error)) {
    std::fprintf(stderr, "lvserver: %s\n", error.c_str());
    return 1;
  }
  g_server = &server;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::printf("%s\n", server.StartLine().c_str());
  std::fflush(stdout);
  server.Run();
  std::printf("lvserver: stopped\n");
  return 0;
}
