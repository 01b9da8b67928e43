// The attribute catalogue and store.
#include <cstring>
#include <string>
#include <vector>

#include "api/attrib_store.h"
#include "fake_session.h"

using namespace lvtest;

TEST(AttribCatalog, CountsByTypeAndReadOnly) {
  // One counter per type code 0 to 6. The seven expected counts add up to 616
  // (332+132+10+75+53+3+11), so the catalogue indices run from 0 to 615. That is why 615 is the
  // highest valid number here and 616 is the first out-of-range number in the tests below.
  int byType[7] = {}, readOnly = 0;
  for (const auto &d : lv::kAttribCatalog) {
    ASSERT_GE(d.type, 0);
    ASSERT_LE(d.type, 6);
    ++byType[d.type];
    readOnly += d.readOnly;
  }
  EXPECT_EQ(byType[LV_TYPE_INT], 332);
  EXPECT_EQ(byType[LV_TYPE_STRING], 132);
  EXPECT_EQ(byType[LV_TYPE_TEXT], 10);
  EXPECT_EQ(byType[LV_TYPE_BOOL], 75);
  EXPECT_EQ(byType[LV_TYPE_FLOAT], 53);
  EXPECT_EQ(byType[LV_TYPE_SHORT_DATA], 3);
  EXPECT_EQ(byType[LV_TYPE_DATA], 11);
  EXPECT_EQ(readOnly, 114);
}

// Each pair checks that the header constant indexes the catalogue entry with the same name. The
// catalogue name is compared exactly as stored, including any trailing comma.
TEST(AttribCatalog, NamesMatchHeaderNumbers) {
  const struct {
    int number;
    const char *name;
  } cases[] = {{LV_LOGIN_NAME, "LV_LOGIN_NAME"},
               {LV_WORLD_LIGHT_RED, "LV_WORLD_LIGHT_RED,"},
               {LV_WORLD_FOG_MINUMUM, "LV_WORLD_FOG_MINUMUM"},
               {LV_WORLD_RIGHTS_SEPCIAL_OBJS_COSTS, "LV_WORLD_RIGHTS_SEPCIAL_OBJS_COSTS"},
               {LV_CHAT_MESSAGE, "LV_CHAT_MESSAGE"},
               {LV_WORLD_MAXIMUM_VISIBILITY, "LV_WORLD_MAXIMUM_VISIBILITY"}};
  // EXPECT_STREQ compares the characters, so a name that differs only by the trailing comma fails.
  for (const auto &c : cases) EXPECT_STREQ(lv::kAttribCatalog[c.number].name, c.name);
  EXPECT_EQ(LV_WORLD_LIGHT_RED, 83);
  EXPECT_EQ(LV_WORLD_MAXIMUM_VISIBILITY, 615);
}

TEST_F(FrameTest, LookupByNumberAndName) {
  Create();
  // Name lookup is exact and case-sensitive. Without the comma that the catalogue entry carries,
  // the search finds nothing (-1). With the comma it returns index 83. Empty and null names also
  // return -1.
  EXPECT_EQ(lv_attrib_find_by_name("LV_WORLD_LIGHT_RED"), -1);
  EXPECT_EQ(lv_attrib_find_by_name("LV_WORLD_LIGHT_RED,"), 83);
  EXPECT_EQ(lv_attrib_find_by_name("LV_LOGIN_NAME"), 0);
  EXPECT_EQ(lv_attrib_find_by_name("lv_login_name"), -1);
  EXPECT_EQ(lv_attrib_find_by_name(""), -1);
  EXPECT_EQ(lv_attrib_find_by_name(nullptr), -1);
  EXPECT_EQ(lv_attrib_find_by_nameW(u"LV_MY_X"), LV_MY_X);
  // The type getter reports failures as negative codes. Both sides of the 0..615 range give -448.
  EXPECT_EQ(lv_attrib_type(616), -448);
  EXPECT_EQ(lv_attrib_type(-1), -448);
  EXPECT_EQ(lv_attrib_type(LV_OBJECT_DATA), LV_TYPE_DATA);
  EXPECT_STREQ(lv_attrib_name(616), "Unknown Attribute");
  EXPECT_STREQ(lv_attrib_name(83), "LV_WORLD_LIGHT_RED,");
  EXPECT_EQ(std::u16string(lv_attrib_nameW(LV_MY_X)), u"LV_MY_X");
  // After clearing the current instance, the type query returns a different negative code (-444),
  // and the name getter returns an empty string instead of a name.
  lv_instance_set(nullptr);
  EXPECT_EQ(lv_attrib_type(0), -444);  // not ready includes "no instance"
  EXPECT_STREQ(lv_attrib_name(0), "");
}

