/*
 * Tests how CIniData loads, keeps and saves the bot's settings file in a fresh temporary directory
 * for each test. The fixture's Open builds a CIniData whose error callback appends every report to
 * errors, so tests count reports with errors.size(). Two tables of pointers-to-member drive the
 * default checks for every integer and string setting. Failures are forced through
 * corvane::ini::SetRenameHookForTesting, which can refuse the rename that finishes a save. That
 * hook is process-wide, so each test clears it with an empty function before it ends.
 */
#include "config/ini_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/atomic_file.h"
#include "config/custom_colors.h"
#include "config_test_support.h"

namespace {

using config_test::ReadFile;
using config_test::SplitCrLf;
using config_test::WriteFile;

// Fixture over RegistryTest, from which dir (the temporary directory) and errors (the collected
// reports) are inherited.
class CIniDataTest : public config_test::RegistryTest {
 protected:
  // Each call reads the directory into a new, independent object. Tests reset an earlier object
  // before reopening, because its destructor saves too and would otherwise write after the new one
  // has read.
  std::unique_ptr<CIniData> Open() {
    return std::make_unique<CIniData>(dir.Path(),
                                      [this](const std::string& m) { errors.push_back(m); });
  }
  // The capital C matters: the path test and the leftover-temporary test both expect exactly this
  // spelling.
  std::string IniPath() const { return dir.File("Corvane.ini"); }
};

// One row per integer setting: the pointer-to-member reaches that field on any CIniData, and the
// row also gives the section, the key and the expected default.
struct IntDefault {
  CIniInt CIniData::*member;
  const char* section;
  const char* key;
  int value;
};

// Every row is checked for value, key name and section on a fresh start; for example logMaxBytes
// must come out as 10 * 1024 * 1024 = 10485760.
const IntDefault kIntDefaults[] = {
    {&CIniData::loginId, "login", "id", 0},
    {&CIniData::avatar, "login", "avatar", 0},
    {&CIniData::autostart, "login", "autostart", 0},
    {&CIniData::hideToTray, "login", "hidetotray", 0},
    {&CIniData::globalMode, "login", "globalmode", 0},
    {&CIniData::protBots, "announcement", "protbots", 0},
    {&CIniData::protPs, "announcement", "protps", 1},
    {&CIniData::announceBots, "announcement", "bots", 0},
    {&CIniData::ejectionLength, "announcement", "ejectionlength", 60},
    {&CIniData::rememberNames, "announcement", "remembernames", 0},
    {&CIniData::whisperAnc, "announcement", "whisperanc", 0},
    {&CIniData::whisperToOwner, "announcement", "whispertoowner", 0},
    {&CIniData::numberWarn, "announcement", "numberwarn", 2},
    {&CIniData::clearWarn, "announcement", "clearwarn", 5},
    {&CIniData::noWarnings, "announcement", "nowarnings", 0},
    {&CIniData::notifyWarn, "announcement", "notifywarn", 0},
    {&CIniData::reportWhisper, "announcement", "reportwhisper", 0},
    {&CIniData::faceSpeaker, "announcement", "facespeaker", 1},
    {&CIniData::midiPlaySeq, "midi", "playseq", 0},
    {&CIniData::midiTime, "midi", "time", 300},
    {&CIniData::midiActive, "midi", "active", 1},
    {&CIniData::midiAllDescriptions, "midi", "alldescriptions", 0},
    {&CIniData::respondToWhisper, "dictset", "respondtowhisper", 1},
    {&CIniData::whisperReply, "dictset", "whisperreply", 1},
    {&CIniData::ignoreBots, "dictset", "ignorebots", 0},
    {&CIniData::floodLines, "ejection", "floodlines", 0},
    {&CIniData::floodSeconds, "ejection", "floodseconds", 0},
    {&CIniData::maxRepeat, "ejection", "maxrepeat", 0},
    {&CIniData::maxCaps, "ejection", "maxcaps", 0},
    {&CIniData::maxIdle, "ejection", "maxidle", 0},
    {&CIniData::noBadNamesAnnounce, "ejection", "nobadnamesannouce", 0},
    {&CIniData::allTourists, "ejection", "alltourists", 0},
    {&CIniData::secureArea, "ejection", "securearea", 0},
    {&CIniData::secureRadius, "ejection", "secureradius", 200},
    {&CIniData::secWhisperEjectMsg, "ejection", "secwhisperejectmsg", 0},
    {&CIniData::secWhisperWarnMsg, "ejection", "secwhisperwarnmsg", 1},
    {&CIniData::secEjectFullArea, "ejection", "secejectfullarea", 0},
    {&CIniData::secWarnFullArea, "ejection", "secwarnfullarea", 1},
    {&CIniData::secWarnFullRadius, "ejection", "secwarnfullradius", 201},
    {&CIniData::objectsActive, "objects", "active", 1},
    {&CIniData::queryGlobally, "objects", "queryglobally", 0},
    {&CIniData::timeBase, "worldsettings", "timebase", 1},
    {&CIniData::worldSetActive, "worldsettings", "active", 1},
    {&CIniData::showMsgBox, "errorlog", "showmsgbox", 1},
    {&CIniData::logMaxBytes, "errorlog", "logmaxbytes", 10 * 1024 * 1024},
};

// The string counterpart of IntDefault, with a C string as the expected default.
struct StringDefault {
  CIniString CIniData::*member;
  const char* section;
  const char* key;
  const char* value;
};

// An empty expected value means the setting starts empty, not missing; name and location are the
// only login strings with text.
const StringDefault kStringDefaults[] = {
    {&CIniData::universe, "login", "universe", ""},
    {&CIniData::privpw, "login", "privpw", ""},
    {&CIniData::name, "login", "name", "Corvane"},
    {&CIniData::location, "login", "location", "Beta 0n 0w 0a 0"},
    {&CIniData::arrivalMsg, "announcement", "arrivalmsg", "Welcome %a to %w"},
    {&CIniData::departureMsg, "announcement", "departuremsg", "%a just left."},
    {&CIniData::ejectMsg, "announcement", "ejectmsg",
     "%a is being ejected due to %w rule violation"},
    {&CIniData::ejectWarning, "announcement", "ejectwarning",
     "Please be polite, you risk ejection"},
    {&CIniData::midiModel, "midi", "model", ""},
    {&CIniData::midiDescr, "midi", "descr", ""},
    {&CIniData::midiAction, "midi", "action", "create sound %s"},
    {&CIniData::midiAnnouncement, "midi", "announcement", ""},
    {&CIniData::botOwner, "dictset", "bot owner", ""},
    {&CIniData::calcEnv, "dictset", "calcenv", ""},
    {&CIniData::secureAccess, "ejection", "secureaccess", ""},
    {&CIniData::secWarnMsg, "ejection", "secwarnmsg",
     "Warning. Please do not proceed. You risk ejection."},
    {&CIniData::secEjectMsg, "ejection", "secejectmsg", "Intruder detected. Ejecting %a"},
};

// With no settings file, every setting holds its default and the dictionary holds the eight
// built-in phrases, numbered 1 to 8, with nothing reported.
TEST_F(CIniDataTest, FreshStartHasEveryDefaultAndTheDefaultDictionary) {
  auto ini = Open();
  for (const IntDefault& d : kIntDefaults) {
    SCOPED_TRACE(d.key);
    // (*ini) dereferences the unique_ptr and .*d.member selects the setting object, so one loop
    // covers the whole table.
    EXPECT_EQ(((*ini).*d.member).Get(), d.value);
    EXPECT_EQ(((*ini).*d.member).GetName(), d.key);
    EXPECT_EQ(((*ini).*d.member).Section(), d.section);
  }
  for (const StringDefault& d : kStringDefaults) {
    SCOPED_TRACE(d.key);
    EXPECT_EQ(((*ini).*d.member).Get(), d.value);
    EXPECT_EQ(((*ini).*d.member).GetName(), d.key);
    EXPECT_EQ(((*ini).*d.member).Section(), d.section);
  }
  std::vector<std::string> got;
  std::vector<int> ids;
  for (const CDictMember& m : ini->dictList.List()) {
    got.push_back(m.phrase);
    ids.push_back(m.id);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"%b version", "%b owner", "%b", "Hi %b", "%b Hi",
                                           "hello %b", "%b define", "%b status"}));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(errors.empty());
}

