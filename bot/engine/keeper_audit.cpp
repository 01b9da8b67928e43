#include "engine/keeper_audit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/reason_texts.h"
#include "engine/time_stamp.h"

namespace corvane {

namespace {

constexpr const char* kRuleNames[kKeeperRuleCount] = {
    "caps",   "repeat", "flood",      "idle",         "badname",  "badnumber",
    "tourist", "secure", "dictionary", "raid-arrival", "raid-same",
};

// The length of the well-formed UTF-8 character at the start of `s`, or 0
// when its first byte begins none (a stray continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF, or cut short).
std::size_t CharLength(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  const unsigned b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b >= 0xE1 && b <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

const char* KeeperRuleName(KeeperRule rule) {
  int i = static_cast<int>(rule);
  return i >= 0 && i < kKeeperRuleCount ? kRuleNames[i] : "?";
}

std::string AuditText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t n = CharLength(rest);
    std::string_view piece;
    if (n == 0) {
      piece = "?";
      n = 1;
    } else if (n == 1) {
      const unsigned char c = static_cast<unsigned char>(rest[0]);
      piece = c < 0x20 || c == 0x7F ? std::string_view(" ") : rest.substr(0, 1);
    } else if (n == 2 && static_cast<unsigned char>(rest[0]) == 0xC2 &&
               static_cast<unsigned char>(rest[1]) < 0xA0) {
      piece = " ";  // U+0080 to U+009F, the C1 controls
    } else {
      piece = rest.substr(0, n);
    }
    if (out.size() + piece.size() > maxBytes) break;
    out.append(piece);
    i += n;
  }
  return out;
}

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
  }
  return "?";
}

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
  }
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
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return ErrnoText(errno);
  std::string data;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size == 0) data = std::string(kAuditHeader) + "\n";
  data += line;
  // O_APPEND puts each write at the end; the loop only finishes short writes.
  std::string error;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error.empty()) error = ErrnoText(errno);
  return error;
}

const CKeeperRuleCounts& CKeeperAudit::Counts(KeeperRule rule) const {
  return counts_[static_cast<std::size_t>(rule)];
}

void CKeeperAudit::ResetCounts() { counts_ = {}; }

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
    if (parts.empty()) continue;
    text += text.empty() ? "Keeper since start: " : "; ";
    text += kRuleNames[i];
    text += ' ';
    text += parts;
  }
  return text;
}

}  // namespace corvane
