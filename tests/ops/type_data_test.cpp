// Content blocks of zones, particle emitters, movers and cameras: their
// exact bytes, sizes, text limits and the accessors that hand them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/fake_session.h"
#include "lv.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The raw bit pattern lets floats in a block be compared exactly; memcpy copies the bytes without
// breaking aliasing rules.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Reads width bytes little-endian starting at at; for example, 0xCD then 0xAB give 0xABCD.
// block.at throws on a short block, which gtest reports as a failure instead of reading past the
// end.
uint32_t Le(const Bytes &block, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(block.at(at + i)) << (8 * i);
  return v;
}

// One expected value: width bytes read little-endian at offset.
struct Field {
  size_t offset;
  size_t width;
  uint32_t value;
};

void ExpectFields(const Bytes &block, const std::vector<Field> &fields) {
  for (const Field &f : fields) {
    EXPECT_EQ(Le(block, f.offset, f.width), f.value) << "offset " << f.offset;
  }
}

// Checks the half-open range, so to itself is not examined.
void ExpectZero(const Bytes &block, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) EXPECT_EQ(block.at(i), 0) << "reserved byte " << i;
}

// Keeps embedded and trailing zero bytes, so a comparison also checks the terminator.
std::string Tail(const Bytes &block, size_t from) { return std::string(block.begin() + from, block.end()); }

// The length is read by reference, after the accessor has written it.
Bytes Got(const void *data, const int &length) {
  // When data is null, length is not read.
  if (data == nullptr) return {};
  const auto *p = static_cast<const uint8_t *>(data);
  return Bytes(p, p + length);
}

// The stored block whatever the accessor thinks of it.
Bytes Stored() {
  int length = 0;
  // lv_data runs before Got reads length through the reference, so Got sees the length it wrote.
  return Got(lv_data(LV_OBJECT_DATA, &length), length);
}

// Every argument of the particle encoder, with distinct values by default.
struct Particles {
  float groups[36];
  // Negative values and values wider than 16 bits show truncation: 0x12345 lands in a two-byte
  // field as 0x2345.
  int ints[9] = {0x11223344, -2, 0x12345, 0x0A0B0C0D, 5, 6, 7, 0x00FF8000, -1};
  float opacity = 0.75f;
  int renderStyle = 2;
  // Only the low 16 bits survive: 0x1ABCD is stored as 0xABCD.
  int flags = 0x1ABCD;
  int style = 3;
  const char *assets = "smoke.png";
  const char *name = "puff";
  Particles() {
    for (int i = 0; i < 36; ++i) groups[i] = 1.5f + static_cast<float>(i);
  }
  int Set() const {
    const float *g = groups;
    const int *n = ints;
    return lv_object_particles_set(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12],
                                   g[13], g[14], g[15], g[16], g[17], g[18], g[19], g[20], g[21], g[22], g[23],
                                   g[24], g[25], g[26], g[27], g[28], g[29], g[30], g[31], g[32], g[33], g[34],
                                   g[35], n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], opacity,
                                   renderStyle, flags, style, assets, name);
  }
};

struct Zone {
  int shape = 1;
  const char *texts[6] = {"step.wav", "wind.ogg", "cam1", "target", "voip", "lobby"};
  int Set() const {
    // Several arguments are wider than their fields: 0x1F7 keeps 0xF7, 0x2ABCD keeps 0xABCD,
    // 0x10100 keeps 0x0100, and -559038737 is stored as the four bytes of 0xDEADBEEF.
    return lv_object_zone_set(1.0f, -2.5f, 3.25f, shape, 0x1F7, 9.8f, 0.5f, 0x2ABCD, -559038737, 0x10100, 0xFFFF,
                              texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
  }
};

struct Mover {
  int type = 2;
  int flags = 70000;
  const char *texts[4] = {"car", "seat1 seat2", "engine.wav", "route.txt"};
  // The embedded zero bytes show that the script is copied by its length, not as a C string.
  Bytes script = {0x00, 0xFF, 0x7F, 0x00};
  const char *bump = "bumper";
  int Set() const {
    // 0x10203 keeps 0x0203 in a two-byte field, and each 0x1Cn argument keeps only its low byte
    // 0xCn.
    return lv_object_mover_set(type, flags, 0x10203, 0x405, 0x607, 0x809, 0xA0B, 0x1C1, 0x1C2, 0x1C3, 0x1C4, 0x1C5,
                               0x1C6, 0x1C7, texts[0], texts[1], texts[2], texts[3],
                               static_cast<int>(script.size()), script.data(), bump);
  }
};

class TypeDataTest : public lvtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Each test starts from an object made by Create, so Stored sees only blocks that the test
    // itself builds.
    Create();
  }
};