// The first save of a fresh object writes a file that starts with an empty CR LF line, then
// [login] with universe before id, and lists the sections in a fixed order.
TEST_F(CIniDataTest, FirstSaveStartsWithEmptyLineAndKeepsSectionOrder) {
  auto ini = Open();
  ASSERT_TRUE(ini->SaveAll());
  const std::string text = ReadFile(IniPath());
  // rfind(prefix, 0) == 0 is a starts-with test; on failure the first 60 characters are printed.
  ASSERT_EQ(text.rfind("\r\n[login]\r\nuniverse=\r\nid=0\r\n", 0), 0u) << text.substr(0, 60);

  std::vector<std::string> sections;
  for (const std::string& line : SplitCrLf(text)) {
    if (!line.empty() && line[0] == '[') sections.push_back(line);
  }
  EXPECT_EQ(sections, (std::vector<std::string>{
                          "[login]", "[proxy]", "[announcement]", "[midi]", "[midinames]", "[dictionary]",
                          "[dictset]", "[ejection]", "[badnames]", "[objects]",
                          "[worldsettingslist]", "[worldsettings]", "[errorlog]", "[CustomData]"}));
  // The first-start entries are written, the built-ins are not.
  EXPECT_NE(text.find("\r\np0=%b\r\n"), std::string::npos);
  // Spot checks on the first-start entries (p0, id5, n) stand for the whole block, while the
  // built-in phrase "%b version" must appear nowhere.
  EXPECT_NE(text.find("\r\nid5=8\r\n"), std::string::npos);
  EXPECT_EQ(text.find("%b version"), std::string::npos);
  EXPECT_NE(text.find("\r\nn=6\r\n"), std::string::npos);
}

