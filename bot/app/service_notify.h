// What the headless program tells the service manager over its notify
// socket: ready once in the world, a status line kept current, a watchdog
// beat from the runner's loop, and stopping. Without NOTIFY_SOCKET (not run
// as a notify service) every call does nothing.
#pragma once

#include <string>

class CServiceNotifier {
 public:
  void Ready();
  // Sent only when it differs from the last line sent.
  void Status(const std::string& line);
  void Watchdog();
  void Stopping();
  // Around a reload of the settings; only once ready (before, the start
  // itself still has to say ready).
  void Reloading();
  void Reloaded();
  bool ReadySent() const { return ready_; }

 private:
  bool ready_ = false;
  bool reloading_ = false;
  bool stopping_ = false;
  std::string status_;
};
