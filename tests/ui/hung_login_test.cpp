// A universe that accepts the bot's connection and never answers: the
// owner can still close the window at once and stop the start, and the
// program ends once the library's wait is over, with the settings saved.
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <regex>
#include <vector>

#include "engine/engine_world.h"
#include "engine/robot.h"
#include "ui/error_log_page.h"
#include "ui/log_view.h"
#include "ui/login_page.h"
#include "ui/window_fixture.h"

namespace {

using ui_test::WaitFor;

// Accepts connections on loopback and holds them without a word, until
// Release() joins each held connection to a real universe.
class CHeldUniverse {
 public:
  CHeldUniverse() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection()) held_.push_back(client);
    });
  }
  int Port() const { return server_.serverPort(); }
  bool Holding() const { return !held_.empty(); }

  // From now on bytes pass both ways between each held client and `port`.
  void Release(int port) {
    for (QTcpSocket* client : held_) {
      auto* up = new QTcpSocket(client);
      QObject::connect(up, &QTcpSocket::connected, up, [client, up] {
        up->write(client->readAll());
        QObject::connect(client, &QTcpSocket::readyRead, up, [client, up] { up->write(client->readAll()); });
      });
      QObject::connect(up, &QTcpSocket::readyRead, client, [client, up] { client->write(up->readAll()); });
      QObject::connect(up, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
      QObject::connect(client, &QTcpSocket::disconnected, up, &QTcpSocket::disconnectFromHost);
      up->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    held_.clear();
  }

 private:
  QTcpServer server_;
  std::vector<QTcpSocket*> held_;
};

std::string IniFor(int port, bool showMsgBox = true, bool autostart = false) {
  return "[login]\nuniverse=127.0.0.1:" + std::to_string(port) + "\nid=7\nprivpw=" +
         enginetest::kBotPassword + "\nname=Corvane\nlocation=Beta 0n 0w 0a 0\nautostart=" +
         (autostart ? "1" : "0") + "\n[errorlog]\nshowmsgbox=" + (showMsgBox ? "1" : "0") + "\n";
}

class HungLogin : public ui_test::WindowFixture {
 protected:
  void SetUp() override { ::unsetenv("CORVANE_PRIVPW"); }
  // Starts the bot from the Login page; true once it waits on the universe.
  bool StartIntoTheHold() {
    login = window->Page<CLoginPage>();
    login->StartButton()->click();
    return WaitFor([&] { return universe.Holding(); });
  }
  std::string Errors() const {
    return window->Page<CErrorLogPage>()->Log()->toPlainText().toStdString();
  }

  CHeldUniverse universe;
  CLoginPage* login = nullptr;
};

// Closing hides the window at once; the engine stops once the library's
// wait is over, and what the owner left unapplied is saved.
TEST_F(HungLogin, ClosingReturnsAtOnceAndSavesWhenTheWaitEnds) {
  Open(IniFor(universe.Port()));
  ASSERT_TRUE(StartIntoTheHold());
  ui_test::TypeInto(login->NameEdit(), "Leaver");

  QElapsedTimer clock;
  clock.start();
  window->close();
  const qint64 closeMs = clock.elapsed();
  RecordProperty("close_ms", static_cast<int>(closeMs));
  EXPECT_LT(closeMs, 100) << "close() waited on the engine";
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->Closing());
  EXPECT_FALSE(window->Closed()) << "the engine is still in its wait";

  ASSERT_TRUE(WaitFor([&] { return window->Closed(); }, 11000)) << "the engine never stopped";
  RecordProperty("closed_ms", static_cast<int>(clock.elapsed()));
  EXPECT_LT(clock.elapsed(), 11000);
  EXPECT_FALSE(link->ThreadStarted());
  EXPECT_EQ(window->ErrorBox(), nullptr) << "no message window after the owner closed";
  EXPECT_NE(IniText().find("name=Leaver"), std::string::npos) << IniText();
}

