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

// Blocks of heights and textures travel little-endian.
inline uint16_t ReadLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLE16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(uint8_t *p, uint32_t v) {
  for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

}  // namespace lv
