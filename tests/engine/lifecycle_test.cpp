// Start, stop and entering: universe settings, failed logins, locations
// without a world, and the headless program end to end.
#include <signal.h>
#include <sys/wait.h>

#include <regex>

#include "engine_world.h"

using namespace enginetest;

TEST_F(EngineWorld, FailedLoginLeavesNoConnectionAndKeepsThePasswordOutOfTheLog) {
  Boot();
  Ini().privpw.Set("wrong-secret");
  ::unsetenv("CORVANE_PRIVPW");
  EXPECT_FALSE(Bot().Start());
  EXPECT_FALSE(Bot().Running());
  EXPECT_EQ(Bot().Instance(), nullptr);
  ASSERT_FALSE(host_.errors.empty());
  EXPECT_NE(host_.errors.back().find("Unable to login (reason: invalid password)"),
            std::string::npos);
  // The instance of the failed attempt is gone: its universe connection closes.
  EXPECT_TRUE(lvtest::PumpUntil([&] { return LogMatches(R"(-- c1 closed)"); }))
      << LogSinceMark();
  // A second attempt with the right password works.
  Ini().privpw.Set(kBotPassword);
  EXPECT_TRUE(Bot().Start());
  for (const std::string& e : host_.errors) EXPECT_EQ(e.find("wrong-secret"), std::string::npos);
  EXPECT_EQ(server_->Log().find("wrong-secret"), std::string::npos);
}

TEST_F(EngineWorld, UniverseHostAndPortAndLocationWithoutWorld) {
  Boot();
  // An unreachable port in "host:port" is used as given.
  Ini().universe.Set(" 127.0.0.1:1 ");
  EXPECT_FALSE(Bot().Start());
  ASSERT_FALSE(host_.errors.empty());
  EXPECT_NE(host_.errors.back().find("Unable to create bot instance (reason: "), std::string::npos);
  EXPECT_EQ(host_.errors.back().substr(host_.errors.back().size() - 2), "\r\n");
  EXPECT_EQ(host_.errors.back(), Bot().LastErrorLine());
  EXPECT_EQ(host_.boxes.size(), host_.errors.size()) << "showmsgbox is set by default";

  // Coordinates but no world: a successful start outside any world.
  Ini().universe.Set("127.0.0.1:" + std::to_string(server_->port()));
  Ini().location.Set("10n 5w 90");
  EXPECT_TRUE(Bot().Start());
  EXPECT_TRUE(Bot().Running());
  EXPECT_EQ(Bot().CurrentWorld(), "");
  EXPECT_NE(host_.errors.back().find("Please enter a world name."), std::string::npos);

  // Home then enters; entering the same world again only moves the bot.
  Ini().location.Set("Beta 1n 2w 0.5a 90");
  Bot().EnterHome();
  EXPECT_EQ(Bot().CurrentWorld(), "Beta");
  EXPECT_EQ(Bot().Position().z, 1000);
  Mark();
  Ini().location.Set("beta 3n");
  Bot().EnterHome();
  EXPECT_EQ(Bot().Position().z, 3000);
  EXPECT_FALSE(LogMatches("MSG_ENTER"));
  EXPECT_EQ(host_.runningChanges, (std::vector<bool>{true}));
}

TEST_F(EngineWorld, BotControlActionsMoveTheBot) {
  Boot("\n[world Gamma]\n");
  CIniDictList& d = Ini().dictList;
  d.Add("%b goto", 14, "%a: ok", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  d.Add("%b follow", 15, "%a: following", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  d.Add("%b unfollow", 16, "", "", "", "", "", "", 0, 1, 0, 0, 0, 0, 0, 0);
  d.Add("%b jump", 21, "bye", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  d.Add("%b wave", 41, "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw", 5000, 3000);
  Say(ann, "Corvane goto me");
  ASSERT_TRUE(BotSaid("[Ann]: ok"));
  // One metre from Ann, on the side the bot came from, facing her.
  EXPECT_NEAR(Bot().Position().x, 5000 - 86, 2);
  EXPECT_NEAR(Bot().Position().z, 3000 - 51, 2);
  EXPECT_EQ(Bot().Position().yaw, 590);
  Say(ann, "Corvane goto Nobody");
  EXPECT_TRUE(BotSaid("Nobody is not here."));
  Say(ann, "Corvane follow [ann]");
  ASSERT_TRUE(BotSaid("[Ann]: following"));
  EXPECT_TRUE(Bot().Following());
  lv_instance_set(ann);
  lv_int_set(LV_MY_X, -4000);
  lv_int_set(LV_MY_Z, 3000);
  ASSERT_EQ(lv_state_change(), 0);
  EXPECT_TRUE(lvtest::PumpUntil([&] { return std::abs(Bot().Position().x + 4000) <= 100; }));
  Say(ann, "Corvane unfollow");
  Say(ann, "Corvane unfollow");
  EXPECT_TRUE(BotSaid("[Ann]: I was not following anyone..."));
  EXPECT_FALSE(Bot().Following());
  Say(ann, "Corvane jump 10n 20e 2a 45");
  ASSERT_TRUE(BotSaid("bye"));
  EXPECT_EQ(Bot().CurrentWorld(), "Beta");
  EXPECT_EQ(Bot().Position().x, -20000);
  EXPECT_EQ(Bot().Position().z, 10000);
  EXPECT_EQ(Bot().Position().y, 2000);
  EXPECT_EQ(Bot().Position().yaw, 450);
  Say(ann, "Corvane jump Nowhere 1n");
  EXPECT_TRUE(BotSaid("Unable to enter world Nowhere (reason: no such world)"));
  EXPECT_EQ(Bot().CurrentWorld(), "Beta");

  // In another world nobody of Beta can be reached by a stale session.
  Say(ann, "Corvane follow me");
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Following(); }));
  Say(ann, "Corvane jump Gamma");
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().CurrentWorld() == "Gamma"; }));
  EXPECT_EQ(Bot().Roster().FindPresent("[Ann]"), nullptr);
  EXPECT_FALSE(Bot().Following());
}

