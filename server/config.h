// lvserver configuration: one small INI-like text file (format in README.md).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lvs {

struct CitizenConfig {
  int32_t number = 0;
  std::string name;
  std::string password;            // privilege password (what login digests)
  std::string citizen_password;    // the account password; login falls back to it
  std::string email;
  bool enabled = true;
  int32_t bot_limit = 3;
  bool admin = false;
};

// One line of a visitor's script: at `at_ms` do `action` with `args`.
struct ScriptStep {
  int64_t at_ms = 0;
  std::string action;  // arrive, leave, move, say, whisper, state
  std::string args;
};

enum class VisitorKind { kHuman, kTourist, kBot };

struct VisitorConfig {
  std::string name;        // as configured, without quotes or brackets
  VisitorKind kind = VisitorKind::kHuman;
  std::string world;
  int32_t citizen = 0;     // human: citizen number; bot: owner
  int32_t x = 0, y = 0, z = 0, yaw = 0;
  int64_t repeat_ms = 0;   // 0: the script runs once
  // A crowd: `count` visitors named name1 to nameN, the i-th one's script
  // later by i * spread / count (a flood of arrivals for load tests).
  int32_t count = 1;
  int64_t spread_ms = 0;
  std::vector<ScriptStep> script;

  // The name others see: "Name", "\"Name\"" or "[Name]".
  std::string DisplayName() const;
};

struct WorldConfig {
  std::string name;
  uint16_t port = 0;                    // 0: a free port
  std::string caretakers;               // rights text of citizens with caretaker rights
  int32_t capacity = 0;                 // 0: no limit beyond the server's
  int32_t sight = 20000;                // coordinate units; 0: everybody sees everybody
  int32_t query_budget = 4096;          // objects in one answer to a property query or cell walk
  std::map<int, std::string> settings;  // world attribute index -> text value
};

// The longest a network waits between two logins after wrong passwords
// (universe and administration alike).
inline constexpr int64_t kAdminRetryLimitMs = 60000;
inline constexpr int64_t kLoginRetryLimitMs = kAdminRetryLimitMs;

struct Config {
  std::string bind = "127.0.0.1";
  int port = 6670;
  std::string data_dir = "lvdata";
  std::string log_path;                 // empty: no message log; "-": stdout
  std::string universe_name = "Universe";
  std::string welcome;
  bool greeting = false;                // send MSG_GREETING on every accepted connection
  int heartbeat_s = 30;                 // server heartbeat interval
  int idle_timeout_s = 120;             // a client silent this long is dropped
  int key_timeout_s = 30;               // a connection not secured this long after its start is dropped
  int packet_seconds = 30;              // a packet once begun must be whole within this
  int login_seconds = 30;               // a connection not logged in this long after its start is dropped
  int max_connections = 4096;
  int max_startups = 64;                // connections not logged in at once; a new one beyond displaces the oldest
  int startups_drop_from = -1;          // beyond this many, new ones are refused at random (rising to all
                                        // at max_startups); -1: half of max_startups
  int64_t login_retry_ms = 1000;        // first wait after a wrong universe password (doubles to 60 s)
  int admin_port = -1;                  // world-server administration; -1: none, 0: a free port
  std::string admin_password;           // required with admin_port
  std::string admin_bind = "127.0.0.1"; // the administration port's own address, whatever `bind` is
  int64_t admin_retry_ms = 1000;        // first wait after a wrong administration password (doubles to 60 s)
  std::vector<CitizenConfig> citizens;
  std::vector<WorldConfig> worlds;
  std::vector<VisitorConfig> visitors;
};

// Parses configuration text. On failure returns false and sets `error` to
// "line N: what".
bool ParseConfig(const std::string &text, Config *out, std::string *error);
bool LoadConfig(const std::string &path, Config *out, std::string *error);

// Parses a duration such as "2s", "1500ms", "1m" or "3" (seconds).
bool ParseDuration(const std::string &text, int64_t *ms);

// Index of a world attribute given as "title", "LV_WORLD_TITLE" or "112"; -1 when unknown.
int WorldSettingIndex(const std::string &key);

}  // namespace lvs
