// The keeper's audit log: what a field may hold, the file itself (header,
// permissions, appending, a directory that cannot be written), the counts
// of the status reply, and the line each rule leaves, both without a world
// and, for the rules that need a running bot, against a real lvserver.
#include <gtest/gtest.h>
#include <stdlib.h>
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
#include "engine/keeper.h"
#include "engine/keeper_audit.h"
#include "engine/raid_guard.h"
#include "engine/robot.h"
#include "engine/secure_area.h"
#include "engine_world.h"

using namespace enginetest;
using corvane::CKeeperAudit;
using corvane::CKeeperDecision;
using corvane::KeeperOutcome;
using corvane::KeeperRule;

namespace {

using Fields = std::vector<std::string>;


std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

// The log's lines, header excluded, as fields.
std::vector<Fields> LogLines(const std::string& dir) {
  std::vector<Fields> lines;
  for (const std::string& line : Split(ReadFile(dir + "/keeper.log"), '\n')) {
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(Split(line, '\t'));
  }
  return lines;
}

// The first line of a rule; empty when there is none.
Fields LineOf(const std::vector<Fields>& lines, const std::string& rule) {
  for (const Fields& f : lines) {
    if (f.size() == 7 && f[4] == rule) return f;
  }
  return {};
}


}  // namespace

TEST(KeeperAuditText, ControlCharactersInvalidBytesAndTheCut) {
  struct Case {
    const char* what;
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"plain", "hello there", 200, "hello there"},
      {"line breaks and tabs become blanks", "a\r\nb\tc", 200, "a b c"},
      {"other C0 controls and DEL", std::string("x\x01y\x1b[2Jz\x7f", 9), 200, "x y [2Jz "},
      {"a NUL byte", std::string("a\0b", 3), 200, "a b"},
      {"C1 controls (U+0085 NEL)", "a\xC2\x85" "b", 200, "a b"},
      {"valid characters stay", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 200,
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"stray continuation and invalid bytes", "a\x80\xFF" "b", 200, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"an overlong form", "\xC0\xAF", 200, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", 200, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 200, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a character cut short at the end", "ab\xE2\x82", 200, "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a character cut short inside", "\xE2\x82" "x", 200, "\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"cut at the limit", std::string(250, 'a'), 200, std::string(200, 'a')},
      {"never inside a character", std::string(199, 'a') + "\xC3\xA9", 200,
       std::string(199, 'a')},
      {"a four-byte character that just fits", std::string(196, 'a') + "\xF0\x9F\x98\x80" + "b",
       200, std::string(196, 'a') + "\xF0\x9F\x98\x80"},
      {"invalid bytes at the limit", std::string(197, 'a') + "\xFF\xFF", 200,
       std::string(197, 'a') + "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = corvane::AuditText(c.in, c.max);
    EXPECT_EQ(out, c.out);
    EXPECT_LE(out.size(), c.max);
  }
}

// A new file gets the header once, is readable by its owner only, and every
// decision is a line of seven tab-separated fields, appended at once.
TEST(KeeperAuditFile, HeaderOnceOwnerOnlyAndOneLinePerDecision) {
  TempDir dir;
  std::vector<std::string> errors;
  auto sink = [&](const std::string& e) { errors.push_back(e); };
  CKeeperDecision d;
  d.name = "Ann\tthe\nfirst";
  d.citizen = 1234;
  d.session = 77;
  d.rule = KeeperRule::kCaps;
  d.outcome = KeeperOutcome::kEjectFailed;
  d.reason = 32;
  d.line = "HELLO\r\nWORLD";
  {
    CKeeperAudit audit(dir.Path(), sink);
    audit.Record(d);
    // Written before the next decision, not at the end.
    EXPECT_EQ(Split(ReadFile(dir.Path() + "/keeper.log"), '\n').size(), 3u);
  }
  d.outcome = KeeperOutcome::kWouldEject;
  CKeeperAudit again(dir.Path(), sink);
  again.Record(d);
  d.outcome = KeeperOutcome::kWouldWarn;
  again.Record(d);
  std::string file = ReadFile(dir.Path() + "/keeper.log");
  std::vector<std::string> lines = Split(file, '\n');
  ASSERT_EQ(lines.size(), 5u) << file;  // header, three lines, end
  EXPECT_EQ(lines[0].rfind("# ", 0), 0u);
  EXPECT_EQ(std::count(file.begin(), file.end(), '#'), 1);
  Fields f = Split(lines[1], '\t');
  ASSERT_EQ(f.size(), 7u) << lines[1];
  EXPECT_FALSE(f[0].empty());
  EXPECT_EQ(f[1], "Ann the first");
  EXPECT_EQ(f[2], "1234");
  EXPECT_EQ(f[3], "77");
  EXPECT_EQ(f[4], "caps");
  EXPECT_EQ(f[5], "eject failed: unauthorized");
  EXPECT_EQ(f[6], "HELLO WORLD");
  // A dry run says which it would have been.
  EXPECT_EQ(Split(lines[2], '\t')[5], "would eject");
  EXPECT_EQ(Split(lines[3], '\t')[5], "would warn");
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() + "/keeper.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_TRUE(errors.empty());
}

// A log that cannot be written is reported once per run of failures; the
// decisions are still counted.
TEST(KeeperAuditFile, AnUnwritableLogIsReportedOnceAndCountsGoOn) {
  TempDir dir;
  std::vector<std::string> errors;
  CKeeperAudit audit(dir.Path() + "/missing", [&](const std::string& e) { errors.push_back(e); });
  CKeeperDecision d;
  d.rule = KeeperRule::kFlood;
  audit.Record(d);
  audit.Record(d);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(audit.Counts(KeeperRule::kFlood).warned, 2);
  std::filesystem::create_directory(dir.Path() + "/missing");
  audit.Record(d);
  EXPECT_EQ(errors.size(), 1u);
  std::filesystem::remove_all(dir.Path() + "/missing");
  audit.Record(d);
  EXPECT_EQ(errors.size(), 2u);
}

// The status reply's addition: rules in their order, only counts above 0.
TEST(KeeperAuditCounts, OnlyRulesWithACountInRuleOrder) {
  TempDir dir;
  CKeeperAudit audit(dir.Path(), {});
  EXPECT_EQ(audit.CountsText(), "");
  auto record = [&](KeeperRule rule, KeeperOutcome outcome, int times) {
    CKeeperDecision d;
    d.rule = rule;
    d.outcome = outcome;
    for (int i = 0; i < times; ++i) audit.Record(d);
  };
  record(KeeperRule::kRaidSame, KeeperOutcome::kWouldEject, 2);
  record(KeeperRule::kRaidSame, KeeperOutcome::kWouldWarn, 1);
  record(KeeperRule::kCaps, KeeperOutcome::kWarned, 2);
  record(KeeperRule::kCaps, KeeperOutcome::kEjected, 1);
  record(KeeperRule::kCaps, KeeperOutcome::kEjectFailed, 1);
  record(KeeperRule::kSecure, KeeperOutcome::kEjected, 1);
  EXPECT_EQ(audit.CountsText(),
            "Keeper since start: caps 2 warned, 1 ejected, 1 eject failed; secure 1 ejected; "
            "raid-same 3 dry run");
  audit.ResetCounts();
  EXPECT_EQ(audit.CountsText(), "");
}

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;

class KeeperAuditRules : public ::testing::Test {
 protected:
  void SetUp() override {
    robot_ = std::make_unique<corvane::CRobot>(dir_.Path(), host_);
    robot_->SetClock([this] { return now_; });
  }
  void TearDown() override { robot_.reset(); }

  CIniData& Ini() { return robot_->Ini(); }
  corvane::CUserEntry& Avatar(const std::string& name, std::int32_t session) {
    corvane::CUserEntry& u = robot_->Roster().GetOrCreate(session);
    u.name = name;
    u.present = 1;
    return u;
  }
  void Chat(corvane::CEngineComponent& c, std::int32_t session, const std::string& text) {
    corvane::CChatLine chat{robot_->Roster().FindSession(session), text, session, 0};
    c.OnChat(chat);
  }

  TempDir dir_;
  RecordingHost host_;
  std::unique_ptr<corvane::CRobot> robot_;
  std::int64_t now_ = kT0;
};

}  // namespace

