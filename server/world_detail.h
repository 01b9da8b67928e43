// Small helpers the world's files share.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lvs::world_detail {

inline constexpr size_t kMaxChat = 1000;

// Ejections of tourists and bots are keyed by their name.
inline int32_t NameKey(const std::string &name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
  return static_cast<int32_t>(h & 0x7fffffff);
}

}  // namespace lvs::world_detail
