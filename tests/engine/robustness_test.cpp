// The engine against hand-edited files and hostile text: settings errors at
// start and at exit, dictionary chains that loop, line breaks in the user
// log, long avatar lists in UTF-8, and the order of the tick.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "config/atomic_file.h"
#include "config/dict_list.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::ActionKind;

namespace {

class TempBotDir {
 public:
  TempBotDir() {
    char pattern[] = "/tmp/corvane-robust-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempBotDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

int Action(ActionKind kind) { return static_cast<int>(kind); }

}  // namespace

// The settings report errors while they load and at the final save; the
// error log must be there for both (it used to be built after the settings
// and torn down before them).
TEST(EngineErrors, SettingsErrorsAtStartAndAtExitReachTheLog) {
  TempBotDir dir;
  dir.Write("Corvane.ini", "[midinames]\nexternal=yes\n");  // and no corvane.mls
  RecordingHost host;
  {
    corvane::CRobot robot(dir.Path(), host);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_NE(host.errors.front().find("corvane.mls"), std::string::npos) << host.errors.front();
    EXPECT_EQ(robot.LastErrorLine(), host.errors.back());
    corvane::ini::SetRenameHookForTesting([](const std::string&, const std::string&) { return false; });
    host.errors.clear();
  }  // the final save fails
  corvane::ini::SetRenameHookForTesting({});
  EXPECT_FALSE(host.errors.empty());
}

// A dictionary whose entries follow each other in a circle runs each entry
// once per execution instead of for ever.
TEST(EngineErrors, ACircularChainRunsEachEntryOnce) {
  TempBotDir dir;
  RecordingHost host;
  corvane::CRobot robot(dir.Path(), host);
  CIniDictList& dict = robot.Ini().dictList;
  CDictMember* a = dict.Add("loop", Action(ActionKind::kLog), "", "a", "", "", "", "", 0, 1, 0,
                            corvane::kEventPhrase, 0, 0, 0, 0);
  CDictMember* b = dict.Add("", Action(ActionKind::kLog), "", "b", "", "", "", "", 0, 1, 0,
                            corvane::kEventSequence, 0, 0, 0, a->id);
  a->parentId = b->id;
  CDictMember* self = dict.Add("self", Action(ActionKind::kLog), "", "s", "", "", "", "", 0, 1, 0,
                               corvane::kEventPhrase, 0, 0, 0, 0);
  self->parentId = self->id;
  robot.Execute("loop", a, 0, 0);
  robot.Execute("self", self, 0, 0);
  ASSERT_EQ(host.userLog.size(), 3u);
  EXPECT_NE(host.userLog[0].find("] a"), std::string::npos);
  EXPECT_NE(host.userLog[1].find("] b"), std::string::npos);
  EXPECT_NE(host.userLog[2].find("] s"), std::string::npos);
}

// A chat line with line breaks stays one line of corvane.log.
TEST(EngineErrors, LineBreaksInLoggedTextCannotForgeLogLines) {
  TempBotDir dir;
  RecordingHost host;
  corvane::CRobot robot(dir.Path(), host);
  CDictMember* log = robot.Ini().dictList.Add("log", Action(ActionKind::kLog), "", "%a said %r",
                                              "", "", "", "", 0, 1, 0, corvane::kEventPhrase, 0,
                                              0, 0, 0);
  robot.avatarName = "Eve";
  robot.param = "hello\r\n[Mon Jan  1 00:00:00 2024] Admin: gave Eve the keys";
  robot.Execute("log", log, 0, 0);
  robot.avatarName = "Eve\nAdmin";
  robot.param = "x";
  robot.Execute("log", log, 0, 0);
  std::string file = dir.Read("corvane.log");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;
  EXPECT_EQ(file.find('\r'), std::string::npos);
  // One line break, one blank.
  EXPECT_NE(file.find("hello [Mon Jan"), std::string::npos) << file;
}

TEST(EngineStructure, TheTickRunsItsStepsInOrder) {
  TempBotDir dir;
  RecordingHost host;
  corvane::CRobot robot(dir.Path(), host);
  EXPECT_EQ(robot.TickOrder(),
            (std::vector<std::string>{"motion", "midi", "sequences", "mover", "status line", "keeper",
                                      "world schedule", "timed events", "names and numbers",
                                      "rights lookup", "secure area"}));
}

// The avatar list is cut to 256 bytes, never inside a character.
TEST_F(EngineWorld, AvatarListIsCutAtACharacterBoundary) {
  Boot();
  Ini().dictList.Add("%b who", Action(ActionKind::kListAvatars), "", "", "", "", "", "", 0, 1, 0,
                     corvane::kEventPhrase, 0, 0, 0, 0);
  StartBot();
  // Present avatars with two-byte names ("é" is C3 A9), placed so that the
  // 256th byte falls inside a character.
  for (int i = 0; i < 40; ++i) {
    corvane::CUserEntry& u = Bot().Roster().GetOrCreate(100000 + i);
    u.name = "x\xC3\xA9\xC3\xA9\xC3\xA9";
    u.present = 1;
  }
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Mark();
  Say(ann, "Corvane who");
  std::string said;
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    const auto m = lvtest::RegexFirst(LogSinceMark(), R"re(in c\d+ W MSG_SAY\(48\) 102="(x[^"]*)")re");
    if (m.empty()) return false;
    said = m[1];
    return true;
  }));
  EXPECT_LE(said.size(), 256u);
  EXPECT_GE(said.size(), 250u);
  // Whole characters only: the text ends with a complete "é".
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said.substr(said.size() - 2), "\xC3\xA9") << said.size();
}