// Traced: ID=123 matches id without regard to case and, as the first match, beats id=999; "90s"
// reads as 90; "many" reads as 0 and not as the default 2; "location =Mars" has the key "location
// " and so leaves the default in place.
TEST_F(CIniDataTest, ValuesAreReadByTheStoreRules) {
  WriteFile(IniPath(),
            "[LOGIN]\n"
            "ID=123\n"
            "id=999\n"
            "avatar=\n"            // empty integer: default
            "name=\n"              // empty string: stays empty
            "  universe=uni\n"     // blanks before the key ignored
            "location =Mars\n"     // key with a blank does not match
            "[announcement]\n"
            "ejectionlength=90s\n"
            "numberwarn=many\n"
            "[unknown]\nfoo=bar\n");
  auto ini = Open();
  EXPECT_EQ(ini->loginId.Get(), 123);
  EXPECT_EQ(ini->avatar.Get(), 0);
  EXPECT_EQ(ini->name.Get(), "");
  EXPECT_EQ(ini->universe.Get(), "uni");
  EXPECT_EQ(ini->location.Get(), "Beta 0n 0w 0a 0");
  EXPECT_EQ(ini->ejectionLength.Get(), 90);
  EXPECT_EQ(ini->numberWarn.Get(), 0);
  EXPECT_EQ(ini->faceSpeaker.Get(), 1);

  // A save changes only what the bot changed, in the line the load read it
  // from: the owner's other lines, unknown ones included, stay.
  ini->loginId.Set(124);
  ASSERT_TRUE(ini->SaveAll());
  const std::string text = ReadFile(IniPath());
  EXPECT_NE(text.find("[unknown]\nfoo=bar\n"), std::string::npos);
  EXPECT_NE(text.find("[LOGIN]\nID=124\nid=999\n"), std::string::npos);
  // Resetting first runs the old object's destructor, so the reopen reads what is on disk.
  ini.reset();
  EXPECT_EQ(Open()->loginId.Get(), 124);
}

