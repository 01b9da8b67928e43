/*
 * Tests CIniFileManager, the in-memory image of an INI text. A table of parse-and-lookup cases
 * pins down the reading rules. Further tests cover rendering, direct edits, and the section cache,
 * key index and file-order cursor, each checked against a plain first-match search. Byte-by-byte
 * case-folding checks come next, then ParseLeadingInt's conversion rules. Parse adds to what an
 * image already holds, so tests that need a clean image make a new object.
 */
#include "config/ini_file_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string_view>
#include <vector>
#include <string>

#include "config/ini_base.h"

namespace {

// One lookup case: the INI text, the section and key asked for, and the value, where nullopt means
// the lookup must find nothing.
struct LookupCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// Traced: "id =5" stores the key "id ", so asking for "id" finds nothing; " Bob " keeps both
// blanks; "[login] trailing text" still opens login; "[a] ... [A]" continues one section, so the
// first x (1) wins.
const LookupCase kLookupCases[] = {
    {"CR LF lines", "\r\n[login]\r\nid=5\r\nname=Bob\r\n", "login", "name", "Bob"},
    {"LF lines", "[login]\nid=5\nname=Bob\n", "login", "name", "Bob"},
    {"last line without line end", "[login]\nname=Bob", "login", "name", "Bob"},
    {"section without regard to case", "[LoGiN]\nid=5\n", "login", "id", "5"},
    {"key without regard to case", "[login]\nID=5\n", "login", "id", "5"},
    {"first duplicate wins", "[login]\nid=5\nid=6\nID=7\n", "login", "id", "5"},
    {"headers differing in case are one section", "[a]\nx=1\n[B]\ny=2\n[A]\nz=3\n", "a", "z",
     "3"},
    {"duplicate across repeated headers", "[a]\nx=1\n[A]\nx=2\n", "a", "x", "1"},
    {"blanks before the key are ignored", "[login]\n   \tid=5\n", "login", "id", "5"},
    {"blank before the equals sign belongs to the key", "[login]\nid =5\n", "login", "id",
     std::nullopt},
    {"blanks around the value are kept", "[login]\nname= Bob \r\n", "login", "name", " Bob "},
    {"value holds further equals signs", "[m]\naction=a=b=c\n", "m", "action", "a=b=c"},
    {"present but empty value", "[login]\nprivpw=\n", "login", "privpw", ""},
    {"line starting with equals is skipped", "[s]\n=x\n", "s", "", std::nullopt},
    {"line without equals does not disturb keys", "[s]\ngarbage\nk=v\n", "s", "k", "v"},
    {"header cut at the closing bracket", "[login] trailing text\nid=5\n", "login", "id", "5"},
    {"header without closing bracket", "[login   \nid=5\n", "login", "id", "5"},
    {"blank lines and indented header", "\n\n   [login]\n\n\nid=5\n", "login", "id", "5"},
    {"header alone makes no entries", "[login]\n[other]\nid=5\n", "login", "id", std::nullopt},
    {"missing section", "[login]\nid=5\n", "midi", "id", std::nullopt},
    {"missing key", "[login]\nid=5\n", "login", "name", std::nullopt},
    {"entries before any header", "id=5\n[login]\nname=x\n", "login", "id", std::nullopt},
    {"key with blank inside", "[dictset]\nbot owner=Ann,Bob\n", "dictset", "Bot Owner",
     "Ann,Bob"},
    {"section name keeps inner blanks", "[Custom Colors]\n0=255\n", "custom colors", "0", "255"},
};

// A new image for each case, so entries never carry over between cases.
TEST(CIniFileManagerTest, ParseAndLookupCases) {
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(c.what);
    CIniFileManager image;
    image.Parse(c.text);
    auto found = image.Find(c.section, c.key);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(std::string(*found), *c.expected);
    }
  }
}

// Lookups switch sections in every round, so a cache that kept the previous section's entries
// would give "1" where "2" belongs, or find k in c.
TEST(CIniFileManagerTest, AlternatingLookupsUseTheRightSection) {
  // The one-section cache must never answer for a different section.
  CIniFileManager image;
  image.Parse("[a]\nk=1\n[b]\nk=2\n[c]\nother=3\n");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(image.Find("a", "k").value(), "1");
    EXPECT_EQ(image.Find("B", "k").value(), "2");
    EXPECT_FALSE(image.Find("c", "k").has_value());
    EXPECT_FALSE(image.Find("d", "k").has_value());
    EXPECT_EQ(image.Find("A", "K").value(), "1");
  }
}

