// Runs a real lvserver on loopback for end-to-end tests: a throw-away
// configuration and data directory, a free port, and the message log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "lv.h"
#include "program_paths.h"

namespace lvtest {

class LvServerProcess {
 public:
  explicit LvServerProcess(const std::string &config) {
    char pattern[] = "/tmp/lvserver-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/lvserver.conf") << config;
  }
  ~LvServerProcess() {
    Stop(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Tests read the message log; benchmarks measure the server as it runs
  // by default, without one.
  bool logMessages = true;

  // Starts the server (again, on the same port when restarting). False when
  // it did not print its start line within ten seconds.
  bool Start() {
    int out[2];
    if (pipe(out) != 0) return false;
    std::string portArg = std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
      // The server never outlives the test, even one killed by a timeout.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string config = dir_ + "/lvserver.conf", data = dir_ + "/data", log = dir_ + "/messages.log";
      if (logMessages)
        execl(LVSERVER_PATH, "lvserver", "--config", config.c_str(), "--port", portArg.c_str(), "--data",
              data.c_str(), "--log", log.c_str(), nullptr);
      else
        execl(LVSERVER_PATH, "lvserver", "--config", config.c_str(), "--port", portArg.c_str(), "--data",
              data.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < deadline) {
      ssize_t n = read(out[0], &c, 1);
      if (n == 1) {
        if (c == '\n') break;
        line += c;
      } else if (n == 0) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    stdout_ = out[0];
    startLine_ = line;
    auto pos = line.find("universe on ");
    if (pos == std::string::npos) return false;
    pos = line.find(':', pos + 12);
    port_ = std::atoi(line.c_str() + pos + 1);
    // The world-server administration port, when configured, ends the line.
    auto admin = line.find("admin on ");
    if (admin != std::string::npos) adminPort_ = std::atoi(line.c_str() + line.find(':', admin) + 1);
    return port_ > 0;
  }

  void Stop(int signal = SIGTERM) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
  }

  int port() const { return port_; }
  int adminPort() const { return adminPort_; }
  pid_t pid() const { return pid_; }
  const std::string &startLine() const { return startLine_; }
  std::string logPath() const { return dir_ + "/messages.log"; }
  std::string Log() const {
    std::ifstream in(dir_ + "/messages.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  int port_ = 0;
  int adminPort_ = 0;
  std::string startLine_;
};

// Creates an instance on the server and logs it in as a bot of `owner`; it
// becomes current. The result of lv_create, else of lv_login.
inline int CreateAndLogin(int port, int owner, const char *password, const char *name, lv_handle *h) {
  int rc = lv_create("127.0.0.1", port, h);
  if (rc != 0) return rc;
  lv_int_set(LV_LOGIN_OWNER, owner);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, password);
  lv_string_set(LV_LOGIN_NAME, name);
  lv_string_set(LV_LOGIN_APPLICATION, "lv tests");
  return lv_login();
}

// Pumps lv_wait until `done` holds or `seconds` pass; false on timeout.
inline bool PumpUntil(const std::function<bool()> &done, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    lv_wait(5);
  }
  return true;
}

}  // namespace lvtest
