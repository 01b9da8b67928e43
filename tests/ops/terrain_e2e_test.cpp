// Terrain end to end: writing heights and textures in either encoding, to a
// world that understands the new one (Beta) and one that knows only the old
// one (Relic), and reading pages back.
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ops_fixture.h"

using namespace lvops;
using lvtest::PumpUntil;

namespace {

// Raw height and texture bytes delivered for one node, in whatever encoding the query asked for;
// their sizes are checked before the bytes are read.
struct Node {
  std::vector<uint8_t> heights, textures;
};
// A node reported twice in one page replaces the earlier entry, and QueryPage clears the map
// before each query.
std::map<std::pair<int, int>, Node> g_nodes;  // by node offset within the page
bool g_pageEnded = false;
bool g_attributesSeen = false;
int g_endSequence = 0;

// A null pointer from lv_data gives an empty vector, so a missing block shows up as size 0 in the
// size checks instead of being read.
std::vector<uint8_t> DataOf(int attribute) {
  int length = 0;
  const auto *bytes = static_cast<const uint8_t *>(lv_data(attribute, &length));
  return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
}

// Reads the node offsets and both blocks from the attributes as they stand when the data event
// fires, once for each node of the queried page.
void OnTerrainData() {
  g_nodes[{lv_int(LV_TERRAIN_NODE_X), lv_int(LV_TERRAIN_NODE_Z)}] = {DataOf(LV_TERRAIN_NODE_HEIGHTS),
                                                                      DataOf(LV_TERRAIN_NODE_TEXTURES)};
}
void OnWorldAttributes() { g_attributesSeen = true; }
// Keeps the sequence carried by the end event so QueryPage can compare it with the one it sent.
void OnTerrainEnd() {
  g_pageEnded = true;
  g_endSequence = lv_int(LV_TERRAIN_SEQUENCE);
}

// Four bytes per height in host byte order, so element i starts at byte 4*i; for example, element
// 2 covers bytes 8 to 11. There is no bounds check here.
int32_t NewHeight(const Node &n, int i) {
  int32_t v;
  std::memcpy(&v, n.heights.data() + 4 * i, 4);
  return v;
}
// Two bytes per height, so element i starts at byte 2*i.
int16_t OldHeight(const Node &n, int i) {
  int16_t v;
  std::memcpy(&v, n.heights.data() + 2 * i, 2);
  return v;
}
// Two little-endian bytes per texture: the bytes 0x05 and 0x40 give 0x4005.
uint16_t NewTexture(const Node &n, int i) { return static_cast<uint16_t>(n.textures[2 * i] | (n.textures[2 * i + 1] << 8)); }

class Terrain : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // These handlers fill g_nodes and g_pageEnded, which QueryPage waits on and the tests read.
    lv_event_set(LV_EVENT_TERRAIN_DATA, OnTerrainData);
    lv_event_set(LV_EVENT_TERRAIN_END, OnTerrainEnd);
  }
  void TearDown() override {
    // Leave nothing behind for the next test.
    lv_terrain_delete_all();
    OpsTest::TearDown();
  }

  // Asks for one page and waits for its end.
  void QueryPage(int pageX, int pageZ, int sequence = 7) {
    // Both are reset before the query, so nodes or an end flag left over from an earlier query
    // cannot satisfy the wait or the checks.
    g_nodes.clear();
    g_pageEnded = false;
    // A fatal assertion here returns only from QueryPage, not from the test, so the caller's later
    // checks still run against whatever was gathered.
    ASSERT_EQ(lv_terrain_query(pageX, pageZ, sequence), 0);
    ASSERT_TRUE(PumpUntil([] { return g_pageEnded; }));
    EXPECT_EQ(g_endSequence, sequence);
  }
};

}  // namespace

