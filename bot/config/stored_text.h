// What the settings file writes for a byte of a name or value: a value lives
// on one line, so its line breaks are written as spaces.
#pragma once

namespace corvane::ini {

inline char AsStored(char c) { return (c == '\r' || c == '\n') ? ' ' : c; }

}  // namespace corvane::ini