TEST_F(TypeDataTest, ZoneBlock) {
  ASSERT_EQ(Zone().Set(), 0);
  int length = -1;
  const Bytes block = Got(lv_object_zone(&length), length);
  // 50 fixed bytes plus one terminator make 51; the six texts add 8, 8, 4, 6, 4 and 5 bytes,
  // packed without separators from offset 50.
  ASSERT_EQ(block.size(), 51u + 8 + 8 + 4 + 6 + 4 + 5);
  // Building a zone block sets the object type to 2.
  EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 2);
  ExpectFields(block, {{0, 4, Bits(1.0f)},
                       {4, 4, Bits(-2.5f)},
                       {8, 4, Bits(3.25f)},
                       {12, 1, 1},
                       {13, 1, 1},
                       {14, 1, 0xF7},
                       {15, 4, Bits(9.8f)},
                       {19, 4, Bits(0.5f)},
                       {23, 2, 0xABCD},
                       {25, 4, 0xDEADBEEF},
                       {29, 2, 0x0100},
                       {31, 2, 0xFFFF},
                       {33, 2, 8},
                       {35, 2, 8},
                       {37, 1, 4},
                       {38, 1, 6},
                       {39, 1, 4},
                       {40, 1, 5}});
  // The bytes from 41 up to but not including 50 are reserved and must be zero.
  ExpectZero(block, 41, 50);
  EXPECT_EQ(Tail(block, 50), std::string("step.wavwind.oggcam1targetvoiplobby") + '\0');
}

TEST_F(TypeDataTest, ParticleBlock) {
  const Particles p;
  ASSERT_EQ(p.Set(), 0);
  int length = -1;
  const Bytes block = Got(lv_object_particles(&length), length);
  // The texts start at 202, so the total is 202 plus the 9 and 4 text bytes plus one terminator.
  ASSERT_EQ(block.size(), 203u + 9 + 4);
  EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 3);
  std::vector<Field> fields;
  // The first six floats fill bytes 0 to 23 and byte 24 holds another field, so the remaining 30
  // floats start at 25 and end at 144.
  for (size_t i = 0; i < 36; ++i) fields.push_back({i < 6 ? 4 * i : 25 + 4 * (i - 6), 4, Bits(p.groups[i])});
  // The ints start at 145; the third is only two bytes wide, so every int after it is shifted by 2
  // (153, then 155).
  const size_t intOffsets[9] = {145, 149, 153, 155, 159, 163, 167, 171, 175};
  for (size_t i = 0; i < 9; ++i) {
    const size_t width = intOffsets[i] == 153 ? 2 : 4;
    // The mask keeps the low 16 bits for the two-byte field, matching what the encoder stores.
    fields.push_back({intOffsets[i], width, static_cast<uint32_t>(p.ints[i]) & (width == 2 ? 0xFFFFu : ~0u)});
  }
  fields.insert(fields.end(), {{24, 1, 1},
                               {179, 4, Bits(0.75f)},
                               {183, 1, 2},
                               {184, 2, 0xABCD},
                               {186, 1, 3},
                               {187, 2, 9},
                               {189, 1, 4}});
  ExpectFields(block, fields);
  ExpectZero(block, 190, 202);
  EXPECT_EQ(Tail(block, 202), std::string("smoke.pngpuff") + '\0');
}

