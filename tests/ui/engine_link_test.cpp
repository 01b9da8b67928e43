#include <QString>
#include <atomic>

#include "engine/robot.h"
#include "ui/ui_fixture.h"

namespace {

using ui_test::LinkFixture;

// Work posted from the window runs on the engine's thread, and what the
// engine reports comes back as a signal on the GUI thread.
TEST_F(LinkFixture, PostedWorkRunsOnTheEngineThreadAndAnswersOnTheGuiThread) {
  MakeLink();
  link->StartThread();
  std::atomic<bool> onEngineThread{false};
  QString line;
  bool lineOnGuiThread = false;
  QObject::connect(link.get(), &CEngineLink::errorLine, [&](const QString& text) {
    line = text;
    lineOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  });
  const auto gui = std::this_thread::get_id();
  link->Post([&](corvane::CRobot& robot) {
    onEngineThread = std::this_thread::get_id() != gui;
    robot.LogError("engine says %s", {"hello"});
  });
  ASSERT_TRUE(ui_test::WaitFor([&] { return !line.isEmpty(); }));
  EXPECT_TRUE(onEngineThread);
  EXPECT_TRUE(lineOnGuiThread);
  EXPECT_TRUE(line.contains("engine says hello"));
}

// A change applied through the link reaches the settings file by the next
// tick, and the engine sees it.
TEST_F(LinkFixture, AppliedChangeIsSavedByTheTick) {
  MakeLink();
  link->StartThread();
  link->Post([](corvane::CRobot& robot) {
    robot.Ini().arrivalMsg.Set("Hello %a");
    robot.Ini().AddChange();
  });
  EXPECT_TRUE(ui_test::WaitFor(
      [&] { return ui_test::ReadFile(dir.File("Corvane.ini")).find("Hello %a") != std::string::npos; }));
}

}  // namespace