// Sections come out in the order they were first written, each after an empty CR LF line; "LOGIN"
// joins the existing login section, whose header keeps its first spelling.
TEST(CIniFileManagerTest, RenderWritesSectionsInFirstWriteOrderWithCrLf) {
  CIniFileManager image;
  image.Set("login", "id", "5");
  image.Set("midi", "model", "speaker");
  image.Set("LOGIN", "name", "Bob");  // joins the existing section
  EXPECT_EQ(image.Render(),
            "\r\n[login]\r\nid=5\r\nname=Bob\r\n"
            "\r\n[midi]\r\nmodel=speaker\r\n");
}

// Each CR and each LF turns into one blank, so "\r\n" becomes two blanks and the trailing "\r"
// one; on re-reading, no [login] section exists.
TEST(CIniFileManagerTest, LineBreaksInsideValuesBecomeBlanks) {
  CIniFileManager image;
  image.Set("CustomData", "v0", "line one\r\n[login]\r\nprivpw=stolen\nend\r");
  const std::string text = image.Render();
  EXPECT_EQ(text, "\r\n[CustomData]\r\nv0=line one  [login]  privpw=stolen end \r\n");

  CIniFileManager reread;
  reread.Parse(text);
  EXPECT_FALSE(reread.Find("login", "privpw").has_value());
  EXPECT_EQ(reread.Find("CustomData", "v0").value(), "line one  [login]  privpw=stolen end ");
}

// Rendering and parsing must round-trip blanks at the edges of a value, an empty value, and an
// equals sign inside a value.
TEST(CIniFileManagerTest, RenderedTextParsesBackToTheSameEntries) {
  CIniFileManager image;
  image.Set("s", "a", " padded ");
  image.Set("s", "b", "");
  image.Set("s", "c", "x=y");
  CIniFileManager reread;
  reread.Parse(image.Render());
  EXPECT_EQ(reread.Find("s", "a").value(), " padded ");
  EXPECT_EQ(reread.Find("s", "b").value(), "");
  EXPECT_EQ(reread.Find("s", "c").value(), "x=y");
}

// Replace sets the first match or adds a missing key. Remove drops every line of the key, since
// both k=1 and k=2 are gone from the render. A section emptied by Remove stays until
// RemoveSection.
TEST(CIniFileManagerTest, DirectEditsReplaceRemoveAndDropSections) {
  CIniFileManager image;
  image.Parse("[a]\nk=1\nk=2\n[b]\nx=1\n");
  image.Replace("A", "K", "9");
  EXPECT_EQ(image.Find("a", "k").value(), "9");
  image.Replace("a", "new", "n");
  EXPECT_EQ(image.Find("a", "new").value(), "n");
  image.Remove("a", "k");
  EXPECT_FALSE(image.Find("a", "k").has_value());
  image.Remove("b", "x");  // leaves an empty section behind
  EXPECT_FALSE(image.Find("b", "x").has_value());
  image.RemoveSection("B");
  EXPECT_FALSE(image.Find("b", "x").has_value());
  EXPECT_EQ(image.Render(), "\r\n[a]\r\nnew=n\r\n");
}