TEST_F(TypeDataTest, MoverBlock) {
  const Mover m;
  ASSERT_EQ(m.Set(), 0);
  int length = -1;
  const Bytes block = Got(lv_object_mover(&length), length);
  // The fixed part is 42 bytes including the terminator, and the texts, script and bump add 3, 11,
  // 10, 9, 4 and 6 bytes from offset 41.
  ASSERT_EQ(block.size(), 42u + 3 + 11 + 10 + 9 + 4 + 6);
  EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 4);
  ExpectFields(block, {{0, 1, 1},
                       {1, 1, 2},
                       {2, 4, 4464},  // 70000 keeps its low 16 bits, widened
                       {6, 2, 0x0203},
                       {8, 2, 0x405},
                       {10, 2, 0x607},
                       {12, 2, 0x809},
                       {14, 2, 0xA0B},
                       {16, 1, 0xC1},
                       {17, 1, 0xC2},
                       {18, 1, 0xC3},
                       {19, 1, 0xC4},
                       {20, 1, 0xC5},
                       {21, 1, 0xC6},
                       {22, 1, 0xC7},
                       {32, 1, 3},
                       {33, 1, 11},
                       {34, 1, 10},
                       {35, 1, 9},
                       {36, 2, 4},
                       {38, 1, 6}});
  ExpectZero(block, 23, 32);
  ExpectZero(block, 39, 41);
  // The explicit length keeps the embedded zero bytes that a char-pointer constructor would cut
  // off.
  const std::string script("\x00\xFF\x7F\x00", 4);
  EXPECT_EQ(Tail(block, 41), "carseat1 seat2engine.wavroute.txt" + script + "bumper" + '\0');
}

TEST_F(TypeDataTest, CameraBlock) {
  ASSERT_EQ(lv_object_camera_set(0x12345, -1.25f, "overview"), 0);
  int length = -1;
  const Bytes block = Got(lv_object_camera(&length), length);
  ASSERT_EQ(block.size(), 21u + 8);
  EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 5);
  // 0x12345 is stored in two bytes as 0x2345, and 8 is the length of the text.
  ExpectFields(block, {{0, 1, 1}, {1, 2, 0x2345}, {3, 4, Bits(-1.25f)}, {7, 1, 8}});
  ExpectZero(block, 8, 20);
  EXPECT_EQ(Tail(block, 20), std::string("overview") + '\0');
}

TEST_F(TypeDataTest, OutOfRangeChoicesFallBack) {
  struct Case {
    const char *what;
    int value;
    size_t offset;
    uint32_t stored;
  };
  // A zone shape of 7 or -1 is stored as 0, and 2 is kept.
  for (const Case &c : std::vector<Case>{{"zone shape", 7, 13, 0}, {"zone shape", -1, 13, 0}, {"zone shape", 2, 13, 2}}) {
    Zone z;
    z.shape = c.value;
    ASSERT_EQ(z.Set(), 0);
    EXPECT_EQ(Stored().at(c.offset), c.stored) << c.what << " " << c.value;
  }
  // A render style of 3 or -5 is stored as 0, and 1 is kept; a style of 9 or -1 is stored as 2,
  // and 0 and 3 are kept.
  for (const Case &c : std::vector<Case>{{"render style", 3, 183, 0},
                                         {"render style", -5, 183, 0},
                                         {"render style", 1, 183, 1},
                                         {"style", 9, 186, 2},
                                         {"style", -1, 186, 2},
                                         {"style", 0, 186, 0},
                                         {"style", 3, 186, 3}}) {
    Particles p;
    (std::string(c.what) == "style" ? p.style : p.renderStyle) = c.value;
    ASSERT_EQ(p.Set(), 0);
    EXPECT_EQ(Stored().at(c.offset), c.stored) << c.what << " " << c.value;
  }
  // A mover type of 3 or -1 is stored as 0, and 1 is kept.
  for (const Case &c : std::vector<Case>{{"mover type", 3, 1, 0}, {"mover type", -1, 1, 0}, {"mover type", 1, 1, 1}}) {
    Mover m;
    m.type = c.value;
    ASSERT_EQ(m.Set(), 0);
    EXPECT_EQ(Stored().at(c.offset), c.stored) << c.what << " " << c.value;
  }
}

