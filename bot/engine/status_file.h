// The bot's state as a monitor reads it: the snapshot the headless program
// writes to "status.json" beside the settings every few seconds, the one
// line it hands to the service manager, and what `corvane --status` makes
// of the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class CRobot;

inline constexpr const char* kStatusFileName = "status.json";
// A file older than this tells of a program that no longer writes it.
inline constexpr std::int64_t kStatusStaleSeconds = 30;

struct CStatusSnapshot {
  std::int64_t written = 0;         // seconds since 1970
  // "stopped", "running" (no world), "in world", or "reconnecting" while a
  // lost universe or world connection is not back.
  std::string state;
  std::string world;
  std::int64_t connectedSince = 0;  // seconds since 1970; 0 while out of the world
  int present = 0;                  // avatars in sight
  std::int64_t linesHeard = 0;
  std::int64_t replies = 0;
  std::map<std::string, int> warnings;   // by keeper rule, only rules with a count
  std::map<std::string, int> ejections;  // attempts by keeper rule
  std::map<std::string, int> ejectionsFailed;   // attempts the library refused
  std::map<std::string, int> ejectionsIgnored;  // taken, but the avatar stayed
  std::int64_t chatDropped = 0;  // lines of the bot's that never went out
  int reconnects = 0;
  std::string lastError;
  double replyMsMedian = 0;  // over the last 100 replies to lines
  double replyMsMax = 0;
  // What the owner must look at in the settings ("reload refused: ..."),
  // empty when nothing.
  std::string settings;

  int Warnings() const;
  int Ejections() const;
};

CStatusSnapshot TakeSnapshot(const CRobot& robot, std::int64_t now);

// One JSON object, keys in a fixed order.
std::string StatusJson(const CStatusSnapshot& status);
// What StatusJson wrote; nothing when the text is not such an object.
std::optional<CStatusSnapshot> ParseStatusJson(std::string_view text);

// "in Beta: 12 present, 340 replies, 3 warnings, 1 ejection, reconnects 0".
std::string StatusOneLine(const CStatusSnapshot& status);

// The snapshot for a person, one value a line.
std::string StatusReadable(const CStatusSnapshot& status, std::int64_t now);

// The path of the status file of a settings directory (empty: the current one).
std::string StatusFilePath(const std::string& directory);

// Writes the snapshot atomically (without waiting for the disk); false with
// `error` set when it failed.
bool WriteStatusFile(const std::string& directory, const CStatusSnapshot& status,
                     std::string* error);

// Removes what writes cut short by the end of the process left behind.
void RemoveStaleStatusFiles(const std::string& directory);

}  // namespace corvane
