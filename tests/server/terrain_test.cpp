// Terrain: set and load-node requests, queries and walking a page in both
// encodings, refusals, rights, delete-all and persistence across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Beta is a current world, Gamma an old one. Digger may change terrain in
// Beta without being a caretaker there.
const char *kConfig = R"(
[citizen 5]
name = Keeper
password = keeperpw

[citizen 6]
name = Plain
password = plainpw

[citizen 7]
name = Elder
password = elderpw

[citizen 8]
name = Digger
password = diggerpw

[world Beta]
caretakers = 5
terrain_right = 5, 8

[world Gamma]
caretakers = 7
build_number = 72
)";

// Four bytes per value, lowest first, so 40000 (0x9C40) becomes 40 9C 00 00; negative values go
// through their two's-complement bit pattern.
std::vector<uint8_t> Int32s(const std::vector<int32_t> &v) {
  std::vector<uint8_t> out;
  for (int32_t x : v)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * b)));
  return out;
}
// Two bytes per value, lowest first, keeping only the low 16 bits: -300 (0xFED4) becomes D4 FE,
// and anything outside the int16 range is cut without notice.
std::vector<uint8_t> Int16s(const std::vector<int32_t> &v) {
  std::vector<uint8_t> out;
  for (int32_t x : v) out.push_back(static_cast<uint8_t>(x & 0xFF)), out.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
  return out;
}

// One TERRAIN_DATA as received, heights and textures decoded from whichever
// encoding the sizes tell.
struct Node {
  int32_t page_x = 0, page_z = 0;
  int node_x = 0, node_z = 0;
  // Byte counts as received, so a test can tell which encoding the world used: 256 or 128 for
  // heights, 128 or 64 for textures.
  size_t height_bytes = 0, texture_bytes = 0;
  std::vector<int32_t> heights;
  std::vector<uint16_t> textures;  // as sent: new values, or old bytes
};

// Only 64 four-byte or 64 two-byte heights are decoded, and 64 two-byte or 64 one-byte textures;
// any other size leaves that vector empty, which the callers catch by asserting a size of 64.
Node ReadNode(const lv::CLVPacket &p) {
  Node n;
  n.page_x = p.GetInt(var::kTerrainPageX);
  n.page_z = p.GetInt(var::kTerrainPageZ);
  n.node_x = p.GetByte(var::kTerrainNodeX);
  n.node_z = p.GetByte(var::kTerrainNodeZ);
  // Every node is expected whole: half size 4 (8 by 8 entries, 8 per row, as the restart test
  // indexes them) with both the all-heights and all-textures flags set.
  EXPECT_EQ(p.GetByte(var::kTerrainHalfNodeSize), 4);
  EXPECT_EQ(p.GetByte(var::kTerrainAllHeights), 1);
  EXPECT_EQ(p.GetByte(var::kTerrainAllTextures), 1);
  std::vector<uint8_t> h, t;
  p.GetData(var::kTerrainHeights, &h);
  p.GetData(var::kTerrainTextures, &t);
  n.height_bytes = h.size();
  n.texture_bytes = t.size();
  // Four-byte heights are rebuilt lowest byte first; two-byte heights go through int16_t so they
  // are sign-extended, turning D4 FE back into -300.
  if (h.size() == 256)
    for (size_t i = 0; i < 64; ++i) {
      uint32_t v = 0;
      for (size_t b = 0; b < 4; ++b) v |= static_cast<uint32_t>(h[4 * i + b]) << (8 * b);
      n.heights.push_back(static_cast<int32_t>(v));
    }
  else if (h.size() == 128)
    for (size_t i = 0; i < 64; ++i) n.heights.push_back(static_cast<int16_t>(h[2 * i] | (h[2 * i + 1] << 8)));
  // One-byte textures are widened unchanged, so old-world values are compared as plain bytes such
  // as 254.
  if (t.size() == 128)
    for (size_t i = 0; i < 64; ++i) n.textures.push_back(static_cast<uint16_t>(t[2 * i] | (t[2 * i + 1] << 8)));
  else if (t.size() == 64)
    for (size_t i = 0; i < 64; ++i) n.textures.push_back(t[i]);
  return n;
}

