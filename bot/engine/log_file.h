// The bot's own log files, the user log "corvane.log" and the keeper's
// "keeper.log": one rule for the text that goes into them and one way to
// append to them.
//
// A log is readable by its owner only (set at every open, so a file an
// earlier version wrote readable by others becomes private too) and never
// opened through a symbolic link. It is bounded: a line that would take it beyond the size
// limit first renames it to "<name>.1" (replacing the older one) and begins
// a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/chat_text.h"

namespace corvane {

// The logs' size limit when the settings give none.
inline constexpr std::int64_t kDefaultLogBytes = 10 * 1024 * 1024;

// A text made safe for a log line: the bot's one text rule (OneLineText,
// chat_text.h), cut to at most `maxBytes` bytes, never inside a character.
inline std::string LogText(std::string_view text, std::size_t maxBytes = std::string_view::npos) {
  return OneLineText(text, maxBytes);
}

// Appends `line` (which ends with its line break) to the log at `path`;
// `header` begins every new log. A limit below 1 keeps the log unbounded.
// Returns the error text, empty on success.
std::string AppendLogLine(const std::string& path, const std::string& line, std::int64_t limitBytes,
                          std::string_view header = {});

}  // namespace corvane
