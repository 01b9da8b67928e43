// The owner's file stays the owner's: saves change in it only what the bot
// changed, line by line, and a value both changed keeps the owner's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/ini_data.h"
#include "config/ini_text_edit.h"
#include "config_test_support.h"

namespace {

using config_test::ReadFile;
using config_test::WriteFile;
using corvane::ini::ApplyTextEdits;
using corvane::ini::CIniTextEdit;

// A value of nullopt in an edit means the key is removed.
struct EditCase {
  const char* name;
  const char* before;
  std::vector<CIniTextEdit> edits;
  const char* after;
};

// Each case gives the whole text before and after, so any change to lines the edit did not ask for
// fails the comparison.
TEST(ApplyTextEditsTest, EditsLinesInPlaceAndKeepsEverythingElse) {
  const EditCase cases[] = {
      {"value replaced, comment, blank line and CR LF kept",
       "; my bot\r\n[login]\r\nname=Old\r\n\r\n[announcement]\r\narrivalmsg=Hi %a\r\n",
       {{"login", "name", "New"}},
       "; my bot\r\n[login]\r\nname=New\r\n\r\n[announcement]\r\narrivalmsg=Hi %a\r\n"},
      {"blanks before the key and the key's spelling stay",
       "[LOGIN]\n   Name=Old\n", {{"login", "name", "New"}}, "[LOGIN]\n   Name=New\n"},
      {"only the first of duplicate keys is the value",
       "[a]\nk=1\nk=2\n", {{"a", "k", "3"}}, "[a]\nk=3\nk=2\n"},
      {"removal takes every line of the key",
       "[a]\nk=1\nj=0\nk=2\n", {{"a", "k", std::nullopt}}, "[a]\nj=0\n"},
      {"a new key goes after the section's last entry, with LF like the file",
       "[a]\nx=1\n# about b\n[b]\ny=2\n", {{"a", "z", "9"}}, "[a]\nx=1\nz=9\n# about b\n[b]\ny=2\n"},
      {"a section given twice gets it in its last part",
       "[a]\nx=1\n[b]\ny=2\n[A]\nw=3\n", {{"a", "z", "9"}}, "[a]\nx=1\n[b]\ny=2\n[A]\nw=3\nz=9\n"},
      {"a section with a header only gets it after the header",
       "[a]\n[b]\ny=2\n", {{"a", "z", "9"}}, "[a]\nz=9\n[b]\ny=2\n"},
      {"a new section goes at the end, the last line ended first",
       "[a]\r\nx=1", {{"New", "k", "v"}, {"New", "l", "w"}}, "[a]\r\nx=1\r\n\r\n[New]\r\nk=v\r\nl=w\r\n"},
      {"an empty file gets CR LF", "", {{"s", "k", "v"}}, "\r\n[s]\r\nk=v\r\n"},
      {"line breaks in a value become blanks", "[s]\nk=1\n", {{"s", "k", "a\r\nb"}}, "[s]\nk=a  b\n"},
      {"an entry before any section is in the nameless one",
       "k=1\n[s]\nk=2\n", {{"", "k", "5"}}, "k=5\n[s]\nk=2\n"},
  };
  // The case name is printed on failure, so a failing row can be found.
  for (const EditCase& c : cases) {
    EXPECT_EQ(ApplyTextEdits(c.before, c.edits), c.after) << c.name;
  }
}

// Keys of the map are lowercased: "[Login]"/"ID" is found as login/id. "name " keeps its blank, "
// =x" and "no equals" add nothing, and "[x]]" opens section x, for three entries in all.
TEST(ValuesOfTextTest, ReadsTheWayTheLoaderDoes) {
  auto values = corvane::ini::ValuesOfText(
      "; comment\r\n[Login]\r\nID=1\r\nid=2\r\n =x\r\nname =a\r\nno equals\r\n[x]]\r\nk=\r\n");
  EXPECT_EQ(values.at({"login", "id"}), "1");
  EXPECT_EQ(values.at({"login", "name "}), "a");
  EXPECT_EQ(values.at({"x", "k"}), "");
  EXPECT_EQ(values.size(), 3u);
}

// Like the CIniData fixture, but it also collects notices through CIniBase's sink.
class IniMergeTest : public config_test::RegistryTest {
 protected:
  std::unique_ptr<CIniData> Open() {
    // The sink is set on CIniBase itself, not per object, so TearDown clears it before other tests
    // run.
    CIniBase::SetNoticeSink([this](const std::string& m) { notices.push_back(m); });
    return std::make_unique<CIniData>(dir.Path(),
                                      [this](const std::string& m) { errors.push_back(m); });
  }
  void TearDown() override {
    CIniBase::SetNoticeSink({});
    RegistryTest::TearDown();
  }
  std::string IniPath() const { return dir.File("Corvane.ini"); }
  std::vector<std::string> Beside(const std::string& file) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(file + ".mine-", 0) == 0) names.push_back(e.path().string());
    }
    return names;
  }
  // Replaces the first occurrence and records a failure when the text is absent, so a broken
  // fixture string cannot pass unnoticed.
  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  std::vector<std::string> notices;
};