// The reply's reason, with 0 as success in every test here; -1 when Wait saw no reply of that type
// in its default time or the connection ended.
int Reply(TestClient &c, uint16_t type) {
  auto r = c.Wait(type);
  return r ? r->GetInt(var::kReason) : -1;
}

// The defaults make a valid request: one point at (0, 0) with height 0 and texture 0. Braced lists
// in the tests fill x, z, count, texture and heights in that order. The count and the height bytes
// are set separately so tests can make them disagree, and one texture value goes with the whole
// run.
struct SetArgs {
  int32_t x = 0, z = 0;
  int32_t count = 1;
  int32_t texture = 0;
  std::vector<uint8_t> heights = Int32s({0});
  lv::CLVPacket Build() const {
    lv::CLVPacket p(MSG_TERRAIN_SET);
    p.AddInt(var::kTerrainSetX, x);
    p.AddInt(var::kTerrainSetZ, z);
    p.AddInt(var::kTerrainHeightCount, count);
    p.AddInt(var::kTerrainTextures, texture);
    p.AddData(var::kTerrainHeights, heights.data(), heights.size());
    return p;
  }
};

int Set(TestClient &c, const SetArgs &a) {
  lv::CLVPacket p = a.Build();
  c.Send(p);
  return Reply(c, MSG_TERRAIN_SET);
}

// The defaults target node (0, 0) of page (0, 0) with half size 4, one height 0 and two texture
// bytes 0. Braced lists fill page_x, page_z, node_x, node_z, half, the two counts, heights and
// textures in that order; node coordinates and counts travel as single bytes.
struct LoadArgs {
  int32_t page_x = 0, page_z = 0;
  int node_x = 0, node_z = 0, half = 4;
  int height_count = 1, texture_count = 1;
  std::vector<uint8_t> heights = Int32s({0});
  std::vector<uint8_t> textures = {0, 0};
  lv::CLVPacket Build() const {
    lv::CLVPacket p(MSG_TERRAIN_LOAD_NODE);
    p.AddInt(var::kTerrainPageX, page_x);
    p.AddInt(var::kTerrainPageZ, page_z);
    p.AddByte(var::kTerrainNodeX, static_cast<uint8_t>(node_x));
    p.AddByte(var::kTerrainNodeZ, static_cast<uint8_t>(node_z));
    p.AddByte(var::kTerrainHalfNodeSize, static_cast<uint8_t>(half));
    p.AddByte(var::kTerrainHeightCount, static_cast<uint8_t>(height_count));
    p.AddByte(var::kTerrainTextureCount, static_cast<uint8_t>(texture_count));
    p.AddData(var::kTerrainHeights, heights.data(), heights.size());
    p.AddData(var::kTerrainTextures, textures.data(), textures.size());
    return p;
  }
};

int Load(TestClient &c, const LoadArgs &a) {
  lv::CLVPacket p = a.Build();
  c.Send(p);
  return Reply(c, MSG_TERRAIN_LOAD_NODE);
}

// All stored nodes of a page, in the order the server sent them.
std::vector<Node> Query(TestClient &c, int32_t px, int32_t pz, int32_t sequence = 1) {
  // The sequence sent here must come back in the end packet.
  lv::CLVPacket q(MSG_TERRAIN_QUERY);
  q.AddInt(var::kTerrainPageX, px);
  q.AddInt(var::kTerrainPageZ, pz);
  q.AddInt(var::kTerrainSequence, sequence);
  c.Send(q);
  std::vector<Node> out;
  // The end is awaited first; because Wait searches the whole inbox, the begin and data packets
  // that came before it are already queued, so 1 ms waits are enough to collect them.
  auto end = c.Wait(MSG_TERRAIN_END);
  EXPECT_TRUE(end);
  if (!end) return out;
  EXPECT_EQ(end->GetByte(var::kTerrainComplete), 1);
  EXPECT_EQ(end->GetInt(var::kTerrainSequence), sequence);
  auto begin = c.Wait(MSG_TERRAIN_BEGIN, 1);
  EXPECT_TRUE(begin);
  if (begin) {
    EXPECT_EQ(begin->GetInt(var::kTerrainPageX), px);
    EXPECT_EQ(begin->GetInt(var::kTerrainPageZ), pz);
  }
  // Everything before the end has arrived already.
  while (auto d = c.Wait(MSG_TERRAIN_DATA, 1)) out.push_back(ReadNode(*d));
  return out;
}

