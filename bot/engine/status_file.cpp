/*
 * TakeSnapshot copies the robot's state, counters and keeper tallies into a CStatusSnapshot.
 * StatusJson writes that snapshot as a small JSON object in a fixed key order, and WriteStatusFile
 * replaces the status file with that text. ParseStatusJson turns such text back into a snapshot,
 * using a reader that accepts only the kinds of value StatusJson writes. StatusOneLine renders a
 * snapshot as one line and StatusReadable as a labelled table. StatusFilePath joins the directory
 * and kStatusFileName for both the writing and the clean-up functions.
 */
#include "engine/status_file.h"

#include <cctype>
#include <functional>
#include <type_traits>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "config/atomic_file.h"
#include "config/duration_text.h"
#include "engine/engine_stats.h"
#include "engine/keeper.h"
#include "engine/keeper_audit.h"
#include "engine/log_file.h"
#include "engine/robot.h"

namespace corvane {

namespace {

// Texts follow the logs' rule first (names and errors may come from the
// world), so the file is valid UTF-8 with no control characters.
void AppendJsonString(std::string& out, std::string_view raw) {
  const std::string text = LogText(raw);
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Keys come out in map order, so two rules are written as {"a": 1, "b": 2} and an empty map as {}.
void AppendCounts(std::string& out, const std::map<std::string, int>& counts) {
  out += '{';
  bool first = true;
  for (const auto& [rule, count] : counts) {
    if (!first) out += ", ";
    first = false;
    AppendJsonString(out, rule);
    out += ": " + std::to_string(count);
  }
  out += '}';
}

// Always three decimals: 1.5 gives "1.500", which Number reads back through strtod.
std::string Milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

// A reader of the objects StatusJson writes: strings, numbers and objects
// of numbers. Anything else makes the text unreadable.
class CJsonReader {
 public:
  explicit CJsonReader(std::string_view text) : text_(text) {}

  // Each member callback must consume that member's value itself. An empty object is accepted, but
  // a comma before '}' fails because String then finds no opening quote.
  bool Object(const std::function<bool(const std::string& key)>& member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string key;
      if (!String(key) || !Take(':') || !member(key)) return false;
    } while (Take(','));
    return Take('}');
  }

  bool String(std::string& out) {
    if (!Take('"')) return false;
    out.clear();
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return false;
          unsigned value = 0;
          for (int i = 0; i < 4; ++i) {
            char h = text_[pos_++];
            if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                           ? h - '0'
                                                           : std::tolower(h) - 'a' + 10);
          }
          // A value above 0x7f is refused rather than encoded, matching the writer, which escapes
          // only ASCII control codes.
          if (value > 0x7f) return false;  // never written
          out += static_cast<char>(value);
          break;
        }
        default: out += e;
      }
    }
    return false;
  }

  bool Number(double& out) {
    Blanks();
    std::size_t start = pos_;
    // Collects a run of number characters and requires strtod to use all of them, so "1-2" or "1e"
    // fails while "-3" and "2.5e1" pass.
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                   text_[pos_] == '-' || text_[pos_] == '.' ||
                                   text_[pos_] == 'e' || text_[pos_] == 'E' || text_[pos_] == '+')) {
      ++pos_;
    }
    if (start == pos_) return false;
    std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    out = std::strtod(digits.c_str(), &end);
    return end && *end == '\0';
  }

  bool Counts(std::map<std::string, int>& out) {
    return Object([&](const std::string& key) {
      double n = 0;
      if (!Number(n)) return false;
      // Fractions are cut toward zero, and a repeated key keeps its last value.
      out[key] = static_cast<int>(n);
      return true;
    });
  }

  // Objects are skipped member by member through this same function, so nested objects of strings
  // and numbers pass at any depth.
  bool Skip() {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::string ignored;
      return String(ignored);
    }
    if (pos_ < text_.size() && text_[pos_] == '{') {
      return Object([&](const std::string&) { return Skip(); });
    }
    double ignored = 0;
    return Number(ignored);
  }

  // StatusJson ends with a newline, which the blank skip consumes before the end is checked.
  bool AtEnd() {
    Blanks();
    return pos_ == text_.size();
  }

 private:
  void Blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Take(char c) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string LocalTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Rendered in this process's local time zone.
  localtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

std::string CountsText(const std::map<std::string, int>& counts) {
  // TakeSnapshot stores only nonzero counts, so an empty map means none at all. {"a": 2, "b": 1}
  // gives "3 (a 2, b 1)".
  if (counts.empty()) return "0";
  std::string text;
  int total = 0;
  for (const auto& [rule, count] : counts) {
    total += count;
    text += (text.empty() ? "" : ", ") + AuditText(rule, 64) + " " + std::to_string(count);
  }
  return std::to_string(total) + " (" + text + ")";
}

