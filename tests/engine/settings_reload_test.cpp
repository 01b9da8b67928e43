// The owner edits the settings files while the bot runs, against a real
// lvserver: the edits survive the bot's saves and its stop, a reload
// applies them without leaving the world (or logs in again once when the
// login or the world changed), and a reload of files with errors keeps the
// settings in force.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "config/ini_text_edit.h"
#include "engine/engine_world.h"
#include "engine/settings_reload.h"
#include "engine/status_file.h"

namespace {

using enginetest::EngineWorld;
namespace fs = std::filesystem;

void WriteAs(const std::string& path, const std::string& text) {
  // As `install -m 600` or an editor does: a new file put in place, as
  // private as the one it replaces (it holds the password).
  const std::string temp = path + ".edit";
  { std::ofstream(temp, std::ios::binary | std::ios::trunc) << text; }
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(temp, path);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " not in:\n" << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool AllLinesEndInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return !text.empty() && text.back() == '\n';
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A datagram socket in the role of the service manager's notify socket. It
// reads all the time, as the manager does: a full socket would block the
// program's next notification.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (bound_) reader_ = std::thread([this] { Read(); });
  }
  ~NotifySocket() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return bound_; }
  int Count(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& m : messages_) n += m.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  void Read() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n;
      while ((n = recv(fd_, buffer, sizeof buffer, 0)) > 0) {
        std::string text(buffer, static_cast<std::size_t>(n));
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t start = 0;
        while (start < text.size()) {
          std::size_t end = text.find('\n', start);
          if (end == std::string::npos) end = text.size();
          if (end > start) messages_.push_back(text.substr(start, end - start));
          start = end + 1;
        }
      }
    }
  }

  int fd_ = -1;
  bool bound_ = false;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::thread reader_;
};

class SettingsFiles : public EngineWorld {
 protected:
  std::string IniPath() const { return dir_ + "/Corvane.ini"; }
  std::string LogPath() const { return dir_ + "/corvane.log"; }
  std::string Ini() const { return enginetest::ReadFile(IniPath()); }
  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    auto values = corvane::ini::ValuesOfText(Ini());
    auto it = values.find(corvane::ini::FoldedKey(section, key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }

  // The file as an owner keeps it: CR LF, comments and blank lines, the
  // bot's login first, then a greeting and a dictionary entry that
  // remembers what it is told.
  void HandMadeFile() {
    std::string login = enginetest::ReadFile(IniPath());
    std::string text = "; Corvane for Beta, kept by hand\r\n\r\n";
    for (char c : login) {
      if (c == '\n') text += "\r\n";
      else text += c;
    }
    text +=
        "\r\n; what visitors hear\r\n"
        "[announcement]\r\n"
        "arrivalmsg=Hello there %a\r\n"
        "departuremsg=\r\n"
        "\r\n"
        "[dictionary]\r\n"
        "; two phrases only\r\n"
        "dict version=49\r\n"
        "p0=Hi %b\r\na0=1\r\nd0=Hi %a\r\nem0=1\r\nid0=11\r\n"
        "p1=%b note\r\na1=44\r\nd1=%a: noted\r\nd2_1=color\r\nd3_1=%r\r\nd4_1=yes\r\nem1=0\r\nid1=12\r\n"
        "n=2\r\n";
    WriteAs(IniPath(), text);
  }

  void TearDown() override {
    // A test that failed half-way leaves no program behind.
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
      child_ = 0;
    }
    EngineWorld::TearDown();
  }

  pid_t StartHeadless(NotifySocket* notify) {
    robot_.reset();  // the program runs the bot now
    const std::string errPath = dir_ + "/stderr.txt";
    const std::string program = CORVANE_PATH;
    const std::string socket = dir_ + "/notify.sock";
    pid_t pid = fork();
    if (pid == 0) {
      int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      if (notify) ::setenv("NOTIFY_SOCKET", socket.c_str(), 1);
      else ::unsetenv("NOTIFY_SOCKET");
      execl(program.c_str(), "corvane", "--headless", "--dir", dir_.c_str(), nullptr);
      _exit(127);
    }
    child_ = pid;
    return pid;
  }

  // SIGTERM and the exit status (-1 when it had to be killed).
  int Stop(pid_t pid) {
    child_ = 0;
    kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t child_ = 0;

  bool BotSaysSoon(const std::string& text, int seconds = 20) {
    return WaitFor([&] { return LogMatches(R"(in c\d+ W MSG_SAY\(48\) 102=")" + enginetest::Rx(text) + "\""); },
                   seconds);
  }
};