// The pointer refers into nodes and is only valid while that vector lives; nullptr when no node at
// those coordinates came back.
const Node *FindNode(const std::vector<Node> &nodes, int nx, int nz) {
  for (const Node &n : nodes)
    if (n.node_x == nx && n.node_z == nz) return &n;
  return nullptr;
}

// Each test gets a fresh directory; the server sits behind a pointer so the restart test can
// destroy it and build another on the same data directory.
class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data");
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  TempDir dir_;
  std::unique_ptr<TestServer> server_;
};

// Beta sets no build_number and reports 132, Gamma is configured as 72; attribute 16 carries the
// number as a string.
TEST_F(TerrainTest, WorldsReportTheirBuildNumber) {
  Visitor beta, gamma;
  ASSERT_EQ(beta.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  ASSERT_EQ(gamma.Join(*server_, 7, "Elder", "elderpw", "Gamma"), 0);
  for (auto [v, expected] : {std::pair{&beta, "132"}, std::pair{&gamma, "72"}}) {
    auto attributes = v->world.Wait(MSG_ATTRIBUTES);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->GetString(16), expected);
  }
}

// Points set along +x come back in the nodes that hold them, in the world's
// encoding; the rest of a touched node reads as height 0, texture 0.
TEST_F(TerrainTest, SetThenQueryReadsBackInTheWorldsEncoding) {
  struct Case {
    const char *name;
    bool old_world;
    SetArgs set;
    int32_t page_x, page_z;
    int node_x, node_z, entry;  // where the first point lands
    int32_t height;             // as read back
    uint16_t texture;           // as read back, in the world's encoding
  };
  // Each point's entry is (z mod 8) * 8 + (x mod 8) inside the node holding it. For (130, 5): page
  // 1 along x (130 / 128), local x 2 in node 0, so entry 5 * 8 + 2 = 42. For (-1, -1): page (-1,
  // -1), local 127 in node 120, entry 7 * 8 + 7 = 63. For (9, 17): node (8, 16), entry 9.
  const Case cases[] = {
      {"new heights, rotated texture", false, {130, 5, 2, 0x4005, Int32s({40000, -70000})}, 1, 0, 0, 0, 42, 40000, 0x4005},
      {"old heights in a new world, hole", false, {-1, -1, 1, 0xFFFE, Int16s({-300})}, -1, -1, 120, 120, 63, -300, 0xFFFE},
      {"old world clamps a high point", true, {9, 17, 1, 254, Int32s({40000})}, 0, 0, 8, 16, 9, 32766, 254},
      {"old world, old texture and height", true, {0, 0, 1, 0x45, Int16s({-40})}, 0, 0, 0, 0, 0, -40, 0x45},
  };
  Visitor beta, gamma;
  ASSERT_EQ(beta.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  ASSERT_EQ(gamma.Join(*server_, 7, "Elder", "elderpw", "Gamma"), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The old-world cases write into Gamma, the others into Beta.
    TestClient &w = c.old_world ? gamma.world : beta.world;
    ASSERT_EQ(Set(w, c.set), 0);
    std::vector<Node> nodes = Query(w, c.page_x, c.page_z);
    const Node *n = FindNode(nodes, c.node_x, c.node_z);
    ASSERT_TRUE(n);
    // The world alone decides the encoding: the second case sends two-byte heights to Beta and
    // still reads back 256 height bytes.
    EXPECT_EQ(n->height_bytes, c.old_world ? 128u : 256u);
    EXPECT_EQ(n->texture_bytes, c.old_world ? 64u : 128u);
    ASSERT_EQ(n->heights.size(), 64u);
    ASSERT_EQ(n->textures.size(), 64u);
    EXPECT_EQ(n->heights[static_cast<size_t>(c.entry)], c.height);
    EXPECT_EQ(n->textures[static_cast<size_t>(c.entry)], c.texture);
    // The corner no point of this case lands on: 63 when the point is entry 0, otherwise entry 0.
    const size_t untouched = c.entry == 0 ? 63 : 0;
    EXPECT_EQ(n->heights[untouched], 0);
    EXPECT_EQ(n->textures[untouched], 0);
  }
  // A run past x = 127 goes on in the next page.
  ASSERT_EQ(Set(beta.world, {126, 0, 3, 7, Int32s({1, 2, 3})}), 0);
  // x = 126 and 127 fall in page 0, node 120, entries 6 and 7; x = 128 is local 0 of page 1, node
  // 0, entry 0, the node the first case also wrote.
  std::vector<Node> left = Query(beta.world, 0, 0), right = Query(beta.world, 1, 0);
  const Node *a = FindNode(left, 120, 0), *b = FindNode(right, 0, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->heights[6], 1);
  EXPECT_EQ(a->heights[7], 2);
  EXPECT_EQ(b->heights[0], 3);
  EXPECT_EQ(b->heights[42], 40000);  // (130, 5) from the first case
  EXPECT_EQ(b->heights[43], -70000);
}

TEST_F(TerrainTest, OthersHearOfEveryPageTouched) {
  Visitor keeper, plain;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  ASSERT_EQ(plain.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  // Two points at x = 127 and 128 on z = -1 straddle pages 0 and 1 along x, both in page -1 along
  // z, so Plain must hear of two pages.
  ASSERT_EQ(Set(keeper.world, {127, -1, 2, 1, Int32s({5, 6})}), 0);
  std::vector<std::pair<int32_t, int32_t>> pages;
  for (int i = 0; i < 2; ++i) {
    auto m = plain.world.Wait(MSG_TERRAIN_CHANGED);
    ASSERT_TRUE(m);
    pages.emplace_back(m->GetInt(var::kTerrainPageX), m->GetInt(var::kTerrainPageZ));
  }
  // Sorted because the test does not fix the order the notices come in.
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {1, -1}}));
}

