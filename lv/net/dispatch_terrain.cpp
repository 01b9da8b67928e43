// One terrain node from the world, converted to the caller's encoding.
#include <algorithm>
#include <cstring>

#include "net/session_engine.h"
#include "rules/terrain_codec.h"
#include "wire/message_catalog.h"

namespace lv {

using namespace wire;

// Copies one terrain node's page and node coordinates and its size from the packet into
// attributes. It then rebuilds the node's 64 texture entries and 64 height entries, stores them in
// the encoding the caller asked for, and raises the terrain-data event. Textures and heights each
// arrive either as one value for the whole node or as a per-node block, and the block's length
// tells narrow old entries from wide ones. A missing texture or height variable returns early: the
// coordinates and counts stay stored but no event is raised.
void CSessionEngine::OnTerrainData(const CLVPacket &packet) {
  constexpr int kEntries = 64;
  auto byteVar = [&](uint16_t id) -> int { return packet.GetByte(id); };  // 0 when absent
  attributes_.StoreInt(LV_TERRAIN_PAGE_X, packet.GetInt(var::kTerrainPageX));
  attributes_.StoreInt(LV_TERRAIN_PAGE_Z, packet.GetInt(var::kTerrainPageZ));
  attributes_.StoreInt(LV_TERRAIN_NODE_X, static_cast<int8_t>(byteVar(var::kTerrainNodeX)));
  attributes_.StoreInt(LV_TERRAIN_NODE_Z, static_cast<int8_t>(byteVar(var::kTerrainNodeZ)));
  // The packet carries half the side length, so a half of 2 gives a node size of 4 and n = 16
  // entries.
  int half = byteVar(var::kTerrainHalfNodeSize);
  attributes_.StoreInt(LV_TERRAIN_NODE_SIZE, 2 * half);
  // n can reach (2 * 255)^2; everything below is bounded by the 64 entries.
  const int n = (2 * half) * (2 * half);

  uint16_t textures[kEntries] = {};
  int32_t heights[kEntries] = {};

  bool perNodeTextures = byteVar(var::kTerrainAllTextures) != 0;
  if (perNodeTextures) {
    std::vector<uint8_t> block;
    if (!packet.GetData(var::kTerrainTextures, &block) || block.empty()) return;
    block.resize(std::min<size_t>(block.size(), 128));
    attributes_.StoreInt(LV_TERRAIN_NODE_TEXTURE_COUNT, n);
    // A block with exactly one byte per entry holds old single-byte textures, for example 16 bytes
    // when n is 16. Any other length is read as 16-bit little-endian values, so 32 bytes give 16
    // entries.
    if (static_cast<int>(block.size()) == n && n <= kEntries) {
      for (int i = 0; i < n; ++i) textures[i] = TextureOldToNew(block[i]);
    } else {
      // A trailing odd byte is ignored, and nothing past entry 63 is written.
      for (size_t i = 0; i + 1 < block.size() && i / 2 < kEntries; i += 2) textures[i / 2] = ReadLE16(&block[i]);
    }
  } else {
    attributes_.StoreInt(LV_TERRAIN_NODE_TEXTURE_COUNT, 1);
    uint16_t one;
    if (packet.Find(var::kTerrainTextures, VAR_INT)) {
      one = static_cast<uint16_t>(packet.GetInt(var::kTerrainTextures) & 0xFFFF);
    } else if (packet.Find(var::kTerrainTextures, VAR_BYTE)) {
      one = TextureOldToNew(packet.GetByte(var::kTerrainTextures));
    } else {
      return;
    }
    std::fill(std::begin(textures), std::end(textures), one);
  }

  bool perNodeHeights = byteVar(var::kTerrainAllHeights) != 0;
  if (perNodeHeights) {
    std::vector<uint8_t> block;
    if (!packet.GetData(var::kTerrainHeights, &block) || block.empty()) return;
    block.resize(std::min<size_t>(block.size(), 256));
    attributes_.StoreInt(LV_TERRAIN_NODE_HEIGHT_COUNT, n);
    // Two bytes per entry with at most 128 bytes means old signed 16-bit heights, for example 32
    // bytes for n = 16. Otherwise the block is read as 32-bit little-endian heights, so 64 bytes
    // give 16 entries.
    if (static_cast<int>(block.size() / 2) == n && block.size() <= 128) {
      for (int i = 0; i < n && i < kEntries; ++i)
        heights[i] = HeightOldToNew(static_cast<int16_t>(ReadLE16(&block[2 * i])));
    } else {
      for (size_t i = 0; i + 3 < block.size() && i / 4 < kEntries; i += 4)
        heights[i / 4] = static_cast<int32_t>(ReadLE32(&block[i]));
    }
  } else {
    attributes_.StoreInt(LV_TERRAIN_NODE_HEIGHT_COUNT, 1);
    if (!packet.Find(var::kTerrainHeights, VAR_INT)) return;
    heights[0] = packet.GetInt(var::kTerrainHeights);
    // Only a node of size 4 spreads the single height to every entry; for other sizes only entry 0
    // carries it and the rest stay 0.
    if (2 * half == 4) std::fill(std::begin(heights), std::end(heights), heights[0]);
  }

  // An unset version counts as 1, which selects the old encoding; any other value selects the new
  // one.
  if (attributes_.Int(LV_TERRAIN_VERSION_NEEDED) == 0) attributes_.StoreInt(LV_TERRAIN_VERSION_NEEDED, 1);
  const bool old = attributes_.Int(LV_TERRAIN_VERSION_NEEDED) == 1;
  std::vector<uint8_t> heightBlock, textureBlock;
  heightBlock.reserve(kEntries * 4);
  textureBlock.reserve(kEntries * 2);
  // All 64 entries are always written, whatever n was, so both blocks have a fixed number of
  // entries.
  for (int i = 0; i < kEntries; ++i) {
    AppendHeight(heightBlock, heights[i], old);
    AppendTexture(textureBlock, textures[i], old);
  }
  attributes_.StoreData(LV_TERRAIN_NODE_HEIGHTS, heightBlock.data(), heightBlock.size());
  attributes_.StoreData(LV_TERRAIN_NODE_TEXTURES, textureBlock.data(), textureBlock.size());
  instance_.RaiseEvent(LV_EVENT_TERRAIN_DATA);
}

}  // namespace lv
