// Handler registration, the interest mask and the wait passes.
#include <thread>

#include "api/instance.h"
#include "api/library.h"
#include "lv.h"

namespace lv {
namespace {

// Processes one instance of a pass; returns false when the walk must stop.
bool ProcessInstance(CLVSDK *instance, CLVSDK *&resume) {
  LibraryState &s = State();
  s.current = instance;
  if (instance->destroyed) return true;
  try {
    DispatchScope scope;
    if (ISession *session = instance->Session()) session->Process();
  } catch (...) {
    // A failure inside one instance's dispatch must not leave the pass
    // half-finished (the in-wait flag set for ever) or starve the others.
  }
  if (s.terminatedDuringPass) {
    resume = nullptr;
    return false;
  }
  if (s.createdDuringWait) {
    resume = s.current;
    s.createdDuringWait = false;
  } else if (instance == resume && s.current != instance) {
    resume = s.current;
  }
  return true;
}

void FinishPass(CLVSDK *resume) {
  LibraryState &s = State();
  s.current = IsListed(resume) ? resume : nullptr;
  s.createdDuringWait = false;
  s.terminatedDuringPass = false;
  s.inWait = false;
}

void RunPass() {
  LibraryState &s = State();
  if (s.inWait) return;  // a pass started from a handler delivers nothing
  s.inWait = true;
  s.terminatedDuringPass = false;
  ReleaseDestroyedInstances();
  CLVSDK *resume = s.current;
  s.createdDuringWait = false;
  // The length is re-read every step: instances created by handlers are
  // appended and reached in the same pass.
  for (size_t i = 0; i < s.instances.size(); ++i)
    if (!ProcessInstance(s.instances[i], resume)) break;
  FinishPass(resume);
}

// Negative numbers are refused like those above the table.
int SlotRc(int number, int count) { return number < 0 || number >= count ? LV_RC_INVALID_ATTRIBUTE : 0; }

}  // namespace
}  // namespace lv

using namespace lv;

extern "C" {

LV_API int lv_event_set(int event, lv_event_fn handler) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (int rc = SlotRc(event, kEventCount)) return rc;
  s.events[event] = handler;
  for (CLVSDK *instance : s.instances) instance->SetEventSlot(event, handler);
  return 0;
}

LV_API int lv_instance_event_set(int event, lv_event_fn handler) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (!s.current) return LV_RC_INVALID_INSTANCE;
  if (int rc = SlotRc(event, kEventCount)) return rc;
  s.current->SetEventSlot(event, handler);
  return 0;
}

LV_API lv_event_fn lv_event(int event) {
  ApiLock lock;
  const LibraryState &s = State();
  if (!s.initialised || SlotRc(event, kEventCount)) return nullptr;
  return s.current ? s.current->events[event] : s.events[event];
}

LV_API int lv_callback_set(int callback, lv_callback_fn handler) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (int rc = SlotRc(callback, kCallbackCount)) return rc;
  s.callbacks[callback] = handler;
  for (CLVSDK *instance : s.instances) instance->callbacks[callback] = handler;
  return 0;
}

LV_API int lv_instance_callback_set(int callback, lv_callback_fn handler) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (!s.current) return LV_RC_INVALID_INSTANCE;
  if (int rc = SlotRc(callback, kCallbackCount)) return rc;
  s.current->callbacks[callback] = handler;
  return 0;
}

LV_API lv_callback_fn lv_callback(int callback) {
  ApiLock lock;
  const LibraryState &s = State();
  if (!s.initialised || SlotRc(callback, kCallbackCount)) return nullptr;
  return s.current ? s.current->callbacks[callback] : s.callbacks[callback];
}

LV_API int lv_wait(int milliseconds) {
  return Guarded(0, [&] {
    ApiLock lock;  // held for the whole call, sleeps included
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    const bool forever = milliseconds < 0;
    const uint64_t deadline = TickMs() + static_cast<uint64_t>(forever ? 0 : milliseconds);
    RunPass();
    while (forever || TickMs() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      RunPass();
    }
    return 0;
  });
}

LV_API int lv_instance_wait(lv_handle handle) {
  return Guarded(0, [&] {
    ApiLock lock;
    LibraryState &s = State();
    if (!s.initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    CLVSDK *instance = CLVSDK::FromHandle(handle);
    if (!IsListed(instance)) return static_cast<int>(LV_RC_NO_INSTANCE);
    if (s.inWait) return static_cast<int>(LV_RC_NOT_YET);
    s.inWait = true;
    s.terminatedDuringPass = false;
    CLVSDK *resume = s.current;
    s.createdDuringWait = false;
    if (instance->destroyed)
      ReleaseInstance(instance);  // a resume pointing at it is dropped by FinishPass
    else
      ProcessInstance(instance, resume);
    FinishPass(resume);
    return 0;
  });
}

}  // extern "C"
