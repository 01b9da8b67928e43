#include "net/connection.h"

#include "api/library.h"
#include "net/session_engine.h"
#include "net/tcp.h"

namespace lv {

CLVPollBase::CLVPollBase(CSessionEngine &engine, ConnKind kind) : engine_(engine), kind_(kind) {
  protocol_.set_log_sink([](const std::string &line) { DebugLog(0, "%s", line.c_str()); });
}

int CLVPollBase::Open(uint32_t address, int port) {
  uint32_t target = tunnelInUse_ ? tunnelAddress_ : proxyInUse_ ? proxyAddress_ : address;
  int targetPort = tunnelInUse_ ? tunnelPort_ : proxyInUse_ ? proxyPort_ : port;
  tunnelOpen_ = false;
  protocol_.Reset();
  lastReceived = lastHeartbeat = NowSeconds();
  return Connect(target, targetPort, g_bindAddress.load());
}

int CLVPollBase::SendPacket(CLVPacket &packet) {
  if (!Connected() || errorFlag()) return kErrNotConnected;
  if (tunnelInUse_ && !tunnelOpen_) return 0;  // dropped until the tunnel opens
  int rc = protocol_.Send(packet);
  if (rc != 0) {
    // A frame that could not be enciphered must never go out in the clear.
    if (protocol_.error()) SetErrorFlag();
    return rc;
  }
  size_t size = protocol_.output_size();
  if (size == 0) return 0;
  rc = Send(protocol_.output(), size);
  protocol_.ConsumeOutput(size);
  return rc;
}

void CLVPollBase::FlushProtocolOutput() {
  size_t size = protocol_.output_size();
  if (size == 0 || !Connected()) return;
  Send(protocol_.output(), size);
  protocol_.ConsumeOutput(size);
}

int CLVPollBase::PollRounds(int64_t now) {
  int rc = 0;
  for (int round = 0; round < 25; ++round) {
    if (state() == kIdle || state() == kClosed) return 0;
    rc = Poll(now);
    if (rc != 0) break;
    if (protocol_.HasMore() && !protocol_.error()) DrainPackets();
    if (ReceivedLength() < 10 && queuedEntries() == 0 && !protocol_.HasMore()) break;
  }
  return rc;
}

void CLVPollBase::Shutdown() {
  ++generation_;
  Close();
  protocol_.Reset();
  loggedIn = false;
}

void CLVPollBase::OnDataReceived(int64_t now) {
  if (errorFlag()) return;
  protocol_.Feed(ReceivedData(), ReceivedLength());
  RemoveFromBuffer(ReceivedLength(), now);
  ReleaseIdleBuffer();
  DrainPackets();
}

void CLVPollBase::DrainPackets() {
  const uint64_t generation = generation_;
  while (generation == generation_ && Connected()) {
    CLVPacket packet;
    LVRecv result = protocol_.NextPacket(packet);
    if (result == LVRecv::kNeedMore) return;
    if (result == LVRecv::kError) {
      SetErrorFlag();  // the session drops the connection on its next tick
      return;
    }
    engine_.HandlePacket(*this, packet);
  }
}

void CLVPollBase::OnFailed(int error) {
  DebugLog(error, "connection %d lost", static_cast<int>(kind_));
  engine_.OnDisconnected(*this);
}

void CLVPollBase::OnConnected() {
  protocol_.Reset();
  loggedIn = false;
  lastReceived = lastHeartbeat = NowSeconds();
  engine_.OnConnected(*this);
}

}  // namespace lv
