// The shape every operation export shares: lock, checks, the request built
// from arguments and attributes, and the synchronous or callback finish.
#pragma once

#include <string>
#include <type_traits>

#include "api/instance.h"
#include "api/library.h"
#include "api/string_rings.h"
#include "net/session_engine.h"
#include "wire/packet.h"

namespace lv {

// Runs `body(instance, engine)` under the global lock after the 444 and 445
// checks. Instances without a network session answer 439. The instance stays
// allocated until the body has returned, whatever its handlers do.
template <typename Body>
int RunOperation(Body &&body) noexcept {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&]() -> int {
    ApiLock lock;
    LibraryState &s = State();
    if (!s.initialised) return LV_RC_NOT_INITIALIZED;
    if (s.current == nullptr) return LV_RC_NO_INSTANCE;
    CSessionEngine *engine = CSessionEngine::Of(*s.current);
    if (engine == nullptr || s.current->destroyed) return LV_RC_NO_CONNECTION;
    DispatchScope pin;
    return body(*s.current, *engine);
  });
}

// Adds an attribute's current value; a value of another type counts as 0 or "".
void AddIntAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute);
void AddByteAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute);
void AddStringAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute);

// The world's caretaker capability as last received.
bool IsCaretaker(const CLVSDK &instance);

// Finishes a reply operation: with its callback set returns 0 at once,
// otherwise waits for the reply and returns the connection's reason code.
int FinishWorldReply(CLVSDK &instance, CSessionEngine &engine, int callback, int replyType);
int FinishUniverseReply(CLVSDK &instance, CSessionEngine &engine, int callback, int replyType);

// Runs `build(packet, instance)`; a build that returns a code may refuse.
template <typename Build>
int BuildRequest(Build &build, CLVPacket &packet, CLVSDK &instance) {
  if constexpr (std::is_void_v<decltype(build(packet, instance))>) {
    build(packet, instance);
    return 0;
  } else {
    return build(packet, instance);
  }
}

// A notice to the world: in world (and caretaker when asked), the request,
// then 0.
template <typename Build>
int WorldNotice(uint16_t type, Build &&build, bool caretaker = false) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    if (caretaker && !IsCaretaker(instance)) return LV_RC_UNAUTHORIZED;
    CLVPacket packet(type);
    if (int rc = BuildRequest(build, packet, instance)) return rc;
    engine.SendWorld(packet);
    return 0;
  });
}

// A world request that ends with a reply of type `reply`, reported through
// `callback` when it is set.
template <typename Build>
int WorldRequest(uint16_t type, int callback, int reply, Build &&build, bool caretaker = false) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    if (caretaker && !IsCaretaker(instance)) return LV_RC_UNAUTHORIZED;
    CLVPacket packet(type);
    if (int rc = BuildRequest(build, packet, instance)) return rc;
    engine.SendWorld(packet);
    return FinishWorldReply(instance, engine, callback, reply);
  });
}

// Counts a chat line in a rate window of 100 lines per 1000 ms; false when full.
bool TakeChatSlot(uint64_t &windowStart, uint16_t &count);

}  // namespace lv