TEST_F(TypeDataTest, EmptyAndNullTexts) {
  Zone z;
  for (auto &t : z.texts) t = nullptr;
  z.texts[1] = "";
  ASSERT_EQ(z.Set(), 0);
  Bytes block = Stored();
  // Null and empty texts both add no bytes, leaving only the fixed part and its terminator.
  ASSERT_EQ(block.size(), 51u);
  // The four-byte field at 37 covers the four one-byte length fields at once.
  ExpectFields(block, {{33, 2, 0}, {35, 2, 0}, {37, 4, 0}});
  EXPECT_EQ(block.back(), 0);

  Particles p;
  p.assets = nullptr;
  p.name = nullptr;
  ASSERT_EQ(p.Set(), 0);
  EXPECT_EQ(Stored().size(), 203u);

  ASSERT_EQ(lv_object_mover_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, "", nullptr, nullptr, 0, nullptr,
                                nullptr),
            0);
  block = Stored();
  ASSERT_EQ(block.size(), 42u);
  // With every argument zero or null, everything after byte 0 is zero.
  ExpectZero(block, 1, 42);

  ASSERT_EQ(lv_object_camera_set(0, 0.0f, nullptr), 0);
  block = Stored();
  ASSERT_EQ(block.size(), 21u);
  EXPECT_EQ(block.at(7), 0);
}

// Each text at the longest its field or its readers allow, then one more.
TEST_F(TypeDataTest, TextLimits) {
  struct Case {
    const char *what;
    size_t longest;
    std::function<int(const char *)> set;
  };
  const std::vector<Case> cases = {
      {"zone text 3", 255, [](const char *t) { Zone z; z.texts[2] = t; return z.Set(); }},
      {"zone text 4", 255, [](const char *t) { Zone z; z.texts[3] = t; return z.Set(); }},
      {"zone text 5", 255, [](const char *t) { Zone z; z.texts[4] = t; return z.Set(); }},
      {"zone text 6", 255, [](const char *t) { Zone z; z.texts[5] = t; return z.Set(); }},
      {"particle text 2", 16, [](const char *t) { Particles p; p.name = t; return p.Set(); }},
      {"mover text 1", 16, [](const char *t) { Mover m; m.texts[0] = t; return m.Set(); }},
      {"mover text 2", 255, [](const char *t) { Mover m; m.texts[1] = t; return m.Set(); }},
      {"mover text 3", 255, [](const char *t) { Mover m; m.texts[2] = t; return m.Set(); }},
      {"mover text 4", 255, [](const char *t) { Mover m; m.texts[3] = t; return m.Set(); }},
      {"mover text 5", 16, [](const char *t) { Mover m; m.bump = t; return m.Set(); }},
      {"camera text", 16, [](const char *t) { return lv_object_camera_set(1, 1.0f, t); }},
  };
  for (const Case &c : cases) {
    // fits has exactly the limit and over has one character more; the different letters keep a
    // leftover over text from matching the fits search.
    const std::string fits(c.longest, 'a'), over(c.longest + 1, 'b');
    // A known camera block goes in first, so a refused call can be shown to leave the type and the
    // stored bytes unchanged.
    lv_object_camera_set(7, 2.0f, "before");
    const Bytes before = Stored();
    // An over-long text is refused as a whole rather than cut short.
    EXPECT_EQ(c.set(over.c_str()), LV_RC_OBJECT_TYPE_INVALID) << c.what;
    EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 5) << c.what;
    EXPECT_EQ(Stored(), before) << c.what;
    ASSERT_EQ(c.set(fits.c_str()), 0) << c.what;
    const Bytes block = Stored();
    // The text's offset depends on the block type, so its presence is checked with a substring
    // search.
    EXPECT_NE(std::search(block.begin(), block.end(), fits.begin(), fits.end()), block.end()) << c.what;
  }
}

