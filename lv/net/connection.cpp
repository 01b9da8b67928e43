/*
 * Puts a proxy layer and a per-connection stream on top of the socket's notifications. CLVProxy
 * takes the connect, data, failure and poll-step callbacks: without a proxy it forwards them to
 * the OnStream hooks; with one it first drives a CProxyHandshake, reconnecting with the login when
 * the proxy asks, and fails the connection when the deadline passes. CLVPollBase implements those
 * hooks: it feeds received bytes into the protocol, hands each decoded packet to the session
 * engine and reports connects and losses to it. A generation counter lets Shutdown stop a drain
 * that is still running.
 */
#include "net/connection.h"

#include <arpa/inet.h>

#include "api/library.h"
#include "net/session_engine.h"
#include "net/tcp.h"

namespace lv {

namespace {

// The address goes straight into s_addr, so it must already be in network byte order.
std::string DottedAddress(uint32_t address) {
  char text[INET_ADDRSTRLEN] = "";
  in_addr in{};
  in.s_addr = address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

// Any kind other than SOCKS5 is named HTTP, kNone included.
const char *ProxyKindName(ProxyKind kind) { return kind == ProxyKind::kSocks5 ? "SOCKS5" : "HTTP"; }

}  // namespace

// ---- the proxy layer

int CLVProxy::ConnectVia(const ProxySettings &proxy, uint32_t address, int port, const std::string &host,
                         uint32_t bindAddress) {
  // Every negotiation field is reset first, so a reused connection carries nothing over from an
  // earlier attempt.
  proxy_ = proxy;
  proxyInUse_ = proxy.kind != ProxyKind::kNone;
  proxyNegotiated_ = false;
  proxyAddress_ = proxy.address;
  proxyPort_ = proxy.port;
  proxyFailure_ = 0;
  reachedProxy_ = false;
  withLogin_ = false;
  handshake_.reset();
  bindAddress_ = bindAddress;
  // Without a host name the proxy is asked for the target's dotted address.
  targetHost_ = host.empty() ? DottedAddress(address) : host;
  targetPort_ = port;
  if (!proxyInUse_) return Connect(address, port, bindAddress);
  // The deadline also covers the TCP connect to the proxy; OnPollStep enforces it.
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNegotiationLimitMs);
  int rc = Connect(proxyAddress_, proxyPort_, bindAddress);
  // A reason already set while Connect ran is kept; otherwise the proxy counts as unreachable.
  if (rc != 0 && proxyFailure_ == 0) {
    proxyFailure_ = LV_RC_NO_PROXY_HOST_AVAILABLE;
    DebugLog(rc, "proxy %s:%d: cannot connect", DottedAddress(proxyAddress_).c_str(), proxyPort_);
  }
  return rc;
}

// The first request is built at once; later ones come out of Feed and are sent from
// OnDataReceived.
void CLVProxy::StartNegotiation(bool withLogin) {
  handshake_ = std::make_unique<CProxyHandshake>(proxy_, targetHost_, targetPort_, withLogin);
  const std::string request = handshake_->TakeOutput();
  Send(reinterpret_cast<const uint8_t *>(request.data()), request.size());
}

void CLVProxy::FailNegotiation(int reason, const std::string &detail) {
  proxyFailure_ = reason;
  DebugLog(0, "proxy %s %s:%d to %s:%d: %s (reason %d)", ProxyKindName(proxy_.kind),
           DottedAddress(proxyAddress_).c_str(), proxyPort_, targetHost_.c_str(), targetPort_, detail.c_str(), reason);
  Fail(kErrConnectionAborted);
}

void CLVProxy::OnConnected() {
  if (!ProxyPending()) return OnStreamConnected();
  reachedProxy_ = true;
  StartNegotiation(withLogin_);
}

void CLVProxy::OnDataReceived(int64_t now) {
  if (!ProxyPending()) return OnStreamData(now);
  if (!handshake_) return;
  size_t consumed = 0;
  // Only the bytes the handshake consumed are removed, so whatever follows the proxy's answer
  // stays buffered for the stream.
  const CProxyHandshake::Step step = handshake_->Feed(ReceivedData(), ReceivedLength(), &consumed);
  RemoveFromBuffer(consumed, now);
  switch (step) {
    case CProxyHandshake::Step::kNeedMore: {
      const std::string next = handshake_->TakeOutput();
      if (!next.empty()) Send(reinterpret_cast<const uint8_t *>(next.data()), next.size());
      return;
    }
    case CProxyHandshake::Step::kFailed: return FailNegotiation(handshake_->reason(), handshake_->detail());
    case CProxyHandshake::Step::kReconnect: {
      // The proxy asked for the login and, like most, may close after asking:
      // ask again on a fresh connection, this time with the login.
      DebugLog(0, "proxy %s:%d asks for a login: %s", DottedAddress(proxyAddress_).c_str(), proxyPort_,
               handshake_->detail().c_str());
      // Clearing reachedProxy_ makes a failure of the new connect count as an unreachable proxy
      // rather than a close during negotiation.
      handshake_.reset();
      reachedProxy_ = false;
      withLogin_ = true;  // the new connection negotiates with it once it is up
      // The deadline is not renewed, so the retry shares the limit set in ConnectVia.
      int rc = Connect(proxyAddress_, proxyPort_, bindAddress_);
      if (rc != 0) {
        proxyFailure_ = LV_RC_NO_PROXY_HOST_AVAILABLE;
        OnStreamFailed(rc);
      }
      return;
    }
    case CProxyHandshake::Step::kDone:
      // Set before OnStreamConnected so that ProxyPending is false and Connected holds inside it,
      // and later notifications go straight to the stream.
      proxyNegotiated_ = true;
      handshake_.reset();
      OnStreamConnected();
      // Bytes the target sent right behind the proxy's answer are the stream's.
      if (state() == kConnected && ReceivedLength() > 0) OnStreamData(now);
      return;
  }
}

void CLVProxy::OnFailed(int error) {
  // Only the first reason is kept; failures after negotiation, or without a proxy, reach the
  // stream unlabelled.
  if (ProxyPending() && proxyFailure_ == 0) {
    proxyFailure_ = reachedProxy_ ? LV_RC_PROXY_CONNECTION_CLOSED : LV_RC_NO_PROXY_HOST_AVAILABLE;
    DebugLog(error, "proxy %s %s:%d to %s:%d: %s (reason %d)", ProxyKindName(proxy_.kind),
             DottedAddress(proxyAddress_).c_str(), proxyPort_, targetHost_.c_str(), targetPort_,
             reachedProxy_ ? "closed during negotiation" : "cannot connect", proxyFailure_);
  }
  OnStreamFailed(error);
}

void CLVProxy::OnPollStep() {
  // Checked on every poll step; past the deadline the negotiation fails with LV_RC_TIMEOUT and the
  // socket is aborted.
  if (!ProxyPending() || std::chrono::steady_clock::now() < deadline_) return;
  FailNegotiation(LV_RC_TIMEOUT, "no answer within " + std::to_string(kNegotiationLimitMs) + " ms");
}

// ---- the connection

CLVPollBase::CLVPollBase(CSessionEngine &engine, ConnKind kind) : engine_(engine), kind_(kind) {
  protocol_.set_log_sink([](const std::string &line) { DebugLog(0, "%s", line.c_str()); });
}

int CLVPollBase::Open(uint32_t address, int port, const std::string &host) {
  tunnelOpen_ = false;
  protocol_.Reset();
  lastReceived = lastHeartbeat = NowSeconds();
  // With a tunnel the library's proxy is bypassed entirely.
  if (tunnelInUse_) return Connect(tunnelAddress_, tunnelPort_, g_bindAddress.load());
  const LibraryState &s = lv::State();
  // A copy, with the credentials filled in from the library's separate fields.
  ProxySettings proxy = s.proxy;
  proxy.user = s.proxyUser;
  proxy.password = s.proxyPassword;
  return ConnectVia(proxy, address, port, host, g_bindAddress.load());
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
  // Output is consumed even when the socket send fails, so the same bytes are never handed over
  // twice.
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
    // Another step runs while 10 or more bytes are buffered, entries are queued or the protocol
    // holds more, up to 25 steps.
    if (ReceivedLength() < 10 && queuedEntries() == 0 && !protocol_.HasMore()) break;
  }
  return rc;
}

void CLVPollBase::Shutdown() {
  // Bumped before closing, so a DrainPackets further up the stack stops after its current packet.
  ++generation_;
  Close();
  protocol_.Reset();
  loggedIn = false;
}

void CLVPollBase::OnStreamData(int64_t now) {
  if (errorFlag()) return;
  protocol_.Feed(ReceivedData(), ReceivedLength());
  // The protocol keeps what it was fed, so the whole socket buffer can be emptied.
  RemoveFromBuffer(ReceivedLength(), now);
  ReleaseIdleBuffer();
  DrainPackets();
}

void CLVPollBase::DrainPackets() {
  // HandlePacket may shut this connection down and reopen it; the generation check then ends the
  // loop instead of decoding from a reset protocol.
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

void CLVPollBase::OnStreamFailed(int error) {
  DebugLog(error, "connection %d lost", static_cast<int>(kind_));
  engine_.OnDisconnected(*this);
}

void CLVPollBase::OnStreamConnected() {
  // Reset again because a proxy negotiation or an earlier stream may have run on this same object
  // since Open.
  protocol_.Reset();
  loggedIn = false;
  lastReceived = lastHeartbeat = NowSeconds();
  engine_.OnConnected(*this);
}

}  // namespace lv
