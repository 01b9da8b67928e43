// The one rule for text that leaves the bot as a line: said or whispered
// into the world's chat, written to a log (standard error, corvane.log,
// keeper.log, the error log), to status.json or to the service manager's
// status line. Names and lines from the world may hold anything; none of
// them may break a line, steer a terminal, reorder what follows on screen
// or make the output invalid UTF-8.
//
// Invariant: every text the engine says, whispers, reports or announces
// passes through OneChatLine before it reaches the library, and every text
// a log or the status file takes passes through LogText (log_file.h); both
// are this rule.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The text as one line of valid UTF-8:
// - a CR LF pair, a CR, an LF, each other C0 control (a tab too), DEL, each
//   C1 control (NEL among them) and the line and paragraph separators
//   U+2028 and U+2029 become one blank;
// - the bidirectional embeddings and overrides U+202A to U+202E and the
//   isolates U+2066 to U+2069 become one blank as well;
// - every byte that does not begin a well-formed UTF-8 character (a stray
//   continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or
//   cut short) becomes U+FFFD;
// - the result is cut to at most `maxBytes` bytes, never inside a character.
std::string OneLineText(std::string_view text, std::size_t maxBytes = std::string_view::npos);

// What the bot says into the world's chat.
inline std::string OneChatLine(std::string_view text) { return OneLineText(text); }

}  // namespace corvane
