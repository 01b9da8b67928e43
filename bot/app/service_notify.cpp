#include "app/service_notify.h"

#include <systemd/sd-daemon.h>
#include <time.h>

#include <cstdint>

void CServiceNotifier::Ready() {
  if (ready_) return;
  ready_ = true;
  sd_notify(0, "READY=1");
}

void CServiceNotifier::Status(const std::string& line) {
  if (line == status_) return;
  status_ = line;
  // One line: a name from the world must not start a second assignment
  // (the caller's text follows the logs' rule; this is the last guard).
  std::string text = line;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  sd_notify(0, ("STATUS=" + text).c_str());
}

void CServiceNotifier::Watchdog() { sd_notify(0, "WATCHDOG=1"); }

void CServiceNotifier::Stopping() {
  if (stopping_) return;
  stopping_ = true;
  sd_notify(0, "STOPPING=1");
}

void CServiceNotifier::Reloading() {
  if (!ready_ || reloading_) return;
  reloading_ = true;
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t usec =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
  sd_notify(0, ("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(usec)).c_str());
}

void CServiceNotifier::Reloaded() {
  if (!reloading_) return;
  reloading_ = false;
  sd_notify(0, "READY=1");
}
