/*
 * Writes the keeper's decisions to keeper.log as tab-separated lines, and keeps per-rule outcome
 * counts since the last reset. Record raises the count for the decision's rule and outcome, then
 * appends a line built by AuditLine, with each free-text field cut by AuditText. A failing append
 * is reported once, and again only after an append has succeeded.
 */
#include "engine/keeper_audit.h"


#include <algorithm>

#include "config/reason_texts.h"
#include "engine/log_file.h"
#include "engine/time_stamp.h"

namespace corvane {

namespace {

// Indexed by the KeeperRule value in KeeperRuleName and CountsText, so the names must follow the
// enum's order.
constexpr const char* kRuleNames[kKeeperRuleCount] = {
    "caps",   "repeat", "flood",      "idle",         "badname",  "badnumber",
    "tourist", "secure", "dictionary", "raid-arrival", "raid-same",
};

}  // namespace

const char* KeeperRuleName(KeeperRule rule) {
  int i = static_cast<int>(rule);
  return i >= 0 && i < kKeeperRuleCount ? kRuleNames[i] : "?";
}

std::string AuditText(std::string_view text, std::size_t maxBytes) { return LogText(text, maxBytes); }

// Any value outside the enum falls through to "?".
std::string KeeperOutcomeText(KeeperOutcome outcome, int reason) {
  switch (outcome) {
    case KeeperOutcome::kWarned:
      return "warned";
    case KeeperOutcome::kEjected:
      return "ejected";
    case KeeperOutcome::kEjectFailed:
      return "eject failed: " + ReasonText(reason);
    case KeeperOutcome::kWouldWarn:
      return "would warn";
    case KeeperOutcome::kWouldEject:
      return "would eject";
    case KeeperOutcome::kIgnored:
      return "ignored by the world";
    case KeeperOutcome::kSpared:
      return "spared";
  }
  return "?";
}

// Field order: time, name, citizen, session, rule, outcome, line. Only the time is cut to 128
// bytes.
std::string AuditLine(std::string_view time, const CKeeperDecision& d) {
  std::string line = AuditText(time, 128);
  line += '\t';
  // A name is at most a few dozen bytes; the cut only guards the file.
  line += AuditText(d.name, kAuditLineBytes);
  line += '\t';
  line += std::to_string(d.citizen);
  line += '\t';
  line += std::to_string(d.session);
  line += '\t';
  line += KeeperRuleName(d.rule);
  line += '\t';
  line += AuditText(KeeperOutcomeText(d.outcome, d.reason), kAuditLineBytes);
  line += '\t';
  line += AuditText(d.line, kAuditLineBytes);
  return line;
}

CKeeperAudit::CKeeperAudit(const std::string& directory, ErrorSink onError)
    : path_(directory.empty() ? "keeper.log" : directory + "/keeper.log"),
      onError_(std::move(onError)) {}

// The counts are indexed by the rule's value. Would-warn and would-eject share the single dry-run
// count.
void CKeeperAudit::Record(const CKeeperDecision& decision) {
  CKeeperRuleCounts& c = counts_[static_cast<std::size_t>(decision.rule)];
  switch (decision.outcome) {
    case KeeperOutcome::kWarned:
      ++c.warned;
      break;
    case KeeperOutcome::kEjected:
      ++c.ejected;
      break;
    case KeeperOutcome::kEjectFailed:
      ++c.ejectFailed;
      break;
    case KeeperOutcome::kWouldWarn:
    case KeeperOutcome::kWouldEject:
      ++c.dryRun;
      break;
    case KeeperOutcome::kIgnored:
      ++c.ignored;
      break;
    case KeeperOutcome::kSpared:
      ++c.spared;
      break;
  }
  // Append returns an empty string on success, or the error text.
  std::string error = Append(AuditLine(LocalTimeStamp("%c"), decision) + "\n");
  if (error.empty()) {
    failing_ = false;
  } else if (!failing_) {
    // One report per run of failures: a full disk must not flood the log.
    failing_ = true;
    if (onError_) onError_(error);
  }
}

std::string CKeeperAudit::Append(const std::string& line) {
  return AppendLogLine(path_, line, limitBytes_, std::string(kAuditHeader) + "\n");
}

const CKeeperRuleCounts& CKeeperAudit::Counts(KeeperRule rule) const {
  return counts_[static_cast<std::size_t>(rule)];
}

// Only the counts are cleared; keeper.log keeps its lines.
void CKeeperAudit::ResetCounts() { counts_ = {}; }

// Rules with no counts are skipped, so with nothing counted the text is empty. Example: caps
// warned twice and ejected once, plus flood ejected once, gives "Keeper since start: caps 2
// warned, 1 ejected; flood 1 ejected".
std::string CKeeperAudit::CountsText() const {
  std::string text;
  for (int i = 0; i < kKeeperRuleCount; ++i) {
    const CKeeperRuleCounts& c = counts_[static_cast<std::size_t>(i)];
    std::string parts;
    auto add = [&](int n, const char* what) {
      if (n == 0) return;
      if (!parts.empty()) parts += ", ";
      parts += std::to_string(n) + " " + what;
    };
    add(c.warned, "warned");
    add(c.ejected, "ejected");
    add(c.ejectFailed, "eject failed");
    add(c.dryRun, "dry run");
    add(c.ignored, "ignored by the world");
    add(c.spared, "spared");
    if (parts.empty()) continue;
    text += text.empty() ? "Keeper since start: " : "; ";
    text += kRuleNames[i];
    text += ' ';
    text += parts;
  }
  return text;
}

}  // namespace corvane