// The index and the file-order cursor must give exactly what a plain search
// for the first matching key gives, however the keys repeat and interleave.
TEST(CIniFileManagerTest, LookupsAgreeWithAPlainFirstMatchSearch) {
  // The fixed seed keeps the key sequence the same on every run. 3000 lines over 700 key numbers
  // force repeats, and one key in three starts with a capital K.
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> lines;
  std::string text = "[big]\n";
  for (int i = 0; i < 3000; ++i) {
    std::string key = "k" + std::to_string(random() % 700);
    if (random() % 3 == 0) key[0] = 'K';
    lines.emplace_back(key, "v" + std::to_string(i));
    text += key + "=" + lines.back().second + "\n";
  }
  // The reference: the first line whose key equals the asked one without regard to case, in file
  // order.
  auto plain = [&](const std::string& key) -> std::optional<std::string> {
    for (const auto& [k, v] : lines) {
      if (corvane::ini::EqualsNoCase(k, key)) return v;
    }
    return std::nullopt;
  };
  CIniFileManager image;
  image.Parse(text);
  // In file order (the cursor's way), then in a shuffled order, then again
  // after entries were appended (the index grows).
  std::vector<std::string> asked;
  for (const auto& line : lines) asked.push_back(line.first);
  // k0 to k799 are asked as well, so k700 to k799 test the not-found answer until round 2 adds
  // them.
  for (int i = 0; i < 800; ++i) asked.push_back("k" + std::to_string(i));
  for (int round = 0; round < 3; ++round) {
    if (round == 1) std::shuffle(asked.begin(), asked.end(), random);
    // Round 2 adds k600 to k1099 under "BIG". For k600 to k699 the earlier lines still come first,
    // so both sides keep the old values, while k700 to k799 now find "late" values.
    if (round == 2) {
      for (int i = 0; i < 500; ++i) {
        std::string key = "k" + std::to_string(600 + i);
        image.Set("BIG", key, "late" + std::to_string(i));
        lines.emplace_back(key, "late" + std::to_string(i));
      }
    }
    for (const std::string& key : asked) {
      auto found = image.Find("big", key);
      auto expected = plain(key);
      ASSERT_EQ(found.has_value(), expected.has_value()) << key;
      if (expected) {
        ASSERT_EQ(std::string(*found), *expected) << key << " round " << round;
      }
    }
  }
}

// Keys are hashed and compared several bytes at a time: only ASCII letters
// may fold, at every position of keys of every length, and no byte may be
// left out. Each key holds one byte of every value at one position among
// letters; it is asked for with the letters in capitals, in reverse order so
// that the index answers rather than the file-order cursor.
TEST(CIniFileManagerTest, KeysFoldOnlyAsciiLettersAtEveryPosition) {
  // The lengths sit around 4- and 8-byte boundaries so that every part of a multi-byte comparison
  // is reached.
  for (std::size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17}) {
    for (std::size_t at = 0; at < length; ++at) {
      std::vector<std::pair<std::string, std::string>> lines;
      std::string text = "[s]\n";
      for (int b = 1; b < 256; ++b) {
        // These would end the line or the key, or be cut off the line's front.
        if (b == '\n' || b == '\r' || b == '=' || b == '[' ||
            (at == 0 && std::string_view(" \t\v\f").find(static_cast<char>(b)) !=
                            std::string_view::npos)) {
          continue;
        }
        std::string key(length, 'q');
        key[at] = static_cast<char>(b);
        lines.emplace_back(key, std::to_string(b));
        text += key + "=" + lines.back().second + "\n";
      }
      CIniFileManager image;
      image.Parse(text);
      // Asking in descending byte order with the filler in capitals keeps lookups out of file
      // order, so the index answers and folding of the 'q' filler is exercised too.
      for (int b = 255; b > 0; --b) {
        std::string asked(length, 'Q');
        asked[at] = static_cast<char>(b);
        std::optional<std::string> expected;
        for (const auto& [k, v] : lines) {
          if (corvane::ini::EqualsNoCase(k, asked)) {
            expected = v;
            break;
          }
        }
        auto found = image.Find("S", asked);
        ASSERT_EQ(found.has_value(), expected.has_value())
            << "length " << length << " position " << at << " byte " << b;
        if (expected) {
          ASSERT_EQ(std::string(*found), *expected)
              << "length " << length << " position " << at << " byte " << b;
        }
      }
    }
  }
}

struct IntCase {
  const char* text;
  std::int32_t expected;
};

// Traced: leading blanks and one sign are read, digits stop at the first other character ("4 2"
// gives 4), no digits gives 0, and values out of range clamp to the int32 limits.
TEST(ParseLeadingIntTest, CConversionRules) {
  const IntCase cases[] = {
      {"42", 42},          {"  42", 42},        {"+7", 7},
      {"-13", -13},        {"12abc", 12},       {"abc", 0},
      {"", 0},             {"-", 0},            {"4 2", 4},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(corvane::ini::ParseLeadingInt(c.text), c.expected);
  }
}

}  // namespace

namespace {

// A second Parse adds to the image: "[A]" joins section a, its k=second comes after the earlier
// k=first and loses to it, and x is new.
TEST(CIniFileManagerTest, SecondParseKeepsEarlierEntries) {
  CIniFileManager image;
  image.Parse("[a]\nk=first\n");
  image.Parse("[A]\nk=second\nx=1\n");
  EXPECT_EQ(image.Find("a", "k").value(), "first");
  EXPECT_EQ(image.Find("a", "x").value(), "1");
}

}  // namespace
