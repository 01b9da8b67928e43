// What the settings file writes for a byte of a name or value: a value lives
// on one line, so its line breaks are written as spaces.
#pragma once

#include <cstddef>
#include <string>

namespace corvane::ini {

inline char AsStored(char c) { return (c == '\r' || c == '\n') ? ' ' : c; }

// Puts text from `from` on into that form.
inline void MakeStored(std::string& text, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) text[i] = AsStored(text[i]);
}

}  // namespace corvane::ini