// The inner scope ends with the destructor, so the second Open reads only what reached the file;
// commas, a key with a blank in it and a negative value all survive.
TEST_F(CIniDataTest, SettingsSurviveASaveAndReload) {
  {
    auto ini = Open();
    ini->loginId.Set(4711);
    ini->name.Set("Keeper");
    ini->botOwner.Set("Ann, Bob");
    ini->calcEnv.Set("HOME,LANG");
    ini->secWarnFullRadius.Set(-5);
    // Set alone is followed by AddChange, so the change counter is non-zero; a successful
    // SaveIfChanged brings it back to 0.
    ini->AddChange();
    ASSERT_TRUE(ini->SaveIfChanged());
    EXPECT_EQ(ini->ChangeCounter(), 0);
  }
  auto ini = Open();
  EXPECT_EQ(ini->loginId.Get(), 4711);
  EXPECT_EQ(ini->name.Get(), "Keeper");
  EXPECT_EQ(ini->botOwner.Get(), "Ann, Bob");
  EXPECT_EQ(ini->CalculatorEnvironment(), "HOME,LANG");
  EXPECT_EQ(ini->secWarnFullRadius.Get(), -5);
  // Keys inside [dictset] keep their table order, and "bot owner" is written with its inner blank.
  EXPECT_NE(ReadFile(IniPath()).find("[dictset]\r\nrespondtowhisper=1\r\nwhisperreply=1\r\n"
                                     "bot owner=Ann, Bob\r\nignorebots=0\r\ncalcenv=HOME,LANG\r\n"),
            std::string::npos);
}

// A refused rename must leave the old file byte for byte, keep the counter at 1 for the next tick,
// report once with the file name, and remove its temporary file.
TEST_F(CIniDataTest, InterruptedSaveLeavesTheOldFileAndRetries) {
  auto ini = Open();
  ini->name.Set("Before");
  ASSERT_TRUE(ini->SaveAll());
  const std::string before = ReadFile(IniPath());

  ini->name.Set("After");
  ini->AddChange();
  // The hook receives the temporary path and the target; returning false makes the rename fail,
  // and returning true lets it go ahead. Here only renames onto Corvane.ini are refused.
  corvane::ini::SetRenameHookForTesting(
      [](const std::string&, const std::string& target) {
        return target.find("Corvane.ini") == std::string::npos;
      });
  EXPECT_FALSE(ini->SaveIfChanged());
  // An empty function removes the hook; left in place, it would break every later save in the
  // process.
  corvane::ini::SetRenameHookForTesting({});

  EXPECT_EQ(ReadFile(IniPath()), before);
  EXPECT_EQ(ini->ChangeCounter(), 1);  // the next tick tries again
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Corvane.ini"), std::string::npos);
  // Only the two real files may remain; any other name would be a temporary file left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(file == "Corvane.ini" || file == "corvane.mls") << "left behind: " << file;
  }

  EXPECT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(ini->ChangeCounter(), 0);
  EXPECT_NE(ReadFile(IniPath()).find("\r\nname=After\r\n"), std::string::npos);
}

// The tick retries a failed save every second; the owner hears of the
// failure once and of the recovery once, not of every attempt.
TEST_F(CIniDataTest, LastingSaveFailureIsReportedOnceAndSoIsTheRecovery) {
  auto ini = Open();
  bool failing = true;
  corvane::ini::SetRenameHookForTesting(
      [&](const std::string&, const std::string& target) {
        // The hook refuses only the settings file's rename, and only while failing is true; the
        // lambda captures by reference, so flipping failing takes effect on the next save.
        return !failing || target != IniPath();
      });
  ini->name.Set("First");
  ini->AddChange();
  for (int tick = 0; tick < 5; ++tick) EXPECT_FALSE(ini->SaveIfChanged());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(IniPath()), std::string::npos);
  EXPECT_FALSE(ini->SaveAll());  // the save at exit always reports
  EXPECT_EQ(errors.size(), 2u);

  failing = false;
  EXPECT_TRUE(ini->SaveIfChanged());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[2].find(IniPath()), std::string::npos);
  EXPECT_NE(errors[2], errors[0]);
  EXPECT_NE(ReadFile(IniPath()).find("\r\nname=First\r\n"), std::string::npos);
  ini->AddChange();
  EXPECT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(errors.size(), 3u);  // an ordinary save reports nothing

  // The next outage is reported again.
  failing = true;
  ini->name.Set("Second");
  ini->AddChange();
  EXPECT_FALSE(ini->SaveIfChanged());
  EXPECT_FALSE(ini->SaveIfChanged());
  EXPECT_EQ(errors.size(), 4u);
  failing = false;
  EXPECT_TRUE(ini->SaveIfChanged());
  EXPECT_EQ(errors.size(), 5u);
  EXPECT_NE(ReadFile(IniPath()).find("\r\nname=Second\r\n"), std::string::npos);
  corvane::ini::SetRenameHookForTesting({});
}

