#include "app/headless_host.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/log_file.h"

void CHeadlessHost::ErrorLine(const std::string& line) {
  // The engine ends its lines with "\r\n" and may break a message in two
  // (a failed start's hint); a terminal and the journal want "\n". Each
  // piece follows the logs' text rule, so nothing in it steers the
  // terminal or forges a line.
  std::string_view rest = line;
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  std::string text;
  for (;;) {
    std::size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    text += corvane::LogText(piece) + "\n";
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void CHeadlessHost::RunningStateChanged(bool running) {
  std::fprintf(stdout, "corvane: %s\n", running ? "running" : "stopped");
  std::fflush(stdout);
}

void CHeadlessHost::UserLogLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", corvane::LogText(line).c_str());
  std::fflush(stdout);
}