// Ann and Bob each make the bot remember a value once every 10 s, 5 s
// apart; between their lines the bot has nothing to save.
constexpr const char* kNoters = R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 10s
at 1s arrive
at 1500ms say Corvane note one
at 2s leave

[visitor Bob]
world = Beta
citizen = 10
repeat = 10s
at 6s arrive
at 6500ms say Corvane note two
at 7s leave
)";

// The sequence an owner runs with the service: edit the greeting while the
// bot runs and remembers things, reload, edit again, stop.
TEST_F(SettingsFiles, EditsSurviveSavesAReloadAppliesThemInTheSameWorldAndTheStopKeepsTheFile) {
  Boot(kNoters);
  if (!fs::exists(CORVANE_PATH)) GTEST_SKIP() << "corvane is not built";
  HandMadeFile();
  NotifySocket notify(dir_ + "/notify.sock");
  ASSERT_TRUE(notify.Bound());
  pid_t pid = StartHeadless(&notify);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor([&] { return notify.Count("READY=1") == 1; }, 20));
  ASSERT_TRUE(BotSaysSoon("Hello there Ann"));

  // Right after the bot saved what it was told, the owner edits the
  // greeting (the next line to remember is seconds away).
  auto nextSave = [&] {
    const auto before = Value("CustomData", "v0");
    return WaitFor([&] { auto v = Value("CustomData", "v0"); return v && v != before; }, 15);
  };
  ASSERT_TRUE(nextSave()) << Ini();
  const std::string edited = Replaced(Ini(), "Hello there %a", "Welcome back %a");
  WriteAs(IniPath(), edited);
  // The bot saves the next value it remembers into the edited file.
  ASSERT_TRUE(nextSave()) << Ini();
  std::string saved = Ini();
  EXPECT_NE(saved.find("; what visitors hear\r\n[announcement]\r\narrivalmsg=Welcome back %a\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("; two phrases only\r\n"), std::string::npos);
  EXPECT_TRUE(AllLinesEndInCrLf(saved)) << saved;
  EXPECT_TRUE(fs::exists(dir_ + "/corvane.log") == false ||
              enginetest::ReadFile(LogPath()).find(".mine-") == std::string::npos);

  // Reload: the next arrival hears the new greeting over the same world connection.
  Mark();
  kill(pid, SIGHUP);
  EXPECT_TRUE(WaitFor([&] { return notify.Count("RELOADING=1") == 1 && notify.Count("READY=1") == 2; }, 10));
  EXPECT_TRUE(BotSaysSoon("Welcome back Ann"));
  EXPECT_EQ(lvtest::RegexCount(server_->Log(), "accepted world Beta"), 1);
  EXPECT_NE(enginetest::ReadFile(LogPath()).find("Settings reloaded from " + IniPath() + ": changed announcement."),
            std::string::npos)
      << enginetest::ReadFile(LogPath());

  // Edit, stop: the file is the owner's, byte for byte.
  ASSERT_TRUE(nextSave()) << Ini();
  const std::string last = Replaced(Ini(), "departuremsg=\r\n", "departuremsg=Bye %a\r\n");
  WriteAs(IniPath(), last);
  EXPECT_EQ(Stop(pid), 0);
  EXPECT_EQ(Ini(), last);
  EXPECT_EQ(lvtest::RegexCount(server_->Log(), "accepted world Beta"), 1);
  const std::string errors = enginetest::ReadFile(dir_ + "/stderr.txt");
  EXPECT_EQ(errors.find("Unable"), std::string::npos) << errors;
}

// Nothing of the bot's changed: the stop writes nothing at all.
TEST_F(SettingsFiles, AnEditFollowedByAStopIsKeptAsItStands) {
  Boot();
  if (!fs::exists(CORVANE_PATH)) GTEST_SKIP() << "corvane is not built";
  HandMadeFile();
  pid_t pid = StartHeadless(nullptr);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor([&] { return LogMatches("accepted world Beta"); }, 20));
  const std::string edited = Replaced(Ini(), "Hello there %a", "Welcome back %a");
  WriteAs(IniPath(), edited);
  EXPECT_EQ(Stop(pid), 0);
  EXPECT_EQ(Ini(), edited);
}

constexpr const char* kGreeter = R"(
[visitor Ann]
world = Beta
citizen = 9
repeat = 2s
at 500ms arrive
at 1000ms say Hi Corvane
at 1500ms leave
)";