// A file with comments, blank lines, a section order unlike the default, an unknown key and an
// unknown section: everything a rewrite would lose.
const char kHandMade[] =
    "; Corvane for the Beta world, kept by hand\r\n"
    "\r\n"
    "[announcement]\r\n"
    "; what visitors hear\r\n"
    "arrivalmsg=Hello there %a\r\n"
    "departuremsg=Bye %a\r\n"
    "\r\n"
    "[login]\r\n"
    "name=Keeper\r\n"
    "myown=kept\r\n"
    "\r\n"
    "[unknown]\r\n"
    "foo=bar\r\n";

// With no value changed, neither SaveIfChanged nor SaveAll alters a single byte.
TEST_F(IniMergeTest, ASaveWithoutChangesLeavesTheFileAlone) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  ini->SetChanged();
  ASSERT_TRUE(ini->SaveIfChanged());
  ASSERT_TRUE(ini->SaveAll());
  EXPECT_EQ(ReadFile(IniPath()), kHandMade);
  EXPECT_FALSE(ini->ChangedOutside());
}

// The changed line is edited in place, a missing key goes after the last entry of its section, and
// the missing [CustomData] section is appended with CR LF; the mode stays 0600 and no notice is
// raised.
TEST_F(IniMergeTest, TheBotsChangeKeepsCommentsOrderUnknownKeysAndLineEnds) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  ini->departureMsg.Set("See you %a");
  ini->ejectionLength.Set(90);  // not in the file: added at the end of its section
  ini->rememberedData.Set("color", "blue", 1);  // a section the file lacks
  ini->AddChange();
  ASSERT_TRUE(ini->SaveIfChanged());
  std::string expected = Replaced(kHandMade, "departuremsg=Bye %a\r\n",
                                  "departuremsg=See you %a\r\nejectionlength=90\r\n");
  expected += "\r\n[CustomData]\r\nn=1\r\nn0=color\r\nv0=blue\r\n";
  EXPECT_EQ(ReadFile(IniPath()), expected);
  struct stat st {};
  ASSERT_EQ(::stat(IniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(notices.empty());
}

// The owner's edit touches another key than the bot's, so both survive. The loaded value stays the
// old one until a reload, and ChangedOutside stays true through the saves.
TEST_F(IniMergeTest, AnEditMadeWhileTheBotRunsSurvivesItsSaves) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  // The owner edits the greeting; the bot then remembers a value.
  const std::string edited = Replaced(kHandMade, "Hello there %a", "Welcome back %a");
  WriteFile(IniPath(), edited);
  EXPECT_TRUE(ini->ChangedOutside());
  ini->rememberedData.Set("visits", "3", 1);
  ini->AddChange();
  ASSERT_TRUE(ini->SaveIfChanged());
  ASSERT_TRUE(ini->SaveAll());  // the final save
  EXPECT_EQ(ReadFile(IniPath()), edited + "\r\n[CustomData]\r\nn=1\r\nn0=visits\r\nv0=3\r\n");
  EXPECT_EQ(ini->arrivalMsg.Get(), "Hello there %a");  // until a reload
  EXPECT_TRUE(ini->ChangedOutside());
  EXPECT_TRUE(Beside("Corvane.ini").empty());
  // The destructor's save must not undo the owner's greeting either.
  ini.reset();
  EXPECT_NE(ReadFile(IniPath()).find("arrivalmsg=Welcome back %a\r\n"), std::string::npos);
}

