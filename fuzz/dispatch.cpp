// What the client does with anything a hostile server sends once the stream
// is secured: every message type on every kind of connection, in any state,
// with and without callbacks. No crash, no over-read, no undefined behaviour.
//
// Input: one flags byte, then records of a connection byte and a packet.
#include <errno.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/instance.h"
#include "api/library.h"
#include "lv.h"
#include "net/session_engine.h"
#include "wire/packet.h"

// Messages may name servers to connect to; the fuzzer never leaves the
// process: every connection attempt is refused.
extern "C" int connect(int, const struct sockaddr *, socklen_t) {
  errno = ECONNREFUSED;
  return -1;
}

namespace lv {

int CreateInstance(uint32_t address, int port, lv_handle *out, bool connect, const std::string &host);

struct DispatchAccess {
  static void Deliver(CSessionEngine &engine, uint8_t connection, const CLVPacket &packet) {
    CLVPollBase *connections[] = {&engine.universe_, &engine.world_, &engine.transfer_, &engine.voice_};
    engine.Dispatch(*connections[connection % 4], packet);
  }
  static void PretendLoggedIn(CSessionEngine &engine) {
    engine.universe_.loggedIn = true;
    engine.world_.loggedIn = true;
    engine.worldName_ = "Beta";
  }
};

}  // namespace lv

namespace {

void AnyEvent() {
  // Handlers read what the message wrote, as callers do.
  lv_string(LV_AVATAR_NAME);
  lv_string(LV_CHAT_MESSAGE);
  int length = 0;
  lv_data(LV_OBJECT_DATA, &length);
  lv_data(LV_TERRAIN_NODE_HEIGHTS, &length);
}
void AnyCallback(int) { AnyEvent(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace lv;
  if (size < 2) return 0;
  lv_init(LV_BUILD);  // releases the previous input's instance
  const uint8_t flags = data[0];
  for (int e = 0; e < LV_EVENT_COUNT; ++e) lv_event_set(e, AnyEvent);
  for (int c = 0; c < LV_CALLBACK_COUNT; ++c) lv_callback_set(c, (flags & 1) ? AnyCallback : nullptr);
  lv_handle handle = nullptr;
  if (CreateInstance(0x0100007f, 6670, &handle, false, {}) != 0) return 0;
  CSessionEngine *engine = CSessionEngine::Of(*CLVSDK::FromHandle(handle));
  if (engine == nullptr) return 0;
  if (flags & 2) DispatchAccess::PretendLoggedIn(*engine);
  if (flags & 4) lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2);

  // Copies of exactly the remaining bytes, so any over-read is caught.
  size_t offset = 1;
  while (offset + 1 < size) {
    const uint8_t connection = data[offset++];
    std::vector<uint8_t> rest(data + offset, data + size);
    CLVPacket packet;
    size_t used = 0;
    if (packet.Parse(rest.data(), rest.size(), &used) != PARSE_OK || used == 0) break;
    offset += used;
    DispatchAccess::Deliver(*engine, connection, packet);
  }
  lv_term();
  return 0;
}
