// packet layout, limits, parse results and conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wire/packet.h"
#include "wire_test_util.h"

namespace lv {
namespace {

using test::Serialized;

std::vector<uint8_t> ShortHeader(uint16_t total, uint16_t aux, uint16_t type, uint16_t version, uint16_t count) {
  std::vector<uint8_t> b(10);
  PutU16(&b[0], total);
  PutU16(&b[2], aux);
  PutU16(&b[4], type);
  PutU16(&b[6], version);
  PutU16(&b[8], count);
  return b;
}

std::vector<uint8_t> LongHeader(uint32_t total, uint16_t aux, uint16_t type, uint16_t version, uint16_t count) {
  std::vector<uint8_t> b(16);
  PutU16(&b[0], 16);
  PutU16(&b[2], version);
  PutU16(&b[4], type);
  PutU16(&b[6], aux);
  PutU16(&b[8], count);
  PutU16(&b[10], 0);
  PutSplit32(&b[12], total);
  return b;
}

TEST(Split32, WritesLowHalfFirstBigEndianHalves) {
  struct Row {
    uint32_t value;
    uint8_t bytes[4];
  } rows[] = {
      {70000, {0x11, 0x70, 0x00, 0x01}},
      {0x00012345, {0x23, 0x45, 0x00, 0x01}},
      {0, {0, 0, 0, 0}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x12345678, {0x56, 0x78, 0x12, 0x34}},
  };
  for (const auto &row : rows) {
    uint8_t out[4];
    PutSplit32(out, row.value);
    EXPECT_EQ(0, std::memcmp(out, row.bytes, 4)) << row.value;
    EXPECT_EQ(row.value, GetSplit32(row.bytes));
  }
}

TEST(Packet, LongHeaderAndVariableLayoutAreExact) {
  CLVPacket p(48, 4);
  p.AddInt(0x0102, 0x11223344);
  std::vector<uint8_t> bytes = Serialized(p);
  const std::vector<uint8_t> expected = {
      0x00, 0x10, 0x00, 0x04, 0x00, 0x30, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00,  // header
      0x00, 0x0C, 0x00, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,                          // var
      0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(expected, bytes);
}

TEST(Packet, ShortHeaderAndVariableLayoutAreExact) {
  CLVPacket p(48, 3);
  p.AddString(0x0105, "hi");
  std::vector<uint8_t> bytes = Serialized(p);
  const std::vector<uint8_t> expected = {0x00, 0x11, 0x00, 0x02, 0x00, 0x30, 0x00, 0x03, 0x00, 0x01,  // header
                                         0x01, 0x05, 0x40, 0x03, 'h',  'i',  0x00};
  EXPECT_EQ(expected, bytes);
}

TEST(Packet, LengthOf70000IsWrittenAsSplit32) {
  CLVPacket p(48, 4);
  std::vector<uint8_t> data(70000 - 16 - 12, 0xAB);
  p.AddLargeData(7, data.data(), data.size());
  std::vector<uint8_t> bytes = Serialized(p);
  ASSERT_EQ(70000u, bytes.size());
  EXPECT_EQ((std::vector<uint8_t>{0x11, 0x70, 0x00, 0x01}), std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 16));
  CLVPacket q;
  size_t used = 0;
  ASSERT_EQ(PARSE_OK, q.Parse(bytes.data(), bytes.size(), &used));
  EXPECT_EQ(70000u, used);
  std::vector<uint8_t> back;
  ASSERT_TRUE(q.GetData(7, &back));
  EXPECT_EQ(data, back);
}

TEST(Packet, StringLimits) {
  struct Row {
    size_t text;
    uint16_t type;
    uint32_t length;
  } rows[] = {{0, VAR_STRING, 1}, {1, VAR_STRING, 2}, {4094, VAR_STRING, 4095}, {4095, VAR_NONE, 0}, {9000, VAR_NONE, 0}};
  for (int version : {3, 4}) {
    for (const auto &row : rows) {
      CLVPacket p(48, version);
      p.AddString(9, std::string(row.text, 'q'));
      ASSERT_EQ(1u, p.var_count());
      EXPECT_EQ(row.type, p.vars()[0].type) << row.text;
      EXPECT_EQ(row.length, p.vars()[0].length) << row.text;
      std::vector<uint8_t> bytes = Serialized(p);
      CLVPacket q;
      size_t used;
      ASSERT_EQ(PARSE_OK, q.Parse(bytes.data(), bytes.size(), &used));
      std::string s;
      EXPECT_EQ(row.type == VAR_STRING, q.GetString(9, &s)) << row.text;
      EXPECT_EQ(row.type == VAR_STRING ? row.text : 0, s.size());
    }
  }
  CLVPacket p(48, 4);
  p.AddString(1, static_cast<const char *>(nullptr));
  EXPECT_EQ(1u, p.vars()[0].length);
  EXPECT_EQ("", p.GetString(1));
}

TEST(Packet, DataLimits) {
  std::vector<uint8_t> big(65001, 1);
  struct Row {
    size_t count;
    uint16_t type;
  } rows[] = {{0, VAR_NONE}, {1, VAR_DATA}, {65000, VAR_DATA}, {65001, VAR_NONE}};
  for (const auto &row : rows) {
    CLVPacket p(48, 4);
    p.AddData(3, big.data(), row.count);
    EXPECT_EQ(row.type, p.vars()[0].type) << row.count;
  }
}

TEST(Packet, LongStringWrittenAsVersion3ArrivesAs4094Bytes) {
  // A version-4 packet carrying a 5000-byte string (as a peer may send it).
  CLVPacket v4(48, 4);
  CLVPacketVar var;
  var.id = 5;
  var.version = 4;
  std::string text(5000, 'z');
  text.push_back('\0');
  ASSERT_TRUE(var.Assign(VAR_STRING, text.data(), static_cast<uint32_t>(text.size())));
  v4.AddVar(var);
  std::vector<uint8_t> wire4 = Serialized(v4);
  CLVPacket parsed;
  size_t used;
  ASSERT_EQ(PARSE_OK, parsed.Parse(wire4.data(), wire4.size(), &used));
  EXPECT_EQ(5000u, parsed.GetString(5).size());

  parsed.SetHeader(48, 2, 3);
  std::vector<uint8_t> wire3 = Serialized(parsed);
  CLVPacket back;
  ASSERT_EQ(PARSE_OK, back.Parse(wire3.data(), wire3.size(), &used));
  EXPECT_EQ(3, back.version());
  EXPECT_EQ(4095u, back.vars()[0].length);
  EXPECT_EQ(std::string(4094, 'z'), back.GetString(5));
}

TEST(Packet, ConversionsBetweenForms) {
  CLVPacket p(48, 4);
  p.AddInt64(1, 0x1122334455667788LL);
  p.AddDouble(2, 2.5);
  std::vector<uint8_t> big(5000, 7);
  p.AddLargeData(3, big.data(), big.size());
  p.AddData(4, big.data(), 4500);
  p.AddInt(5, -7);
  p.SetHeader(48, 2, 2);  // lower version: every variable converted
  EXPECT_EQ(2, p.version());
  EXPECT_EQ(4u, p.vars()[0].length);
  EXPECT_EQ(0x55667788, static_cast<int32_t>(p.GetInt64(1)));
  EXPECT_EQ(4u, p.vars()[1].length);
  EXPECT_FLOAT_EQ(2.5f, static_cast<float>(p.GetDouble(2)));
  EXPECT_EQ(VAR_DATA, p.vars()[2].type);
  EXPECT_EQ(4095u, p.vars()[2].length);
  EXPECT_EQ(4095u, p.vars()[3].length);
  EXPECT_EQ(-7, p.GetInt(5));

  std::vector<uint8_t> bytes = Serialized(p);
  CLVPacket q;
  size_t used;
  ASSERT_EQ(PARSE_OK, q.Parse(bytes.data(), bytes.size(), &used));
  EXPECT_EQ(2, q.version());
  EXPECT_EQ(0x55667788, static_cast<int32_t>(q.GetInt64(1)));
  EXPECT_FLOAT_EQ(2.5f, static_cast<float>(q.GetDouble(2)));
  std::vector<uint8_t> d;
  ASSERT_TRUE(q.GetData(3, &d));
  EXPECT_EQ(4095u, d.size());
}

TEST(Packet, EveryValueTypeRoundTripsInBothForms) {
  for (uint16_t version : {1, 2, 3, 4}) {
    CLVPacket p(200, version);
    p.AddByte(1, 0xFE);
    p.AddInt(2, -123456789);
    p.AddFloat(3, 3.25f);
    p.AddString(4, "hello world");
    const uint8_t raw[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    p.AddData(5, raw, sizeof(raw));
    p.AddInt64(6, -5);
    p.AddDouble(7, 1.0 / 3.0);
    std::vector<uint8_t> bytes = Serialized(p);
    ASSERT_FALSE(bytes.empty());
    CLVPacket q;
    size_t used = 0;
    ASSERT_EQ(PARSE_OK, q.Parse(bytes.data(), bytes.size(), &used)) << version;
    EXPECT_EQ(bytes.size(), used);
    EXPECT_EQ(version, q.version());
    EXPECT_EQ(200, q.type());
    EXPECT_EQ(2, q.aux());
    EXPECT_EQ(bytes.size(), q.total_length());
    EXPECT_EQ(0xFE, q.GetByte(1));
    EXPECT_EQ(-123456789, q.GetInt(2));
    EXPECT_FLOAT_EQ(3.25f, q.GetFloat(3));
    EXPECT_EQ("hello world", q.GetString(4));
    std::vector<uint8_t> d;
    ASSERT_TRUE(q.GetData(5, &d));
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + sizeof(raw)), d);
    EXPECT_EQ(-5, q.GetInt64(6));
    EXPECT_DOUBLE_EQ(1.0 / 3.0, q.GetDouble(7));
    EXPECT_EQ(bytes, Serialized(q));
  }
}

TEST(Packet, SetHeaderRules) {
  CLVPacket p;
  p.SetHeader(10, 0, 0);
  EXPECT_EQ(2, p.aux());
  EXPECT_EQ(4, p.version());
  p.SetHeader(10, 7, 9);
  EXPECT_EQ(7, p.aux());
  EXPECT_EQ(4, p.version());
  p.SetHeader(10, 2, 1);
  EXPECT_EQ(1, p.version());
  CLVPacket unversioned;
  unversioned.AddInt(1, 1);  // carries no version yet
  unversioned.SetHeader(10, 2, 3);
  EXPECT_EQ(3, unversioned.version());
}

TEST(Packet, SerializeFailures) {
  CLVPacket none;
  uint8_t buffer[64];
  size_t n;
  EXPECT_FALSE(none.Serialize(buffer, sizeof(buffer), &n));  // version 0
  CLVPacket p(48, 4);
  p.AddString(1, "0123456789");
  EXPECT_FALSE(p.Serialize(buffer, 20, &n));
  EXPECT_TRUE(p.Serialize(buffer, p.Size(), &n));
  EXPECT_EQ(p.Size(), n);
}

TEST(Packet, ShortPacketBelowSixteenBytesParsesWithoutWaitingForALongHeader) {
  // With fewer than 16 bytes available no long header is tried: the first
  // word (here 12 or 14, not 16) is the short header's total length. (No
  // packet of exactly 12 bytes can be valid: two bytes hold no variable.)
  CLVPacket p;
  size_t used = 0;
  std::vector<uint8_t> b = ShortHeader(14, 2, 37, 1, 1);
  b.insert(b.end(), {0x00, 0x07, 0x00, 0x00});  // id 7, type 0, length 0
  ASSERT_EQ(PARSE_OK, p.Parse(b.data(), b.size(), &used));
  EXPECT_EQ(14u, used);

  std::vector<uint8_t> twelve = ShortHeader(10, 2, 36, 1, 0);
  twelve.insert(twelve.end(), {0xAA, 0xBB});  // the start of the next packet
  ASSERT_EQ(12u, twelve.size());
  ASSERT_EQ(PARSE_OK, p.Parse(twelve.data(), twelve.size(), &used));
  EXPECT_EQ(10u, used);
  EXPECT_EQ(36, p.type());

  std::vector<uint8_t> claims12 = ShortHeader(12, 2, 37, 1, 0);
  claims12.insert(claims12.end(), {0x00, 0x00});
  EXPECT_EQ(PARSE_MALFORMED, p.Parse(claims12.data(), claims12.size(), &used));
  std::vector<uint8_t> partial(claims12.begin(), claims12.begin() + 11);
  EXPECT_EQ(PARSE_NEED_MORE, p.Parse(partial.data(), partial.size(), &used));

  std::vector<uint8_t> byte_packet = ShortHeader(15, 2, 37, 1, 1);
  byte_packet.insert(byte_packet.end(), {0x00, 0x01, 0x10, 0x01, 0x2A});  // id 1, byte 42
  ASSERT_EQ(PARSE_OK, p.Parse(byte_packet.data(), byte_packet.size(), &used));
  EXPECT_EQ(42, p.GetByte(1));
}

TEST(Packet, VariableCountLimit) {
  for (uint16_t version : {3, 4}) {
    CLVPacket p(48, version);
    for (int i = 0; i < 1024; ++i) p.AddByte(static_cast<uint16_t>(i), static_cast<uint8_t>(i));
    std::vector<uint8_t> bytes = Serialized(p);
    ASSERT_FALSE(bytes.empty());
    CLVPacket q;
    size_t used;
    EXPECT_EQ(PARSE_OK, q.Parse(bytes.data(), bytes.size(), &used)) << version;
    EXPECT_EQ(1024u, q.var_count());

    // The same with a 1025th variable patched in.
    const std::vector<uint8_t> extra =
        version == 4 ? std::vector<uint8_t>{0x00, 0x0C, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x05}
                     : std::vector<uint8_t>{0x04, 0x01, 0x10, 0x01, 0x05};
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    PutU16(&bytes[8], 1025);
    if (version == 4) {
      PutSplit32(&bytes[12], static_cast<uint32_t>(bytes.size()));
    } else {
      PutU16(&bytes[0], static_cast<uint16_t>(bytes.size()));
    }
    EXPECT_EQ(PARSE_MALFORMED, q.Parse(bytes.data(), bytes.size(), &used)) << version;
    EXPECT_EQ(0u, q.var_count());
  }
  CLVPacket too_many(48, 4);
  for (int i = 0; i < 1025; ++i) too_many.AddByte(1, 1);
  EXPECT_TRUE(Serialized(too_many).empty());
}

TEST(Packet, GreetingWithVersionZeroInBothHeaderForms) {
  CLVPacket p;
  size_t used;
  std::vector<uint8_t> s = ShortHeader(10, 2, 101, 0, 0);
  EXPECT_EQ(PARSE_OK, p.Parse(s.data(), s.size(), &used));
  EXPECT_EQ(101, p.type());
  EXPECT_EQ(0, p.version());
  std::vector<uint8_t> l = LongHeader(16, 2, 101, 0, 0);
  EXPECT_EQ(PARSE_OK, p.Parse(l.data(), l.size(), &used));
  EXPECT_EQ(16u, used);
  EXPECT_EQ(101, p.type());
  // Any other type with version 0 is malformed.
  std::vector<uint8_t> bad = ShortHeader(10, 2, 102, 0, 0);
  EXPECT_EQ(PARSE_MALFORMED, p.Parse(bad.data(), bad.size(), &used));
  // A greeting of version 0 with a variable: read in the short form.
  std::vector<uint8_t> g = ShortHeader(15, 2, 101, 0, 1);
  g.insert(g.end(), {0x00, 0x02, 0x10, 0x01, 0x09});
  ASSERT_EQ(PARSE_OK, p.Parse(g.data(), g.size(), &used));
  EXPECT_EQ(9, p.GetByte(2));
}

TEST(Packet, ParseResultsTable) {
  std::vector<uint8_t> chat = Serialized(test::ChatPacket(1));
  std::vector<uint8_t> chat3 = Serialized(test::ChatPacket(1, 60, 3));
  struct Row {
    const char *name;
    std::vector<uint8_t> bytes;
    int result;
  } rows[] = {
      {"empty", {}, PARSE_NEED_MORE},
      {"nine bytes", std::vector<uint8_t>(chat.begin(), chat.begin() + 9), PARSE_NEED_MORE},
      {"long header only", std::vector<uint8_t>(chat.begin(), chat.begin() + 16), PARSE_NEED_MORE},
      {"all but one byte", std::vector<uint8_t>(chat.begin(), chat.end() - 1), PARSE_NEED_MORE},
      {"short all but one", std::vector<uint8_t>(chat3.begin(), chat3.end() - 1), PARSE_NEED_MORE},
      {"complete", chat, PARSE_OK},
      {"complete short", chat3, PARSE_OK},
      {"type 272", ShortHeader(10, 2, 272, 1, 0), PARSE_MALFORMED},
      {"type 271", ShortHeader(10, 2, 271, 1, 0), PARSE_OK},
      {"type FFFF", ShortHeader(10, 0, 0xFFFF, 1, 0), PARSE_OK},
      {"short version 4", ShortHeader(10, 2, 5, 4, 0), PARSE_MALFORMED},
      {"short version 0", ShortHeader(10, 2, 5, 0, 0), PARSE_MALFORMED},
      {"count too high", ShortHeader(10, 2, 5, 1, 1025), PARSE_MALFORMED},
      {"count with no bytes", ShortHeader(10, 2, 5, 1, 1), PARSE_MALFORMED},
      {"total below header", ShortHeader(4, 2, 5, 1, 0), PARSE_MALFORMED},
      {"zero total", ShortHeader(0, 2, 5, 1, 0), PARSE_MALFORMED},
      {"long header v4 no vars", LongHeader(16, 2, 5, 4, 0), PARSE_OK},
      {"long total 393211 reads short", LongHeader(393211, 2, 48, 2, 0), PARSE_MALFORMED},
  };
  for (const auto &row : rows) {
    CLVPacket p;
    p.AddInt(1, 1);  // parse clears first
    size_t used = 0;
    EXPECT_EQ(row.result, p.Parse(row.bytes.data(), row.bytes.size(), &used)) << row.name;
    if (row.result != PARSE_OK) {
      EXPECT_EQ(0u, p.var_count()) << row.name;
    } else {
      EXPECT_EQ(row.bytes.size(), used) << row.name;
    }
  }
}

TEST(Packet, CompletePacketFollowedByStartOfNextReportsFirstLength) {
  std::vector<uint8_t> a = Serialized(test::ChatPacket(1));
  std::vector<uint8_t> b = Serialized(test::ChatPacket(2));
  std::vector<uint8_t> both = a;
  both.insert(both.end(), b.begin(), b.begin() + 11);
  CLVPacket p;
  size_t used = 0;
  ASSERT_EQ(PARSE_OK, p.Parse(both.data(), both.size(), &used));
  EXPECT_EQ(a.size(), used);
}

TEST(Packet, VariableReadingEdges) {
  CLVPacket p;
  size_t used;
  // Unknown value type: no value, only the header consumed (short form).
  std::vector<uint8_t> b = ShortHeader(18, 2, 5, 1, 2);
  b.insert(b.end(), {0x00, 0x01, 0xF0, 0x00});  // type 15, length 0
  b.insert(b.end(), {0x00, 0x02, 0x10, 0x01});  // byte...
  b.resize(18);
  b.push_back(0);
  PutU16(&b[0], 19);
  b[18] = 0x33;
  ASSERT_EQ(PARSE_OK, p.Parse(b.data(), b.size(), &used));
  ASSERT_EQ(2u, p.var_count());
  EXPECT_EQ(VAR_NONE, p.vars()[0].type);
  EXPECT_EQ(0x33, p.GetByte(2));

  // An inline type longer than 8 bytes is malformed.
  std::vector<uint8_t> c = ShortHeader(23, 2, 5, 1, 1);
  c.insert(c.end(), {0x00, 0x01, 0x20, 0x09});
  c.resize(23, 0);
  EXPECT_EQ(PARSE_MALFORMED, p.Parse(c.data(), c.size(), &used));

  // A length beyond the packet is malformed.
  std::vector<uint8_t> d = ShortHeader(16, 2, 5, 1, 1);
  d.insert(d.end(), {0x00, 0x01, 0x40, 0x05, 'a', 'b'});
  EXPECT_EQ(PARSE_MALFORMED, p.Parse(d.data(), d.size(), &used));

  // Long form: variable header length must be 12.
  std::vector<uint8_t> e = LongHeader(16 + 13, 2, 5, 4, 1);
  e.insert(e.end(), {0x00, 0x0B, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01});
  EXPECT_EQ(PARSE_MALFORMED, p.Parse(e.data(), e.size(), &used));

  // A version-4 variable with fewer than 12 bytes left is read in the short form.
  std::vector<uint8_t> f = LongHeader(16 + 5, 2, 5, 4, 1);
  f.insert(f.end(), {0x00, 0x03, 0x10, 0x01, 0x44});
  ASSERT_EQ(PARSE_OK, p.Parse(f.data(), f.size(), &used));
  EXPECT_EQ(0x44, p.GetByte(3));
}

TEST(Packet, ReceivedStringWithoutNulIsNeverOverread) {
  // A string of 20 bytes with no NUL, in a heap buffer of exactly 20 bytes:
  // AddressSanitizer catches any read past it.
  std::vector<uint8_t> b = ShortHeader(10 + 4 + 20, 2, 48, 3, 1);
  b.insert(b.end(), {0x00, 0x01, 0x40, 20});
  for (int i = 0; i < 20; ++i) b.push_back(static_cast<uint8_t>('A' + i));
  CLVPacket p;
  size_t used;
  ASSERT_EQ(PARSE_OK, p.Parse(b.data(), b.size(), &used));
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", p.GetString(1));
  char small[5];
  ASSERT_TRUE(p.GetString(1, small, sizeof(small)));
  EXPECT_STREQ("ABCD", small);
  char big[64];
  ASSERT_TRUE(p.GetString(1, big, sizeof(big)));
  EXPECT_STREQ("ABCDEFGHIJKLMNOPQRST", big);
  // A NUL inside ends the text.
  b[14 + 5] = 0;
  ASSERT_EQ(PARSE_OK, p.Parse(b.data(), b.size(), &used));
  EXPECT_EQ("ABCDE", p.GetString(1));
}

TEST(Packet, ZeroLengthValuesAreValid) {
  std::vector<uint8_t> b = ShortHeader(10 + 4 + 4, 2, 48, 3, 2);
  b.insert(b.end(), {0x00, 0x01, 0x40, 0x00, 0x00, 0x02, 0x50, 0x00});
  CLVPacket p;
  size_t used;
  ASSERT_EQ(PARSE_OK, p.Parse(b.data(), b.size(), &used));
  std::string s = "x";
  EXPECT_TRUE(p.GetString(1, &s));
  EXPECT_EQ("", s);
  char buf[4] = "zz";
  EXPECT_TRUE(p.GetString(1, buf, sizeof(buf)));
  EXPECT_STREQ("", buf);
  size_t count = 10;
  uint8_t data[10];
  EXPECT_TRUE(p.GetData(2, data, &count));
  EXPECT_EQ(0u, count);
  // Long form, type 8 of length 0.
  std::vector<uint8_t> l = LongHeader(16 + 12, 2, 48, 4, 1);
  l.insert(l.end(), {0x00, 0x0C, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  ASSERT_EQ(PARSE_OK, p.Parse(l.data(), l.size(), &used));
  EXPECT_EQ(VAR_LARGE_DATA, p.vars()[0].type);
  EXPECT_EQ(0u, p.vars()[0].length);
}

TEST(Packet, LookupsMatchIdAndType) {
  CLVPacket p(48, 4);
  p.AddString(1, "text");
  p.AddInt(2, 77);
  p.AddByte(3, 5);
  EXPECT_EQ(0, p.GetInt(1));
  EXPECT_EQ(0, p.GetByte(2));
  EXPECT_EQ(0, p.GetInt(3));
  char buf[8];
  EXPECT_FALSE(p.GetString(2, buf, sizeof(buf)));
  size_t n = sizeof(buf);
  EXPECT_FALSE(p.GetData(1, buf, &n));
  EXPECT_EQ(77, p.GetInt(2));
  EXPECT_EQ(5, p.GetByte(3));
  EXPECT_EQ(nullptr, p.Find(9, VAR_INT));
  // First match wins.
  p.AddInt(2, 88);
  EXPECT_EQ(77, p.GetInt(2));
  // Data lookups: count only when the buffer is null.
  const uint8_t raw[] = {1, 2, 3, 4, 5};
  p.AddData(4, raw, 5);
  size_t cap = 0;
  EXPECT_TRUE(p.GetData(4, nullptr, &cap));
  EXPECT_EQ(5u, cap);
  uint8_t out[3];
  cap = sizeof(out);
  EXPECT_TRUE(p.GetData(4, out, &cap));
  EXPECT_EQ(3u, cap);
  EXPECT_EQ(3, out[2]);
}

TEST(Packet, CopiesAreDeep) {
  CLVPacket a = test::ChatPacket(3, 100);
  CLVPacket b = a;
  a.Clear();
  EXPECT_EQ(6u, b.var_count());
  EXPECT_EQ(100u, b.GetString(1).size());
  EXPECT_EQ(Serialized(test::ChatPacket(3, 100)), Serialized(b));
}

}  // namespace
}  // namespace lv
