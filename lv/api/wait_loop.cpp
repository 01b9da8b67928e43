// Handler registration, the interest mask and the wait passes. Between two
// passes lv_wait blocks in one poll(2) over every open connection of every
// instance, until a descriptor is ready, the nearest timer of any instance
// or the caller's deadline; a pass of lv_wait(0) takes the same look without
// blocking. The pass then skips the instances that look found quiet, and the
// others read only the connections it found ready.
#include <thread>

#include "api/instance.h"
#include "api/library.h"
#include "api/wait_set.h"
#include "lv.h"

namespace lv {
namespace {

CWaitSet &WaitSet() {
  static auto *set = new CWaitSet();  // kept: no allocation per wait
  return *set;
}

// Gathers what every instance waits for and blocks for at most `limitMs`
// (negative: no limit) until one of them needs a pass.
void WaitForActivity(int64_t limitMs) {
  CWaitSet &set = WaitSet();
  set.Reset(limitMs);
  for (CLVSDK *instance : State().instances)
    if (ISession *session = instance->destroyed ? nullptr : instance->Session()) session->Watch(set);
  set.Wait();
}

// Processes one instance of a pass; returns false when the walk must stop.
// An instance the wait found quiet has nothing to do and is passed over.
bool ProcessInstance(CLVSDK *instance, CLVSDK *&resume, bool quiet = false) {
  LibraryState &s = State();
  s.current = instance;
  if (instance->destroyed || quiet) return true;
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

// One pass, after waiting at most `waitMs` for something to do.
void RunPass(int64_t waitMs) {
  LibraryState &s = State();
  if (s.inWait) return;  // a pass started from a handler delivers nothing
  ReleaseDestroyedInstances();
  WaitForActivity(waitMs);
  s.inWait = true;
  s.terminatedDuringPass = false;
  CLVSDK *resume = s.current;
  s.createdDuringWait = false;
  // The length is re-read every step: instances created by handlers are
  // appended and reached in the same pass.
  CWaitSet &set = WaitSet();
  for (size_t i = 0; i < s.instances.size(); ++i)
    if (!ProcessInstance(s.instances[i], resume, set.Quiet(s.instances[i]))) break;
  CWaitSet::EndRound();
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
    ApiLock lock;  // held for the whole call, waits included
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    const bool forever = milliseconds < 0;
    const uint64_t deadline = TickMs() + static_cast<uint64_t>(forever ? 0 : milliseconds);
    // From a handler no pass can run: the time only passes.
    const bool passes = !State().inWait;
    if (passes) RunPass(0);
    for (;;) {
      const uint64_t now = TickMs();
      if (!forever && now >= deadline) break;
      const int64_t left = forever ? -1 : static_cast<int64_t>(deadline - now);
      if (passes)
        RunPass(left);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(forever ? 1000 : left));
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
