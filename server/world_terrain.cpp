// Terrain: a height and a texture per point, stored by 8 x 8 point nodes in
// 128 x 128 point pages. Only nodes somebody has set exist; every other
// point is height 0, texture 0. Kept in the new encoding; old worlds (build
// below 73) speak the old one on the wire.
#include <cstdlib>
#include <cstring>

#include "lv.h"
#include "rules/terrain_codec.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Points run from -1048576 to 1048576 on each axis, both ends included.
constexpr int64_t kTerrainLimit = 1 << 20;  // |x| and |z| of a point
constexpr int kPagePoints = 128;
constexpr int kNodePoints = 8;
// 64 points a node; a page holds 16 x 16 = 256 nodes.
constexpr int kNodeEntries = kNodePoints * kNodePoints;
// Most points one TerrainSet may change.
constexpr int kMaxSetCount = 1024;
// About 25 MB of terrain in memory; beyond it changes that add nodes fail.
constexpr int32_t kMaxTerrainNodes = 1 << 16;

// Rounds toward negative infinity: FloorDiv(-1, 128) = -1, FloorDiv(-128, 128) = -1,
// FloorDiv(-129, 128) = -2. Negating in 64 bits keeps INT32_MIN from overflowing.
int32_t FloorDiv(int32_t v, int32_t n) { return v >= 0 ? v / n : -((-static_cast<int64_t>(v) + n - 1) / n); }

// Node index inside its page, in node order: rows of 16 nodes along x.
int NodeIndex(int local_x, int local_z) { return (local_z / kNodePoints) * 16 + local_x / kNodePoints; }
// Inverse of NodeIndex for the node's corner: index 130 gives x offset 16 and z offset 64.
int NodeOffsetX(int index) { return (index % 16) * kNodePoints; }
int NodeOffsetZ(int index) { return (index / 16) * kNodePoints; }

// A count or offset the client may send as a byte or an int; -1 when absent.
int32_t SmallVar(const lv::CLVPacket &p, uint16_t id) {
  // An int is taken before a byte, and -1 marks a missing value, which every caller rejects.
  if (p.Find(id, lv::VAR_INT)) return p.GetInt(id);
  if (p.Find(id, lv::VAR_BYTE)) return p.GetByte(id);
  return -1;
}

bool InRange(int64_t v) { return v >= -kTerrainLimit && v <= kTerrainLimit; }

// Blocks as vectors, decoded by the shared codec.
bool DecodeHeights(const std::vector<uint8_t> &d, size_t n, std::vector<int32_t> *out) {
  // Zero-fills n entries first, so the output has n entries even if decoding fails part way.
  out->assign(n, 0);
  return lv::DecodeHeights(d.data(), d.size(), n, out->data());
}
bool DecodeTextures(const std::vector<uint8_t> &d, size_t n, std::vector<uint16_t> *out) {
  out->assign(n, 0);
  return lv::DecodeTextures(d.data(), d.size(), n, out->data());
}

}  // namespace

int32_t World::terrain_nodes() const { return terrain_node_count_; }

// Decides which wire encoding this world's clients use for terrain and textures.
bool World::OldWorld() const { return std::atoi(Setting(LV_WORLD_BUILD_NUMBER).c_str()) < 73; }

void World::LoadTerrain() {
  // Everything is cleared first, so a reload never counts a node twice.
  terrain_.clear();
  terrain_node_count_ = 0;
  for (const Store::TerrainNode &r : server_.store().LoadTerrain(cfg_.name)) {
    // Rows this server did not write are skipped rather than trusted.
    if (r.heights.size() != kNodeEntries * 4 || r.textures.size() != kNodeEntries * 2) continue;
    // Rows must sit on node corners; others are skipped.
    if (r.x % kNodePoints != 0 || r.z % kNodePoints != 0) continue;
    // Example: r.x = -8 falls in page -1 at local x 120, which is node column 15.
    const int32_t px = FloorDiv(r.x, kPagePoints), pz = FloorDiv(r.z, kPagePoints);
    TerrainNode &n = terrain_[{px, pz}][NodeIndex(r.x - px * kPagePoints, r.z - pz * kPagePoints)];
    for (int i = 0; i < kNodeEntries; ++i) {
      // Stored little-endian, in the same order as the heights and textures arrays.
      n.heights[i] = static_cast<int32_t>(lv::ReadLE32(&r.heights[4 * i]));
      n.textures[i] = lv::ReadLE16(&r.textures[2 * i]);
    }
    ++terrain_node_count_;
  }
}

