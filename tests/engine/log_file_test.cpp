// The bot's two logs, the user log "corvane.log" (the log action) and the
// keeper's "keeper.log": one text rule, owner-only files that are never
// written through a symbolic link, and renaming to ".1" at the size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/keeper_audit.h"
#include "engine/log_file.h"
#include "engine/robot.h"
#include "engine_world.h"

using namespace enginetest;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

unsigned Mode(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A bot whose dictionary logs "%r" for the phrase "log".
class UserLog : public ::testing::Test {
 protected:
  void SetUp() override {
    robot_ = std::make_unique<corvane::CRobot>(dir_.Path(), host_);
    entry_ = robot_->Ini().dictList.Add("log", static_cast<int>(corvane::ActionKind::kLog), "", "%r",
                                        "", "", "", "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
    robot_->avatarName = "Ann";
  }
  void Log(const std::string& text) {
    robot_->param = text;
    robot_->Execute("log", entry_, 0, 0);
  }
  std::string Path(const char* name = "corvane.log") const { return dir_.Path() + "/" + name; }

  TempDir dir_;
  RecordingHost host_;
  std::unique_ptr<corvane::CRobot> robot_;
  CDictMember* entry_ = nullptr;
};

}  // namespace

// The characters chat can smuggle into a log, and their neighbours that stay.
TEST(LogText, ControlsSeparatorsAndOverridesBecomeBlanksInvalidBytesReplacementCharacters) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"VT, FF and ESC", "a\x0b" "b\x0c" "c\x1b[31md", "a b c [31md"},
      {"NEL (U+0085)", "a\xC2\x85" "b", "a b"},
      {"LINE SEPARATOR (U+2028)", "a\xE2\x80\xA8" "b", "a b"},
      {"PARAGRAPH SEPARATOR (U+2029)", "a\xE2\x80\xA9" "b", "a b"},
      {"U+2027 and U+202F stay", "a\xE2\x80\xA7" "b\xE2\x80\xAF", "a\xE2\x80\xA7" "b\xE2\x80\xAF"},
      {"invalid bytes", "a\xFF\xC3" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"line breaks", "one\r\ntwo\n\rthree", "one two  three"},
      {"bidirectional overrides U+202A to U+202E", "a\xE2\x80\xAA" "b\xE2\x80\xAE" "c", "a b c"},
      {"bidirectional isolates U+2066 to U+2069", "a\xE2\x81\xA6" "b\xE2\x81\xA9" "c", "a b c"},
      {"U+202F, U+2065 and U+206A stay", "\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(corvane::LogText(c.in), c.out);
    // The keeper's log fields follow the same rule.
    EXPECT_EQ(corvane::AuditText(c.in, 200), c.out);
  }
}