std::string Plural(int n, const char* one, const char* many) {
  // 1 gives "1 reply"; 0 and 2 take the plural.
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int CStatusSnapshot::Warnings() const {
  int total = 0;
  for (const auto& [rule, count] : warnings) total += count;
  return total;
}

int CStatusSnapshot::Ejections() const {
  int total = 0;
  for (const auto& [rule, count] : ejections) total += count;
  return total;
}

CStatusSnapshot TakeSnapshot(const CRobot& robot, std::int64_t now) {
  CStatusSnapshot s;
  s.written = now;
  s.world = robot.CurrentWorld();
  const CEngineStats& stats = robot.Stats();
  // The tests run in this order, so a stopped robot reports "stopped" even while the stats say it
  // is reconnecting, and "running" means logged in with no world.
  s.state = !robot.Running()         ? "stopped"
            : stats.Reconnecting()   ? "reconnecting"
            : s.world.empty()        ? "running"
                                     : "in world";
  // Without a world the start time is 0, which StatusReadable treats as not in a world and leaves
  // out.
  s.connectedSince = s.world.empty() ? 0 : stats.ConnectedSince();
  for (const CUserEntry& u : robot.Roster()) {
    if (u.present) ++s.present;
  }
  s.linesHeard = stats.LinesHeard();
  s.replies = stats.Replies();
  s.chatDropped = stats.LinesDropped();
  const CKeeperAudit& audit = robot.Keeper().Audit();
  for (int r = 0; r < kKeeperRuleCount; ++r) {
    const char* name = KeeperRuleName(static_cast<KeeperRule>(r));
    const CKeeperRuleCounts& counts = audit.Counts(static_cast<KeeperRule>(r));
    if (counts.warned) s.warnings[name] = counts.warned;
    // A failed ejection also counts among the ejections, so ejections_failed is a part of
    // ejections, while ignored ones are kept apart. Rules with a zero count are left out of every
    // map.
    if (counts.ejected + counts.ejectFailed) s.ejections[name] = counts.ejected + counts.ejectFailed;
    if (counts.ejectFailed) s.ejectionsFailed[name] = counts.ejectFailed;
    if (counts.ignored) s.ejectionsIgnored[name] = counts.ignored;
  }
  s.reconnects = stats.Reconnects();
  std::string error = robot.LastErrorLine();
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
  s.lastError = error;
  // The stats hold microseconds, so 1500 becomes 1.5 ms.
  s.replyMsMedian = static_cast<double>(stats.ReplyMedianUs()) / 1000.0;
  s.replyMsMax = static_cast<double>(stats.ReplyMaxUs()) / 1000.0;
  s.settings = robot.SettingsNote();
  return s;
}

std::string StatusJson(const CStatusSnapshot& s) {
  // Key order and line layout are fixed; ParseStatusJson does not depend on the order but does
  // require "state".
  std::string out = "{\n  \"written\": " + std::to_string(s.written) + ",\n  \"state\": ";
  AppendJsonString(out, s.state);
  out += ",\n  \"world\": ";
  AppendJsonString(out, s.world);
  out += ",\n  \"connected_since\": " + std::to_string(s.connectedSince);
  out += ",\n  \"present\": " + std::to_string(s.present);
  out += ",\n  \"lines_heard\": " + std::to_string(s.linesHeard);
  out += ",\n  \"replies\": " + std::to_string(s.replies);
  out += ",\n  \"warnings\": ";
  AppendCounts(out, s.warnings);
  out += ",\n  \"ejections\": ";
  AppendCounts(out, s.ejections);
  out += ",\n  \"ejections_failed\": ";
  AppendCounts(out, s.ejectionsFailed);
  out += ",\n  \"ejections_ignored\": ";
  AppendCounts(out, s.ejectionsIgnored);
  out += ",\n  \"chat_dropped\": " + std::to_string(s.chatDropped);
  out += ",\n  \"reconnects\": " + std::to_string(s.reconnects);
  out += ",\n  \"last_error\": ";
  AppendJsonString(out, s.lastError);
  out += ",\n  \"reply_ms_median\": " + Milliseconds(s.replyMsMedian);
  out += ",\n  \"reply_ms_max\": " + Milliseconds(s.replyMsMax);
  out += ",\n  \"settings\": ";
  AppendJsonString(out, s.settings);
  out += "\n}\n";
  return out;
}

std::optional<CStatusSnapshot> ParseStatusJson(std::string_view text) {
  CStatusSnapshot s;
  CJsonReader reader(text);
  bool sawState = false;
  // Converts the parsed double to the field's own type, for example truncating it to an integer
  // count.
  auto number = [&](auto& field) {
    double n = 0;
    if (!reader.Number(n)) return false;
    field = static_cast<std::remove_reference_t<decltype(field)>>(n);
    return true;
  };
  bool ok = reader.Object([&](const std::string& key) {
    if (key == "written") return number(s.written);
    // The assignment also records that "state" was seen, the one member the text must contain.
    // Other missing members keep their defaults, and a repeated key keeps its last value.
    if (key == "state") return sawState = reader.String(s.state);
    if (key == "world") return reader.String(s.world);
    if (key == "connected_since") return number(s.connectedSince);
    if (key == "present") return number(s.present);
    if (key == "lines_heard") return number(s.linesHeard);
    if (key == "replies") return number(s.replies);
    if (key == "warnings") return reader.Counts(s.warnings);
    if (key == "ejections") return reader.Counts(s.ejections);
    if (key == "ejections_failed") return reader.Counts(s.ejectionsFailed);
    if (key == "ejections_ignored") return reader.Counts(s.ejectionsIgnored);
    if (key == "chat_dropped") return number(s.chatDropped);
    if (key == "reconnects") return number(s.reconnects);
    if (key == "last_error") return reader.String(s.lastError);
    if (key == "reply_ms_median") return number(s.replyMsMedian);
    if (key == "reply_ms_max") return number(s.replyMsMax);
    if (key == "settings") return reader.String(s.settings);
    return reader.Skip();  // a later program's addition
  });
  // Any text after the closing brace other than blanks makes the whole file unreadable.
  if (!ok || !reader.AtEnd() || !sawState) return std::nullopt;
  return s;
}

std::string StatusOneLine(const CStatusSnapshot& s) {
  // State "in world" with world X, 3 present and 1 reply gives "in X: 3 present, 1 reply, 0
  // warnings, 0 ejections, reconnects 0". A settings note, when there is one, goes in front.
  std::string where = s.state == "in world"       ? "in " + s.world
                      : s.state == "reconnecting" ? "reconnecting" + (s.world.empty() ? "" : " to " + s.world)
                      : s.state == "running"      ? "logged in, in no world"
                                                  : s.state;
  const std::string note = s.settings.empty() ? std::string() : s.settings + "; ";
  return note + where + ": " + std::to_string(s.present) + " present, " +
         Plural(static_cast<int>(s.replies), "reply", "replies") + ", " +
         Plural(s.Warnings(), "warning", "warnings") + ", " +
         Plural(s.Ejections(), "ejection", "ejections") + ", reconnects " +
         std::to_string(s.reconnects);
}

std::string StatusReadable(const CStatusSnapshot& s, std::int64_t now) {
  // A written time in the future shows as 0 s ago rather than a negative age.
  std::int64_t age = now - s.written;
  // Names in the file may come from the world: no control codes reach the
  // terminal.
  auto shown = [](std::string_view text) { return AuditText(text, 4096); };
  std::string out;
  out += "state:           " + shown(s.state) + (s.world.empty() ? "" : " " + shown(s.world)) + "\n";
  // Shown only while in a world; if the clock is behind the start time, the duration shows as 0.
  if (s.connectedSince > 0) {
    out += "in the world:    since " + LocalTime(s.connectedSince) + " (" +
           DurationText(now > s.connectedSince ? now - s.connectedSince : 0) + ")\n";
  }
  out += "present:         " + std::to_string(s.present) + "\n";
  out += "lines heard:     " + std::to_string(s.linesHeard) + "\n";
  out += "replies:         " + std::to_string(s.replies) + "\n";
  out += "reply time:      median " + Milliseconds(s.replyMsMedian) + " ms, max " +
         Milliseconds(s.replyMsMax) + " ms (last 100 replies)\n";
  out += "warnings:        " + CountsText(s.warnings) + "\n";
  out += "ejections:       " + CountsText(s.ejections) + "\n";
  out += "  failed:        " + CountsText(s.ejectionsFailed) + "\n";
  out += "  ignored:       " + CountsText(s.ejectionsIgnored) + "\n";
  out += "chat dropped:    " + std::to_string(s.chatDropped) + "\n";
  out += "reconnects:      " + std::to_string(s.reconnects) + "\n";
  out += "last error:      " + (s.lastError.empty() ? std::string("none") : shown(s.lastError)) + "\n";
  if (!s.settings.empty()) out += "settings:        " + shown(s.settings) + "\n";
  out += "written:         " + LocalTime(s.written) + " (" +
         std::to_string(age < 0 ? 0 : age) + " s ago)\n";
  return out;
}

std::string StatusFilePath(const std::string& directory) {
  // An empty directory gives the bare file name, and a trailing slash is not doubled, so "dir/"
  // and "dir" give the same path.
  if (directory.empty()) return kStatusFileName;
  if (directory.back() == '/') return directory + kStatusFileName;
  return directory + "/" + kStatusFileName;
}

bool WriteStatusFile(const std::string& directory, const CStatusSnapshot& status,
                     std::string* error) {
  // Readable by the owner's group too: a monitor need not be the bot. It is
  // rewritten every few seconds from the engine's thread, so it is not
  // flushed to disk: a file lost to a crash costs nothing.
  return ini::WriteFileAtomically(StatusFilePath(directory), StatusJson(status), 0640, error,
                                  ini::Durability::kNoSync);
}

// Uses the same path as WriteStatusFile, so the temporaries it looks for are those of the file
// that WriteStatusFile writes.
void RemoveStaleStatusFiles(const std::string& directory) {
  ini::RemoveStaleTemporaries(StatusFilePath(directory));
}

}  // namespace corvane