// "Stop Bot" is there while the start waits, and the start stops as soon as
// the step it waits on returns: here the universe answers the connection
// late, and the bot never logs in.
TEST_F(HungLogin, StopBotEndsAStartAfterTheStepItWaitsOn) {
  lvtest::LvServerProcess server(enginetest::ServerConfig());
  ASSERT_TRUE(server.Start()) << server.startLine();
  Open(IniFor(universe.Port()));
  ASSERT_TRUE(StartIntoTheHold());
  EXPECT_FALSE(login->StartButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return login->StopButton()->isEnabled(); })) << "Stop Bot stays disabled";
  EXPECT_TRUE(login->Status()->text().startsWith("Starting")) << login->Status()->text().toStdString();

  login->StopButton()->click();
  EXPECT_TRUE(login->Status()->text().startsWith("Stopping")) << login->Status()->text().toStdString();
  EXPECT_FALSE(login->StopButton()->isEnabled());
  universe.Release(server.port());

  ASSERT_TRUE(WaitFor([&] { return login->StartButton()->isEnabled(); }, 12000)) << Errors();
  EXPECT_EQ(login->Status()->text(), "Stopped.");
  EXPECT_EQ(login->StartButton()->text(), "Start Bot");
  EXPECT_FALSE(login->StopButton()->isEnabled());
  EXPECT_FALSE(Ask<bool>([](corvane::CRobot& r) { return r.Running(); }));
  // The universe heard the key exchange but never a login.
  EXPECT_TRUE(WaitFor([&] { return server.Log().find("closed") != std::string::npos; })) << server.Log();
  EXPECT_EQ(server.Log().find("MSG_LOGIN"), std::string::npos) << server.Log();
  EXPECT_EQ(Errors(), "") << "a stopped start is no failure";

  // The page starts again as before.
  ui_test::TypeInto(login->UniverseEdit(), QString("127.0.0.1:%1").arg(server.port()));
  login->StartButton()->click();
  ASSERT_TRUE(WaitFor([&] { return login->StartButton()->isEnabled(); }, 20000));
  EXPECT_EQ(login->Status()->text(), "Running.") << Errors();
  EXPECT_TRUE(login->StopButton()->isEnabled());
}

// A start that fails names the universe it tried and what to check, under
// the message of the error log.
TEST_F(HungLogin, AFailedStartNamesTheUniverseAndTheLikelyCause) {
  lvtest::LvServerProcess server(enginetest::ServerConfig());
  ASSERT_TRUE(server.Start()) << server.startLine();
  struct Case {
    std::string universe, id, expected;
  };
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  const std::vector<Case> cases = {
      {address, "8", "Unable to login (reason: no such citizen)\nThe universe at " + address +
                         " has no citizen number 8: check the Login ID"},
      {"127.0.0.1:" + std::to_string(universe.Port()), "7",
       "Unable to create bot instance (reason: timeout)\nSomething at 127.0.0.1:" +
           std::to_string(universe.Port()) + " accepted the connection but did not answer"},
  };
  Open(IniFor(server.port(), /*showMsgBox=*/false));
  login = window->Page<CLoginPage>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.universe);
    ui_test::TypeInto(login->UniverseEdit(), QString::fromStdString(c.universe));
    ui_test::TypeInto(login->LoginIdEdit(), QString::fromStdString(c.id));
    login->StartButton()->click();
    ASSERT_TRUE(WaitFor([&] { return login->StartButton()->isEnabled(); }, 15000));
    EXPECT_EQ(login->Status()->text(), "The start failed: the Error Log page says why.");
    // The time stamp goes first, then the message as before.
    const std::string errors = Errors();
    const std::size_t at = errors.find(": Unable");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.substr(at + 2, c.expected.size()), c.expected) << errors;
  }
}

#ifdef CORVANE_PATH
// The program itself: SIGTERM closes the window during a start that hangs;
// the process ends within the library's wait, with its settings written.
TEST(HungLoginProgram, EndsWithinTheLibrarysWaitAndSaves) {
  CHeldUniverse universe;
  ui_test::TempDir dir;
  ui_test::WriteFile(dir.File("Corvane.ini"),
                     IniFor(universe.Port(), /*showMsgBox=*/false, /*autostart=*/true));
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.remove("CORVANE_PRIVPW");
  program.setProcessEnvironment(env);
  program.start(CORVANE_PATH, {"--dir", QString::fromStdString(dir.Path())});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] { return universe.Holding(); }, 15000)) << "the autostart never connected";

  QElapsedTimer clock;
  clock.start();
  program.terminate();
  ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, 11000))
      << "still running after 11 s";
  RecordProperty("exit_ms", static_cast<int>(clock.elapsed()));
  EXPECT_LT(clock.elapsed(), 11000);
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // The closing save ran and wrote only what the bot changed: nothing, so
  // the owner's file is as it was.
  EXPECT_EQ(ui_test::ReadFile(dir.File("Corvane.ini")),
            IniFor(universe.Port(), /*showMsgBox=*/false, /*autostart=*/true));
}
#endif

}  // namespace
