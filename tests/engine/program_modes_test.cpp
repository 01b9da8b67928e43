// The program's modes for owners and monitors, run as corvaned: --check
// on settings files with one seeded problem each, --try on the default
// dictionary and a few entries, and the headless program's status file and
// service manager messages against a real lvserver. The window program runs
// the same modes with the same results.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "engine/engine_world.h"
#include "engine/log_file.h"
#include "engine/settings_check.h"
#include "engine/status_file.h"

namespace {

using enginetest::EngineWorld;
namespace fs = std::filesystem;

// The program that owns the modes and the headless run.
fs::path CorvanePath() {
  return fs::path(CORVANED_PATH);
}

struct ProgramRun {
  std::string out;
  int status = -1;
};

// Output (standard output and error) and exit status of a command line.
// `environment` goes before the program ("env NAME=value").
ProgramRun RunProgram(const fs::path& program, const std::string& arguments,
                      const std::string& environment = "") {
  if (!fs::exists(program)) return {};
  std::string command = environment + " " + program.string() + " " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  ProgramRun run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) run.out += buffer;
  int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ProgramRun Corvane(const std::string& arguments, const std::string& environment = "") {
  return RunProgram(CorvanePath(), arguments, environment);
}

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/corvane-modes-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }
  // Every file with its contents and time of change.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot() const {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& f : fs::directory_iterator(path_)) {
      files[f.path().filename()] = {config_test::ReadFile(f.path().string()),
                                    fs::last_write_time(f.path())};
    }
    return files;
  }

 private:
  std::string path_;
};

// The settings file a first start writes: an engine on an empty folder
// that saves when it ends; `login` gives it the citizen number and password
// the owner enters before the bot can start.
void WriteFirstStartSettings(const std::string& dir, bool login = false) {
  enginetest::RecordingHost host;
  corvane::CRobot robot(dir, host);
  if (login) {
    robot.Ini().loginId.Set(7);
    robot.Ini().privpw.Set("secret");
  }
}

