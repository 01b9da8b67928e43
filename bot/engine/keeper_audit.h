// The keeper's record of its decisions: the audit log "keeper.log" beside
// the user log, one tab-separated line per warning or ejection, and the
// counts per rule since the start that the status reply adds.
//
// Every line is appended with one write and nothing is kept in a buffer,
// so a crash loses no decision. A file that is new (or empty) first gets a
// header comment line. The file follows the rules of the bot's logs
// (log_file.h): owner only, no symbolic link, renamed to "keeper.log.1" at
// its size limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/log_file.h"

namespace corvane {

// Why the keeper acted.
enum class KeeperRule : int {
  kCaps,
  kRepeat,
  kFlood,
  kIdle,
  kBadName,
  kBadNumber,
  kTourist,
  kSecure,
  kDictionary,
  kRaidArrival,
  kRaidSame,
};
inline constexpr int kKeeperRuleCount = static_cast<int>(KeeperRule::kRaidSame) + 1;

// The rule's name in the log and in the status reply ("caps", "raid-same").
const char* KeeperRuleName(KeeperRule rule);

enum class KeeperOutcome {
  kWarned,
  kEjected,
  kEjectFailed,  // the reason code says why
  kWouldWarn,    // a warning that a dry run held back
  kWouldEject,   // an ejection that a dry run held back
  kIgnored,      // an ejection the world took but the avatar did not leave
  kSpared,       // an avatar a rule would have ejected, known to be innocent
};

struct CKeeperDecision {
  std::string name;
  std::int32_t citizen = 0;  // 0 when unknown
  std::int32_t session = 0;
  KeeperRule rule = KeeperRule::kDictionary;
  KeeperOutcome outcome = KeeperOutcome::kWarned;
  int reason = 0;            // of a failed ejection
  std::string line;          // what the avatar said; empty when nothing was
};

// The longest line text the log keeps, in bytes.
inline constexpr std::size_t kAuditLineBytes = 200;

// A text made safe for one field of a line: the logs' rule (LogText).
std::string AuditText(std::string_view text, std::size_t maxBytes);

// The outcome as the log writes it ("eject failed: <reason text>").
std::string KeeperOutcomeText(KeeperOutcome outcome, int reason);

// One line of the log without its line end: time, name, citizen, session,
// rule, outcome and line text, separated by tabs.
std::string AuditLine(std::string_view time, const CKeeperDecision& decision);

// The header of a new log.
inline constexpr const char* kAuditHeader =
    "# time\tname\tcitizen\tsession\trule\toutcome\tline";

struct CKeeperRuleCounts {
  int warned = 0;
  int ejected = 0;      // ejections the world carried out
  int ejectFailed = 0;  // ejections tried that failed
  int dryRun = 0;       // warnings and ejections a dry run held back
  int ignored = 0;      // ejections the world ignored (the avatar stayed)
  int spared = 0;
};

class CKeeperAudit {
 public:
  // Told, once per run of failures, why a line could not be written.
  using ErrorSink = std::function<void(const std::string& error)>;

  // Writes to "keeper.log" in `directory` (empty: the current directory).
  CKeeperAudit(const std::string& directory, ErrorSink onError);

  // Counts the decision and appends its line (with the local time now).
  void Record(const CKeeperDecision& decision);

  const CKeeperRuleCounts& Counts(KeeperRule rule) const;
  void ResetCounts();
  // "Keeper since start: caps 2 warned, 1 ejected, 1 eject failed;
  // tourist 1 dry run", only rules with a count; empty when there is none.
  std::string CountsText() const;

  const std::string& Path() const { return path_; }
  // Bytes the log may hold before it is renamed; below 1: unbounded.
  void SetSizeLimit(std::int64_t bytes) { limitBytes_ = bytes; }

 private:
  // The error text, empty on success.
  std::string Append(const std::string& line);

  std::string path_;
  ErrorSink onError_;
  bool failing_ = false;
  std::int64_t limitBytes_ = kDefaultLogBytes;
  std::array<CKeeperRuleCounts, kKeeperRuleCount> counts_{};
};

}  // namespace corvane
