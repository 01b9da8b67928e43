// Placeholder names and their delimiters, as tables; texts arrive as UTF-8
// or in a single-byte code page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/custom_data.h"
#include "engine/placeholders.h"

using namespace corvane;

namespace {

// "§" as UTF-8 and as the single byte of the old code pages.
#define SECTION_UTF8 "\xC2\xA7"
#define SECTION_BYTE "\xA7"

struct ExpandCase {
  const char* text;
  const char* expanded;
  bool lookUp;
};

const ExpandCase kSectionSignCases[] = {
    {"%score" SECTION_UTF8 " points", "42" SECTION_UTF8 " points", true},
    {"%score" SECTION_BYTE " points", "42" SECTION_BYTE " points", true},
    {"%a" SECTION_UTF8 "%w", "Ann" SECTION_UTF8 "Beta", true},
    {"%a" SECTION_BYTE "%w", "Ann" SECTION_BYTE "Beta", true},
    {"%a.arrival" SECTION_UTF8, "at noon" SECTION_UTF8, true},
    {"%a." SECTION_UTF8 "x", "Ann" SECTION_UTF8 "x", true},
    {"%" SECTION_UTF8 "%b", "%" SECTION_UTF8 "Corvane", true},  // no name: no placeholder
    {"%score" SECTION_UTF8, "score" SECTION_UTF8, false},       // data name as it stands
    // Other UTF-8 stays inside the name, a lone lead byte too.
    {"%caf\xC3\xA9 now", "open now", true},
    // "ç" (C3 A7) and "‧" (E2 80 A7) end in A7 but are no section signs.
    {"%gar\xC3\xA7on!", "waiter!", true},
    {"%x\xE2\x80\xA7y" SECTION_BYTE, "dot" SECTION_BYTE, true},
    {"%a\xC2", "", true},
    {"%a\xC2" "b", "", true},
};

CExpandContext Context(const CDataList& data) {
  CExpandContext ctx;
  ctx.avatar = "Ann";
  ctx.bot = "Corvane";
  ctx.world = "Beta";
  ctx.data = &data;
  return ctx;
}

CDataList Remembered() {
  CDataList data;
  data.Set("score", "42", 0);
  data.Set("Ann.arrival", "at noon", 0);
  data.Set("caf\xC3\xA9", "open", 0);
  data.Set("gar\xC3\xA7on", "waiter", 0);
  data.Set("x\xE2\x80\xA7y", "dot", 0);
  return data;
}

TEST(Placeholders, SectionSignEndsANameInEitherEncoding) {
  const CDataList data = Remembered();
  const CExpandContext ctx = Context(data);
  for (const ExpandCase& c : kSectionSignCases) {
    EXPECT_EQ(Expand(c.text, ctx, {}, c.lookUp), c.expanded) << c.text;
  }
}

struct PlaceholderCase {
  const char* text;
  std::size_t pos;
  const char* placeholder;
};

const PlaceholderCase kPlaceholderCases[] = {
    {"%score" SECTION_UTF8 "x", 0, "%score"},
    {"%score" SECTION_BYTE "x", 0, "%score"},
    {"%" SECTION_UTF8, 0, ""},
    {"%" SECTION_BYTE, 0, ""},
    {"x%a" SECTION_UTF8, 1, "%a"},
    {"%a\xC2", 0, "%a\xC2"},
    {"%caf\xC3\xA9 now", 0, "%caf\xC3\xA9"},
};

// Matching splices the values of PlaceholderAt into the phrase; around the
// section sign that must still give what Expand gives.
TEST(Placeholders, PlaceholderAtReadsTheNameExpandReads) {
  const CDataList data = Remembered();
  const CExpandContext ctx = Context(data);
  for (const PlaceholderCase& c : kPlaceholderCases) {
    EXPECT_EQ(PlaceholderAt(c.text, c.pos), std::string_view(c.placeholder)) << c.text;
  }
  for (const ExpandCase& c : kSectionSignCases) {
    std::string_view t = c.text;
    std::string spliced;
    for (std::size_t i = 0; i < t.size();) {
      std::string_view placeholder = PlaceholderAt(t, i);
      if (placeholder.empty()) {
        spliced += t[i++];
      } else {
        spliced += Expand(placeholder, ctx);
        i += placeholder.size();
      }
    }
    EXPECT_EQ(spliced, Expand(t, ctx)) << c.text;
  }
}

}  // namespace