TEST_F(TypeDataTest, SizeFormulas) {
  struct Case {
    const char *what;
    std::function<int()> set;
    size_t size;
  };
  const std::string t300(300, 'z'), t1000(1000, 'y');
  const Bytes data(700, 0x5A);
  // The expected sizes follow the fixed part plus every text and data byte, for example 42 + 1 +
  // 3×2 + 700 + 1 for the mover.
  const std::vector<Case> cases = {
      {"zone, long two-byte texts", [&] {
         Zone z;
         z.texts[0] = t1000.c_str();
         z.texts[1] = t300.c_str();
         for (int i = 2; i < 6; ++i) z.texts[i] = "ab";
         return z.Set();
       },
       51 + 1000 + 300 + 8},
      {"particles, long first text", [&] { Particles p; p.assets = t1000.c_str(); p.name = "n"; return p.Set(); },
       203 + 1000 + 1},
      {"mover with data", [&] { Mover m; m.texts[0] = "a"; m.texts[1] = m.texts[2] = m.texts[3] = "bb";
                                m.script = data; m.bump = "c"; return m.Set(); },
       42 + 1 + 6 + 700 + 1},
      {"camera", [] { return lv_object_camera_set(0, 0.0f, "0123456789abcdef"); }, 21 + 16},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(c.set(), 0) << c.what;
    EXPECT_EQ(Stored().size(), c.size) << c.what;
  }
  // A two-byte length field holds the long text's full length.
  Zone z;
  z.texts[0] = t1000.c_str();
  ASSERT_EQ(z.Set(), 0);
  // 1000 does not fit in one byte, so the two-byte field at 33 shows the whole length.
  EXPECT_EQ(Le(Stored(), 33, 2), 1000u);
}

// 4094 bytes is the largest block an encoder builds.
TEST_F(TypeDataTest, BlockBound) {
  struct Case {
    const char *what;
    std::function<int(size_t)> setOfSize;  // builds a block of exactly the given size
  };
  const std::vector<Case> cases = {
      {"zone", [](size_t size) {
         // 51 fixed bytes plus the text make exactly size.
         std::string t(size - 51, 'z');
         Zone z;
         for (auto &x : z.texts) x = nullptr;
         z.texts[0] = t.c_str();
         return z.Set();
       }},
      {"zone, split", [](size_t size) {
         // 51 + 2000 + the four ten-byte texts + b add up to size.
         std::string a(2000, 'a'), b(size - 51 - 2000 - 40, 'b');
         Zone z;
         z.texts[0] = a.c_str();
         z.texts[1] = b.c_str();
         for (int i = 2; i < 6; ++i) z.texts[i] = "0123456789";
         return z.Set();
       }},
      {"particles", [](size_t size) { std::string t(size - 203, 'p'); Particles p; p.assets = t.c_str();
                                      p.name = nullptr; return p.Set(); }},
      {"mover data", [](size_t size) {
         Mover m;
         for (auto &x : m.texts) x = nullptr;
         m.bump = nullptr;
         m.script.assign(size - 42, 1);
         return m.Set();
       }},
  };
  for (const Case &c : cases) {
    lv_object_camera_set(7, 2.0f, "before");
    // One byte over the bound is refused, and the earlier 27-byte camera block, 21 plus "before",
    // stays in place.
    EXPECT_EQ(c.setOfSize(4095), LV_RC_OBJECT_TYPE_INVALID) << c.what;
    EXPECT_EQ(lv_int(LV_OBJECT_TYPE), 5) << c.what;
    EXPECT_EQ(Stored().size(), 21u + 6) << c.what;
    ASSERT_EQ(c.setOfSize(4094), 0) << c.what;
    EXPECT_EQ(Stored().size(), 4094u) << c.what;
    // Even at the bound, the block ends with its zero terminator.
    EXPECT_EQ(Stored().back(), 0) << c.what;
  }
}

TEST_F(TypeDataTest, MoverDataArguments) {
  const int dummy = 0;
  // A negative data length with data, and a positive length with null data, are both refused, and
  // nothing is stored on the fresh object.
  EXPECT_EQ(lv_object_mover_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", "", -1, &dummy, ""),
            LV_RC_OBJECT_TYPE_INVALID);
  EXPECT_EQ(lv_object_mover_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", "", 4, nullptr, ""),
            LV_RC_OBJECT_TYPE_INVALID);
  EXPECT_EQ(Stored().size(), 0u);
}