TEST_F(SettingsFiles, AReloadWithErrorsKeepsTheDictionaryInForceAndSaysWhere) {
  Boot(kGreeter);
  robot_.reset();  // one engine at a time; this one reads the owner's file
  HandMadeFile();
  robot_ = std::make_unique<corvane::CRobot>(dir_, host_);
  StartBot();
  ASSERT_TRUE(BotSaid("Hi Ann", 15));

  // The owner changes the greeting's answer and adds a step whose parent
  // chain loops.
  const std::string good = Ini();
  const std::string broken =
      Replaced(good, "n=2\r\n",
               "p2=\r\na2=1\r\nd2=a\r\net2=7\r\nid2=14\r\npid2=15\r\n"
               "p3=\r\na3=1\r\nd3=b\r\net3=7\r\nid3=15\r\npid3=14\r\nn=4\r\n");
  WriteAs(IniPath(), Replaced(broken, "d0=Hi %a", "d0=Hello %a"));
  corvane::CReloadOutcome outcome = corvane::ReloadSettings(Bot());
  EXPECT_FALSE(outcome.applied);
  EXPECT_GE(outcome.errors, 1);
  EXPECT_EQ(Bot().SettingsNote(), "reload refused: " + std::to_string(outcome.errors) +
                                      (outcome.errors == 1 ? " error" : " errors") + ", see corvane.log");
  const std::string log = enginetest::ReadFile(LogPath());
  EXPECT_TRUE(lvtest::RegexSearch(log, enginetest::Rx(IniPath()) + R"(:\d+: error: [^\n]*parent chain loops)"))
      << log;
  EXPECT_NE(log.find("reload refused"), std::string::npos);
  EXPECT_EQ(corvane::TakeSnapshot(Bot(), 0).settings, Bot().SettingsNote());
  EXPECT_NE(corvane::StatusOneLine(corvane::TakeSnapshot(Bot(), 0)).find("reload refused"),
            std::string::npos);

  // The dictionary in force still answers, unchanged.
  Mark();
  EXPECT_TRUE(BotSaid("Hi Ann", 15));
  EXPECT_EQ(Bot().Ini().dictList.Count(), 2 + 2);  // the built-ins and the owner's two

  // Mended, the file is taken and the note goes.
  WriteAs(IniPath(), Replaced(good, "d0=Hi %a", "d0=Hello %a"));
  outcome = corvane::ReloadSettings(Bot());
  EXPECT_TRUE(outcome.applied);
  EXPECT_EQ(Bot().SettingsNote(), "");
  Mark();
  EXPECT_TRUE(BotSaid("Hello Ann", 15));
}

TEST_F(SettingsFiles, AReloadAppliesAMendedFileAndANewWorldIsEnteredOnce) {
  Boot(std::string(kGreeter) + "\n[world Gamma]\ntitle = Gamma\n");
  robot_.reset();  // one engine at a time; this one reads the owner's file
  HandMadeFile();
  robot_ = std::make_unique<corvane::CRobot>(dir_, host_);
  StartBot();
  ASSERT_TRUE(BotSaid("Hi Ann", 15));

  WriteAs(IniPath(), Replaced(Ini(), "d0=Hi %a", "d0=Hi there %a"));
  Mark();
  corvane::CReloadOutcome outcome = corvane::ReloadSettings(Bot());
  EXPECT_TRUE(outcome.applied);
  EXPECT_FALSE(outcome.loggedInAgain);
  EXPECT_EQ(outcome.sections, std::vector<std::string>{"dictionary"});
  EXPECT_NE(outcome.summary.find("dictionary (4 entries)"), std::string::npos) << outcome.summary;
  EXPECT_TRUE(BotSaid("Hi there Ann", 15));
  EXPECT_FALSE(LogMatches("accepted"));  // neither a new login nor a new world connection

  const std::string log = server_->Log();
  const int logins = lvtest::RegexCount(log, "accepted universe");
  WriteAs(IniPath(), Replaced(Ini(), "location=Beta 0n 0w 0a 0", "location=Gamma 0n 0w 0a 0"));
  outcome = corvane::ReloadSettings(Bot());
  EXPECT_TRUE(outcome.applied);
  EXPECT_TRUE(outcome.loggedInAgain);
  EXPECT_EQ(Bot().CurrentWorld(), "Gamma");
  EXPECT_TRUE(Bot().Running());
  Settle(500);
  const std::string after = server_->Log();
  EXPECT_EQ(lvtest::RegexCount(after, "accepted universe"), logins + 1);
  EXPECT_EQ(lvtest::RegexCount(after, "accepted world Gamma"), 1);
}

}  // namespace