TEST_F(Terrain, HeightsAndTexturesComeBackInTheCallersEncoding) {
  Enter(2, "Digger");
  // Version 2 selects the new encoding for both writing and reading until it is set to 1 further
  // down.
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  const int32_t heights[] = {100, -40000, 40000};
  ASSERT_EQ(lv_terrain_set(8, 16, 3, 0x4005, heights), 0);
  // The cell at x 11 lies three cells along in the same node as x 8, which is why its texture is
  // read back as index 3 of node (8,16).
  ASSERT_EQ(lv_terrain_set(11, 16, 1, 0xFFFE, heights), 0);  // a hole

  QueryPage(0, 0);
  ASSERT_EQ(g_nodes.count({8, 16}), 1u);
  const Node &node = g_nodes[{8, 16}];
  // 64 heights of four bytes each make 256 bytes, and 64 textures of two bytes make 128.
  ASSERT_EQ(node.heights.size(), 256u);
  ASSERT_EQ(node.textures.size(), 128u);
  EXPECT_EQ(NewHeight(node, 0), 100);
  EXPECT_EQ(NewHeight(node, 1), -40000);
  EXPECT_EQ(NewHeight(node, 2), 40000);
  EXPECT_EQ(NewTexture(node, 0), 0x4005);
  EXPECT_EQ(NewTexture(node, 3), 0xFFFE);

  // The same page read by a caller of the old encoding.
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 1), 0);
  QueryPage(0, 0);
  const Node &old = g_nodes[{8, 16}];
  // In the old encoding the same 64 cells take two bytes per height and one byte per texture.
  ASSERT_EQ(old.heights.size(), 128u);
  ASSERT_EQ(old.textures.size(), 64u);
  // Heights outside the old range are clamped: -40000 comes back as -32767 and 40000 as 32766.
  EXPECT_EQ(OldHeight(old, 1), -32767);
  EXPECT_EQ(OldHeight(old, 2), 32766);
  // With one byte per cell, 0x4005 arrives as 0x45 and 0xFFFE as 254.
  EXPECT_EQ(old.textures[0], 0x45);
  EXPECT_EQ(old.textures[3], 254);
}

TEST_F(Terrain, AnOldWorldReceivesClampedHeightsAndOldTextures) {
  Enter(2, "Relicker", "Relic");
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  const int32_t heights[] = {40000, -40000};
  ASSERT_EQ(lv_terrain_set(0, 0, 2, 0x4005, heights), 0);
  const int32_t one[] = {5};
  ASSERT_EQ(lv_terrain_set(2, 0, 1, 70, one), 0);  // texture 70 does not fit the old encoding
  // The server log records the raw fields sent to the world, which shows what the old world
  // actually received.
  const std::string log = server_->Log();
  EXPECT_NE(log.find("154=x4:fe7f0180"), std::string::npos);  // 32766, -32767 as 16-bit values
  EXPECT_NE(log.find("165=69"), std::string::npos);           // 0x45

  // Read back in the new encoding, the clamped heights return widened to 32 bits, and texture 70,
  // which the old world could not take, reads as 0.
  QueryPage(0, 0);
  const Node &node = g_nodes[{0, 0}];
  ASSERT_EQ(node.heights.size(), 256u);
  EXPECT_EQ(NewHeight(node, 0), 32766);
  EXPECT_EQ(NewHeight(node, 1), -32767);
  EXPECT_EQ(NewTexture(node, 0), 0x4005);
  EXPECT_EQ(NewTexture(node, 2), 0);
}

TEST_F(Terrain, LoadNodeTakesEitherEncodingAndRefusesBadBlocks) {
  Enter(2, "Loader");
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  std::vector<int16_t> oldHeights(64);
  // The heights run from -300 to 330 in steps of 10, all within 16 bits, so the old-encoding input
  // should round-trip exactly.
  for (int i = 0; i < 64; ++i) oldHeights[i] = static_cast<int16_t>(i * 10 - 300);
  const uint8_t oldTexture = 0x45;
  lv_int_set(LV_TERRAIN_PAGE_X, 1);
  lv_int_set(LV_TERRAIN_PAGE_Z, 0);
  lv_int_set(LV_TERRAIN_NODE_X, 0);
  lv_int_set(LV_TERRAIN_NODE_Z, 8);
  lv_int_set(LV_TERRAIN_NODE_SIZE, 8);
  lv_int_set(LV_TERRAIN_NODE_HEIGHT_COUNT, 64);
  lv_int_set(LV_TERRAIN_NODE_TEXTURE_COUNT, 1);
  // 128 bytes for 64 heights means two bytes each, the old encoding, and a single texture byte
  // matches a texture count of 1.
  lv_data_set(LV_TERRAIN_NODE_HEIGHTS, oldHeights.data(), 128);
  lv_data_set(LV_TERRAIN_NODE_TEXTURES, &oldTexture, 1);
  ASSERT_EQ(lv_terrain_load_node(), 0);
  // Converted for a world of the new encoding.
  EXPECT_NE(server_->Log().find("154=x256:"), std::string::npos);
  // The single old texture byte is sent as the two-byte value that is read back as 0x4005 below.
  EXPECT_NE(server_->Log().find("165=x2:0540"), std::string::npos);

  QueryPage(1, 0);
  ASSERT_EQ(g_nodes.count({0, 8}), 1u);
  const Node &node = g_nodes[{0, 8}];
  for (int i : {0, 31, 63}) EXPECT_EQ(NewHeight(node, i), i * 10 - 300) << i;
  // With a texture count of 1, every cell of the node carries that one texture.
  for (int i : {0, 63}) EXPECT_EQ(NewTexture(node, i), 0x4005) << i;

  // Each case breaks one agreement between the counts and the byte lengths; for example, 100 bytes
  // is neither 64×2 nor 64×4.
  struct Case {
    const char *what;
    int heightCount, heightBytes, textureCount, textureBytes;
  } cases[] = {
      {"height count 32", 32, 64, 1, 1},
      {"heights fit neither encoding", 64, 100, 1, 1},
      {"one texture for 64", 64, 128, 64, 1},
      {"texture count 0", 64, 128, 0, 0},
  };
  // The zero-filled buffer is larger than any byte length the cases pass, so only the declared
  // lengths matter.
  std::vector<uint8_t> bytes(512, 0);
  for (const Case &c : cases) {
    lv_int_set(LV_TERRAIN_NODE_HEIGHT_COUNT, c.heightCount);
    lv_int_set(LV_TERRAIN_NODE_TEXTURE_COUNT, c.textureCount);
    lv_data_set(LV_TERRAIN_NODE_HEIGHTS, bytes.data(), c.heightBytes);
    lv_data_set(LV_TERRAIN_NODE_TEXTURES, bytes.data(), c.textureBytes);
    EXPECT_EQ(lv_terrain_load_node(), LV_RC_INVALID_ARGUMENT) << c.what;
  }
}