TEST_F(TypeDataTest, AccessorsMatchTheType) {
  using Accessor = const void *(*)(int *);
  const struct {
    int type;
    Accessor get;
  } accessors[] = {{2, lv_object_zone}, {3, lv_object_particles}, {4, lv_object_mover}, {5, lv_object_camera}};
  const std::function<int()> encoders[] = {[] { return Zone().Set(); }, [] { return Particles().Set(); },
                                           [] { return Mover().Set(); },
                                           [] { return lv_object_camera_set(1, 1.0f, "c"); }};
  for (int built = 0; built < 4; ++built) {
    ASSERT_EQ(encoders[built](), 0);
    const Bytes stored = Stored();
    for (const auto &a : accessors) {
      // The -7 sentinel shows that a mismatched accessor still writes a length of 0.
      int length = -7;
      const void *got = a.get(&length);
      if (a.type == accessors[built].type) {
        EXPECT_EQ(Got(got, length), stored) << a.type;
        // A null length pointer is accepted, and the block is still returned.
        EXPECT_NE(a.get(nullptr), nullptr) << a.type;
      } else {
        EXPECT_EQ(got, nullptr) << a.type << " after " << accessors[built].type;
        EXPECT_EQ(length, 0) << a.type << " after " << accessors[built].type;
      }
    }
  }
}

TEST_F(TypeDataTest, AccessorsOnBlocksFromElsewhere) {
  lv::CLVSDK *instance = lvtest::Of(lv_instance());
  ASSERT_NE(instance, nullptr);
  // A block received from the world comes back as it arrived, whatever its layout.
  const Bytes received = {9, 8, 7};
  // Storing the type and data directly bypasses the encoders; a three-byte block that fits no
  // particle layout still comes back, so the accessor checks only the type.
  instance->attributes.StoreInt(LV_OBJECT_TYPE, 3);
  instance->attributes.StoreData(LV_OBJECT_DATA, received.data(), received.size());
  int length = -7;
  EXPECT_EQ(Got(lv_object_particles(&length), length), received);

  // The right type with no block gives nothing.
  instance->attributes.StoreData(LV_OBJECT_DATA, nullptr, 0);
  length = -7;
  // The right type with an empty block gives null, and length is written as 0.
  EXPECT_EQ(lv_object_particles(&length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(TypeDataTest, NoCurrentInstance) {
  ASSERT_EQ(lv_object_camera_set(1, 1.0f, "c"), 0);
  lv_handle handle = lv_instance();
  // With no current instance, the encoders return LV_RC_NO_INSTANCE, and the accessor returns null
  // without touching length.
  lv_instance_set(nullptr);
  EXPECT_EQ(lv_object_zone_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", "", "", ""), LV_RC_NO_INSTANCE);
  EXPECT_EQ(Particles().Set(), LV_RC_NO_INSTANCE);
  EXPECT_EQ(Mover().Set(), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_object_camera_set(0, 0.0f, nullptr), LV_RC_NO_INSTANCE);
  int length = -7;
  EXPECT_EQ(lv_object_camera(&length), nullptr);
  EXPECT_EQ(length, -7);
  lv_instance_set(handle);
  // Restoring the handle brings the camera block back, so clearing the current instance did not
  // discard it.
  EXPECT_NE(lv_object_camera(&length), nullptr);
}

TEST(TypeDataUninitialised, RefusedWith444) {
  // The library is shut down first and no fixture runs, so every call here meets an uninitialised
  // library; the accessor again leaves length at -7.
  lv_term();
  EXPECT_EQ(lv_object_camera_set(0, 0.0f, nullptr), LV_RC_NOT_INITIALIZED);
  EXPECT_EQ(Zone().Set(), LV_RC_NOT_INITIALIZED);
  int length = -7;
  EXPECT_EQ(lv_object_mover(&length), nullptr);
  EXPECT_EQ(length, -7);
}

}  // namespace