// Without a world every ejection fails with "no instance"; each rule still
// leaves its line, with the avatar, its session, its citizen number once
// known, and what it said made safe.
TEST_F(KeeperAuditRules, EachRuleLeavesItsLine) {
  corvane::CKeeper keeper(*robot_);
  corvane::CRaidGuard guard(*robot_, keeper);
  Ini().noWarnings.Set(1);

  Ini().maxCaps.Set(1);
  corvane::CUserEntry& caps = Avatar("Caps", 11);
  caps.citizenState = 1;
  caps.citizen = 4321;
  Chat(keeper, 11, "HEY");
  Chat(keeper, 11, "HEY\r\nYOU \xFF\xFE!");
  Ini().maxCaps.Set(0);

  Ini().maxRepeat.Set(1);
  Avatar("Rep", 12);
  Chat(keeper, 12, "again");
  Chat(keeper, 12, "AGAIN");
  Ini().maxRepeat.Set(0);

  Ini().floodLines.Set(2);
  Ini().floodSeconds.Set(10);
  Avatar("Flo", 13);
  for (const char* line : {"one", "two", "three"}) Chat(keeper, 13, line);
  Ini().floodLines.Set(0);

  CDictMember* eject = Ini().dictList.Add("*rude*", static_cast<int>(corvane::ActionKind::kEject),
                                          "", "", "", "", "", "", 0, 5, 0, corvane::kEventPhrase,
                                          0, 0, 0, 0);
  Avatar("Dic", 14);
  robot_->avatarName = "Dic";
  robot_->Execute("you are rude", eject, 14, 0);

  Ini().secureArea.Set(1);
  Ini().secureRadius.Set(5);
  Avatar("Sec", 15);
  corvane::CSecureArea secure(*robot_);
  secure.Check(15, false);

  Ini().raidArrivals.Set(1);
  Ini().raidSeconds.Set(10);
  guard.OnAvatarAdd(Avatar("Arr", 16));
  // The first to say the line is spared; who repeats it, arriving as it
  // was said, is not.
  Ini().raidSame.Set(2);
  Avatar("Pat", 18).arrivalTime = now_;
  Avatar("Sam", 17).arrivalTime = now_;
  Chat(guard, 18, "join us now");
  Chat(guard, 17, "  join us\tnow ");

  std::vector<Fields> lines = LogLines(dir_.Path());
  struct Expected {
    const char* rule;
    const char* name;
    const char* citizen;
    const char* session;
    const char* outcome;
    const char* line;
  } expected[] = {
      {"caps", "Caps", "4321", "11", "eject failed: no instance", "HEY YOU \xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"repeat", "Rep", "0", "12", "eject failed: no instance", "AGAIN"},
      {"flood", "Flo", "0", "13", "eject failed: no instance", "three"},
      {"dictionary", "Dic", "0", "14", "eject failed: no instance", "you are rude"},
      {"secure", "Sec", "0", "15", "eject failed: no instance", ""},
      {"raid-arrival", "Arr", "0", "16", "warned", ""},
      {"raid-same", "Sam", "0", "17", "eject failed: no instance", "  join us now "},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.rule);
    Fields f = LineOf(lines, e.rule);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], e.name);
    EXPECT_EQ(f[2], e.citizen);
    EXPECT_EQ(f[3], e.session);
    EXPECT_EQ(f[5], e.outcome);
    EXPECT_EQ(f[6], e.line);
  }
  const auto spared = std::find_if(lines.begin(), lines.end(), [](const Fields& f) {
    return f.size() == 7 && f[1] == "Pat";
  });
  ASSERT_NE(spared, lines.end());
  EXPECT_EQ((*spared)[4], "raid-same");
  EXPECT_EQ((*spared)[5], "spared");
  EXPECT_EQ((*spared)[6], "join us now");
}

