// A real lvserver, a CRobot logged into it and helpers to act in the world
// and to read what the bot said from the server's message log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_test_support.h"
#include "engine/robot.h"
#include "net/lvserver_process.h"
#include "regex_text.h"

namespace enginetest {

class RecordingHost : public CRobotHost {
 public:
  void ErrorLine(const std::string& line) override { errors.push_back(line); }
  void ErrorMessageBox(const std::string& line) override { boxes.push_back(line); }
  void ClearErrorLog() override {}
  void StatusText(const std::string& text) override { status = text; }
  void MidiStatusText(const std::string& text) override { midiStatus.push_back(text); }
  void PropertyStatusText(const std::string& text) override { propertyStatus = text; }
  void MidiObjectCount(int count) override { midiCount = count; }
  void RunningStateChanged(bool running) override { runningChanges.push_back(running); }
  void UserLogLine(const std::string& line) override { userLog.push_back(line); }
  void DictionaryChanged() override { ++dictionaryChanges; }
  void DataChanged() override { ++dataChanges; }
  void QuitRequested() override { quit = true; }
  void SecureAreaChanged(bool active) override { secureAreaChanges.push_back(active); }

  std::vector<std::string> errors, boxes, userLog;
  std::vector<bool> runningChanges, secureAreaChanges;
  std::string status;
  std::vector<std::string> midiStatus;
  std::string propertyStatus;
  int midiCount = 0;
  int dictionaryChanges = 0, dataChanges = 0;
  bool quit = false;
};

inline constexpr const char* kBotPassword = "bot-pw-4711";

// The server's citizens: 7 is the bot's, 2 and 3 are for acting instances.
inline std::string ServerConfig(const std::string& extra = "") {
  return std::string(R"(
[server]
heartbeat = 30

[citizen 7]
name = Keeper
password = bot-pw-4711
bot_limit = 5

[citizen 2]
name = Alice
password = alice-pw
bot_limit = 5

[citizen 3]
name = Bert
password = bert-pw
bot_limit = 5

[world Beta]
title = Beta
)") + extra;
}

// Temporary folders and whole files, as the settings tests have them.
using config_test::ReadFile;
using config_test::TempDir;

// A text as the server's log shows it: double quotes and backslashes escaped.
inline std::string Logged(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Escapes a text for a regular expression.
inline std::string Rx(const std::string& text) { return lvtest::RegexEscape(text); }

// Visitors the keeper judges on sight: Mallory (a bad name in the tests
// that list it), Eve (citizen 1234) and the tourist Tom, each arriving every
// five seconds.
inline constexpr const char* kOnSightVisitors = R"(
[citizen 1234]
name = Eve
password = eve-pw-1234

[visitor Mallory]
world = Beta
citizen = 20
repeat = 5s
at 1s arrive 100 0 100
at 4s leave

[visitor Eve]
world = Beta
citizen = 1234
repeat = 5s
at 1s arrive -100 0 100
at 4s leave

[visitor Tom]
kind = tourist
world = Beta
repeat = 5s
at 1s arrive 0 0 300
at 4s leave
)";

class EngineWorld : public ::testing::Test {
 protected:
  // Starts the server (with extra configuration) and makes the engine; the
  // bot is not started yet so settings can be changed first.
  void Boot(const std::string& extra = "") {
    server_ = std::make_unique<lvtest::LvServerProcess>(ServerConfig(extra));
    ASSERT_TRUE(server_->Start()) << server_->startLine();
    char pattern[] = "/tmp/corvane-engine-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/Corvane.ini") << "[login]\nuniverse=127.0.0.1:" << server_->port()
                                         << "\nid=7\nprivpw=" << kBotPassword
                                         << "\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n";
    robot_ = std::make_unique<corvane::CRobot>(dir_, host_);
  }

