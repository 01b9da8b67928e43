// Terrain: asking for pages, walking nodes, and writing heights and textures
// in whichever encoding the world understands.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rules/terrain_codec.h"
#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// Node blocks carry either one entry or this many; LoadNode rejects any other count.
constexpr int kNodeEntries = 64;
// Values of LV_TERRAIN_VERSION_NEEDED. Encoding 1 passes 16-bit heights and 8-bit textures;
// encoding 2 passes 32-bit heights and 16-bit textures.
constexpr int kOldEncoding = 1, kNewEncoding = 2;
constexpr int kMaxSetCount = 4096;  // heights in one lv_terrain_set

// Worlds built before 73 know only 8-bit textures and 16-bit heights.
bool WorldIsOld(const CLVSDK &instance) {
  // A world counts as old only when both build numbers are below 73; either one at 73 or above
  // makes it new.
  return instance.attributes.Int(LV_WORLD_BUILD_NUMBER) < 73 && instance.attributes.Int(LV_SERVER_BUILD) < 73;
}

// The encoding the caller works in: 1 or 2 (0 counts as, and becomes, 1).
int CallerEncoding(CLVSDK &instance) {
  int version = instance.attributes.Int(LV_TERRAIN_VERSION_NEEDED);
  if (version == 0) {
    instance.attributes.StoreInt(LV_TERRAIN_VERSION_NEEDED, kOldEncoding);
    version = kOldEncoding;
  }
  // Any other stored value yields 0, which SetTerrain rejects. For example, 3 gives 0 and leaves
  // the attribute as it is.
  return version == kOldEncoding || version == kNewEncoding ? version : 0;
}

uint8_t Magnitude(int value) {
  // Widening to 64 bits lets INT_MIN be negated without overflow. Only the low 8 bits of the
  // absolute value survive: -3 gives 3, 300 gives 44.
  const int64_t wide = value;
  return static_cast<uint8_t>((wide < 0 ? -wide : wide) & 0xFF);
}

int LoadNode(CLVSDK &instance, CSessionEngine &engine) {
  const CAttributeStore &a = instance.attributes;
  const int heightCount = a.Int(LV_TERRAIN_NODE_HEIGHT_COUNT);
  const int textureCount = a.Int(LV_TERRAIN_NODE_TEXTURE_COUNT);
  // Each count must be exactly 1 or 64. For example, heights 64 with textures 1 passes, but 32
  // heights is rejected.
  if ((heightCount != 1 && heightCount != kNodeEntries) || (textureCount != 1 && textureCount != kNodeEntries))
    return LV_RC_INVALID_ARGUMENT;

  // Both blocks are checked against the counts before anything is copied,
  // so nothing reads or writes past the 64 entries.
  int32_t heights[kNodeEntries];
  uint16_t textures[kNodeEntries];
  uint32_t heightBytes = 0, textureBytes = 0;
  const uint8_t *heightBlock = a.Data(LV_TERRAIN_NODE_HEIGHTS, &heightBytes);
  const uint8_t *textureBlock = a.Data(LV_TERRAIN_NODE_TEXTURES, &textureBytes);
  if (heightBlock == nullptr || !DecodeHeights(heightBlock, heightBytes, heightCount, heights))
    return LV_RC_INVALID_ARGUMENT;
  if (textureBlock == nullptr || !DecodeTextures(textureBlock, textureBytes, textureCount, textures))
    return LV_RC_INVALID_ARGUMENT;

  CLVPacket p(MSG_TERRAIN_LOAD_NODE);
  AddIntAttribute(p, var::kTerrainPageX, instance, LV_TERRAIN_PAGE_X);
  AddIntAttribute(p, var::kTerrainPageZ, instance, LV_TERRAIN_PAGE_Z);
  p.AddByte(var::kTerrainNodeX, Magnitude(a.Int(LV_TERRAIN_NODE_X)));
  p.AddByte(var::kTerrainNodeZ, Magnitude(a.Int(LV_TERRAIN_NODE_Z)));
  // The node size is halved after taking its magnitude: 8 sends 4, and 513 wraps to 1 and sends 0.
  p.AddByte(var::kTerrainHalfNodeSize, static_cast<uint8_t>(Magnitude(a.Int(LV_TERRAIN_NODE_SIZE)) / 2));
  p.AddByte(var::kTerrainHeightCount, static_cast<uint8_t>(heightCount));
  p.AddByte(var::kTerrainTextureCount, static_cast<uint8_t>(textureCount));

  std::vector<uint8_t> heightOut, textureOut;
  // Entries are re-encoded in the world's width, chosen by its build numbers rather than by the
  // caller's encoding.
  const bool old = WorldIsOld(instance);
  for (int i = 0; i < heightCount; ++i) AppendHeight(heightOut, heights[i], old);
  for (int i = 0; i < textureCount; ++i) AppendTexture(textureOut, textures[i], old);
  p.AddData(var::kTerrainHeights, heightOut.data(), heightOut.size());
  p.AddData(var::kTerrainTextures, textureOut.data(), textureOut.size());
  engine.SendWorld(p);
  // Blocks until the MSG_TERRAIN_LOAD_NODE reply and reports through
  // LV_CALLBACK_TERRAIN_LOAD_NODE.
  return FinishWorldReply(instance, engine, LV_CALLBACK_TERRAIN_LOAD_NODE, MSG_TERRAIN_LOAD_NODE);
}