// A save cut short by the end of the process leaves its temporary file; the
// next start removes such files and nothing else.
TEST_F(CIniDataTest, StartRemovesTheTemporariesOfInterruptedSaves) {
  std::string leftover;
  {
    auto ini = Open();
    ini->name.Set("Keeper");
    // Keep the temporary of the settings file as a killed process would.
    corvane::ini::SetRenameHookForTesting(
        [&](const std::string& temp, const std::string& target) {
          if (target != IniPath()) return true;
          leftover = temp;
          return ::link(temp.c_str(), dir.File("held").c_str()) != 0;
        });
    // The hook makes the settings rename fail, so SaveAll returns false; the destructor's save
    // after the hook is cleared then writes name=Keeper.
    EXPECT_FALSE(ini->SaveAll());
    corvane::ini::SetRenameHookForTesting({});
  }
  ASSERT_FALSE(leftover.empty());
  // Moving held back to the recorded temporary name recreates the file exactly as an interrupted
  // save would leave it.
  ASSERT_EQ(::rename(dir.File("held").c_str(), leftover.c_str()), 0);

  // Each kept name breaks one rule: a suffix of five or seven characters, a non-alphanumeric
  // character, an extra suffix, the base in other case, a separator other than a dot, a prefix,
  // another base name, or a doubled dot.
  const char* const gone[] = {"Corvane.ini.a1B2c3", "Corvane.ini.ZZZZZZ", "Corvane.ini.000000",
                              "corvane.mls.Qw3rTy"};
  const char* const kept[] = {
      "Corvane.ini.bak",    "Corvane.ini.1",      "Corvane.ini.a1B2c",  "Corvane.ini.a1B2c3d",
      "Corvane.ini.a1B2-3", "Corvane.ini.a1B2c3.bak", "Corvane.ini.a1B2.3", "corvane.ini.a1B2c3",
      "Corvane.ini_a1B2c3", "xCorvane.ini.a1B2c3", "Corvane.mls.a1B2c3", "corvane.log.a1B2c3",
      "Corvane.ini..a1B2c"};
  for (const char* name : gone) WriteFile(dir.File(name), "partial");
  for (const char* name : kept) WriteFile(dir.File(name), "keep");
  // A directory and a link with a matching name, and a match one level down.
  ASSERT_EQ(::mkdir(dir.File("Corvane.ini.d1r2c3").c_str(), 0700), 0);
  WriteFile(dir.File("Corvane.ini.d1r2c3/inside"), "keep");
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
  WriteFile(dir.File("sub/Corvane.ini.a1B2c3"), "keep");
  config_test::TempDir elsewhere;
  WriteFile(elsewhere.File("target"), "keep");
  // A link whose name matches must itself stay, and its target in the other directory must be
  // untouched.
  ASSERT_EQ(::symlink(elsewhere.File("target").c_str(), dir.File("Corvane.ini.l1nk23").c_str()), 0);

  auto ini = Open();
  EXPECT_EQ(ini->name.Get(), "Keeper");
  // symlink_status also counts a dangling link, so the check fails if the leftover's name survives
  // in any form.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(leftover)))
      << "left behind: " << leftover;
  for (const char* name : gone) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const char* name : kept) EXPECT_EQ(ReadFile(dir.File(name)), "keep") << name;
  EXPECT_EQ(ReadFile(dir.File("Corvane.ini.d1r2c3/inside")), "keep");
  EXPECT_EQ(ReadFile(dir.File("sub/Corvane.ini.a1B2c3")), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Corvane.ini.l1nk23")));
  EXPECT_EQ(ReadFile(elsewhere.File("target")), "keep");
}