  void TearDown() override {
    if (HasFailure() && server_) std::cerr << "--- server log since mark:\n" << LogSinceMark() << "---\n";
    robot_.reset();
    server_.reset();
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  corvane::CRobot& Bot() { return *robot_; }
  CIniData& Ini() { return robot_->Ini(); }

  void StartBot() {
    ASSERT_TRUE(robot_->Start()) << (host_.errors.empty() ? "" : host_.errors.back());
    ASSERT_EQ(robot_->CurrentWorld(), "Beta");
  }

  // An acting instance ("[name]" to everybody else) standing in Beta.
  lv_handle Actor(const char* name, int citizen, const char* password, int x = 200, int z = 200) {
    lv_handle h = nullptr;
    EXPECT_EQ(lv_create("127.0.0.1", server_->port(), &h), 0);
    lv_int_set(LV_LOGIN_OWNER, citizen);
    lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, password);
    lv_string_set(LV_LOGIN_NAME, name);
    lv_string_set(LV_LOGIN_APPLICATION, "engine tests");
    EXPECT_EQ(lv_login(), 0) << name;
    EXPECT_EQ(lv_enter("Beta"), 0) << name;
    lv_int_set(LV_MY_X, x);
    lv_int_set(LV_MY_Z, z);
    EXPECT_EQ(lv_state_change(), 0);
    std::string shown = std::string("[") + name + "]";
    EXPECT_TRUE(lvtest::PumpUntil([&] { return robot_->Roster().FindPresent(shown) != nullptr; }))
        << shown << " never arrived";
    return h;
  }

  void Say(lv_handle actor, const std::string& text) {
    lv_instance_set(actor);
    ASSERT_EQ(lv_say(text.c_str()), 0);
  }
  void Whisper(lv_handle actor, const std::string& toName, const std::string& text) {
    // The session of the bot as the actor sees it: the bot's own session.
    lv_instance_set(robot_->Instance());
    int botSession = lv_session();
    lv_instance_set(actor);
    ASSERT_EQ(lv_whisper(botSession, text.c_str()), 0);
  }

  // Log lines after the mark that match a pattern.
  std::string LogSinceMark() const {
    std::string log = server_->Log();
    return mark_ < log.size() ? log.substr(mark_) : std::string();
  }
  void Mark() { mark_ = server_->Log().size(); }
  bool LogMatches(const std::string& pattern) const {
    return lvtest::RegexSearch(LogSinceMark(), pattern);
  }
  // Waits until the bot said (aloud) exactly this text.
  bool BotSaid(const std::string& text, int seconds = 10) {
    std::string p = R"(in c\d+ W MSG_SAY\(48\) 102=")" + Rx(text) + "\"";
    return lvtest::PumpUntil([&] { return LogMatches(p); }, seconds);
  }
  // Waits until the bot whispered exactly this text to the session.
  bool BotWhispered(int session, const std::string& text, int seconds = 10) {
    std::string p = R"(in c\d+ W MSG_WHISPER\(95\) 32=)" + std::to_string(session) + " 102=\"" +
                    Rx(text) + "\"";
    return lvtest::PumpUntil([&] { return LogMatches(p); }, seconds);
  }
  bool BotSaidOrWhispered(const std::string& text) const {
    return LogMatches(R"(in c\d+ W MSG_(SAY|WHISPER)\(\d+\) [^\n]*102=")" + Rx(text) + "\"");
  }
  // Waits until the server handed a chat line to somebody, then gives the
  // engine a moment to handle it.
  void Delivered(const std::string& text) {
    std::string p = R"(out c\d+ W MSG_SAY\(48\) 102=")" + Rx(text) + "\"";
    EXPECT_TRUE(lvtest::PumpUntil([&] { return LogMatches(p); })) << text;
    Settle();
  }
  static void Settle(int ms = 300) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) lv_wait(5);
  }
  int SessionOf(const std::string& name) {
    corvane::CUserEntry* u = robot_->Roster().FindPresent(name);
    return u ? u->session : 0;
  }

  std::unique_ptr<lvtest::LvServerProcess> server_;
  std::string dir_;
  RecordingHost host_;
  std::unique_ptr<corvane::CRobot> robot_;
  std::size_t mark_ = 0;
};

}  // namespace enginetest
