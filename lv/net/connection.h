// One server connection of an instance: the socket, the pass-through proxy
// and tunnel layers, and the stream protocol, with the bookkeeping the
// session engine keeps per connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "net/dispatch_table.h"
#include "net/proxy_handshake.h"
#include "net/socket.h"
#include "wire/protocol.h"

namespace lv {

class CSessionEngine;

// Negotiates the way through a proxy when one is set (HTTP CONNECT or
// SOCKS5) before the stream sees the connection; without one it forwards
// every notification unchanged.
class CLVProxy : public CLVSocket {
 public:
  // The proxy's part is not finished yet: the socket may be up, the stream
  // is not.
  bool ProxyPending() const { return proxyInUse_ && !proxyNegotiated_; }
  // Why the last negotiation failed (a reason code), 0 when it did not.
  int proxyFailure() const { return proxyFailure_; }
  // How long a pending negotiation may still take.
  int64_t NegotiationMsLeft() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? left.count() : 0;
  }

  // A negotiation that takes longer than this fails with LV_RC_TIMEOUT; it is
  // the same as the synchronous connect's limit, so it ends within it.
  static constexpr int kNegotiationLimitMs = 10000;

 protected:
  // Starts the TCP connection, through `proxy` when its kind is set; `host`
  // is the target as the proxy should reach it (a name, or empty for the
  // dotted address).
  int ConnectVia(const ProxySettings &proxy, uint32_t address, int port, const std::string &host,
                 uint32_t bindAddress);

  // What the stream above sees, once the proxy (if any) has opened the way.
  virtual void OnStreamConnected() {}
  virtual void OnStreamData(int64_t now) {}
  virtual void OnStreamFailed(int error) {}

  bool proxyInUse_ = false;
  bool proxyNegotiated_ = false;
  uint32_t proxyAddress_ = 0;
  int proxyPort_ = 0;

 private:
  void OnConnected() final;
  void OnDataReceived(int64_t now) final;
  void OnFailed(int error) final;
  void OnPollStep() final;
  void StartNegotiation(bool withLogin);
  void FailNegotiation(int reason, const std::string &detail);

  ProxySettings proxy_;
  std::string targetHost_;
  int targetPort_ = 0;
  uint32_t bindAddress_ = 0;
  std::unique_ptr<CProxyHandshake> handshake_;
  bool reachedProxy_ = false;
  bool withLogin_ = false;
  std::chrono::steady_clock::time_point deadline_{};
  int proxyFailure_ = 0;
};

// Where a tunnel would be opened; likewise never switched on.
class CLVTunnel : public CLVProxy {
 protected:
  bool tunnelInUse_ = false;
  bool tunnelOpen_ = false;
  uint32_t tunnelAddress_ = 0;
  int tunnelPort_ = 0;
};

class CLVPollBase : public CLVTunnel {
 public:
  CLVPollBase(CSessionEngine &engine, ConnKind kind);

  ConnKind kind() const { return kind_; }
  CLVProtocol &protocol() { return protocol_; }
  // Up for the stream: the socket is connected and any proxy has let it through.
  bool Connected() const { return state() == kConnected && !ProxyPending(); }
  // The socket is connecting, or the proxy is still negotiating.
  bool Connecting() const { return state() == kConnecting || (state() == kConnected && ProxyPending()); }
  bool Secured() const { return Connected() && protocol_.secured(); }

  // Starts the TCP connection, through the library's proxy when one is set
  // (`host`, when given, is the name the proxy should reach instead of the
  // address).
  int Open(uint32_t address, int port, const std::string &host = {});
  // Frames, compresses, enciphers and hands the packet to the socket: 0, a
  // socket error, or 10057 when the connection is not up or marked failed.
  int SendPacket(CLVPacket &packet);
  // Hands bytes the protocol produced by itself (key exchange) to the socket.
  void FlushProtocolOutput();
  // Up to 25 poll steps, stopping on an error or when idle.
  int PollRounds(int64_t now);
  // Closes the socket and resets the stream without any notification.
  void Shutdown();

  // Reply bookkeeping for synchronous waits.
  int reason = 0;
  int awaitedType = 0;
  int receivedType = 0;
  int lastType = 0;
  int64_t lastReceived = 0;
  int64_t lastHeartbeat = 0;
  bool loggedIn = false;  // universe: login valid; world: entered; others: logged in
  int64_t retryTime = 0;

 protected:
  void OnStreamData(int64_t now) override;
  void OnStreamFailed(int error) override;
  void OnStreamConnected() override;

 private:
  void DrainPackets();

  CSessionEngine &engine_;
  ConnKind kind_;
  CLVProtocol protocol_{LVRole::kClient};
  uint64_t generation_ = 0;  // bumped by every shutdown: a running drain stops
};

}  // namespace lv