// Both sides changed arrivalmsg: the file keeps the owner's value but takes the bot's name change.
// The bot's whole version, comments included, goes beside at 0600, and one notice names the key,
// both paths and a reload.
TEST_F(IniMergeTest, AKeyBothChangedKeepsTheOwnersAndTheBotsGoesBeside) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  const std::string edited = Replaced(kHandMade, "Hello there %a", "Welcome back %a");
  WriteFile(IniPath(), edited);
  ini->arrivalMsg.Set("Good day %a");
  ini->name.Set("Warden");  // changed by the bot alone
  ini->AddChange();
  ASSERT_TRUE(ini->SaveIfChanged());

  EXPECT_EQ(ReadFile(IniPath()), Replaced(edited, "name=Keeper", "name=Warden"));
  const auto beside = Beside("Corvane.ini");
  ASSERT_EQ(beside.size(), 1u);
  const std::string mine = ReadFile(beside[0]);
  EXPECT_NE(mine.find("arrivalmsg=Good day %a\r\n"), std::string::npos);
  EXPECT_NE(mine.find("name=Warden\r\n"), std::string::npos);
  EXPECT_NE(mine.find("; what visitors hear"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(beside[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("[announcement] arrivalmsg"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find(IniPath()), std::string::npos);
  EXPECT_NE(notices[0].find(beside[0]), std::string::npos);
  EXPECT_NE(notices[0].find("reload"), std::string::npos);

  // Reported once: the next save has nothing new of the bot's.
  ASSERT_TRUE(ini->SaveAll());
  EXPECT_EQ(notices.size(), 1u);
}

// [CustomData] counts as one list: once the owner changed any of it, the bot's addition goes only
// into the file beside, and the notice names the section.
TEST_F(IniMergeTest, AListBothChangedStandsAsTheOwnerWroteIt) {
  WriteFile(IniPath(), "[CustomData]\nn=1\nn0=a\nv0=1\n");
  auto ini = Open();
  const std::string edited = "[CustomData]\nn=1\nn0=a\nv0=2\n";
  WriteFile(IniPath(), edited);
  ini->rememberedData.Set("b", "x", 1);
  ini->AddChange();
  ASSERT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(ReadFile(IniPath()), edited);
  ASSERT_EQ(Beside("Corvane.ini").size(), 1u);
  EXPECT_NE(ReadFile(Beside("Corvane.ini")[0]).find("n1=b\nv1=x\n"), std::string::npos);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("[CustomData]"), std::string::npos);
}

// When the file has gone, the save writes every setting from memory, in the fresh-file layout
// starting with an empty line and [login].
TEST_F(IniMergeTest, AMissingFileIsWrittenWhole) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  std::filesystem::remove(IniPath());
  ASSERT_TRUE(ini->SaveAll());
  const std::string text = ReadFile(IniPath());
  EXPECT_EQ(text.rfind("\r\n[login]\r\n", 0), 0u);
  EXPECT_NE(text.find("arrivalmsg=Hello there %a\r\n"), std::string::npos);
}

// Seven files beside exist already and the conflict adds an eighth; five remain, and the new one,
// holding name=Bot, is among them.
TEST_F(IniMergeTest, AtMostFiveVersionsAreKeptBeside) {
  WriteFile(IniPath(), "[login]\nname=A\n");
  for (int i = 0; i < 7; ++i) {
    WriteFile(dir.File("Corvane.ini.mine-2026010" + std::to_string(i) + "-000000"), "old");
  }
  auto ini = Open();
  WriteFile(IniPath(), "[login]\nname=Owner\n");
  ini->name.Set("Bot");
  ini->AddChange();
  ASSERT_TRUE(ini->SaveIfChanged());
  const auto beside = Beside("Corvane.ini");
  EXPECT_EQ(beside.size(), 5u);
  int bots = 0;
  for (const std::string& b : beside) bots += ReadFile(b).find("name=Bot") != std::string::npos;
  EXPECT_EQ(bots, 1);
}

// ChangedOutside compares values, not bytes: the same text rewritten or an added comment leaves it
// false, a changed name makes it true, and LoadAll takes the new value and clears it.
TEST_F(IniMergeTest, TouchingTheFileIsNoChangeOutside) {
  WriteFile(IniPath(), kHandMade);
  auto ini = Open();
  EXPECT_FALSE(ini->ChangedOutside());
  WriteFile(IniPath(), std::string(kHandMade));  // written anew, same values
  EXPECT_FALSE(ini->ChangedOutside());
  WriteFile(IniPath(), std::string(kHandMade) + "; only a comment\r\n");
  EXPECT_FALSE(ini->ChangedOutside());
  WriteFile(IniPath(), Replaced(kHandMade, "name=Keeper", "name=Other"));
  EXPECT_TRUE(ini->ChangedOutside());
  ini->LoadAll();
  EXPECT_FALSE(ini->ChangedOutside());
  EXPECT_EQ(ini->name.Get(), "Other");
}

// The list file is left alone while the list is unchanged; once it changes it is rewritten with CR
// LF. When the owner has rewritten it meanwhile, the owner's text stays and the bot's list goes
// beside, with one notice.
TEST_F(IniMergeTest, TheMidiListFileIsWrittenOnlyWhenTheListChangedAndNeverOverTheOwners) {
  WriteFile(IniPath(), "[midinames]\nexternal=yes\n");
  WriteFile(dir.File("corvane.mls"), "1\n10;http://x/a.mid\n");
  auto ini = Open();
  ASSERT_EQ(ini->midiList.Count(), 1);
  ini->SetChanged();
  ASSERT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(ReadFile(dir.File("corvane.mls")), "1\n10;http://x/a.mid\n");

  ini->midiList.Add("http://x/b.mid", 20);
  ini->SetChanged();
  ASSERT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(ReadFile(dir.File("corvane.mls")), "1\r\n10;http://x/a.mid\r\n20;http://x/b.mid\r\n");

  // The owner rewrites the list while the bot adds to its own.
  const std::string owners = "1\n5;http://x/owner.mid\n";
  WriteFile(dir.File("corvane.mls"), owners);
  ini->midiList.Add("http://x/c.mid", 30);
  ini->SetChanged();
  ASSERT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(ReadFile(dir.File("corvane.mls")), owners);
  const auto beside = Beside("corvane.mls");
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_NE(ReadFile(beside[0]).find("30;http://x/c.mid"), std::string::npos);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(beside[0]), std::string::npos);
  // A conflict in the list file alone writes no file beside the settings file.
  EXPECT_TRUE(Beside("Corvane.ini").empty());
}

}  // namespace
