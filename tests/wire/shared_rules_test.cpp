// The rules the library and lvserver share, as tables: rights lists, cells
// and sectors, and terrain blocks. The cases are those where separate
// implementations are easy to get wrong: tabs, ranges, negatives and
// overflow in rights texts; single-precision cells far out and at the 16-bit
// edges; blocks of either terrain encoding told apart by their length.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rules/cells.h"
#include "rules/rights.h"
#include "rules/terrain_codec.h"

namespace {

using lv::CRightsList;

TEST(SharedRights, ParsingAndEvaluation) {
  const struct {
    const char *text;
    int citizen;
    bool granted;
  } cases[] = {
      // Only commas and blanks separate: a tab makes its token bad.
      {"5\t6", 5, false},
      {"5\t6", 6, false},
      {"5\t6, 7", 7, true},
      {"5 ,6", 6, true},
      // Ranges and denials, in list order.
      {"1~100, -50", 50, false},
      {"1~100, -50", 51, true},
      {"-3~7, 1~9", 5, false},
      {"1~9, -3~-7", 8, true},
      {"0~5", 3, false},
      {"-7~-3", 5, false},
      {"5~", 5, true},
      {"~5", 5, false},
      {"5-9", 5, true},   // the number ends at the minus
      {"5-9", 9, false},
      {"--5", 5, false},
      // Numbers beyond an int are pinned to its range, never wrapped.
      {"3000000000", INT_MAX, true},
      {"1~3000000000", INT_MAX, true},
      {"1~3000000000", 2000000000, true},
      {"99999999999999999999", INT_MAX, true},
      {"1~100, -3000000000", INT_MAX, false},
      {"-3000000000", 5, false},
  };
  for (const auto &c : cases) {
    const CRightsList list(c.text);
    EXPECT_EQ(list.Grants(c.citizen, CRightsList::kBuild), c.granted) << '"' << c.text << "\" / " << c.citizen;
  }
}

TEST(SharedRights, CitizenOneAndTheSpecialLists) {
  const struct {
    const char *text;
    int kind;
    bool granted;
  } cases[] = {
      {"", CRightsList::kScratch, true},       {"", CRightsList::kBuild, true},
      {"-1", CRightsList::kEnter, true},       {"", CRightsList::kPublicSpeaker, false},
      {"1", CRightsList::kPublicSpeaker, true}, {"", CRightsList::kVoip, false},
      {"9", CRightsList::kVoip, true},         {"*", CRightsList::kVoip, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CRightsList(c.text).Grants(1, c.kind), c.granted) << '"' << c.text << "\" kind " << c.kind;
}

TEST(SharedRights, OnlyTheFirst767BytesCount) {
  std::string text(762, ' ');
  text += "5 6 77";  // "77" straddles the cut and reads as 7
  const CRightsList list(text);
  EXPECT_TRUE(list.Grants(5, CRightsList::kBuild));
  EXPECT_TRUE(list.Grants(7, CRightsList::kBuild));
  EXPECT_FALSE(list.Grants(77, CRightsList::kBuild));
  EXPECT_EQ(list.Normalised(), "5 6 7");
  EXPECT_FALSE(CRightsList(std::string(800, ' ') + "*").HasEveryone());
}

TEST(SharedCells, CoordinatesBecomeCellsAsClientsComputeThem) {
  const struct {
    int coordinate;
    int cell;
  } cases[] = {
      {0, 0},
      {999, 0},
      {1000, 1},
      {-1, -1},
      {-1000, -1},
      {-1001, -2},
      // Single precision: far out the cell is not the exact quotient.
      {10772999, 10772},
      {10773000, 10773},
      {10773999, 10774},
      {-10773999, -10774},
      {-10774000, -10775},
      {-10774001, -10775},
      {12345678, 12345},
      {-12345678, -12346},
      // The result is reduced to 16 bits.
      {32766999, 32767},
      {32767999, -32768},
      {32768000, -32768},
      {-32768000, 32767},
      {-32769000, 32766},
      {INT_MAX, -15205},
      {INT_MIN, 15204},
  };
  for (const auto &c : cases) EXPECT_EQ(lv::CellOfCoordinate(c.coordinate), c.cell) << c.coordinate;
}

TEST(SharedCells, SectorsHoldEightCellsCentredOnZero) {
  const struct {
    int cell;
    int sector;
  } cases[] = {{-4, 0}, {-5, -1}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {-12, -1}, {-13, -2},
               {32767, 4096}, {-32768, -4096}};
  for (const auto &c : cases) EXPECT_EQ(lv::SectorOfCell(c.cell), c.sector) << c.cell;
}

TEST(SharedTerrain, BlocksAreReadInTheEncodingTheirLengthShows) {
  // Old heights -2 and 40 (16 bits), then the same as new ones (32 bits).
  const std::vector<uint8_t> old_heights = {0xFE, 0xFF, 40, 0};
  const std::vector<uint8_t> new_heights = {0xFE, 0xFF, 0xFF, 0xFF, 0x40, 0x9C, 0, 0};
  int32_t h[2] = {};
  ASSERT_TRUE(lv::DecodeHeights(old_heights.data(), old_heights.size(), 2, h));
  EXPECT_EQ(h[0], -2);
  EXPECT_EQ(h[1], 40);
  ASSERT_TRUE(lv::DecodeHeights(new_heights.data(), new_heights.size(), 2, h));
  EXPECT_EQ(h[0], -2);
  EXPECT_EQ(h[1], 40000);
  EXPECT_FALSE(lv::DecodeHeights(new_heights.data(), 6, 2, h));
  EXPECT_FALSE(lv::DecodeHeights(new_heights.data(), 0, 0, h));

  // One texture: a byte is old (texture 5, rotation 1), two bytes are new.
  const uint8_t old_texture[] = {0x45};
  const uint8_t new_texture[] = {0x05, 0x40};
  uint16_t t = 0;
  ASSERT_TRUE(lv::DecodeTextures(old_texture, 1, 1, &t));
  EXPECT_EQ(t, 0x4005);
  ASSERT_TRUE(lv::DecodeTextures(new_texture, 2, 1, &t));
  EXPECT_EQ(t, 0x4005);
  EXPECT_FALSE(lv::DecodeTextures(new_texture, 2, 3, &t));
}

TEST(SharedTerrain, BlocksAreWrittenInTheWorldsEncoding) {
  const struct {
    int32_t height;
    uint16_t texture;
    std::vector<uint8_t> old_height, old_texture, new_height, new_texture;
  } cases[] = {
      {40000, 0x4005, {0xFE, 0x7F}, {0x45}, {0x40, 0x9C, 0, 0}, {0x05, 0x40}},
      {-40000, 70, {0x01, 0x80}, {0}, {0xC0, 0x63, 0xFF, 0xFF}, {70, 0}},
      {-5, 0xFFFE, {0xFB, 0xFF}, {254}, {0xFB, 0xFF, 0xFF, 0xFF}, {0xFE, 0xFF}},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> oh, ot, nh, nt;
    lv::AppendHeight(oh, c.height, true);
    lv::AppendTexture(ot, c.texture, true);
    lv::AppendHeight(nh, c.height, false);
    lv::AppendTexture(nt, c.texture, false);
    EXPECT_EQ(oh, c.old_height) << c.height;
    EXPECT_EQ(ot, c.old_texture) << c.texture;
    EXPECT_EQ(nh, c.new_height) << c.height;
    EXPECT_EQ(nt, c.new_texture) << c.texture;
  }
}

}  // namespace