int SetTerrain(CLVSDK &instance, CSessionEngine &engine, int x, int z, int count, int texture, const void *heights) {
  // May store 1 into LV_TERRAIN_VERSION_NEEDED as a side effect when it was 0.
  const int encoding = CallerEncoding(instance);
  if (encoding == 0) return LV_RC_INVALID_ARGUMENT;
  // The heights buffer must hold count entries in the caller's encoding: count × 2 bytes for
  // encoding 1 and count × 4 for encoding 2.
  if (count < 1 || count > kMaxSetCount || heights == nullptr) return LV_RC_INVALID_ARGUMENT;
  const bool old = WorldIsOld(instance);

  CLVPacket p(MSG_TERRAIN_SET);
  p.AddInt(var::kTerrainSetX, x);
  p.AddInt(var::kTerrainSetZ, z);
  p.AddInt(var::kTerrainHeightCount, count);
  int sentTexture = texture;
  // The texture is translated only when the caller's encoding and the world's age disagree. A new
  // caller on an old world is narrowed; an old caller on a new world is widened; matching pairs
  // pass the value through.
  if (encoding == kOldEncoding && !old)
    sentTexture = TextureOldToNew(static_cast<uint8_t>(texture));
  else if (encoding == kNewEncoding && old)
    sentTexture = TextureNewToOld(static_cast<uint16_t>(texture));
  p.AddInt(var::kTerrainTextures, sentTexture);

  const auto *in = static_cast<const uint8_t *>(heights);
  std::vector<uint8_t> out;
  // The reservation allows 2 bytes per height for old worlds and 4 for new ones.
  out.reserve(static_cast<size_t>(count) * (old ? 2 : 4));
  for (int i = 0; i < count; ++i) {
    // Caller heights are read little-endian. With encoding 1 each 2-byte signed value is first
    // converted to the new range. AppendHeight then writes every value in the world's width.
    const int32_t value = encoding == kOldEncoding ? HeightOldToNew(static_cast<int16_t>(ReadLE16(in + 2 * i)))
                                                   : static_cast<int32_t>(ReadLE32(in + 4 * i));
    AppendHeight(out, value, old);
  }
  p.AddData(var::kTerrainHeights, out.data(), out.size());
  engine.SendWorld(p);
  return FinishWorldReply(instance, engine, LV_CALLBACK_TERRAIN_SET, MSG_TERRAIN_SET);
}

}  // namespace

extern "C" {

LV_API int lv_terrain_query(int page_x, int page_z, int sequence) {
  // A notice, not a request: it sends page coordinates and the sequence and returns without
  // waiting for a reply.
  return WorldNotice(MSG_TERRAIN_QUERY, [&](CLVPacket &p, CLVSDK &) {
    p.AddInt(var::kTerrainPageX, page_x);
    p.AddInt(var::kTerrainPageZ, page_z);
    p.AddInt(var::kTerrainSequence, sequence);
  });
}

LV_API int lv_terrain_next(void) {
  // The reply arrives as the same message type that was sent.
  return WorldRequest(MSG_TERRAIN_NEXT, LV_CALLBACK_TERRAIN_NEXT_RESULT, MSG_TERRAIN_NEXT,
                      [](CLVPacket &p, CLVSDK &instance) {
                        const CAttributeStore &a = instance.attributes;
                        AddIntAttribute(p, var::kTerrainPageX, instance, LV_TERRAIN_PAGE_X);
                        AddIntAttribute(p, var::kTerrainPageZ, instance, LV_TERRAIN_PAGE_Z);
                        p.AddByte(var::kTerrainNodeX, Magnitude(a.Int(LV_TERRAIN_NODE_X)));
                        p.AddByte(var::kTerrainNodeZ, Magnitude(a.Int(LV_TERRAIN_NODE_Z)));
                        p.AddByte(var::kTerrainHalfNodeSize, Magnitude(a.Int(LV_TERRAIN_NODE_SIZE)));
                      });
}

LV_API int lv_terrain_load_node(void) {
  // Loading needs a world connection; without one, nothing is decoded or sent.
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    return LoadNode(instance, engine);
  });
}

LV_API int lv_terrain_set(int x, int z, int count, int texture, const void *heights) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    return SetTerrain(instance, engine, x, z, count, texture, heights);
  });
}

LV_API int lv_terrain_delete_all(void) {
  // The builder is empty: the message type alone carries the request.
  return WorldRequest(MSG_TERRAIN_DELETE_ALL, LV_CALLBACK_TERRAIN_DELETE_ALL, MSG_TERRAIN_DELETE_ALL,
                      [](CLVPacket &, CLVSDK &) {});
}

}  // extern "C"