// Stores the changed nodes in one transaction and only then takes them in.
int World::CommitTerrain(Avatar &a, const std::map<std::pair<CellKey, int>, TerrainNode> &changed) {
  // New nodes are counted before anything changes, so an over-limit request alters neither store
  // nor memory.
  int32_t added = 0;
  for (const auto &[key, n] : changed) {
    auto page = terrain_.find(key.first);
    added += page == terrain_.end() || !page->second.count(key.second);
  }
  // 65536 nodes of 64 four-byte heights and 64 two-byte textures come to about 25 MB.
  if (terrain_node_count_ + added > kMaxTerrainNodes) {
    server_.log().Note(a.conn ? a.conn->id : 0, "terrain refused: node limit reached");
    return LV_RC_UNABLE_TO_UPDATE_TERRAIN;
  }
  std::vector<Store::TerrainNode> rows;
  for (const auto &[key, n] : changed) {
    Store::TerrainNode r;
    r.x = key.first.first * kPagePoints + NodeOffsetX(key.second);
    r.z = key.first.second * kPagePoints + NodeOffsetZ(key.second);
    for (int i = 0; i < kNodeEntries; ++i) {
      // Rows are always stored in the new encoding, whatever build the world reports.
      lv::AppendHeight(r.heights, n.heights[i], false);
      lv::AppendTexture(r.textures, n.textures[i], false);
    }
    rows.push_back(std::move(r));
  }
  // Memory is updated only after the store accepts the whole set, so a failed write leaves the
  // world as it was.
  if (!server_.store().PutTerrainNodes(cfg_.name, rows)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    return LV_RC_UNABLE_TO_UPDATE_TERRAIN;
  }
  for (const auto &[key, n] : changed) terrain_[key.first][key.second] = n;
  terrain_node_count_ += added;
  std::vector<CellKey> pages;
  // The map orders entries by page first, so each page's nodes are adjacent. Comparing with the
  // last page pushed is enough to list each page once.
  for (const auto &[key, n] : changed)
    if (pages.empty() || pages.back() != key.first) pages.push_back(key.first);
  TerrainChanged(a, pages);
  return 0;
}

void World::TerrainChanged(Avatar &a, const std::vector<CellKey> &pages) {
  // One change notice goes out per changed page.
  for (const CellKey &page : pages) {
    lv::CLVPacket m(MSG_TERRAIN_CHANGED);
    m.AddInt(var::kTerrainPageX, page.first);
    m.AddInt(var::kTerrainPageZ, page.second);
    Broadcast(m, &a);
  }
}

