/*
 * Reads status.json from the given directory, prints it in readable form, and sets the exit
 * status. The status is 1 when the file cannot be read, does not parse, was last written more than
 * kStatusStaleSeconds ago, or its state is not "in world". Otherwise it is 0.
 */
#include <chrono>
#include <cstdio>
#include <string>

#include "app/modes.h"
#include "config/atomic_file.h"
#include "engine/status_file.h"

int RunStatus(const std::string& directory) {
  const std::string path = corvane::StatusFilePath(directory);
  std::string text, error;
  if (!corvane::ini::ReadWholeFile(path, text, &error)) {
    std::fprintf(stderr, "corvane: cannot read %s: %s (is the headless bot running here?)\n",
                 path.c_str(), error.c_str());
    return 1;
  }
  std::optional<corvane::CStatusSnapshot> status = corvane::ParseStatusJson(text);
  if (!status) {
    std::fprintf(stderr, "corvane: %s is not a status file\n", path.c_str());
    return 1;
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // The readable text is printed before either check, so a stale file or a bot out of its world
  // still shows the last state it recorded.
  std::fputs(corvane::StatusReadable(*status, now).c_str(), stdout);
  // Age is the gap between now and the file's own written time. A bot that stopped rewriting the
  // file shows as stale even if its last state was "in world".
  if (now - status->written > corvane::kStatusStaleSeconds) {
    std::printf("stale: not rewritten for %lld s; the bot is not running or hangs\n",
                static_cast<long long>(now - status->written));
    return 1;
  }
  if (status->state != "in world") {
    std::printf("not in its world\n");
    return 1;
  }
  return 0;
}
