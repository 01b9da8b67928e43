// A real lvserver process against hostile clients, one scenario each, with
// the server's defaults (and max_connections = 64 for the flood):
//   - reconnect flood: 128 bare connections, each made again the moment the
//     server closes it; a real client tries to log in for 10 s (logins, and
//     seconds to the first);
//   - memory: 40 secured clients that never log in nor read, each sending a
//     compressed frame of world lookups that inflates to 4 MiB (the most any
//     frame may) or to 63 KiB; the server's VmRSS and VmHWM growth;
//   - wrong universe passwords sent without pause on one connection for
//     10 s: how many are answered;
//   - one wrong administration password from each of 40 loopback addresses:
//     how many are answered within 30 s.
// The program to measure is the build's lvserver, or the one named by the
// LVSERVER environment variable (an earlier build, for a before/after).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv.h"
#include "program_paths.h"
#include "test_client.h"
#include "wire/message_catalog.h"

using namespace lvs::test;
using namespace lv::wire;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char *kCitizens = "[citizen 5]\nname = Keeper\npassword = keeperpw\n[world Beta]\n";

// An lvserver process on free ports for the life of the object.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string &server_section) {
    std::ofstream(dir_.path() + "/lvserver.conf") << server_section << kCitizens;
    const char *program = std::getenv("LVSERVER");
    if (!program || !*program) program = LVSERVER_PATH;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string config = dir_.path() + "/lvserver.conf", data = dir_.path() + "/data";
      // LVSERVER_LOG names a message log to write (to see what happened).
      const char *log = std::getenv("LVSERVER_LOG");
      if (log && *log)
        execl(program, "lvserver", "--config", config.c_str(), "--port", "0", "--data", data.c_str(), "--log", log,
              nullptr);
      execl(program, "lvserver", "--config", config.c_str(), "--port", "0", "--data", data.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto port_after = [&](const std::string &label) {
      const size_t at = line.find(label);
      return at == std::string::npos ? 0 : std::atoi(line.c_str() + line.find(':', at) + 1);
    };
    port_ = static_cast<uint16_t>(port_after("universe on "));
    admin_port_ = static_cast<uint16_t>(port_after("admin on "));
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  uint16_t admin_port() const { return admin_port_; }
  // A field of /proc/<pid>/status in KiB.
  long StatusKib(const std::string &field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0, admin_port_ = 0;
};

int BareConnect(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

void BM_RealLoginsUnderAReconnectFlood(benchmark::State &state) {
  for (auto _ : state) {
    ServerProcess server("[server]\nmax_connections = 64\n");
    if (!server.started()) return state.SkipWithError("lvserver did not start");
    std::atomic<bool> stop{false};
    std::atomic<int> connects{0};
    std::thread flood([&] {
      std::vector<int> fds(128, -1);
      while (!stop.load()) {
        for (int &fd : fds)
          if (fd < 0 && (fd = BareConnect(server.port())) >= 0) connects.fetch_add(1);
        std::vector<pollfd> polled;
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), 10) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
          char b[64];
          if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)) || recv(fds[i], b, sizeof b, MSG_DONTWAIT) > 0)
            continue;
          close(fds[i]);
          fds[i] = -1;
        }
      }
      for (int fd : fds)
        if (fd >= 0) close(fd);
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));  // every place taken
    const auto start = Clock::now();
    int attempts = 0, logins = 0;
    double first = -1;
    while (SecondsSince(start) < 10) {
      ++attempts;
      TestClient real;
      if (real.ConnectSecured(server.port()) && real.Login(5, "Keeper", "keeperpw") == 0) {
        ++logins;
        if (first < 0) first = SecondsSince(start);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    stop.store(true);
    flood.join();
    state.counters["attempts"] = attempts;
    state.counters["logins_in_10s"] = logins;
    state.counters["first_login_s"] = first;
    state.counters["flood_connects_per_s"] = connects.load() / (SecondsSince(start) + 2);
  }
}
BENCHMARK(BM_RealLoginsUnderAReconnectFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MemoryOfFortyClientsThatNeverLogIn(benchmark::State &state) {
  const size_t inflated = static_cast<size_t>(state.range(0)) * 1024;
  for (auto _ : state) {
    ServerProcess server("[server]\n");
    if (!server.started()) return state.SkipWithError("lvserver did not start");
    lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
    lookup.AddString(var::kWorldName, "Beta");
    std::vector<lv::CLVPacket> lookups(inflated / lookup.Size(), lookup);
    const std::vector<uint8_t> frame = CompressedFrameOf(lookups);
    const long before = server.StatusKib("VmRSS");
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 40; ++i) {
      auto c = std::make_unique<TestClient>();
      if (!c->ConnectSecured(server.port())) return state.SkipWithError("a client was refused");
      const int small = 4096;
      setsockopt(c->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      c->SendFrame(frame);
      clients.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    state.counters["held_MiB"] = (server.StatusKib("VmRSS") - before) / 1024.0;
    state.counters["peak_MiB"] = (server.StatusKib("VmHWM") - before) / 1024.0;
    int still_open = 0;
    for (auto &c : clients) still_open += !c->WaitClosed(2000);
    state.counters["still_connected"] = still_open;
  }
}
BENCHMARK(BM_MemoryOfFortyClientsThatNeverLogIn)
    ->Arg(4095)  // KiB inflated: the most any frame may inflate to
    ->Arg(63)    // within what a connection may send before its login
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_WrongPasswordsOnOneConnection(benchmark::State &state) {
  for (auto _ : state) {
    ServerProcess server("[server]\n");
    if (!server.started()) return state.SkipWithError("lvserver did not start");
    TestClient guesser;
    if (!guesser.ConnectSecured(server.port())) return state.SkipWithError("refused");
    const auto start = Clock::now();
    int sent = 0, answered = 0;
    while (SecondsSince(start) < 10 && !guesser.closed()) {
      // Some always in flight, so a server that answers at once is kept busy.
      for (; sent - answered < 64; ++sent) {
        lv::CLVPacket p(MSG_LOGIN);
        p.AddInt(var::kLoginOwner, 5);
        p.AddString(var::kLoginName, "Guess");
        p.AddString(var::kPrivilegeDigest, lv::PasswordDigest("guess" + std::to_string(sent)));
        guesser.Send(p);
      }
      if (guesser.Wait(MSG_LOGIN, 20)) ++answered;
      while (SecondsSince(start) < 10 && !guesser.inbox().empty() && guesser.Wait(MSG_LOGIN, 5)) ++answered;
    }
    state.counters["answered_in_10s"] = answered;
    state.counters["closed_after_s"] = guesser.closed() ? SecondsSince(start) : -1;
  }
}
BENCHMARK(BM_WrongPasswordsOnOneConnection)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_AdminGuessesFromFortyAddresses(benchmark::State &state) {
  for (auto _ : state) {
    ServerProcess server("[server]\nadmin_port = 0\nadmin_password = s3cret-admin\n");
    if (!server.started() || !server.admin_port()) return state.SkipWithError("lvserver did not start");
    std::vector<std::unique_ptr<TestClient>> guessers;
    for (int i = 0; i < 40; ++i) {
      // Connections beyond a threshold may be refused at random: try again.
      const std::string from = "127.0.4." + std::to_string(i + 2);
      std::unique_ptr<TestClient> g;
      for (int tries = 0; tries < 50 && !g; ++tries) {
        g = std::make_unique<TestClient>();
        if (!g->Connect(server.admin_port(), "127.0.0.1", from.c_str()) || !g->Secure()) g.reset();
      }
      if (!g) return state.SkipWithError(("guesser " + std::to_string(i) + " was refused").c_str());
      guessers.push_back(std::move(g));
    }
    const auto start = Clock::now();
    for (auto &g : guessers) {
      lv::CLVPacket p(MSG_ADMIN_LOGIN);
      p.AddString(var::kAdminPassword, "guess");
      g->Send(p);
    }
    int answered = 0, dropped = 0;
    double last = 0;
    std::vector<bool> done(guessers.size(), false);
    while (SecondsSince(start) < 30) {
      for (size_t i = 0; i < guessers.size(); ++i) {
        if (done[i]) continue;
        if (guessers[i]->Wait(MSG_ADMIN_LOGIN, 5)) {
          ++answered;
          last = SecondsSince(start);
        } else if (guessers[i]->closed()) {
          ++dropped;  // closed without an answer
        } else {
          continue;
        }
        done[i] = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["answered_in_30s"] = answered;
    state.counters["dropped_unanswered"] = dropped;
    state.counters["last_answer_s"] = last;
  }
}
BENCHMARK(BM_AdminGuessesFromFortyAddresses)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
