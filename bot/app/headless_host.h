// The host of `corvane --headless`: error lines go to standard error, user
// log lines to standard output; everything a window would show is dropped.
#pragma once

#include <functional>

#include "engine/host.h"

class CHeadlessHost : public CRobotHost {
 public:
  void ErrorLine(const std::string& line) override;
  void ErrorMessageBox(const std::string&) override {}  // the line is on stderr already
  void ClearErrorLog() override {}
  void StatusText(const std::string&) override {}
  void MidiStatusText(const std::string&) override {}
  void RunningStateChanged(bool running) override;
  void UserLogLine(const std::string& line) override;
  void DictionaryChanged() override {}
  void DataChanged() override {}
  void QuitRequested() override {
    if (onQuit_) onQuit_();
  }

  // What the "quit" action does: posts quit to the runner.
  void OnQuit(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }

 private:
  std::function<void()> onQuit_;
};