// corvaned, the headless program the units run: starts by itself, answers,
// and on SIGTERM stops, saves and exits 0 with its settings whole.
TEST_F(EngineWorld, HeadlessRunnerStopsCleanlyOnSigterm) {
  Boot(R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 2s
at 1s arrive
at 1500ms say Hi Corvane
)");
  std::filesystem::path corvane =
      std::filesystem::path(CORVANED_PATH);
  if (!std::filesystem::exists(corvane)) GTEST_SKIP() << "corvaned is not built: " << corvane;
  // The settings as the owner left them, saved by an engine that then ends.
  Ini().dictList.Add("%b dance", 1, "*dances*", "", "", "", "", "", 0, 1, 0, 0, 0, 0, 0, 0);
  Ini().rememberedData.Set("keep", "me", 1);
  Ini().botOwner.Set("Ann");
  robot_.reset();
  std::string before;
  {
    std::ifstream in(dir_ + "/Corvane.ini");
    before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_NE(before.find("*dances*"), std::string::npos);

  std::string errPath = dir_ + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    // Headless needs no display of any kind.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    execl(corvane.c_str(), "corvaned", "--dir", dir_.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  bool answered = lvtest::PumpUntil([&] { return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102="Hi Ann")"); }, 20);
  kill(pid, SIGTERM);
  int status = 0;
  bool exited = false;
  for (int i = 0; i < 200 && !exited; ++i) {
    exited = waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(answered);
  ASSERT_TRUE(exited) << "corvane did not end within 10 s of SIGTERM";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string after;
  {
    std::ifstream in(dir_ + "/Corvane.ini");
    after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(after, before);
  std::ifstream err(errPath);
  std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errors.find(kBotPassword), std::string::npos);
}

// The program's output and exit code for a command line.
static std::pair<std::string, int> RunCorvane(const std::string& arguments,
                                              const std::string& environment = "") {
  std::filesystem::path corvane =
      std::filesystem::path(CORVANE_PATH);
  if (!std::filesystem::exists(corvane)) return {"", -1};
  std::string command = environment + corvane.string() + " " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  int status = pclose(p);
  // A program killed by a signal reports as a shell does (128 + signal), so
  // that a crash fails the test instead of skipping it.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(CorvaneProgram, HelpListsTheWindowAndTheHeadlessMode) {
  auto [out, rc] = RunCorvane("--help");
  if (rc == -1) GTEST_SKIP() << "corvane is not built";
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("corvane [--dir DIR]"), std::string::npos) << out;
  EXPECT_NE(out.find("corvane --headless"), std::string::npos) << out;
}

// Without any display the window cannot open: the program says so, points
// to --headless and fails, before it touches the settings directory.
TEST(CorvaneProgram, WindowWithoutDisplayPointsToHeadless) {
  char pattern[] = "/tmp/corvane-nodisplay-XXXXXX";
  std::string dir = mkdtemp(pattern);
  auto [out, rc] = RunCorvane("--dir " + dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ");
  if (rc == -1) GTEST_SKIP() << "corvane is not built";
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/Corvane.ini"));
  std::filesystem::remove_all(dir);
}

// After the world connection is lost nobody of the old connection is
// present; remembered names stay as departed avatars.
TEST_F(EngineWorld, LostWorldConnectionClearsPresentMarks) {
  Boot();
  Ini().rememberNames.Set(1);
  StartBot();
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  (void)ann;
  ASSERT_NE(Bot().Roster().FindPresent("[Ann]"), nullptr);
  server_->Stop(SIGKILL);
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Roster().FindPresent("[Ann]") == nullptr; }, 60))
      << "the lost world connection was never noticed";
  corvane::CUserEntry* ann_entry = Bot().Roster().FindName("[Ann]");
  ASSERT_NE(ann_entry, nullptr);
  EXPECT_EQ(ann_entry->present, 0);
  EXPECT_TRUE(Bot().Running());
}
