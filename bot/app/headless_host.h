// The host of `corvane --headless`: error lines go to standard error, user
// log lines to standard output; everything a window would show is dropped.
#pragma once

#include <atomic>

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
  void QuitRequested() override { quit_ = true; }

  bool Quit() const { return quit_; }

 private:
  std::atomic<bool> quit_{false};
};
