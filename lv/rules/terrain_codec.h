// The two terrain encodings: old (8-bit textures, 16-bit heights) and new
// (16-bit textures, 32-bit heights), shared by the library and lvserver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Blocks of `count` values given in either encoding: the length says which.
// False when the length fits neither.
inline bool DecodeHeights(const uint8_t *bytes, size_t length, size_t count, int32_t *out) {
  if (count == 0) return false;
  if (length == count * 2) {
    for (size_t i = 0; i < count; ++i) out[i] = HeightOldToNew(static_cast<int16_t>(ReadLE16(bytes + 2 * i)));
    return true;
  }
  if (length == count * 4) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(ReadLE32(bytes + 4 * i));
    return true;
  }
  return false;
}
inline bool DecodeTextures(const uint8_t *bytes, size_t length, size_t count, uint16_t *out) {
  if (count == 0) return false;
  if (length == count) {
    for (size_t i = 0; i < count; ++i) out[i] = TextureOldToNew(bytes[i]);
    return true;
  }
  if (length == count * 2) {
    for (size_t i = 0; i < count; ++i) out[i] = ReadLE16(bytes + 2 * i);
    return true;
  }
  return false;
}

// Appends one value to a block in the old or the new encoding.
inline void AppendHeight(std::vector<uint8_t> &out, int32_t height, bool old) {
  const size_t at = out.size();
  out.resize(at + (old ? 2 : 4));
  if (old)
    WriteLE16(&out[at], static_cast<uint16_t>(HeightNewToOld(height)));
  else
    WriteLE32(&out[at], static_cast<uint32_t>(height));
}
inline void AppendTexture(std::vector<uint8_t> &out, uint16_t texture, bool old) {
  if (old) {
    out.push_back(TextureNewToOld(texture));
    return;
  }
  out.resize(out.size() + 2);
  WriteLE16(&out[out.size() - 2], texture);
}

}  // namespace lv