TEST_F(TerrainTest, LoadNodeTakesOneOrSixtyFourValues) {
  std::vector<int32_t> ramp;
  std::vector<uint8_t> old_textures, new_textures;
  // All four cases use page (-2, 3) but different nodes, so the closing query finds four nodes.
  for (int i = 0; i < 64; ++i) {
    ramp.push_back(i * 10 - 300);
    old_textures.push_back(static_cast<uint8_t>(i | 0x80));  // texture i, rotation 2
    new_textures.push_back(static_cast<uint8_t>(i)), new_textures.push_back(0x40);
  }
  struct Case {
    const char *name;
    LoadArgs load;
    std::function<int32_t(int)> height;
    std::function<uint16_t(int)> texture;
  };
  // A single height or texture fills all 64 entries. The new texture bytes 03 80 read back, lowest
  // first, as 0x8003; the old byte 254 reads back in this new world as 0xFFFE, and the sixty-four
  // old bytes i | 0x80 as i + 0x8000.
  const Case cases[] = {
      {"one of each, new", {-2, 3, 16, 112, 4, 1, 1, Int32s({123456}), {0x03, 0x80}},
       [](int) { return 123456; }, [](int) { return uint16_t{0x8003}; }},
      {"one of each, old", {-2, 3, 24, 112, 4, 1, 1, Int16s({-7}), {254}},
       [](int) { return -7; }, [](int) { return uint16_t{0xFFFE}; }},
      {"sixty-four old heights and textures", {-2, 3, 0, 0, 4, 64, 64, Int16s(ramp), old_textures},
       [](int i) { return i * 10 - 300; }, [](int i) { return static_cast<uint16_t>(i + 0x8000); }},
      {"sixty-four new heights, new textures", {-2, 3, 120, 0, 4, 64, 64, Int32s(ramp), new_textures},
       [](int i) { return i * 10 - 300; }, [](int i) { return static_cast<uint16_t>(i + 0x4000); }},
  };
  Visitor keeper;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Load(keeper.world, c.load), 0);
    std::vector<Node> nodes = Query(keeper.world, -2, 3);
    const Node *n = FindNode(nodes, c.load.node_x, c.load.node_z);
    ASSERT_TRUE(n);
    ASSERT_EQ(n->heights.size(), 64u);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(n->heights[static_cast<size_t>(i)], c.height(i)) << "entry " << i;
      EXPECT_EQ(n->textures[static_cast<size_t>(i)], c.texture(i)) << "entry " << i;
    }
  }
  // Node order: rows along x, z outer.
  std::vector<Node> nodes = Query(keeper.world, -2, 3);
  std::vector<std::pair<int, int>> order;
  for (const Node &n : nodes) order.emplace_back(n.node_z, n.node_x);
  // Pairs are (z, x): z = 0 holds x = 0 and 120, z = 112 holds x = 16 and 24.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 120}, {112, 16}, {112, 24}}));
}

