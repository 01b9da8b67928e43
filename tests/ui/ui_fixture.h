// Helpers of the window tests: a temporary settings directory, an engine
// link over it, and waiting on the GUI thread's event loop.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/engine_link.h"

namespace ui_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-ui-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = ::mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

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
