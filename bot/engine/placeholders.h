// Placeholders in the texts the bot says, logs or uses as action fields:
// %a, %b, %w, %r, %p, %P, %t, %T, %m, %M, %v and data names such as
// %score or %a.arrival.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDataList;

namespace corvane {

class CUserList;

inline constexpr int kProgramBuild = 49;
inline constexpr int kLibraryBuild = 132;

// What the placeholders stand for at the moment of expansion.
struct CExpandContext {
  std::string_view avatar;  // %a
  std::string_view bot;     // %b
  std::string_view world;   // %w
  std::string_view param;   // %r
  std::string_view midi;    // %M; %m is its part after the last slash
  const CUserList* roster = nullptr;  // %p and %P
  const CDataList* data = nullptr;    // data placeholders
  std::int64_t vrtSeconds = 0;        // %t and %T (only hour and minute count)
};

// Replaces the placeholders of `text`. A data name that is not remembered
// gives `fallback`; with `lookUp` off a data placeholder gives its name.
// Inserted texts are never scanned again.
//
// With `values`, the text is a fixed template as well: "%s" and "%d" of the
// template itself take the values in turn and "%%" gives "%", the way
// printf would after expansion, except that nothing inserted (names, chat,
// remembered data) is ever read as a format.
std::string Expand(std::string_view text, const CExpandContext& context,
                   std::string_view fallback = {}, bool lookUp = true,
                   const std::vector<std::string>* values = nullptr);

// The placeholder ("%" and name) that starts at `pos` as Expand reads it
// without values; empty when that character is no placeholder's start.
// Every other character, any other "%" included, stands for itself, so
// Expand of a text is its characters with each placeholder replaced by
// Expand of that placeholder alone.
std::string_view PlaceholderAt(std::string_view text, std::size_t pos);

// Doubles the "%" of every %P, %T, %a, %b, %p, %r, %t, %v and %w, so that
// a printf-style formatting of the text prints them unchanged.
std::string Escape(std::string_view text);

// "%#I:%M %p" and "%#H:%M" of a VRT.
std::string VrtText12(std::int64_t vrtSeconds);
std::string VrtText24(std::int64_t vrtSeconds);

}  // namespace corvane