TEST_F(TerrainTest, MalformedRequestsAreRefused) {
  // 2^20, which is also 8192 pages of 128.
  const int32_t edge = 1 << 20;
  struct SetCase {
    const char *name;
    std::function<void(SetArgs &)> change;
    int rc;
  };
  // Each case changes one thing in a valid default request. Ten bytes of heights for three points
  // match neither 12 (four bytes each) nor 6 (two each); eight bytes for three points match
  // neither too. A set at x = edge, z = -edge is still accepted, while a run from edge - 1 over
  // three points reaches edge + 1 and is refused.
  const SetCase sets[] = {
      {"no points", [](SetArgs &a) { a.count = 0, a.heights.clear(); }, LV_RC_INVALID_ARGUMENT},
      {"too many points", [](SetArgs &a) { a.count = 1025, a.heights = Int32s(std::vector<int32_t>(1025)); }, LV_RC_INVALID_ARGUMENT},
      {"heights of neither size", [](SetArgs &a) { a.count = 3, a.heights.resize(10); }, LV_RC_INVALID_ARGUMENT},
      {"heights for fewer points", [](SetArgs &a) { a.count = 3, a.heights = Int32s({1, 2}); }, LV_RC_INVALID_ARGUMENT},
      {"texture beyond 16 bits", [](SetArgs &a) { a.texture = 0x10000; }, LV_RC_INVALID_ARGUMENT},
      {"run past the edge", [&](SetArgs &a) { a.x = edge - 1, a.count = 3, a.heights = Int32s({1, 2, 3}); }, LV_RC_TERRAIN_OUT_OF_RANGE},
      {"z past the edge", [&](SetArgs &a) { a.z = -edge - 1; }, LV_RC_TERRAIN_OUT_OF_RANGE},
      {"x far out", [](SetArgs &a) { a.x = INT32_MAX; }, LV_RC_TERRAIN_OUT_OF_RANGE},
      {"on the edge", [&](SetArgs &a) { a.x = edge, a.z = -edge; }, 0},
  };
  struct LoadCase {
    const char *name;
    std::function<void(LoadArgs &)> change;
    int rc;
  };
  // Node coordinates must be multiples of 8 below 128, the half size must be 4 and each count 1 or
  // 64; page x = 8192 is refused while -8192 is accepted.
  const LoadCase loads[] = {
      {"node between nodes", [](LoadArgs &a) { a.node_x = 4; }, LV_RC_INVALID_ARGUMENT},
      {"node outside the page", [](LoadArgs &a) { a.node_z = 128; }, LV_RC_INVALID_ARGUMENT},
      {"other node size", [](LoadArgs &a) { a.half = 8; }, LV_RC_INVALID_ARGUMENT},
      {"two heights", [](LoadArgs &a) { a.height_count = 2, a.heights = Int32s({1, 2}); }, LV_RC_INVALID_ARGUMENT},
      {"sixty-three textures", [](LoadArgs &a) { a.texture_count = 63, a.textures.resize(63); }, LV_RC_INVALID_ARGUMENT},
      {"heights of neither size", [](LoadArgs &a) { a.height_count = 64, a.heights.resize(100); }, LV_RC_INVALID_ARGUMENT},
      {"textures of neither size", [](LoadArgs &a) { a.textures.resize(3); }, LV_RC_INVALID_ARGUMENT},
      {"no textures", [](LoadArgs &a) { a.textures.clear(); }, LV_RC_INVALID_ARGUMENT},
      {"page past the edge", [](LoadArgs &a) { a.page_x = 8192; }, LV_RC_TERRAIN_OUT_OF_RANGE},
      {"last page inside", [](LoadArgs &a) { a.page_x = -8192; }, 0},
  };
  Visitor keeper;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  for (const SetCase &c : sets) {
    SetArgs a;
    c.change(a);
    EXPECT_EQ(Set(keeper.world, a), c.rc) << "set: " << c.name;
  }
  for (const LoadCase &c : loads) {
    LoadArgs a;
    c.change(a);
    EXPECT_EQ(Load(keeper.world, a), c.rc) << "load node: " << c.name;
  }
  // Refused requests stored nothing.
  EXPECT_TRUE(Query(keeper.world, 0, 0).empty());
  // Page 8191 sits next to the refused page 8192; the accepted edge set and the accepted load on
  // page -8192 land in neither page queried here.
  EXPECT_TRUE(Query(keeper.world, 8191, 0).empty());
}

