// Conversion rings and code pages.
#include <string>
#include <thread>

#include "fake_session.h"

using namespace lvtest;

// Each thread has a ring of 16 result slots. The first result stays intact through the next 15
// conversions, and the 17th conversion reuses its slot, so the two pointers compare equal and the
// old text is overwritten.
TEST_F(FrameTest, SeventeenthConversionOverwritesTheFirst) {
  const char16_t *first = lv_string_to_unicode("first");
  std::vector<const char16_t *> more;
  for (int i = 0; i < 15; ++i) more.push_back(lv_string_to_unicode("other"));
  EXPECT_EQ(std::u16string(first), u"first");  // 16 conversions: still intact
  const char16_t *seventeenth = lv_string_to_unicode("seventeenth");
  EXPECT_EQ(seventeenth, first);
  EXPECT_EQ(std::u16string(first), u"seventeenth");

  // The narrow ring works the same way: 1 + 16 conversions bring the writer back to this slot,
  // which now holds the last "x".
  const char *narrow = lv_string_from_unicode(u"n1");
  for (int i = 0; i < 16; ++i) lv_string_from_unicode(u"x");
  EXPECT_STREQ(narrow, "x");
}

// Forty conversions would wrap a shared 16-slot ring twice. "mine" survives only because the other
// thread writes to a ring of its own.
TEST_F(FrameTest, RingsArePerThread) {
  const char16_t *mine = lv_string_to_unicode("mine");
  std::thread([] {
    for (int i = 0; i < 40; ++i) lv_string_to_unicode("theirs");
  }).join();
  EXPECT_EQ(std::u16string(mine), u"mine");
}

TEST_F(FrameTest, ConversionsCutAtRingLimitsWithoutSplittingCharacters) {
  std::string longAscii(5000, 'a');
  // Wide results are cut at 2047 UTF-16 units, so 5000 ASCII characters give 2047.
  EXPECT_EQ(std::u16string(lv_string_to_unicode(longAscii.c_str())).size(), 2047u);

  // 2047 units: a pair of surrogates must not be cut in half.
  std::string emoji;
  for (int i = 0; i < 1100; ++i) emoji += "\xF0\x9F\x98\x80";  // U+1F600, two units each
  std::u16string wide = lv_string_to_unicode(emoji.c_str());
  // 1100 emoji would need 2200 units. Keeping 2047 would leave a lone high surrogate, so the cut
  // falls at 1023 whole pairs (2046 units), ending on a low surrogate.
  EXPECT_EQ(wide.size(), 2046u);
  EXPECT_TRUE(wide.back() >= 0xDC00 && wide.back() <= 0xDFFF);

  std::u16string euro(3000, u'\u20AC');  // three UTF-8 bytes each
  std::string narrow = lv_string_from_unicode(euro.c_str());
  // Narrow results stop at whole UTF-8 characters: 1365 euro signs need 4095 bytes, past the
  // limit, so 1364 of them give 4092 bytes.
  EXPECT_EQ(narrow.size(), 4092u);  // 4094 would split the 1365th character
}

TEST_F(FrameTest, MalformedUtf8BecomesReplacementCharacters) {
  // 0xC3 followed by a non-continuation byte becomes one U+FFFD and the "(" is kept. The stray
  // 0xFF also becomes U+FFFD, and null input converts to an empty string in both directions.
  std::u16string wide = lv_string_to_unicode("a\xC3\x28z\xFF");
  EXPECT_EQ(wide, u"a\uFFFD(z\uFFFD");
  EXPECT_EQ(std::u16string(lv_string_to_unicode(nullptr)), u"");
  EXPECT_STREQ(lv_string_from_unicode(nullptr), "");
}

// The stored value is UTF-8 whatever the code page: the narrow bytes are converted on the way in
// and converted back on the way out, so each case reads back as its own bytes under its own code
// page.
TEST_F(FrameTest, NarrowStringsFollowTheCodePage) {
  Create();
  const struct {
    int codePage;
    const char *narrow;  // "é" in that code page
  } cases[] = {{65001, "caf\xC3\xA9"}, {1252, "caf\xE9"}, {850, "caf\x82"}};
  for (const auto &c : cases) {
    lv_string_set_MBCS_codepage(c.codePage);
    ASSERT_EQ(lv_string_set(LV_LOGIN_NAME, c.narrow), 0) << c.codePage;
    lv_string_set_MBCS_codepage(65001);
    EXPECT_STREQ(lv_string(LV_LOGIN_NAME), "caf\xC3\xA9") << c.codePage;  // stored as UTF-8
    lv_string_set_MBCS_codepage(c.codePage);
    EXPECT_STREQ(lv_string(LV_LOGIN_NAME), c.narrow) << c.codePage;
    EXPECT_EQ(std::u16string(lv_stringW(LV_LOGIN_NAME)), u"caf\u00E9");
  }
}

// The wide setter's limit counts UTF-16 units, not UTF-8 bytes. 255 euro signs (765 bytes) are
// accepted but 256 units are too long, and LV_LOGIN_APPLICATION takes 1000 units but not 1001.
TEST_F(FrameTest, WideSettersCountUtf16Units) {
  Create();
  std::u16string max(255, u'\u20AC');  // 765 UTF-8 bytes, still within the stored limit
  EXPECT_EQ(lv_string_setW(LV_LOGIN_NAME, max.c_str()), 0);
  EXPECT_EQ(std::u16string(lv_stringW(LV_LOGIN_NAME)), max);
  std::u16string over(256, u'a');
  EXPECT_EQ(lv_string_setW(LV_LOGIN_NAME, over.c_str()), LV_RC_STRING_TOO_LONG);
  std::u16string text(1000, u'b');
  EXPECT_EQ(lv_string_setW(LV_LOGIN_APPLICATION, text.c_str()), 0);
  text += u'b';
  EXPECT_EQ(lv_string_setW(LV_LOGIN_APPLICATION, text.c_str()), LV_RC_STRING_TOO_LONG);
}
