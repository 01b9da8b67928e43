// What the engine asks of the program around it: the main window in the
// desktop program, the headless runner otherwise. Every call happens on the
// engine's thread.
#pragma once

#include <string>

class CRobotHost {
 public:
  virtual ~CRobotHost() = default;

  // A finished error log line, time stamp and line end included.
  virtual void ErrorLine(const std::string& line) = 0;
  // The same line for a message window; only called when "showmsgbox" is set.
  virtual void ErrorMessageBox(const std::string& line) = 0;
  // Empties the error log view (at every start).
  virtual void ClearErrorLog() = 0;
  // The status line under the dictionary (waiting entries, moved objects).
  virtual void StatusText(const std::string& text) = 0;
  // The midi status text; empty clears it.
  virtual void MidiStatusText(const std::string& text) = 0;
  // The bot started or stopped.
  virtual void RunningStateChanged(bool running) = 0;
  // A line of the user log, as written to "corvane.log" (without line end).
  virtual void UserLogLine(const std::string& line) = 0;
  // The dictionary or the remembered data changed under the pages.
  virtual void DictionaryChanged() = 0;
  virtual void DataChanged() = 0;
  // The "quit" action: the program should end after this event.
  virtual void QuitRequested() = 0;
  // The engine switched the secure area ("securearea") on or off.
  virtual void SecureAreaChanged(bool active) {}
  // The status line of the object cache, and that the cache changed.
  virtual void PropertyStatusText(const std::string& text) {}
  virtual void PropertyChanged() {}
  // How many midi objects the last change of music reached (0 while none).
  virtual void MidiObjectCount(int count) {}
  // A start began (true) or ended (false), whatever its outcome: the
  // window lets the owner stop it meanwhile.
  virtual void StartUnderWay(bool underWay) {}
  // The owner asked to stop (or to end the program) while a start waits for
  // the universe: Start gives up as soon as the waiting step returns.
  virtual bool StopRequested() const { return false; }
};

// A host that ignores everything; handy where nobody watches.
class CNullRobotHost : public CRobotHost {
 public:
  void ErrorLine(const std::string&) override {}
  void ErrorMessageBox(const std::string&) override {}
  void ClearErrorLog() override {}
  void StatusText(const std::string&) override {}
  void MidiStatusText(const std::string&) override {}
  void RunningStateChanged(bool) override {}
  void UserLogLine(const std::string&) override {}
  void DictionaryChanged() override {}
  void DataChanged() override {}
  void QuitRequested() override {}
};