TEST_F(TerrainTest, RightsDecideWhoChangesTerrain) {
  struct Case {
    int32_t citizen;
    const char *name, *password;
    int set, load, delete_all;
  };
  const Case cases[] = {
      {6, "Plain", "plainpw", LV_RC_UNAUTHORIZED, LV_RC_UNAUTHORIZED, LV_RC_UNAUTHORIZED},
      {8, "Digger", "diggerpw", 0, 0, LV_RC_UNAUTHORIZED},  // terrain right, no caretaker
      {5, "Keeper", "keeperpw", 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Visitor v;
    ASSERT_EQ(v.Join(*server_, c.citizen, c.name, c.password, "Beta"), 0);
    // Default requests: each is valid, so only rights decide the reply. Digger holds the terrain
    // right but is no caretaker, so it may set and load but not delete all.
    EXPECT_EQ(Set(v.world, {}), c.set);
    EXPECT_EQ(Load(v.world, {}), c.load);
    lv::CLVPacket d(MSG_TERRAIN_DELETE_ALL);
    v.world.Send(d);
    EXPECT_EQ(Reply(v.world, MSG_TERRAIN_DELETE_ALL), c.delete_all);
  }
}

TEST_F(TerrainTest, NextWalksThroughAPage) {
  Visitor keeper;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  // Pairs are (x, z), listed in the order the walk must return them: z outer, x inner.
  const std::vector<std::pair<int, int>> stored = {{8, 0}, {0, 16}, {120, 16}, {120, 120}};
  for (auto [x, z] : stored) {
    // Only page and node are set; the height written is x * 1000 + z so each returned node proves
    // which one it is.
    LoadArgs a{1, -1, x, z};
    a.heights = Int32s({x * 1000 + z});
    ASSERT_EQ(Load(keeper.world, a), 0);
  }
  // Walk from the page's first node (not stored) to the end.
  std::vector<std::pair<int, int>> walked;
  // Each request names the node last returned, and the reply brings the next stored node after it;
  // the walk starts at (0, 0), which is not stored, and its first answer is (8, 0).
  int x = 0, z = 0;
  for (int step = 0; step < 10; ++step) {
    lv::CLVPacket n(MSG_TERRAIN_NEXT);
    n.AddInt(var::kTerrainPageX, 1);
    n.AddInt(var::kTerrainPageZ, -1);
    n.AddByte(var::kTerrainNodeX, static_cast<uint8_t>(x));
    n.AddByte(var::kTerrainNodeZ, static_cast<uint8_t>(z));
    n.AddByte(var::kTerrainHalfNodeSize, 4);
    keeper.world.Send(n);
    auto r = keeper.world.Wait(MSG_TERRAIN_NEXT);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetInt(var::kReason), 0);
    auto d = keeper.world.Wait(MSG_TERRAIN_DATA, 1);
    // No data right after the reply means nothing lies past the node named; that reply must say
    // complete. The 10-step limit ends the loop if this never happens.
    if (!d) {
      EXPECT_EQ(r->GetByte(var::kTerrainComplete), 1);
      break;
    }
    Node node = ReadNode(*d);
    EXPECT_EQ(node.page_x, 1);
    EXPECT_EQ(node.page_z, -1);
    EXPECT_EQ(node.heights[0], node.node_x * 1000 + node.node_z);
    walked.emplace_back(node.node_x, node.node_z);
    x = node.node_x, z = node.node_z;
    // The reply that carries the last stored node already says complete.
    EXPECT_EQ(r->GetByte(var::kTerrainComplete), walked.size() == stored.size() ? 1 : 0);
  }
  EXPECT_EQ(walked, stored);
}

