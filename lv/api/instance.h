// One client identity: attributes, handler slots, connections.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "api/attrib_store.h"
#include "api/library.h"
#include "api/session_port.h"

namespace lv {

uint32_t ComputeInterestMask(const std::array<lv_event_fn, kEventCount> &events);

class CLVSDKBase {
 public:
  CLVSDKBase();
  virtual ~CLVSDKBase() = default;

  CAttributeStore attributes;
  std::array<lv_event_fn, kEventCount> events{};
  std::array<lv_callback_fn, kCallbackCount> callbacks{};
  uint32_t interestMask = 0;
  lv_debug_fn debugHook = nullptr;
  void *userData = nullptr;
  bool destroyed = false;
  int callerBuild = 0;
  uint32_t machineId = 0;
  int session = 0;
  bool loggedIn = false;
  bool worldConnected = false;
  uint64_t chatWindowStart = 0;
  uint16_t chatWindowCount = 0;
  // Recorded when a create fails; the session keeps its own per connection.
  int universeReason = 0;

  // Calls the handler of a slot unless it is empty or the instance is destroyed.
  void RaiseEvent(int event);
  void RaiseCallback(int callback, int reason);
  // Returns true when the interest mask changed.
  bool SetEventSlot(int event, lv_event_fn handler);
  void CopyGlobalHandlers();

 protected:
  virtual void OnInterestMaskChanged() {}
};

class CLVSDK : public CLVSDKBase {
 public:
  CLVSDK();
  ~CLVSDK() override;

  static CLVSDK *FromHandle(lv_handle handle) { return reinterpret_cast<CLVSDK *>(handle); }
  lv_handle Handle() { return reinterpret_cast<lv_handle>(this); }

  ISession *Session() { return session_.get(); }
  // Destroys in place: connections closed, silent from now on.
  void MarkDestroyed();

 protected:
  void OnInterestMaskChanged() override;

 private:
  std::unique_ptr<ISession> session_;
};

// Creation shared by the exports that make instances; the caller holds the
// lock. AddInstance makes one with the library's handlers, listed and
// current (destroyed ones are released first unless a wait pass runs).
// AbandonInstance undoes a failed creation: the instance is destroyed and
// `previous` is current again if it is still listed.
CLVSDK *AddInstance();
void AbandonInstance(CLVSDK *instance, CLVSDK *previous);

// The volume identity of the working directory, with the fallbacks of the
// machine identifier; 0 when none is available.
uint32_t VolumeMachineId();

}  // namespace lv