// --check: one seeded problem per file, found at its line with its
// severity, and the exit status that says the worst.
TEST(CorvaneCheck, FindsEachSeededProblemAtItsLine) {
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvaned is not built";
  struct Case {
    const char* name;
    std::string ini;
    std::string mls;  // corvane.mls, when given
    int line;
    const char* severity;
    const char* words;  // a part of the text
    int exit;
    // The citizen number (added at the end when the file has none) and the
    // password (from the environment) every start needs.
    bool login = true;
  };
  const std::vector<Case> cases = {
      {"unknown key with a hint", "[login]\nname=Bot\nnmae=Bob\n", "", 3, "warning", "did you mean 'name'", 1},
      {"key in the wrong section", "[login]\nmaxcaps=2\n", "", 2, "warning", "belongs in [ejection]", 1},
      {"unknown section", "[login]\nname=Bot\n[ejectoin]\nmaxcaps=2\n", "", 3, "warning", "did you mean [ejection]", 1},
      {"not a number", "[ejection]\nmaxcaps=three\n", "", 2, "warning", "not a number; the bot uses 0", 1},
      {"number with a tail", "[login]\nid=12x\n", "", 2, "warning", "is read as 12", 1},
      {"switch that is no switch", "[announcement]\nprotbots=2\n", "", 2, "warning", "reads 2 as 1", 1},
      {"value the page would change", "[announcement]\nnumberwarn=0\n", "", 2, "warning", "stores 1", 1},
      {"negative limit", "[ejection]\nfloodlines=-1\n", "", 2, "error", "negative", 2},
      {"autostart without a password", "[login]\nid=7\nautostart=1\n", "", 3, "error", "no privilege password", 2,
       false},
      {"no citizen number for the headless program", "[login]\nname=Bot\nautostart=0\n", "", 3, "error",
       "no citizen number (id) is set; the headless program and its service units always start", 2, false},
      {"no password for the headless program", "[login]\nid=7\nautostart=0\n", "", 3, "error",
       "the window needs it only at Start Bot", 2, false},
      {"password that others can read", "[login]\nid=7\nprivpw=secret\n", "", 3, "error",
       "readable by others (mode 0644)", 2, false},
      {"ejection length below a second", "[announcement]\nejectionlength=-5\n", "", 2, "warning",
       "ejectionlength -5 is rounded to 1: the bot ejects for 1 s", 1},
      {"owner list with a tourist's name", "[dictset]\nbot owner=Ann, \"Ann\n", "", 2, "error",
       "is a tourist's name", 2},
      {"owner list with a citizen number", "[dictset]\nbot owner=Ann,1234\n", "", 2, "error",
       "owners are avatar names", 2},
      {"location without a world", "[login]\nlocation=3n 4w\n", "", 2, "error", "names no world", 2},
      {"proxy of an unknown kind", "[proxy]\nkind=socks4\n", "", 2, "error", "none of none, http or socks5", 2},
      {"proxy without a host", "[proxy]\nkind=http\nport=3128\n", "", 2, "error", "no proxy host", 2},
      {"proxy port out of range", "[proxy]\nkind=socks5\nhost=127.0.0.1\nport=70000\n", "", 4, "error",
       "is not a port", 2},
      {"proxy user without a password", "[proxy]\nkind=http\nhost=proxy\nport=3128\nuser=keeper\n", "", 5,
       "warning", "no password", 1},
      {"parent chain that loops",
       "[dictionary]\nn=3\np0=%b go\na0=1\nd0=x\nem0=1\nid0=3\n"
       "a1=1\nd1=a\net1=7\nid1=4\npid1=5\na2=1\nd2=b\net2=7\nid2=5\npid2=4\n",
       "", 8, "error", "parent chain loops", 2},
      {"missing parent", "[dictionary]\nn=1\na0=1\nd0=x\net0=7\nid0=3\npid0=9\n", "", 3, "error",
       "parent 9 does not exist", 2},
      {"step under a built-in entry", "[dictionary]\nn=1\na0=1\nd0=x\net0=7\nid0=3\npid0=1\n", "", 3, "error",
       "ids 1 and 2 are reserved", 2},
      {"entry an earlier one beats through the bot's name",
       "[dictionary]\nn=1\np0=Corvane version\na0=1\nd0=x\nem0=1\nid0=3\n", "", 3, "warning",
       "the built-in entry '%b version' has the same event and phrase (with %b, the bot's name 'Corvane')", 1},
      {"teleport with no destination",
       "[dictionary]\nn=1\np0=%b tp\na0=21\nd0=ok\nem0=1\nid0=3\n", "", 3, "error", "moves to 0N 0W", 2},
      {"negative wait",
       "[dictionary]\nn=1\np0=%b w\na0=39\nd0=-5\nem0=1\nid0=3\n", "", 3, "error", "wait -5 is negative", 2},
      {"colour name where the schedule stores a number",
       "[worldsettingslist]\nn=1\ntm0=600\nnm0=night\nsc0=1\ncol0=red\n", "", 6, "error",
       "'red' is a colour name, but the schedule stores colours as numbers (red is 255)", 2},
      {"entry an earlier one always beats",
       "[dictionary]\nn=2\np0=hi %b\na0=1\nd0=x\nem0=0\nid0=3\np1=Hi  %b\na1=1\nd1=y\nem1=1\nid1=4\n",
       "", 8, "warning", "can never be chosen", 1},
      {"entry the loader drops",
       "[dictionary]\nn=1\np0=%b VERSION\na0=1\nd0=x\nem0=1\nid0=3\n", "", 3, "warning", "dropped when loading", 1},
      {"teleport with a broken coordinate",
       "[dictionary]\nn=1\np0=%b tp\na0=21\nd0=ok\nd2_0=Beta 4q 3w\nem0=1\nid0=3\n", "", 3, "error",
       "coordinate '4q'", 2},
      {"destination with two worlds",
       "[dictionary]\nn=1\np0=%b go\na0=38\nd2_0=%r\nd3_0=Beta Gamma 3n\nem0=0\nid0=3\n", "", 3,
       "warning", "two world names", 1},
      {"wait that is not a number",
       "[dictionary]\nn=1\np0=%b w\na0=39\nd0=soon\nem0=1\nid0=3\n", "", 3, "error", "not a number of seconds", 2},
      {"announce in no colour",
       "[dictionary]\nn=1\np0=%b a\na0=46\nd2_0=hello\nd3_0=bluish\nem0=1\nid0=3\n", "", 3, "warning",
       "no colour name", 1},
      {"VRT time that does not parse",
       "[dictionary]\nn=1\np0=25:99\na0=1\nd0=late\net0=8\nid0=3\n", "", 3, "error", "does not parse", 2},
      {"schedule times that collide", "[worldsettingslist]\nn=2\ntm0=600\ntm1=600\n", "", 4, "warning",
       "same time", 1},
      {"schedule time out of the day", "[worldsettingslist]\nn=1\ntm0=1500\n", "", 3, "error",
       "no minute of a day", 2},
      {"count beyond the entries", "[dictionary]\nn=3\np0=%b x\na0=1\nd0=y\nem0=1\nid0=3\n", "", 2,
       "warning", "2 entries without any key", 1},
      {"midi entry without a file", "[midinames]\nexternal=yes\n", "1\n120;\n", 2, "error",
       "without a file", 2},
      {"midi entry without a time", "[midinames]\nn=1\nit0=http://x/a.mid\ntm0=0\n", "", 3, "warning",
       "without a time", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string ini = c.ini;
    if (c.login && ini.find("\nid=") == std::string::npos) ini += "\n[login]\nid=7\n";
    dir.Write("Corvane.ini", ini);
    // Whatever the umask, as an editor leaves a file.
    fs::permissions(dir.Path() + "/Corvane.ini", fs::perms(0644));
    if (!c.mls.empty()) dir.Write("corvane.mls", c.mls);
    auto before = dir.Snapshot();
    ProgramRun run = Corvane("--check --dir " + dir.Path(),
                             c.login ? "env CORVANE_PRIVPW=secret" : "env -u CORVANE_PRIVPW");
    const std::string file = c.mls.empty() ? "Corvane.ini" : "corvane.mls";
    const std::string where = "/" + file + ":" + std::to_string(c.line) + ": " + c.severity + ": ";
    std::size_t at = run.out.find(where);
    ASSERT_NE(at, std::string::npos) << run.out;
    std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
    EXPECT_EQ(run.status, c.exit) << run.out;
    EXPECT_EQ(dir.Snapshot(), before) << "--check changed the folder";
  }
}

TEST(CorvaneCheck, CleanOnTheFileAFirstStartWrites) {
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvaned is not built";
  ScratchDir dir;
  WriteFirstStartSettings(dir.Path(), /*login=*/true);
  ASSERT_TRUE(fs::exists(dir.Path() + "/Corvane.ini"));
  auto before = dir.Snapshot();
  ProgramRun run = Corvane("--check --dir " + dir.Path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Snapshot(), before);
}

// Damaged files: whatever the bytes, the check ends, names lines that exist
// and changes nothing. Mutations of a file that has every kind of content.
TEST(CorvaneCheck, DamagedFilesAreCheckedWithoutHarm) {
  const std::string seed =
      "\n[login]\nid=7\nautostart=1\nlocation=Beta 1n 2w 0.5a 90\n[announcement]\nnumberwarn=2\n"
      "[ejection]\nmaxcaps=2\n[dictionary]\ndict version=49\np0=%b go\na0=21\nd0=ok\nd2_0=Beta 3n\n"
      "em0=0\nid0=3\na1=39\nd1=5\net1=7\nid1=4\npid1=3\np2=25:00\na2=46\nd3_2=navy\net2=8\nid2=5\n"
      "n=3\n[worldsettingslist]\nn=1\ntm0=600\nnm0=night\n[badnames]\nn=1\nit0=#12\n"
      "[midinames]\nexternal=yes\n[Custom Colors]\n3=255\n";
  const std::string mls = "1\n240;http://x/a.mid\n";
  const std::string bytes = "[]=#;%@\n\r\t -+.0123456789anwsez:{}*?\"~";
  std::mt19937 random(35);
  ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string text = seed;
    std::string midi = mls;
    for (int edits = 1 + static_cast<int>(random() % 8); edits > 0; --edits) {
      std::string& target = random() % 4 == 0 ? midi : text;
      std::size_t at = target.empty() ? 0 : random() % target.size();
      switch (random() % 4) {
        case 0: if (!target.empty()) target.erase(at, 1 + random() % 6); break;
        case 1: target.insert(at, 1, bytes[random() % bytes.size()]); break;
        case 2: target.insert(at, std::to_string(static_cast<long long>(random()) - (1LL << 31))); break;
        case 3: target.insert(at, target.substr(at, random() % 40)); break;
      }
    }
    dir.Write("Corvane.ini", text);
    dir.Write("corvane.mls", midi);
    auto before = dir.Snapshot();
    std::vector<corvane::CCheckProblem> problems = corvane::CheckSettings(dir.Path());
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    const int midiLines = static_cast<int>(std::count(midi.begin(), midi.end(), '\n')) + 1;
    for (const corvane::CCheckProblem& p : problems) {
      const bool ini = p.file.ends_with("/Corvane.ini");
      ASSERT_TRUE(ini || p.file.ends_with("/corvane.mls")) << corvane::FormatProblem(p);
      ASSERT_LE(p.line, ini ? lines : midiLines) << corvane::FormatProblem(p) << "\n" << text;
    }
    ASSERT_EQ(dir.Snapshot(), before) << text;
  }
}

