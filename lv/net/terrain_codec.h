// The two terrain encodings: old (8-bit textures, 16-bit heights) and new
// (16-bit textures, 32-bit heights).
#pragma once

#include <cstdint>

namespace lv {

inline uint16_t TextureOldToNew(uint8_t t) {
  return t == 254 ? 0xFFFE : static_cast<uint16_t>((t & 0x3F) + (t >> 6) * 0x4000);
}
inline uint8_t TextureNewToOld(uint16_t v) {
  if (v == 0xFFFE) return 254;
  unsigned number = (v & 0x3FFF) <= 62 ? (v & 0x3FFF) : 0;
  return static_cast<uint8_t>((number + (v >> 14) * 64) & 0xFF);
}
inline int32_t HeightOldToNew(int16_t h) { return h; }
inline int16_t HeightNewToOld(int32_t h) {
  if (h >= 32767) return 32766;
  if (h < -32767) return -32767;
  return static_cast<int16_t>(h);
}

}  // namespace lv