// A failed rename of the midi list fails the whole SaveIfChanged, keeps the counter at 1, leaves
// the old list file, and reports a message with the list path.
TEST_F(CIniDataTest, FailedMidiListSaveIsReportedAndFailsTheSave) {
  auto ini = Open();
  ini->midiList.Add("http://x/a.mid", 10);
  ASSERT_TRUE(ini->SaveAll());
  const std::string before = ReadFile(dir.File("corvane.mls"));
  ini->midiList.Add("http://x/b.mid", 20);
  ini->SetChanged();
  corvane::ini::SetRenameHookForTesting(
      [](const std::string&, const std::string& target) {
        return target.find("corvane.mls") == std::string::npos;
      });
  EXPECT_FALSE(ini->SaveIfChanged());
  corvane::ini::SetRenameHookForTesting({});
  EXPECT_EQ(ini->ChangeCounter(), 1);
  EXPECT_EQ(ReadFile(dir.File("corvane.mls")), before);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Sorry, the midi list cannot be saved to " + dir.File("corvane.mls") +
                                ". Error <",
                            0),
            0u);
}

// external=yes under [midinames] makes the load read corvane.mls; when that file is absent the
// list stays empty and exactly one message names the path.
TEST_F(CIniDataTest, MissingMidiListFileIsReported) {
  WriteFile(IniPath(), "[midinames]\nexternal=yes\n");
  auto ini = Open();
  EXPECT_EQ(ini->midiList.Count(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Sorry, the midi list cannot be read from " + dir.File("corvane.mls") + ". ");
}

// Each CR and each LF in the value becomes one blank: "first\r\n[login]" turns into "first
// [login]" and "\nlast" into " last", so the save adds only the n0 and v0 lines.
TEST_F(CIniDataTest, LineBreaksInARememberedValueAddNoLine) {
  auto ini = Open();
  ASSERT_TRUE(ini->SaveAll());
  const std::size_t linesBefore = SplitCrLf(ReadFile(IniPath())).size();

  ini->rememberedData.Set("note", "first\r\n[login]\r\nprivpw=x\nlast", 1);
  ASSERT_TRUE(ini->SaveAll());
  const std::string text = ReadFile(IniPath());
  // Only the keys n0 and v0 are new.
  EXPECT_EQ(SplitCrLf(text).size(), linesBefore + 2);
  ini.reset();

  auto reloaded = Open();
  // privpw stays empty after the reload: the text "privpw=x" was only part of a value and never
  // became a line of its own.
  EXPECT_EQ(reloaded->privpw.Get(), "");
  // The lookup by "NOTE" finds the entry stored as "note", so remembered names are matched without
  // regard to case.
  ASSERT_NE(reloaded->rememberedData.Get("NOTE"), nullptr);
  EXPECT_EQ(*reloaded->rememberedData.Get("note"), "first  [login]  privpw=x last");
}

// Returns just the permission bits; a failed stat is recorded as a test failure, and the zeroed
// struct then gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

// Saves leave the file at 0600 even after it was widened to 0644 by hand.
TEST_F(CIniDataTest, SettingsFileIsOwnerOnly) {
  auto ini = Open();
  ASSERT_TRUE(ini->SaveAll());
  EXPECT_EQ(ModeOf(IniPath()), 0600u);

  ::chmod(IniPath().c_str(), 0644);
  ini->privpw.Set("secret");
  ASSERT_TRUE(ini->SaveAll());
  EXPECT_EQ(ModeOf(IniPath()), 0600u);
}

// Sets an environment variable, or removes it when value is null, and puts back the earlier state
// on destruction.
class ScopedEnv {
 public:
  // The earlier value is copied before it is overwritten, because the string getenv returns may
  // change with the environment.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// CORVANE_PRIVPW, when set, replaces only what LoginPrivilegePassword returns: the privpw setting
// keeps the stored value and the save never writes the variable's value.
TEST_F(CIniDataTest, PasswordFromTheEnvironmentOverridesOnlyTheLogin) {
  WriteFile(IniPath(), "[login]\nprivpw=stored\n");
  {
    ScopedEnv env("CORVANE_PRIVPW", nullptr);
    auto ini = Open();
    EXPECT_EQ(ini->LoginPrivilegePassword(), "stored");
  }
  ScopedEnv env("CORVANE_PRIVPW", "from-env");
  auto ini = Open();
  EXPECT_EQ(ini->LoginPrivilegePassword(), "from-env");
  EXPECT_EQ(ini->privpw.Get(), "stored");
  ini->name.Set("Keeper");  // a save that writes the login section
  ASSERT_TRUE(ini->SaveAll());
  const std::string text = ReadFile(IniPath());
  // name was absent from this LF file, so it is inserted after privpw, the last entry of [login],
  // with an LF line end.
  EXPECT_NE(text.find("\nprivpw=stored\nname=Keeper\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("from-env"), std::string::npos);
}

// CCustomColorStore reads and writes [Custom Colors] in the same file by itself; CIniData's saves
// must keep that section and whatever the store wrote into it.
TEST_F(CIniDataTest, CustomColorsAreWrittenDirectlyAndKeptBySaves) {
  WriteFile(IniPath(), "[Custom Colors]\n3=255\n7=65280\n");
  auto ini = Open();
  CCustomColorStore colors;
  colors.Load(ini->FilePath());
  EXPECT_EQ(colors.Colors()[3], 255);
  EXPECT_EQ(colors.Colors()[7], 65280);
  // An index with no key reads as kWhite.
  EXPECT_EQ(colors.Colors()[0], CCustomColorStore::kWhite);

  ASSERT_TRUE(ini->SaveAll());  // the section survives a bulk save
  // Storing white removes the key, so the white value's digits must not appear anywhere in the
  // text.
  colors.Colors()[3] = CCustomColorStore::kWhite;  // white removes the key
  colors.Colors()[5] = 123456;
  ASSERT_TRUE(colors.Store(ini->FilePath()));
  ini->name.Set("Keeper");
  ASSERT_TRUE(ini->SaveAll());

  const std::string text = ReadFile(IniPath());
  EXPECT_EQ(text.find("16777215"), std::string::npos);
  CCustomColorStore reread;
  reread.Load(ini->FilePath());
  EXPECT_EQ(reread.Colors()[3], CCustomColorStore::kWhite);
  EXPECT_EQ(reread.Colors()[5], 123456);
  EXPECT_EQ(reread.Colors()[7], 65280);
  EXPECT_NE(text.find("name=Keeper"), std::string::npos);
}

// The directory is joined to the file names as given, and an empty directory yields bare relative
// names.
TEST(CIniDataPathTest, FileNameIsCorvaneIniWithOrWithoutDirectory) {
  {
    CIniData ini("/nonexistent-dir-for-corvane-tests/");
    EXPECT_EQ(ini.FilePath(), "/nonexistent-dir-for-corvane-tests/Corvane.ini");
    EXPECT_EQ(ini.MidiFilePath(), "/nonexistent-dir-for-corvane-tests/corvane.mls");
    ini.SetChanged();
    // The directory does not exist, so the save fails: it reports, returns false and keeps the
    // counter at 1.
    EXPECT_FALSE(ini.SaveIfChanged());  // cannot be written: reported, counter kept
    EXPECT_EQ(ini.ChangeCounter(), 1);
  }
  // The destructor's save failed quietly above; a relative name is spelled the same.
  config_test::TempDir dir;
  // The working directory is saved and later restored, because chdir affects the whole process and
  // later tests.
  const std::string cwd = CIniData::CurrentDirectory();
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  {
    // The one-argument constructor has no error callback; the destructor's save creates
    // Corvane.ini in the working directory.
    CIniData ini("");
    EXPECT_EQ(ini.FilePath(), "Corvane.ini");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("Corvane.ini")));
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

}  // namespace