// A settings file that is there but cannot be read is no empty file: --check
// and --try say so and exit 2 instead of answering from the defaults.
TEST(CorvaneCheck, ASettingsFileThatCannotBeReadIsAnErrorForCheckAndTry) {
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvane is not built";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* words;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }, "is a folder"},
      {"bytes of no text",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary) << std::string("[login]\nname=Bot\0\x01\x02", 17);
       },
       "NUL byte"},
      {"no permission",
       [](const std::string& path) {
         std::ofstream(path) << "[login]\nname=Bot\n";
         fs::permissions(path, fs::perms::none);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads whatever the permissions say.
    if (std::string(c.name) == "no permission" && geteuid() == 0) continue;
    ScratchDir dir;
    c.make(dir.Path() + "/Corvane.ini");
    ProgramRun check = Corvane("--check --dir " + dir.Path());
    EXPECT_EQ(check.status, 2) << check.out;
    EXPECT_NE(check.out.find("Corvane.ini: error: cannot be read"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(c.words), std::string::npos) << check.out;
    ProgramRun tried = Corvane("--try \"Hi Corvane\" --dir " + dir.Path());
    EXPECT_EQ(tried.status, 2) << tried.out;
    EXPECT_NE(tried.out.find("cannot be read"), std::string::npos) << tried.out;
    EXPECT_EQ(tried.out.find("Hi Visitor"), std::string::npos) << "answered from the defaults:\n" << tried.out;
    std::error_code ignored;
    fs::permissions(dir.Path() + "/Corvane.ini", fs::perms::owner_all, ignored);
  }
}

// --try: what the dictionary answers and the keeper decides, and that the
// folder is left as it was.
TEST(CorvaneTry, ShowsTheEntryItsChainAndTheKeepersVerdict) {
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvaned is not built";
  ScratchDir dir;
  WriteFirstStartSettings(dir.Path());
  {
    // Own entries next to the first-start ones: an eject, and a chain that
    // remembers, waits and answers with what it remembered.
    enginetest::RecordingHost host;
    corvane::CRobot robot(dir.Path(), host);
    CIniDictList& dict = robot.Ini().dictList;
    dict.Add("rude", 2, "Mind your words, %a", "", "", "", "", "", 0, 3, 0, 0, 0, 0, 20, 0);
    dict.Add("%b count", 44, "", "visits", "=%visits + 1", "yes", "", "", 0, 1, 0, 0, 0, 0, 21, 0);
    dict.Add("", 39, "5", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 22, 21);
    dict.Add("", 1, "%a: visit number %visits", "", "", "", "", "", 0, 0, 0, 7, 0, 0, 23, 22);
    dict.Add("%b jump", 21, "%a: off I go", "Gamma %r", "", "", "", "", 0, 0, 0, 0, 0, 0, 24, 0);
    robot.Ini().badNames.Add("Mallory");
  }
  auto before = dir.Snapshot();
  struct Case {
    const char* name;
    std::string arguments;
    std::vector<std::string> expected;  // in this order
  };
  const std::vector<Case> cases = {
      {"default greeting", "--try 'Hi Corvane' --as Ann",
       {"keeper:   nothing", "entry:    id 4, Phrase \"Hi %b\" (complete)", "Misc/reply",
        "say \"Hi Ann\""}},
      {"built-in entry", "--try 'corvane version'", {"id 1", "built in", "I am Corvane Build 49"}},
      {"no entry", "--try 'good morning' --as Ann", {"entry:    none"}},
      {"chain with a wait", "--try 'Corvane count' --as Ann",
       {"Data/remember (id 21)", "remember \"visits\" = \"1\" (permanent)", "Misc/wait (id 22)",
        "wait 5 s", "Misc/reply (id 23), 5 s after the line", "say \"Ann: visit number 1\""}},
      {"action in the world is shown, not sent", "--try 'Corvane jump 2n 3w' --as Ann",
       {"%r = \"2n 3w\"", "Bot Control/teleport (id 24)", "say \"Ann: off I go\"",
        "Destination: \"Gamma 2n 3w\"", "would be sent to the world"}},
      {"eject entry warns first", "--try 'you are rude' --as Ann",
       {"Avatar Control/eject", "Warning: \"Mind your words, Ann\"",
        "keeper: warn (dictionary): warning 1 of 2"}},
      {"bad name on arrival", "--try '' --as Mallory --event arrival",
       {"event:    arrival of Mallory", "keeper:   eject (badname)",
        "announce: none: the keeper ejected Mallory on arrival"}},
      {"arrival greeting", "--try '' --as Ann --event arrival",
       {"keeper:   nothing", "announce: say \"Welcome Ann to Beta\""}},
      {"whisper answered in a whisper", "--try 'Hi Corvane' --as Ann --event whisper",
       {"event:    whisper", "whisper to Ann: \"Hi Ann\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = Corvane(c.arguments + " --dir " + dir.Path());
    EXPECT_EQ(run.status, 0) << run.out;
    std::size_t from = 0;
    for (const std::string& part : c.expected) {
      std::size_t at = run.out.find(part, from);
      ASSERT_NE(at, std::string::npos) << "missing after " << from << ": " << part << "\n" << run.out;
      from = at + part.size();
    }
  }
  // Nothing was counted, remembered or logged in the owner's folder.
  EXPECT_EQ(dir.Snapshot(), before);
  EXPECT_EQ(Corvane("--try x --event dance --dir " + dir.Path()).status, 2);
}

// The file the headless program writes and --status reads keep every value,
// texts with quotes included; texts follow the logs' rule (no controls, no
// bidirectional overrides, valid UTF-8), so the file is valid JSON whatever
// names the world sent.
TEST(CorvaneStatus, FileReadsBackWhatWasWritten) {
  corvane::CStatusSnapshot s;
  s.written = 1700000000;
  s.state = "in world";
  s.world = "Beta";
  s.connectedSince = 1699999000;
  s.present = 3;
  s.linesHeard = 340;
  s.replies = 12;
  s.warnings = {{"caps", 2}, {"dictionary", 1}};
  s.ejections = {{"badname", 1}};
  s.reconnects = 1;
  s.lastError = "Unable to \"talk\"\\ (reason: 4)\r\n\ttab \x01 end \xFF\xE2\x80\xAE";
  s.replyMsMedian = 0.25;
  s.replyMsMax = 3.5;
  auto back = corvane::ParseStatusJson(corvane::StatusJson(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->state, s.state);
  EXPECT_EQ(back->world, s.world);
  EXPECT_EQ(back->connectedSince, s.connectedSince);
  EXPECT_EQ(back->linesHeard, s.linesHeard);
  EXPECT_EQ(back->warnings, s.warnings);
  EXPECT_EQ(back->ejections, s.ejections);
  EXPECT_EQ(back->lastError, "Unable to \"talk\"\\ (reason: 4)  tab   end \xEF\xBF\xBD ");
  // Every line of the file is valid UTF-8 without controls: the rule leaves it as it is.
  const std::string json = corvane::StatusJson(s);
  for (std::size_t at = 0; at < json.size();) {
    std::size_t end = json.find('\n', at);
    const std::string line = json.substr(at, end - at);
    EXPECT_EQ(corvane::LogText(line), line);
    at = end == std::string::npos ? json.size() : end + 1;
  }
  EXPECT_DOUBLE_EQ(back->replyMsMax, 3.5);
  EXPECT_EQ(corvane::StatusOneLine(s),
            "in Beta: 3 present, 12 replies, 3 warnings, 1 ejection, reconnects 1");
  // Read by a person, the texts carry no control codes to the terminal.
  const std::string readable = corvane::StatusReadable(s, s.written);
  EXPECT_EQ(readable.find_first_of("\x01\r\t"), std::string::npos) << readable;
  EXPECT_NE(readable.find("Unable to \"talk\""), std::string::npos) << readable;
  EXPECT_FALSE(corvane::ParseStatusJson("{\"state\": \"in world\""));
  EXPECT_FALSE(corvane::ParseStatusJson("not json"));
}

// Ejections are attempts, with the failed and the ignored ones apart, and
// the lines that never went out are counted: all of them read back.
TEST(CorvaneStatus, EjectionOutcomesAndDroppedLinesReadBack) {
  corvane::CStatusSnapshot s;
  s.written = 1700000000;
  s.state = "in world";
  s.ejections = {{"tourist", 3}, {"caps", 1}};
  s.ejectionsFailed = {{"tourist", 1}};
  s.ejectionsIgnored = {{"caps", 1}};
  s.chatDropped = 38806;
  auto back = corvane::ParseStatusJson(corvane::StatusJson(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ejections, s.ejections);
  EXPECT_EQ(back->ejectionsFailed, s.ejectionsFailed);
  EXPECT_EQ(back->ejectionsIgnored, s.ejectionsIgnored);
  EXPECT_EQ(back->chatDropped, 38806);
  const std::string readable = corvane::StatusReadable(s, s.written);
  EXPECT_NE(readable.find("chat dropped:    38806"), std::string::npos) << readable;
}

TEST(CorvaneStatus, StaleOrMissingFileFails) {
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvaned is not built";
  ScratchDir dir;
  EXPECT_EQ(Corvane("--status --dir " + dir.Path()).status, 1);
  corvane::CStatusSnapshot s;
  s.state = "in world";
  s.world = "Beta";
  s.written = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count() - 100;
  dir.Write("status.json", corvane::StatusJson(s));
  ProgramRun run = Corvane("--status --dir " + dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("stale"), std::string::npos) << run.out;
}

// corvane (the window) runs every mode of corvaned with the same output and
// exit status; corvaned has no window and refuses what only a window takes.
TEST(CorvanePrograms, WindowProgramRunsTheModesAsCorvanedDoes) {
  const fs::path window(CORVANE_PATH);
  if (!fs::exists(CorvanePath()) || !fs::exists(window)) GTEST_SKIP() << "a program is not built";
  ScratchDir dir;
  WriteFirstStartSettings(dir.Path());
  ScratchDir seeded;
  seeded.Write("Corvane.ini", "[login]\nnmae=Bob\n[ejection]\nfloodlines=-1\n");
  for (const std::string& arguments :
       {"--check --dir " + dir.Path(), "--check --dir " + seeded.Path(),
        "--try 'Hi Corvane' --as Ann --dir " + dir.Path(),
        "--try '' --as Ann --event arrival --dir " + dir.Path(), "--status --dir " + dir.Path(),
        "--try x --event dance --dir " + dir.Path()}) {
    SCOPED_TRACE(arguments);
    ProgramRun headless = Corvane(arguments);
    ProgramRun windowed = RunProgram(window, arguments);
    EXPECT_EQ(windowed.out, headless.out);
    EXPECT_EQ(windowed.status, headless.status);
    EXPECT_NE(headless.status, -1);
  }

  ProgramRun help = Corvane("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: corvaned [--dir DIR]", 0), 0u) << help.out;
  EXPECT_EQ(help.out.find("--headless"), std::string::npos) << help.out;
  EXPECT_NE(RunProgram(window, "--help").out.find("corvane --headless"), std::string::npos);
  for (const char* windowOnly : {"--headless", "--screenshots /tmp"}) {
    ProgramRun refused = Corvane(std::string(windowOnly) + " --dir " + dir.Path());
    EXPECT_EQ(refused.status, 2) << windowOnly;
    EXPECT_NE(refused.out.find("corvaned: unknown argument"), std::string::npos) << refused.out;
  }
}

// A datagram socket in the role of the service manager's notify socket.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~NotifySocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return bound_; }
  // Every message received so far, one assignment per element.
  const std::vector<std::string>& Messages() {
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd_, buffer, sizeof buffer, 0)) > 0) {
      std::string text(buffer, static_cast<std::size_t>(n));
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) messages_.push_back(text.substr(start, end - start));
        start = end + 1;
      }
    }
    return messages_;
  }
  bool Has(const std::string& prefix) {
    for (const std::string& m : Messages()) {
      if (m.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
  std::vector<std::string> messages_;
};

// The headless program in a world with a visitor who talks: the service
// manager hears ready, a current status line, watchdog beats and stopping;
// status.json and --status tell who is there and what the bot did.
TEST_F(EngineWorld, HeadlessProgramReportsToTheServiceManagerAndInStatusJson) {
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 3s
at 1s arrive
at 1500ms say Hi Corvane
)");
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvaned is not built";
  robot_.reset();  // the program runs the bot now
  NotifySocket notify(dir_ + "/notify.sock");
  ASSERT_TRUE(notify.Bound());

  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    ::setenv("NOTIFY_SOCKET", (dir_ + "/notify.sock").c_str(), 1);
    std::string program = CorvanePath().string();
    execl(program.c_str(), "corvaned", "--dir", dir_.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  auto waitFor = [&](const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  };
  auto status = [&]() -> std::optional<corvane::CStatusSnapshot> {
    return corvane::ParseStatusJson(config_test::ReadFile(dir_ + "/status.json"));
  };

  EXPECT_TRUE(waitFor([&] { return notify.Has("READY=1"); }, 15));
  EXPECT_TRUE(waitFor([&] { return notify.Has("WATCHDOG=1"); }, 5));
  bool answered = waitFor([&] {
    auto s = status();
    return s && s->replies >= 1 && s->linesHeard >= 1 && s->present >= 1;
  }, 20);
  EXPECT_TRUE(answered) << config_test::ReadFile(dir_ + "/status.json");
  auto s = status();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, "in world");
  EXPECT_EQ(s->world, "Beta");
  EXPECT_GT(s->connectedSince, 0);
  EXPECT_GE(s->replyMsMax, s->replyMsMedian);
  EXPECT_TRUE(waitFor([&] { return notify.Has("STATUS=in Beta: 1 present"); }, 10));

  ProgramRun run = Corvane("--status --dir " + dir_);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("state:           in world Beta"), std::string::npos) << run.out;

  kill(pid, SIGTERM);
  int exitStatus = 0;
  bool exited = waitFor([&] { return waitpid(pid, &exitStatus, WNOHANG) == pid; }, 10);
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &exitStatus, 0);
  }
  ASSERT_TRUE(exited);
  EXPECT_TRUE(notify.Has("STOPPING=1"));
  // The last word of the file is that the bot stopped.
  s = status();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, "stopped");
  EXPECT_EQ(Corvane("--status --dir " + dir_).status, 1);
  // READY came once, before STOPPING.
  int ready = 0;
  std::size_t readyAt = 0, stoppingAt = 0;
  const auto& messages = notify.Messages();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i] == "READY=1") {
      ++ready;
      readyAt = i;
    }
    if (messages[i] == "STOPPING=1") stoppingAt = i;
  }
  EXPECT_EQ(ready, 1);
  EXPECT_LT(readyAt, stoppingAt);
}


