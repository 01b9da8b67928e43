// Rights lists and terrain encodings: pure rules, as tables.
#include <gtest/gtest.h>

#include "rules/rights.h"
#include "rules/terrain_codec.h"

using lv::CRightsList;

TEST(RightsList, Evaluation) {
  const struct {
    const char *text;
    int citizen;
    int kind;
    bool granted;
  } cases[] = {
      {"1~10", 5, CRightsList::kScratch, true},
      {"1~10, -5", 5, CRightsList::kScratch, false},  // the walk goes on after the grant
      {"*, -5", 5, CRightsList::kScratch, true},      // everyone comes first
      {"1~100, -50", 50, CRightsList::kBuild, false},
      {"1~100, -50", 51, CRightsList::kBuild, true},
      {"0", 0, CRightsList::kEnter, true},            // tourists
      {"0~5", 3, CRightsList::kEnter, false},         // dropped token
      {"-7~-3", 5, CRightsList::kEnter, false},       // dropped token grants nothing
      {"1~9, -3~7", 5, CRightsList::kEnter, false},
      {"1~9, -3~-7", 8, CRightsList::kEnter, true},
      {"", 1, CRightsList::kScratch, true},           // citizen 1 whatever the text
      {"", 1, CRightsList::kPublicSpeaker, false},    // except public speaker...
      {"", 1, CRightsList::kVoip, false},             // ...and voice without entries
      {"5", 1, CRightsList::kVoip, true},
      {"abc, 7", 7, CRightsList::kSpeak, true},       // bad tokens are skipped
      {"7", -7, CRightsList::kSpeak, false},
      {nullptr, 9, CRightsList::kSpeak, false},
  };
  for (const auto &c : cases) {
    CRightsList list;
    // A fresh list for every case, so no entries carry over from the previous text.
    list.Parse(c.text);
    EXPECT_EQ(list.Grants(c.citizen, c.kind), c.granted) << (c.text ? c.text : "(null)") << " / " << c.citizen;
  }
}

TEST(RightsList, NormalisedText) {
  const struct {
    const char *text;
    const char *normal;
  } cases[] = {{"1~100, -50", "1~100 -50"}, {"-3~7", "-3~7"}, {"-3~-7", "-3~7"},
               {"7 *,8", "* 7 8"},         {"0~5 x", ""},     {"", ""}};
  for (const auto &c : cases) {
    CRightsList list;
    list.Parse(c.text);
    EXPECT_EQ(list.Normalised(), c.normal) << c.text;
  }
  std::string many;
  // Numbers 1000 to 1299 are 300 four-digit entries. Joined by spaces that comes to about 1499
  // characters, so the normal form must be cut to at most 1000.
  for (int i = 1000; i < 1300; ++i) many += std::to_string(i) + ",";
  CRightsList list;
  list.Parse(many.c_str());
  EXPECT_LE(list.Normalised().size(), 1000u);
}

TEST(TerrainCodec, Conversions) {
  // The texture values convert both ways: 0x45 pairs with 0x4005, and 254 with 0xFFFE. A new value
  // with no old form, 70, becomes 0.
  EXPECT_EQ(lv::TextureOldToNew(0x45), 0x4005);
  EXPECT_EQ(lv::TextureOldToNew(254), 0xFFFE);
  EXPECT_EQ(lv::TextureNewToOld(0x4005), 0x45);
  EXPECT_EQ(lv::TextureNewToOld(70), 0);
  EXPECT_EQ(lv::TextureNewToOld(0xFFFE), 254);
  // Heights outside the old range are clamped, and not symmetrically: 40000 becomes 32766 while
  // -40000 becomes -32767. Small values pass through unchanged in both directions.
  EXPECT_EQ(lv::HeightNewToOld(40000), 32766);
  EXPECT_EQ(lv::HeightNewToOld(-40000), -32767);
  EXPECT_EQ(lv::HeightNewToOld(-5), -5);
  EXPECT_EQ(lv::HeightOldToNew(-2), -2);
}