TEST_F(Terrain, CallerEncodingRulesOfTerrainSet) {
  Enter(2, "Setter");
  const int16_t heights[] = {12};
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 3), 0);
  // Version 3 is accepted by lv_int_set but refused by lv_terrain_set.
  EXPECT_EQ(lv_terrain_set(0, 0, 1, 0, heights), LV_RC_INVALID_ARGUMENT);
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 0), 0);
  // Version 0 is accepted, and it reads back as 1 afterwards, so it falls back to the old encoding
  // that these 16-bit heights use.
  EXPECT_EQ(lv_terrain_set(0, 0, 1, 0, heights), 0);
  EXPECT_EQ(lv_int(LV_TERRAIN_VERSION_NEEDED), 1);
  // A count of zero and a null height array are both refused.
  EXPECT_EQ(lv_terrain_set(0, 0, 0, 0, heights), LV_RC_INVALID_ARGUMENT);
  EXPECT_EQ(lv_terrain_set(0, 0, 1, 0, nullptr), LV_RC_INVALID_ARGUMENT);

  // The caller's choice survives the world describing itself again.
  lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, OnWorldAttributes);
  g_attributesSeen = false;
  ASSERT_EQ(lv_world_attributes_reset(), 0);
  // Waiting for the attributes event makes sure the world has described itself again before the
  // version is read.
  ASSERT_TRUE(PumpUntil([] { return g_attributesSeen; }));
  EXPECT_EQ(lv_int(LV_TERRAIN_VERSION_NEEDED), 1);
}

TEST_F(Terrain, NextWalksAPageAndDeleteAllEmptiesIt) {
  Enter(2, "Walker");
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  const int32_t heights[] = {1};
  ASSERT_EQ(lv_terrain_set(0, 0, 1, 0, heights), 0);
  ASSERT_EQ(lv_terrain_set(8, 0, 1, 0, heights), 0);

  g_nodes.clear();
  lv_int_set(LV_TERRAIN_PAGE_X, 0);
  lv_int_set(LV_TERRAIN_PAGE_Z, 0);
  lv_int_set(LV_TERRAIN_NODE_X, 0);
  lv_int_set(LV_TERRAIN_NODE_Z, 0);
  lv_int_set(LV_TERRAIN_NODE_SIZE, 8);
  // Starting from node (0,0) of size 8, next reports node (8,0) through the data handler, and with
  // only these two nodes written the walk is flagged complete.
  ASSERT_EQ(lv_terrain_next(), 0);
  EXPECT_EQ(g_nodes.count({8, 0}), 1u);
  EXPECT_EQ(lv_bool(LV_TERRAIN_COMPLETE), 1);

  ASSERT_EQ(lv_terrain_delete_all(), 0);
  // An empty page still ends with the end event, so QueryPage returns and the map stays empty.
  QueryPage(0, 0);
  EXPECT_TRUE(g_nodes.empty());
}

TEST_F(Terrain, DeleteAllIsForCaretakersOnly) {
  Enter(3, "Stranger");
  const int32_t heights[] = {1};
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  // Setting terrain succeeds for citizen 3, while deleting all terrain is refused.
  EXPECT_EQ(lv_terrain_set(0, 0, 1, 0, heights), 0);  // the world's terrain right is everybody's
  EXPECT_EQ(lv_terrain_delete_all(), LV_RC_UNAUTHORIZED);
  Enter(2, "Cleaner");  // current now: tidies up after the test
}