TEST_F(UserLog, ChatTextIsMadeSafeAndTheFileIsTheOwnersOnly) {
  Log("hi\x0b\xE2\x80\xA8there\xFF");
  std::vector<std::string> lines = Lines(Read(Path()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("] hi  there\xEF\xBF\xBD"), std::string::npos) << lines[0];
  EXPECT_EQ(Mode(Path()), 0600u);
}

// Logs an earlier version wrote readable by others become the owner's at
// the next line, the user log and the keeper's log alike, and the ".1" that
// a full one becomes stays private.
TEST_F(UserLog, AnExistingLogReadableByOthersBecomesTheOwnersOnly) {
  for (const char* name : {"corvane.log", "keeper.log", "corvane.log.1"}) {
    std::ofstream(Path(name)) << "old line\n";
    std::filesystem::permissions(Path(name), std::filesystem::perms(0644));
  }
  robot_->Ini().logMaxBytes.Set(200);
  Log("first");
  EXPECT_EQ(Mode(Path()), 0600u);
  corvane::CKeeperAudit audit(dir_.Path(), {});
  corvane::CKeeperDecision d;
  d.name = "Mallory";
  d.rule = corvane::KeeperRule::kFlood;
  audit.Record(d);
  EXPECT_EQ(Mode(Path("keeper.log")), 0600u);
  EXPECT_NE(Read(Path("keeper.log")).find("Mallory"), std::string::npos);
  for (int i = 0; i < 20; ++i) Log("entry number " + std::to_string(i));
  EXPECT_EQ(Read(Path("corvane.log.1")).find("old line"), std::string::npos);
  EXPECT_EQ(Mode(Path("corvane.log.1")), 0600u);
  EXPECT_EQ(Mode(Path()), 0600u);
}

// A name from the world in an error line ("Unable to eject <name>") can
// neither steer the terminal nor forge a line, nor make the last error (and
// so status.json) invalid UTF-8; the template's own line breaks stay.
TEST_F(UserLog, ErrorLinesFollowTheTextRuleWhateverTheName) {
  robot_->LogError("Unable to eject %s (reason: %s)", {"Q\r\x1b[1Afake\n\xff\xe2\x80\xae", "unauthorized"});
  ASSERT_EQ(host_.errors.size(), 1u);
  const std::string& line = host_.errors.back();
  EXPECT_NE(line.find("Unable to eject Q  [1Afake \xEF\xBF\xBD  (reason: unauthorized)\r\n"), std::string::npos)
      << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(robot_->LastErrorLine(), line);
  const std::string body = line.substr(0, line.size() - 2);
  EXPECT_EQ(corvane::LogText(body), body);
}

// A symbolic link where the log should be is refused, and what it points
// to is left alone; the refusal is reported as any write error.
TEST_F(UserLog, ALinkInPlaceOfTheLogIsRefused) {
  const std::string target = dir_.Path() + "/elsewhere";
  std::ofstream(target) << "keep\n";
  std::filesystem::create_symlink(target, Path());
  Log("through the link");
  EXPECT_EQ(Read(target), "keep\n");
  ASSERT_FALSE(host_.errors.empty());
  EXPECT_NE(host_.errors.back().find("while saving log entry"), std::string::npos);
}

// With a small limit, the log is renamed to ".1" (replacing the older one,
// even a link, which is replaced and not followed) and begun anew: nothing
// is lost but what ".1" held before, and no file grows beyond the limit.
TEST_F(UserLog, AtTheLimitTheLogBecomesDotOneAndANewOneBegins) {
  robot_->Ini().logMaxBytes.Set(200);
  const std::string outside = dir_.Path() + "/outside";
  std::ofstream(outside) << "untouched\n";
  std::filesystem::create_symlink(outside, Path("corvane.log.1"));
  std::vector<std::string> written;
  for (int i = 0; i < 12; ++i) {
    written.push_back("entry number " + std::to_string(i));
    Log(written.back());
  }
  EXPECT_EQ(Read(outside), "untouched\n");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("corvane.log.1")));
  const std::string older = Read(Path("corvane.log.1")), newer = Read(Path());
  EXPECT_LE(older.size(), 200u);
  EXPECT_LE(newer.size(), 200u);
  EXPECT_EQ(Mode(Path()), 0600u);
  EXPECT_EQ(Mode(Path("corvane.log.1")), 0600u);
  // The two files hold the newest entries, in order, each one whole.
  std::vector<std::string> kept = Lines(older + newer);
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), written.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string& expected = written[written.size() - kept.size() + i];
    EXPECT_EQ(kept[i].substr(kept[i].size() - expected.size()), expected) << kept[i];
  }
}

// A settings file without the key keeps the logs to 10 MiB.
TEST_F(UserLog, WithoutTheKeyTheLimitIsTenMebibytes) {
  EXPECT_EQ(robot_->Ini().logMaxBytes, 10 * 1024 * 1024);
  EXPECT_EQ(corvane::kDefaultLogBytes, 10 * 1024 * 1024);
}

// keeper.log follows the same limit; each new file begins with its header.
TEST(KeeperLogRotation, EveryNewFileBeginsWithTheHeader) {
  TempDir dir;
  corvane::CKeeperAudit audit(dir.Path(), {});
  audit.SetSizeLimit(300);
  corvane::CKeeperDecision d;
  d.name = "Mallory";
  d.rule = corvane::KeeperRule::kFlood;
  d.line = "spam spam spam";
  for (int i = 0; i < 10; ++i) audit.Record(d);
  const std::string older = Read(dir.Path() + "/keeper.log.1"), newer = Read(dir.Path() + "/keeper.log");
  for (const std::string* file : {&older, &newer}) {
    ASSERT_FALSE(file->empty());
    EXPECT_LE(file->size(), 300u);
    EXPECT_EQ(file->rfind(corvane::kAuditHeader, 0), 0u) << *file;
    // Whole lines only: every one has its seven fields.
    for (const std::string& line : Lines(*file)) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
  }
  EXPECT_EQ(Mode(dir.Path() + "/keeper.log.1"), 0600u);
  EXPECT_EQ(audit.Counts(corvane::KeeperRule::kFlood).warned, 10);
}
