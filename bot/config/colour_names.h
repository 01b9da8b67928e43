// Colour names of the "announce" action.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

struct ColourName {
  const char *name;   // lower case
  std::uint32_t rgb;  // 0xRRGGBB, as written after "#"
};

// The 140 names, in alphabetical order. Only the "gray" spellings are known
// (plus lightgrey); the "grey" variants are not.
std::span<const ColourName> ColourNames();

// 0xRRGGBB of a name, without regard to case; nothing for an unknown name.
std::optional<std::uint32_t> ColourByName(std::string_view name);

// "#" and the six hexadecimal digits of a name, as the announce action
// writes it before reading it back; nothing for an unknown name.
std::optional<std::string> ColourHexByName(std::string_view name);

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb &) const = default;
};

// The announce action's colour field: trimmed; a colour name, or "#" and
// hexadecimal digits (more than 6 characters in all); anything else is black.
Rgb AnnounceColour(std::string_view text);

}  // namespace corvane