void World::TerrainSet(Avatar &a, const lv::CLVPacket &p) {
  auto rc = [&]() -> int {
    // Caretakers always pass; anyone else needs the terrain right.
    if (!Caretaker(a.citizen) && !Has(kTerrainR, a.citizen)) return LV_RC_UNAUTHORIZED;
    const int32_t x = p.GetInt(var::kTerrainSetX), z = p.GetInt(var::kTerrainSetZ);
    // A run of count points goes along x from (x, z), all with the texture given below.
    const int32_t count = SmallVar(p, var::kTerrainHeightCount);
    if (count < 1 || count > kMaxSetCount) return LV_RC_INVALID_ARGUMENT;
    std::vector<uint8_t> data;
    std::vector<int32_t> heights;
    if (!p.GetData(var::kTerrainHeights, &data) || !DecodeHeights(data, static_cast<size_t>(count), &heights))
      return LV_RC_INVALID_ARGUMENT;
    const int32_t texture = SmallVar(p, var::kTerrainTextures);
    const bool old = OldWorld();
    // Old worlds take textures up to 0xFF and convert them to the new encoding; others take up to
    // 0xFFFF.
    if (texture < 0 || texture > (old ? 0xFF : 0xFFFF)) return LV_RC_INVALID_ARGUMENT;
    const uint16_t tex = old ? lv::TextureOldToNew(static_cast<uint8_t>(texture)) : static_cast<uint16_t>(texture);
    // Checked in 64 bits, so x + count - 1 cannot overflow.
    if (!InRange(x) || !InRange(z) || !InRange(static_cast<int64_t>(x) + count - 1)) return LV_RC_TERRAIN_OUT_OF_RANGE;

    std::map<std::pair<CellKey, int>, TerrainNode> changed;
    for (int32_t i = 0; i < count; ++i) {
      // A run may cross nodes and pages. With x = 125 and count 10, points 125..127 fall in page
      // 0, node column 15, and points 128..134 fall in page 1, node column 0.
      const int32_t px = x + i;
      const CellKey page{FloorDiv(px, kPagePoints), FloorDiv(z, kPagePoints)};
      const int lx = px - page.first * kPagePoints, lz = z - page.second * kPagePoints;
      const std::pair<CellKey, int> key{page, NodeIndex(lx, lz)};
      auto it = changed.find(key);
      if (it == changed.end()) {
        // A node is first copied from terrain_, so points outside the run keep their old values.
        TerrainNode start;
        auto pg = terrain_.find(page);
        if (pg != terrain_.end()) {
          auto n = pg->second.find(key.second);
          if (n != pg->second.end()) start = n->second;
        }
        it = changed.emplace(key, start).first;
      }
      // Point inside the node, row-major along x: lx = 20 and lz = 70 give (70 % 8) * 8 + 20 % 8 =
      // 52.
      const int entry = (lz % kNodePoints) * kNodePoints + lx % kNodePoints;
      it->second.heights[entry] = heights[static_cast<size_t>(i)];
      it->second.textures[entry] = tex;
    }
    return CommitTerrain(a, changed);
  }();
  lv::CLVPacket r(MSG_TERRAIN_SET);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

void World::TerrainLoadNode(Avatar &a, const lv::CLVPacket &p) {
  auto rc = [&]() -> int {
    if (!Caretaker(a.citizen) && !Has(kTerrainR, a.citizen)) return LV_RC_UNAUTHORIZED;
    const int32_t px = p.GetInt(var::kTerrainPageX), pz = p.GetInt(var::kTerrainPageZ);
    const int32_t nx = SmallVar(p, var::kTerrainNodeX), nz = SmallVar(p, var::kTerrainNodeZ);
    for (int32_t off : {nx, nz})
      if (off < 0 || off > kPagePoints - kNodePoints || off % kNodePoints != 0) return LV_RC_INVALID_ARGUMENT;
    // Loads must state half the node size, which is 4.
    if (SmallVar(p, var::kTerrainHalfNodeSize) != kNodePoints / 2) return LV_RC_INVALID_ARGUMENT;
    const int32_t hc = SmallVar(p, var::kTerrainHeightCount), tc = SmallVar(p, var::kTerrainTextureCount);
    // A count of 1 fills all 64 points with one value; 64 gives each point its own.
    if ((hc != 1 && hc != kNodeEntries) || (tc != 1 && tc != kNodeEntries)) return LV_RC_INVALID_ARGUMENT;
    std::vector<uint8_t> hd, td;
    std::vector<int32_t> heights;
    std::vector<uint16_t> textures;
    if (!p.GetData(var::kTerrainHeights, &hd) || !DecodeHeights(hd, static_cast<size_t>(hc), &heights) ||
        !p.GetData(var::kTerrainTextures, &td) || !DecodeTextures(td, static_cast<size_t>(tc), &textures))
      return LV_RC_INVALID_ARGUMENT;
    // Every point of the node must lie in range.
    const int64_t cx = static_cast<int64_t>(px) * kPagePoints + nx, cz = static_cast<int64_t>(pz) * kPagePoints + nz;
    if (!InRange(cx) || !InRange(cz) || !InRange(cx + kNodePoints - 1) || !InRange(cz + kNodePoints - 1))
      return LV_RC_TERRAIN_OUT_OF_RANGE;
    TerrainNode n;
    for (int i = 0; i < kNodeEntries; ++i) {
      n.heights[i] = heights[hc == 1 ? 0 : static_cast<size_t>(i)];
      n.textures[i] = textures[tc == 1 ? 0 : static_cast<size_t>(i)];
    }
    // Replaces the whole node, whatever it held before.
    return CommitTerrain(a, {{{{px, pz}, NodeIndex(nx, nz)}, n}});
  }();
  lv::CLVPacket r(MSG_TERRAIN_LOAD_NODE);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

void World::SendTerrainNode(Avatar &a, CellKey page, int index, const TerrainNode &n) {
  lv::CLVPacket m(MSG_TERRAIN_DATA);
  m.AddInt(var::kTerrainPageX, page.first);
  m.AddInt(var::kTerrainPageZ, page.second);
  m.AddByte(var::kTerrainNodeX, static_cast<uint8_t>(NodeOffsetX(index)));
  m.AddByte(var::kTerrainNodeZ, static_cast<uint8_t>(NodeOffsetZ(index)));
  // Half the node size, the same field that TerrainLoadNode requires.
  m.AddByte(var::kTerrainHalfNodeSize, kNodePoints / 2);
  std::vector<uint8_t> heights, textures;
  // Old worlds get the old height and texture encoding; memory always holds the new one.
  const bool old = OldWorld();
  for (int i = 0; i < kNodeEntries; ++i) {
    lv::AppendHeight(heights, n.heights[i], old);
    lv::AppendTexture(textures, n.textures[i], old);
  }
  // Every height and texture of the node is sent, never a single fill value.
  m.AddByte(var::kTerrainAllHeights, 1);
  m.AddData(var::kTerrainHeights, heights.data(), heights.size());
  m.AddByte(var::kTerrainAllTextures, 1);
  m.AddData(var::kTerrainTextures, textures.data(), textures.size());
  server_.Send(a.conn, m);
}

void World::TerrainQuery(Avatar &a, const lv::CLVPacket &p) {
  const CellKey page{p.GetInt(var::kTerrainPageX), p.GetInt(var::kTerrainPageZ)};
  lv::CLVPacket b(MSG_TERRAIN_BEGIN);
  b.AddInt(var::kTerrainPageX, page.first);
  b.AddInt(var::kTerrainPageZ, page.second);
  server_.Send(a.conn, b);
  // At most 256 nodes a page, so one query is bounded.
  auto it = terrain_.find(page);
  if (it != terrain_.end())
    for (const auto &[index, n] : it->second) SendTerrainNode(a, page, index, n);
  lv::CLVPacket e(MSG_TERRAIN_END);
  e.AddByte(var::kTerrainComplete, 1);
  // The client's sequence number is echoed back.
  e.AddInt(var::kTerrainSequence, p.GetInt(var::kTerrainSequence));
  server_.Send(a.conn, e);
}

void World::TerrainNext(Avatar &a, const lv::CLVPacket &p) {
  const CellKey page{p.GetInt(var::kTerrainPageX), p.GetInt(var::kTerrainPageZ)};
  const int32_t nx = SmallVar(p, var::kTerrainNodeX), nz = SmallVar(p, var::kTerrainNodeZ);
  int rc = 0;
  for (int32_t off : {nx, nz})
    if (off < 0 || off > kPagePoints - kNodePoints || off % kNodePoints != 0) rc = LV_RC_INVALID_ARGUMENT;
  // Clients put the whole node size where a load carries half of it; nodes
  // here have one size, so the walk needs neither.
  bool complete = true;
  auto pg = terrain_.find(page);
  if (rc == 0 && pg != terrain_.end()) {
    // Returns the first stored node after the given one, so node 0 itself is never the answer of a
    // next. With offsets 0,0 and nodes 0, 5 and 9 stored, node 5 is sent with complete 0.
    auto it = pg->second.upper_bound(NodeIndex(nx, nz));
    if (it != pg->second.end()) {
      SendTerrainNode(a, page, it->first, it->second);
      // Complete is set when the node sent was the page's last, or when none was left.
      complete = std::next(it) == pg->second.end();
    }
  }
  lv::CLVPacket r(MSG_TERRAIN_NEXT);
  r.AddByte(var::kTerrainComplete, complete ? 1 : 0);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

// Caretakers only (the route says so).
void World::TerrainDeleteAll(Avatar &a, const lv::CLVPacket &) {
  int rc = 0;
  // The store is cleared first; memory is cleared only when that succeeds.
  if (!server_.store().DeleteTerrain(cfg_.name)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    rc = LV_RC_UNABLE_TO_UPDATE_TERRAIN;
  } else {
    terrain_.clear();
    terrain_node_count_ = 0;
  }
  lv::CLVPacket r(MSG_TERRAIN_DELETE_ALL);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
  // Only one change notice is sent, and it names page 0,0.
  if (rc == 0) TerrainChanged(a, {CellKey{0, 0}});
}

}  // namespace lvs
