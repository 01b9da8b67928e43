// The session's clock: heartbeats and silence limits on every tick, and what
// a wait between two passes must wake up for.
#include <algorithm>

#include "api/wait_set.h"
#include "net/session_engine.h"
#include "net/tcp.h"
#include "wire/message_catalog.h"

namespace lv {

using namespace wire;

void CSessionEngine::Heartbeats(int64_t now) {
  CLVPollBase *connections[] = {&universe_, &world_, &transfer_, &voice_};
  for (CLVPollBase *c : connections) {
    if (!c->Connected()) continue;
    if (now - c->lastReceived > kSilenceLimitSeconds || c->errorFlag() || c->protocol().error()) {
      c->SetErrorFlag();
      OnDisconnected(*c);
      return;
    }
    if (SendsHeartbeats(*c) && now - c->lastHeartbeat > kHeartbeatSeconds) {
      CLVPacket heartbeat(MSG_HEARTBEAT);
      c->SendPacket(heartbeat);
      c->lastHeartbeat = now;
    }
  }
}

bool CSessionEngine::SendsHeartbeats(const CLVPollBase &c) const {
  return &c == &universe_ ? c.loggedIn : true;
}

void CSessionEngine::Watch(CWaitSet &set) {
  if (instance_.destroyed) return;
  set.Begin(&instance_);
  for (CLVPollBase *c : {&universe_, &world_, &transfer_, &voice_}) {
    // A failure to report, or a marked connection to drop: the next pass.
    if (c->FailurePending() || (c->Connected() && (c->errorFlag() || c->protocol().error()))) {
      set.DueIn(0);
      continue;
    }
    if (short events = c->WaitEvents()) set.Watch(c->fd(), events, &c->readiness());
    if (c->ProxyPending() && c->state() == CLVSocket::kConnected) set.DueIn(c->NegotiationMsLeft());
    if (!c->Connected()) continue;
    set.DueAtSecond(c->lastReceived + kSilenceLimitSeconds + 1);
    if (SendsHeartbeats(*c)) set.DueAtSecond(c->lastHeartbeat + kHeartbeatSeconds + 1);
  }
  // The create gives up only while the socket has not connected.
  if (createPending_ && createAsync_ && !universe_.Connected())
    set.DueAtSecond(createStart_ + kCreateLimitSeconds + 1);
  // A due watchdog that found nothing to do waits for what it waits for (an
  // entry, a reply) to arrive, and looks again once a second at the latest.
  if (watchdog_ != 0) set.DueAtSecond(std::max(watchdog_, watchdogChecked_ + 1));
}

}  // namespace lv
