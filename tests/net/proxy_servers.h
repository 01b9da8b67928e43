// Proxies on loopback for the tests: the system's microsocks (SOCKS5) and
// tinyproxy (HTTP CONNECT) run as child processes on free ports, each with
// its own files in a temporary folder, and a hostile proxy in a thread that
// misbehaves in one chosen way.
#pragma once

#include <arpa/inet.h>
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
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lvtest {

// A loopback port nobody listens on at this moment.
inline int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The ports lvserver listens on, from its start line ("... on 127.0.0.1:N, worlds: Beta 127.0.0.1:M").
inline std::vector<int> ServerPorts(const std::string &startLine) {
  std::vector<int> ports;
  for (size_t at = startLine.find("127.0.0.1:"); at != std::string::npos; at = startLine.find("127.0.0.1:", at + 1))
    ports.push_back(std::atoi(startLine.c_str() + at + 10));
  return ports;
}

inline bool ProgramInstalled(const char *path) { return access(path, X_OK) == 0; }

// A proxy program started for one test, killed with it.
class ProxyProcess {
 public:
  ProxyProcess() {
    char pattern[] = "/tmp/lv-proxy-test-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~ProxyProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ProxyProcess(const ProxyProcess &) = delete;
  ProxyProcess &operator=(const ProxyProcess &) = delete;

  // microsocks on a free loopback port, asking for a login when `user` is set.
  bool StartSocks(const std::string &user = "", const std::string &password = "") {
    port_ = FreeLoopbackPort();
    std::vector<std::string> args = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_)};
    if (!user.empty()) args.insert(args.end(), {"-u", user, "-P", password});
    return Run("/usr/bin/microsocks", args);
  }

  // tinyproxy in the foreground with its own configuration, allowing CONNECT
  // to the given ports only, with BasicAuth when `user` is set.
  bool StartHttp(const std::vector<int> &connectPorts, const std::string &user = "",
                 const std::string &password = "") {
    port_ = FreeLoopbackPort();
    const std::string config = dir_ + "/tinyproxy.conf";
    std::ofstream out(config);
    out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
        << "LogLevel Info\nLogFile \"" << dir_ << "/tinyproxy.log\"\nPidFile \"" << dir_ << "/tinyproxy.pid\"\n";
    for (int p : connectPorts) out << "ConnectPort " << p << "\n";
    if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
    out.close();
    return Run("/usr/bin/tinyproxy", {"tinyproxy", "-d", "-c", config});
  }

  int port() const { return port_; }
  std::string Log() const {
    std::ifstream in(dir_ + "/tinyproxy.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool Run(const char *path, const std::vector<std::string> &args) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      std::vector<char *> argv;
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(path, argv.data());
      _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Accepts(port_)) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A proxy that answers every connection with the same canned bytes after
// reading the client's first request, then behaves as told.
class HostileProxy {
 public:
  enum class After { kClose, kStaySilent };

  // `answer` is sent once something arrived; with an empty answer and
  // kStaySilent the proxy never says anything.
  HostileProxy(std::string answer, After after) : answer_(std::move(answer)), after_(after) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~HostileProxy() {
    stop_ = true;
    thread_.join();
    for (int fd : clients_) ::close(fd);
    ::close(listen_);
  }
  int port() const { return port_; }
  int connections() const { return accepted_.load(); }
  // What the first connection sent, once it sent something.
  std::string firstRequest() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return firstRequest_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      ++accepted_;
      clients_.push_back(fd);
      // Wait for the client's request (up to two seconds), then answer.
      pollfd c{fd, POLLIN, 0};
      char buffer[2048];
      ssize_t n = 0;
      for (int waited = 0; waited < 2000 && !stop_ && n <= 0; waited += 20)
        if (::poll(&c, 1, 20) > 0) n = ::recv(fd, buffer, sizeof buffer, 0);
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (firstRequest_.empty() && n > 0) firstRequest_.assign(buffer, static_cast<size_t>(n));
      }
      if (!answer_.empty()) ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      if (after_ == After::kClose) {
        ::shutdown(fd, SHUT_RDWR);
      }
    }
  }

  std::string answer_;
  After after_;
  int listen_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::string firstRequest_;
  std::thread thread_;
};

}  // namespace lvtest