// The headless program against a server that is not there yet and then goes
// away: the failed start is tried again until the server listens (with one
// log line per delay), and a killed server shows as "reconnecting" in
// status.json, the service status line and --status (exit 1) within 2 s of
// the library seeing the connection close, and "in world" once it is back.
// Temporary files of an earlier run that was killed are gone at start.
TEST_F(EngineWorld, HeadlessProgramRetriesItsStartAndShowsALostServer) {
  Boot();
  if (!fs::exists(CorvanePath())) GTEST_SKIP() << "corvane is not built";
  robot_.reset();  // the program runs the bot now
  server_->Stop(SIGKILL);  // the port stays the server's for its restart
  const std::string staleTemporary = dir_ + "/status.json.Ab3xY9";
  std::ofstream(staleTemporary) << "{";
  NotifySocket notify(dir_ + "/notify.sock");
  ASSERT_TRUE(notify.Bound());
  const std::string errors = dir_ + "/stderr.txt";

  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    ::setenv("NOTIFY_SOCKET", (dir_ + "/notify.sock").c_str(), 1);
    std::string program = CorvanePath().string();
    execl(program.c_str(), "corvaned", "--dir", dir_.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  auto waitFor = [&](const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 50; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  };
  auto state = [&]() -> std::string {
    auto s = corvane::ParseStatusJson(config_test::ReadFile(dir_ + "/status.json"));
    return s ? s->state : std::string();
  };
  auto logged = [&](const std::string& words) {
    return config_test::ReadFile(errors).find(words) != std::string::npos;
  };

  // No universe: the start fails and is planned again.
  ASSERT_TRUE(waitFor([&] { return logged("trying again in 5 s."); }, 20)) << config_test::ReadFile(errors);
  EXPECT_EQ(state(), "stopped");
  EXPECT_FALSE(fs::exists(staleTemporary));
  ASSERT_TRUE(server_->Start()) << server_->startLine();
  ASSERT_TRUE(waitFor([&] { return state() == "in world"; }, 40)) << config_test::ReadFile(errors);
  EXPECT_TRUE(waitFor([&] { return notify.Has("READY=1"); }, 5));
  EXPECT_EQ(Corvane("--status --dir " + dir_).status, 0);

  // The server dies: the bot is reconnecting, not in its world.
  const auto killed = std::chrono::steady_clock::now();
  server_->Stop(SIGKILL);
  ASSERT_TRUE(waitFor([&] { return state() == "reconnecting"; }, 10)) << state();
  const auto noticed = std::chrono::steady_clock::now();
  std::printf("status.json said reconnecting %lld ms after the server was killed\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(noticed - killed).count()));
  ProgramRun run = Corvane("--status --dir " + dir_);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("state:           reconnecting Beta"), std::string::npos) << run.out;
  EXPECT_TRUE(waitFor([&] { return notify.Has("STATUS=reconnecting to Beta"); }, 5));

  // Back: the library reconnects by itself and the state follows.
  ASSERT_TRUE(server_->Start()) << server_->startLine();
  EXPECT_TRUE(waitFor([&] { return state() == "in world"; }, 60)) << state();
  EXPECT_EQ(Corvane("--status --dir " + dir_).status, 0);
}

}  // namespace
