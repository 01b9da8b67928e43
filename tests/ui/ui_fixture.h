// Helpers of the window tests: a temporary settings directory, an engine
// link over it, and waiting on the GUI thread's event loop.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include <string>

#include "config/config_test_support.h"
#include "ui/engine_link.h"

namespace ui_test {

// Temporary folders and whole-file reads and writes, as the settings tests
// have them.
using config_test::ReadFile;
using config_test::TempDir;
using config_test::WriteFile;

// Runs the GUI thread's events until `done` holds or `ms` pass; the result
// of `done` at the end.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// A settings directory (with an optional Corvane.ini) and an engine link
// over it; the engine's thread is not started unless a test starts it.
class LinkFixture : public ::testing::Test {
 protected:
  void MakeLink(const std::string& ini = {}) {
    if (!ini.empty()) WriteFile(dir.File("Corvane.ini"), ini);
    link = std::make_unique<CEngineLink>(dir.Path());
  }
  void TearDown() override { link.reset(); }

  TempDir dir;
  std::unique_ptr<CEngineLink> link;
};

}  // namespace ui_test