namespace {

}  // namespace

// The rules that need a running bot, in a real world that lets the bot
// eject: bad names, bad numbers, tourists and idlers are ejected, and the
// log says so; the status reply adds the counts per rule.
TEST_F(EngineWorld, AuditLogOfOnSightAndIdleEjections) {
  Boot(std::string("eject_right = 7\n") + kOnSightVisitors);
  std::int64_t now = kT0;
  Bot().SetClock([&] { return now; });
  Ini().badNames.Add("mallory");
  Ini().badNames.Add("#1234");
  Ini().allTourists.Set(1);
  Ini().maxIdle.Set(10);
  Ini().dictList.Add("%b status", static_cast<int>(corvane::ActionKind::kStatus), "", "", "", "",
                     "", "", 0, 1, 0, corvane::kEventPhrase, 0, 0, 0, 0);
  StartBot();
  auto left = [&](const std::string& name) {
    return LogMatches(R"(out c\d+ W MSG_AVATAR_DELETE\(12\) 29=")" + Rx(Logged(name)) + "\"");
  };
  int passes = 0;
  ASSERT_TRUE(lvtest::PumpUntil(
      [&] {
        if (++passes % 20 == 0) Bot().Tick();
        return left("Mallory") && left("Eve") && left("\"Tom\"");
      },
      20));
  lv_handle ida = Actor("Ida", 2, "alice-pw");
  lv_handle boss = Actor("Boss", 3, "bert-pw");
  now += 11 * 60;
  lv_instance_set(boss);
  ASSERT_EQ(lv_say("hi"), 0);  // the boss is active, Ida is not
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    corvane::CUserEntry* u = Bot().Roster().FindPresent("[Boss]");
    return u && u->lastActivity == now;
  }));
  Bot().RunEjectionChecks();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return SessionOf("[Ida]") == 0; }));

  std::vector<Fields> lines = LogLines(dir_);
  struct Expected {
    const char* rule;
    const char* name;
  } expected[] = {{"badname", "Mallory"}, {"badnumber", "Eve"}, {"tourist", "\"Tom\""},
                  {"idle", "[Ida]"}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.rule);
    Fields f = LineOf(lines, e.rule);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], e.name);
    EXPECT_NE(f[3], "0");
    EXPECT_EQ(f[5], "ejected");
  }
  EXPECT_EQ(LineOf(lines, "badnumber")[2], "1234");
  EXPECT_EQ(LineOf(lines, "badname")[2], "0");  // looked up after the ejection, if at all

  Mark();
  lv_instance_set(boss);
  ASSERT_EQ(lv_say("Corvane status"), 0);
  // Ejected once each, unless the world was slower than a second check.
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="Keeper since start: idle 1 ejected; )"
                      R"(badname \d+ ejected; badnumber \d+ ejected; tourist \d+ ejected")");
  }));
  (void)ida;
}