TEST_F(FrameTest, SetterCodes) {
  Create();
  const struct {
    const char *what;
    int rc;
    int expected;
  } cases[] = {
      {"int_set out of range", lv_int_set(616, 1), 451},
      {"int_set negative", lv_int_set(-5, 1), 451},
      {"int_set read-only", lv_int_set(LV_LOGIN_PRIVILEGE_NAME, 1), 451},
      {"int_set on string", lv_int_set(LV_LOGIN_NAME, 1), 449},
      {"float_set on int", lv_float_set(LV_MY_X, 1), 449},
      {"string_set on int", lv_string_set(LV_MY_X, "1"), 449},
      {"string_set read-only", lv_string_set(LV_CHAT_MESSAGE, "x"), 451},
      {"data_set on string", lv_data_set(LV_LOGIN_NAME, "x", 1), 449},
      {"data_set read-only", lv_data_set(LV_VOIP_DATA, "x", 1), 451},
      {"bool_set on float", lv_bool_set(LV_WORLD_GRAVITY, 1), 449},
  };
  for (const auto &c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
}

TEST_F(FrameTest, BooleansStoreZeroOrOne) {
  Create();
  // A boolean attribute stores only 0 or 1, whether it is written through the bool setter or the
  // int setter. Writing 7 reads back as 1.
  ASSERT_EQ(lv_bool_set(LV_WORLD_ALLOW_FLYING, 7), 0);
  EXPECT_EQ(lv_bool(LV_WORLD_ALLOW_FLYING), 1);
  ASSERT_EQ(lv_int_set(LV_WORLD_ALLOW_FLYING, 7), 0);
  EXPECT_EQ(lv_int(LV_WORLD_ALLOW_FLYING), 1);
  // The bool setter on an integer attribute does not clamp, so 7 survives. Reading a string
  // attribute or number 700 as a bool gives 0.
  ASSERT_EQ(lv_bool_set(LV_MY_X, 7), 0);  // an integer keeps its value
  EXPECT_EQ(lv_bool(LV_MY_X), 7);
  EXPECT_EQ(lv_bool(LV_LOGIN_NAME), 0);
  EXPECT_EQ(lv_bool(700), 0);
}

TEST_F(FrameTest, StringLimits) {
  Create();
  const struct {
    int attribute;
    size_t length;
    int expected;
  } cases[] = {{LV_LOGIN_NAME, 255, 0},           {LV_LOGIN_NAME, 256, 450},
               {LV_LOGIN_APPLICATION, 1000, 0},    {LV_LOGIN_APPLICATION, 1001, 450},
               {LV_LOGIN_NAME, 0, 0}};
  for (const auto &c : cases) {
    // The value is built from the case length, so each accepted case can be compared back in full.
    std::string value(c.length, 'x');
    EXPECT_EQ(lv_string_set(c.attribute, value.c_str()), c.expected) << c.length;
    if (c.expected == 0) {
      EXPECT_EQ(std::string(lv_string(c.attribute)), value);
    }
  }
  ASSERT_EQ(lv_string_set(LV_LOGIN_NAME, "keep"), 0);
  std::string tooLong(256, 'y');
  ASSERT_EQ(lv_string_set(LV_LOGIN_NAME, tooLong.c_str()), 450);
  EXPECT_STREQ(lv_string(LV_LOGIN_NAME), "keep");  // a refused set changes nothing
  // A null value is accepted and stored as the empty string.
  ASSERT_EQ(lv_string_set(LV_LOGIN_NAME, nullptr), 0);
  EXPECT_STREQ(lv_string(LV_LOGIN_NAME), "");
}

TEST_F(FrameTest, StringGetterOfOtherTypes) {
  Create();
  // The codepage changes what the string getter returns for a non-string attribute. Under 65001 it
  // returns null. Under 1252 it returns an empty string.
  lv_string_set_MBCS_codepage(65001);
  EXPECT_EQ(lv_string(LV_MY_X), nullptr);
  EXPECT_STREQ(lv_string(LV_LOGIN_NAME), "");  // never set
  // Unset and out-of-range attributes read as "" rather than null under either codepage.
  EXPECT_STREQ(lv_string(616), "");
  lv_string_set_MBCS_codepage(1252);
  ASSERT_NE(lv_string(LV_MY_X), nullptr);
  EXPECT_STREQ(lv_string(LV_MY_X), "");
  EXPECT_EQ(std::u16string(lv_stringW(LV_MY_X)), u"");
}

TEST_F(FrameTest, DataLimitsAndEmpty) {
  Create();
  // One buffer of 65001 bytes covers every case length. Each case reads only its first `length`
  // bytes.
  std::vector<unsigned char> block(65001, 0xAB);
  const struct {
    int attribute;
    unsigned length;
    int expected;
  } cases[] = {{LV_WORLD_OBJECT_PASSWORD, 255, 0},
               {LV_WORLD_OBJECT_PASSWORD, 256, 450},
               {LV_OBJECT_DATA, 65000, 0},
               {LV_OBJECT_DATA, 65001, 450}};
  for (const auto &c : cases) EXPECT_EQ(lv_data_set(c.attribute, block.data(), c.length), c.expected);
  int length = -1;
  const void *data = lv_data(LV_OBJECT_DATA, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 65000);
  EXPECT_EQ(std::memcmp(data, block.data(), 65000), 0);

  // Setting zero bytes empties the value. The getter then returns null and writes 0 into the
  // length.
  ASSERT_EQ(lv_data_set(LV_OBJECT_DATA, block.data(), 0), 0);
  length = -1;
  EXPECT_EQ(lv_data(LV_OBJECT_DATA, &length), nullptr);
  EXPECT_EQ(length, 0);

  length = -1;
  // For a non-data attribute the getter returns null without touching the length out-parameter. A
  // null length pointer also yields null.
  EXPECT_EQ(lv_data(LV_MY_X, &length), nullptr);
  EXPECT_EQ(length, -1);  // left alone for other types
  EXPECT_EQ(lv_data(LV_OBJECT_DATA, nullptr), nullptr);
}

TEST_F(FrameTest, FloatsWidenToDouble) {
  Create();
  ASSERT_EQ(lv_float_set(LV_WORLD_GRAVITY, 1.5f), 0);
  // 1.5 is exactly representable, so widening the stored float to double compares equal.
  EXPECT_EQ(lv_float(LV_WORLD_GRAVITY), 1.5);
  EXPECT_EQ(lv_float(LV_MY_X), 0.0);
}

// The store's library side: stored limits and the text form.
TEST(AttribStore, StoredLimitsAndTextForm) {
  // The store is used directly, without lv_init, so these limits are the store's own. It accepts
  // 768 characters for the login name and 3003 for the application, both larger than the setter
  // limits above.
  lv::CAttributeStore store;
  std::string s768(768, 'a'), s769(769, 'a'), t3003(3003, 'b'), t3004(3004, 'b');
  EXPECT_EQ(store.StoreString(LV_LOGIN_NAME, s768.c_str()), 0);
  EXPECT_EQ(store.StoreString(LV_LOGIN_NAME, s769.c_str()), 450);
  EXPECT_EQ(std::string(store.String(LV_LOGIN_NAME)), s768);
  EXPECT_EQ(store.StoreString(LV_LOGIN_APPLICATION, t3003.c_str()), 0);
  EXPECT_EQ(store.StoreString(LV_LOGIN_APPLICATION, t3004.c_str()), 450);
  // The store reports an out-of-range number as 448 and a type mismatch as 449, for strings and
  // data alike.
  EXPECT_EQ(store.StoreString(616, "x"), 448);
  EXPECT_EQ(store.StoreString(LV_MY_X, "x"), 449);
  EXPECT_EQ(store.StoreData(LV_MY_X, "x", 1), 449);
  // Read-only attributes are writable from inside the library.
  EXPECT_EQ(store.StoreString(LV_CHAT_MESSAGE, "hello"), 0);

  const struct {
    int attribute;
    const char *in;
    const char *out;
  } text[] = {{LV_MY_X, "  -42xyz", "-42"},
              {LV_MY_X, "abc", "0"},
              {LV_MY_X, nullptr, "0"},
              {LV_MY_X, "99999999999", "2147483647"},
              {LV_WORLD_ALLOW_FLYING, "yes", "Y"},
              {LV_WORLD_ALLOW_FLYING, "N", "N"},
              {LV_WORLD_ALLOW_FLYING, nullptr, "N"},
              {LV_WORLD_GRAVITY, "2.5", "2.500000"},
              {LV_WORLD_GRAVITY, nullptr, "0.000000"},
              {LV_WORLD_TITLE, "My World", "My World"}};
  for (const auto &c : text) {
    EXPECT_EQ(store.StoreFromText(c.attribute, c.in), 0);
    EXPECT_STREQ(store.TextOf(c.attribute), c.out) << (c.in ? c.in : "(null)");
  }
  EXPECT_EQ(store.StoreFromText(616, "1"), 448);
  // A data attribute has no text form, so TextOf returns null.
  EXPECT_EQ(store.TextOf(LV_OBJECT_DATA), nullptr);
}
