#include "app/headless_host.h"

#include <cstdio>
#include <string>

void CHeadlessHost::ErrorLine(const std::string& line) {
  // The engine ends its lines with "\r\n"; a terminal wants "\n".
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void CHeadlessHost::RunningStateChanged(bool running) {
  std::fprintf(stdout, "corvane: %s\n", running ? "running" : "stopped");
  std::fflush(stdout);
}

void CHeadlessHost::UserLogLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}
