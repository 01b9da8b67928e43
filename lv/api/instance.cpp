/*
 * Builds the per-instance side of the library: an interest mask derived from which event slots
 * hold handlers, a machine identifier taken from the working directory's volume, and handler
 * dispatch that goes silent once the instance is destroyed. SetEventSlot recomputes the mask and
 * passes a change to the session, but only while a world is connected. MarkDestroyed and the
 * destructor both close the session.
 */
#include "api/instance.h"

#include <sys/statvfs.h>

#include "api/random.h"

namespace lv {

namespace {
struct MaskBit {
  uint32_t bit;
  std::initializer_list<int> events;
};
// A bit is set when any of its listed event slots holds a handler, and one event can feed several
// bits: a handler in slot 20 alone sets 0x1 and 0x4, giving 0x5.
const MaskBit kMaskBits[] = {
    {0x1, {0, 1, 2, 6, 18, 19, 20, 38}},
    {0x2, {1}},
    {0x4, {20}},
    {0x8, {6}},
    {0x10, {7, 8}},
    {0x20, {18}},
    {0x40, {38}},
    {0x80, {19}},
    {0x100, {30}},
    {0x200, {39, 40, 41, 42, 43, 44, 46}},
    {0x400, {29}},
    {0x800, {32, 47, 48, 49, 50, 59}},
    {0x1000, {22}},
    {0x4000, {52}},
};
}  // namespace

uint32_t ComputeInterestMask(const std::array<lv_event_fn, kEventCount> &events) {
  uint32_t mask = 0;
  for (const MaskBit &m : kMaskBits)
    for (int e : m.events)
      if (events[e] != nullptr) {
        mask |= m.bit;
        break;
      }
  return mask;
}

uint32_t VolumeMachineId() {
  struct statvfs vfs {};
  if (statvfs(".", &vfs) != 0) return 0;
  // Folds the file-system id to 32 bits by xoring its high half into its low half.
  auto serial = static_cast<uint32_t>(vfs.f_fsid ^ (static_cast<uint64_t>(vfs.f_fsid) >> 32));
  if (serial != 0) return serial;
  // Fallback for a fold of 0; this can itself be 0, in which case the constructor draws a random
  // value.
  return static_cast<uint32_t>(vfs.f_namemax | vfs.f_flag);
}

CLVSDKBase::CLVSDKBase() {
  machineId = VolumeMachineId();
  if (machineId == 0) machineId = NextRandom();
}

void CLVSDKBase::RaiseEvent(int event) {
  // Out-of-range ids are ignored, like empty slots.
  if (destroyed || event < 0 || event >= kEventCount) return;
  if (lv_event_fn handler = events[event]) handler();
}

void CLVSDKBase::RaiseCallback(int callback, int reason) {
  if (destroyed || callback < 0 || callback >= kCallbackCount) return;
  if (lv_callback_fn handler = callbacks[callback]) handler(reason);
}

bool CLVSDKBase::SetEventSlot(int event, lv_event_fn handler) {
  // The index is not checked here, so callers pass 0..kEventCount-1.
  events[event] = handler;
  uint32_t mask = ComputeInterestMask(events);
  // Replacing one handler with another in a slot whose bits are already set leaves the mask
  // unchanged, and nothing is sent.
  if (mask == interestMask) return false;
  interestMask = mask;
  OnInterestMaskChanged();
  return true;
}

void CLVSDKBase::CopyGlobalHandlers() {
  const LibraryState &s = State();
  // A snapshot taken at creation. Later library-wide handler changes do not reach this instance,
  // and the mask is set directly, without notifying the session.
  events = s.events;
  interestMask = ComputeInterestMask(events);
  callbacks = s.callbacks;
  debugHook = g_debugHook.load();
}

CLVSDK::CLVSDK() : session_(MakeSession(*this)) {}

CLVSDK::~CLVSDK() {
  if (session_) session_->Close();
}

void CLVSDK::MarkDestroyed() {
  destroyed = true;
  loggedIn = false;
  worldConnected = false;
  // The destructor closes the session again, so a destroyed instance that is later freed sees
  // Close twice.
  if (session_) session_->Close();
}

void CLVSDK::OnInterestMaskChanged() {
  if (session_ && worldConnected) session_->InterestMaskChanged(interestMask);
}

}  // namespace lv
