// The Login page against a real lvserver: starting and stopping the bot,
// a failed start, and applying a new location while the bot runs.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "engine/engine_world.h"
#include "engine/location.h"
#include "ui/error_log_page.h"
#include "ui/log_view.h"
#include "ui/login_page.h"
#include "ui/world_page.h"
#include "ui/window_fixture.h"
#include "regex_text.h"

namespace {

using ui_test::WaitFor;

class LoginWorld : public ui_test::WindowFixture {
 protected:
  void Boot(const std::string& password = enginetest::kBotPassword) {
    server_ = std::make_unique<lvtest::LvServerProcess>(enginetest::ServerConfig(R"(
[world Gamma]
title = Gamma

[visitor Ann]
world = Beta
citizen = 9
position = 300 0 200 0
at 0s arrive 300 0 200 0
)"));
    ASSERT_TRUE(server_->Start()) << server_->startLine();
    ::unsetenv("CORVANE_PRIVPW");
    Open("[login]\nuniverse=127.0.0.1:" + std::to_string(server_->port()) +
         "\nid=7\nprivpw=" + password + "\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n" +
         "[errorlog]\nshowmsgbox=0\n");
    login = window->Page<CLoginPage>();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    server_.reset();
  }

  std::string Log() const { return server_->Log(); }
  // The connection on which the bot entered `world`, or "" if it did not.
  std::string EnteredOn(const std::string& world) const {
    const auto m = lvtest::RegexFirst(Log(), R"(in c(\d+) W MSG_ENTER\(\d+\)[^\n]*")" + world + "\"");
    return m.empty() ? std::string() : m[1];
  }
  bool Running() { return Ask<bool>([](corvane::CRobot& r) { return r.Running(); }); }
  std::string Errors() const {
    return window->Page<CErrorLogPage>()->Log()->toPlainText().toStdString();
  }

  std::unique_ptr<lvtest::LvServerProcess> server_;
  CLoginPage* login = nullptr;
};

TEST_F(LoginWorld, StartPutsTheBotIntoTheWorldAndStopTakesItOut) {
  Boot();
  EXPECT_EQ(login->StartButton()->text(), "Start Bot");
  EXPECT_FALSE(login->StopButton()->isEnabled());
  EXPECT_FALSE(login->DebugButton()->isVisible());
  EXPECT_FALSE(login->DebugButton()->isEnabled());
  EXPECT_EQ(login->PasswordEdit()->echoMode(), QLineEdit::Password);

  // An unapplied edit goes with the start, and the page is no longer changed.
  ui_test::TypeInto(login->NameEdit(), "Warden");
  ASSERT_TRUE(window->ApplyButton()->isEnabled());
  login->StartButton()->click();
  EXPECT_FALSE(login->StartButton()->isEnabled()) << "one start at a time";
  EXPECT_FALSE(window->ApplyButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return login->StartButton()->isEnabled(); }, 20000));
  EXPECT_EQ(login->StartButton()->text(), "Restart Bot") << Errors();
  ASSERT_TRUE(WaitFor([&] { return login->StopButton()->isEnabled(); })) << Errors();

  // The server has the bot in Beta, under its new name, beside Ann.
  const std::string connection = EnteredOn("Beta");
  ASSERT_FALSE(connection.empty()) << Log();
  EXPECT_TRUE(lvtest::RegexSearch(Log(), "MSG_LOGIN[^\n]*\"Warden\"")) << Log();
  EXPECT_TRUE(WaitFor([&] {
    return lvtest::RegexSearch(Log(), "out c" + connection + R"( W MSG_AVATAR_ADD\()");
  })) << "the bot never saw Ann";

  login->StopButton()->click();
  ASSERT_TRUE(WaitFor([&] { return !login->StopButton()->isEnabled(); }));
  EXPECT_EQ(login->StartButton()->text(), "Start Bot");
  EXPECT_TRUE(WaitFor([&] { return Log().find("-- c" + connection + " closed") != std::string::npos; }))
      << "the bot's world connection stayed open";
  EXPECT_FALSE(Running());
}

TEST_F(LoginWorld, AFailedStartGivesTheButtonBack) {
  Boot("not-the-password");
  login->StartButton()->click();
  EXPECT_FALSE(login->StartButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return login->StartButton()->isEnabled(); }, 20000));
  EXPECT_EQ(login->StartButton()->text(), "Start Bot");
  EXPECT_FALSE(login->StopButton()->isEnabled());
  EXPECT_TRUE(window->Page<CErrorLogPage>()->Log()->toPlainText().contains("Unable to login"));
  EXPECT_TRUE(EnteredOn("Beta").empty());
}

// Applying a changed location moves the running bot there (into another
// world when it names one); applying other changes leaves it where it is.
TEST_F(LoginWorld, ApplyingANewLocationSendsTheRunningBotThere) {
  Boot();
  login->StartButton()->click();
  ASSERT_TRUE(WaitFor([&] { return login->StopButton()->isEnabled(); }, 20000)) << Errors();
  auto where = [&] {
    return Ask<std::pair<std::string, int>>([](corvane::CRobot& r) {
      return std::make_pair(r.CurrentWorld(), r.Position().z);
    });
  };
  ASSERT_EQ(where(), std::make_pair(std::string("Beta"), 0));

  // Somewhere else than home, by the engine's own move.
  link->Post([](corvane::CRobot& r) {
    corvane::CLocation away;
    corvane::ParseLocation("Beta 7n", away);
    bool enterFailed = false;
    if (r.MoveBot(away, enterFailed) == 0) r.SetPosition(away);
  });
  ASSERT_EQ(where().second, 7000);

  // Only a check box changed: the bot stays.
  login->AutostartCheck()->click();
  window->Apply();
  EXPECT_EQ(where(), std::make_pair(std::string("Beta"), 7000));

  ui_test::TypeInto(login->LocationEdit(), "Beta 2n");
  window->Apply();
  EXPECT_EQ(where(), std::make_pair(std::string("Beta"), 2000));

  ui_test::TypeInto(login->LocationEdit(), "Gamma 3n");
  window->Apply();
  EXPECT_EQ(where(), std::make_pair(std::string("Gamma"), 3000));
  EXPECT_FALSE(EnteredOn("Gamma").empty()) << Log();
  EXPECT_TRUE(Running());
}

// The World page's clock shows the schedule time as soon as the bot runs
// and "N/A" as soon as it stops, not at its next 10-second refresh.
TEST_F(LoginWorld, TheWorldClockFollowsStartAndStop) {
  Boot();
  auto* world = window->Page<CWorldPage>();
  EXPECT_EQ(world->Clock()->text(), "N/A");
  login->StartButton()->click();
  ASSERT_TRUE(WaitFor([&] { return login->StopButton()->isEnabled() && login->StartButton()->isEnabled(); },
                      20000))
      << Errors();
  EXPECT_TRUE(WaitFor([&] { return world->Clock()->text() != "N/A"; }, 3000));
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(world->Clock()->text()).hasMatch())
      << world->Clock()->text().toStdString();
  login->StopButton()->click();
  EXPECT_TRUE(WaitFor([&] { return world->Clock()->text() == "N/A"; }, 3000));
}

}  // namespace
