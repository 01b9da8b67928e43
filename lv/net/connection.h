// One server connection of an instance: the socket, the pass-through proxy
// and tunnel layers, and the stream protocol, with the bookkeeping the
// session engine keeps per connection.
#pragma once

#include <cstdint>

#include "net/dispatch_table.h"
#include "net/socket.h"
#include "wire/protocol.h"

namespace lv {

class CSessionEngine;

// Where a proxy would be negotiated. Never switched on: every connection is
// direct and the layer forwards everything.
class CLVProxy : public CLVSocket {
 protected:
  bool proxyInUse_ = false;
  bool proxyNegotiated_ = false;
  uint32_t proxyAddress_ = 0;
  int proxyPort_ = 0;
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
  bool Connected() const { return state() == kConnected; }
  bool Secured() const { return Connected() && protocol_.secured(); }

  // Starts the TCP connection (to the tunnel or proxy when one is in use).
  int Open(uint32_t address, int port);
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
  void OnDataReceived(int64_t now) override;
  void OnFailed(int error) override;
  void OnConnected() override;

 private:
  void DrainPackets();

  CSessionEngine &engine_;
  ConnKind kind_;
  CLVProtocol protocol_{LVRole::kClient};
  uint64_t generation_ = 0;  // bumped by every shutdown: a running drain stops
};

}  // namespace lv