TEST_F(TerrainTest, DeleteAllEmptiesTheWorldAndTellsOthers) {
  Visitor keeper, plain;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  ASSERT_EQ(plain.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  // One point in page (0, 0), the other at (-300, 700) in page (-3, 5) (floor of -300 / 128 is -3,
  // 700 / 128 is 5).
  ASSERT_EQ(Set(keeper.world, {3, 3, 1, 1, Int32s({9})}), 0);
  ASSERT_EQ(Set(keeper.world, {-300, 700, 1, 1, Int32s({9})}), 0);
  ASSERT_EQ(Query(plain.world, 0, 0).size(), 1u);
  // Drops the notices of the two sets so the next wait sees only the one delete-all sends, which
  // names page (0, 0).
  plain.world.Discard(MSG_TERRAIN_CHANGED);
  lv::CLVPacket d(MSG_TERRAIN_DELETE_ALL);
  keeper.world.Send(d);
  EXPECT_EQ(Reply(keeper.world, MSG_TERRAIN_DELETE_ALL), 0);
  auto changed = plain.world.Wait(MSG_TERRAIN_CHANGED);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->GetInt(var::kTerrainPageX), 0);
  EXPECT_EQ(changed->GetInt(var::kTerrainPageZ), 0);
  EXPECT_TRUE(Query(plain.world, 0, 0).empty());
  EXPECT_TRUE(Query(plain.world, -3, 5).empty());
}

TEST_F(TerrainTest, TerrainSurvivesARestart) {
  const std::string data = dir_.path() + "/data";
  {
    Visitor keeper;
    ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
    // x = -5 is local 123 of page -1 (node 120, column 3) and z = 260 local 4 of page 2 (node 0,
    // row 4); the second point sits at column 4, and both take texture 0x4011.
    ASSERT_EQ(Set(keeper.world, {-5, 260, 2, 0x4011, Int32s({-123456, 99})}), 0);
    // One height 777 fills node (64, 64) of page (0, 0); texture bytes FE FF read back as 0xFFFE.
    ASSERT_EQ(Load(keeper.world, {0, 0, 64, 64, 4, 1, 1, Int32s({777}), {0xFE, 0xFF}}), 0);
  }
  // The inner scope has already closed the visitor's connections; the new server reads the same
  // data directory.
  server_.reset();
  server_ = std::make_unique<TestServer>(kConfig, data);
  ASSERT_TRUE(server_->started()) << server_->error();
  Visitor plain;
  ASSERT_EQ(plain.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  std::vector<Node> a = Query(plain.world, -1, 2), b = Query(plain.world, 0, 0);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].node_x, 120);
  EXPECT_EQ(a[0].node_z, 0);
  EXPECT_EQ(a[0].heights[4 * 8 + 3], -123456);  // x = -5: entry 3 of row 4
  EXPECT_EQ(a[0].heights[4 * 8 + 4], 99);
  EXPECT_EQ(a[0].textures[4 * 8 + 4], 0x4011);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].heights[63], 777);
  EXPECT_EQ(b[0].textures[0], 0xFFFE);
}

}  // namespace
}  // namespace lvs::test
