// The session engine of one instance: its four connections, login, world
// entry, keep-alive, silence timeouts, the watchdog that reconnects, and the
// dispatch of everything the servers send.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/instance.h"
#include "api/session_port.h"
#include "net/connection.h"
#include "rules/rights.h"

namespace lv {

class CSessionEngine final : public ISession {
 public:
  explicit CSessionEngine(CLVSDK &instance);
  ~CSessionEngine() override;

  // ISession
  int ConnectUniverse(uint32_t address, int port, bool async, const std::string &host = {}) override;
  void Process() override;
  void Watch(CWaitSet &set) override;
  void Close() override;
  void InterestMaskChanged(uint32_t mask) override;

  // The engine of an instance, or null for instances without a network session.
  static CSessionEngine *Of(CLVSDK &instance);

  // World-server administration: the world connection goes straight to a
  // server's administration port and logs in with a password instead of a
  // ticket. ConnectAdmin starts the connection; WaitAdminLogin blocks until
  // the server has answered the login (0, 402 or the server's reason).
  int ConnectAdmin(uint32_t address, int port, std::string password);
  int WaitAdminLogin();
  bool IsServerAdmin() const { return serverAdmin_; }

  // Bytes received and sent over the four connections since the last call;
  // the counters start again from 0.
  void TakeTraffic(uint64_t *received, uint64_t *sent);

  // Operations of the session itself.
  int Login();
  int Enter(const std::string &world, bool global);
  int Exit();
  bool InWorld() const;
  bool UniverseLoggedIn() const { return universe_.loggedIn && universe_.Connected(); }

  // Request pattern: send on a connection, and the synchronous wait.
  int SendUniverse(CLVPacket &packet) { return universe_.SendPacket(packet); }
  int SendWorld(CLVPacket &packet) { return world_.SendPacket(packet); }
  int WaitUniverse(int type) { return WaitFor(universe_, type); }
  int WaitWorld(int type) { return WaitFor(world_, type); }
  int UniverseReason() const { return universe_.reason; }
  int WorldReason() const { return world_.reason; }
  void SetUniverseReason(int reason) { universe_.reason = reason; }

  // The state report of lv_state_change, kept for automatic re-entry.
  void ReportState();
  bool StateReported() const { return stateReported_; }

  // Client kind from the first character of the login name.
  bool IsTourist() const { return clientKind_ == '"'; }
  bool IsBot() const { return clientKind_ == '['; }
  bool UniverseAllowsCav() const { return universeAllowsCav_; }
  int LoginOwner() const { return loginOwner_; }
  const CRightsList &Rights(int kind) const { return rights_[kind]; }

  // Whisper rate window (the say window lives in the instance).
  uint64_t whisperWindowStart = 0;
  uint16_t whisperWindowCount = 0;
  // Requests to the world that allow one at a time; world loss, leaving
  // and the entry reply forget them all (ClearWorldRequests).
  bool queryInProgress = false;
  bool cellIterationInProgress = false;
  // Universe lists resume from the value their last end reply carried; 0 at
  // login and after a universe disconnect.
  int worldListContinuation = 0;
  int userListContinuation = 0;
  uint64_t botgramWindowStart = 0;
  uint16_t botgramWindowCount = 0;
  int CitizenNumber() const { return citizenNumber_; }
  CRightsList &ScratchRights() { return rights_[CRightsList::kScratch]; }
  // Waits until the world ends a property query (59 or 60), polling the world
  // and the universe: 0, 402 or 471.
  int WaitQueryEnd();

  // Called by the connections.
  void HandlePacket(CLVPollBase &connection, const CLVPacket &packet);
  void OnConnected(CLVPollBase &connection);
  void OnDisconnected(CLVPollBase &connection);

  // For tests: sleeping inside synchronous waits (3 ms steps).
  static void SetSleepHook(std::function<void(int milliseconds)> hook);

  CLVPollBase &universe() { return universe_; }
  CLVPollBase &world() { return world_; }

 private:
  friend struct DispatchAccess;  // the dispatch fuzz target

  // Session timers, in whole seconds: a limit is passed once more than its
  // count has gone by.
  static constexpr int64_t kSilenceLimitSeconds = 91;
  static constexpr int64_t kHeartbeatSeconds = 45;
  static constexpr int64_t kCreateLimitSeconds = 30;

  int WaitFor(CLVPollBase &connection, int type);
  int AwaitUniverse();
  void FailCreate();
  void ClearWorldRequests();
  bool SendsHeartbeats(const CLVPollBase &connection) const;
  // One step of a synchronous wait: up to `milliseconds`, over sooner when
  // one of `watched` becomes readable (or, while connecting, writable).
  // Returns the milliseconds the wait counts for the step: the time that
  // really passed, or the whole step under a sleep hook.
  double Sleep(int milliseconds, std::initializer_list<const CLVSocketBase *> watched = {});
  void SendHello(CLVPollBase &connection);
  void SendWorldLogin();
  void SendAdminLogin();
  void SendTransferWorld(const std::string &name);
  void LeaveWorld();
  int StartEntry();
  void Heartbeats(int64_t now);
  void Watchdog(int64_t now);
  void ArmWatchdog(int64_t when) { watchdog_ = when; }
  void DisconnectUniverse();
  void DisconnectWorld();
  void DisconnectTransfer();
  void DisconnectVoice();
  bool Suppressed() const;

  // Dispatch helpers (dispatch.cpp). Dispatch handles a message that came
  // through the secured stream.
  void Dispatch(CLVPollBase &connection, const CLVPacket &packet);
  void HandlePlain(CLVPollBase &connection, const CLVPacket &packet);
  void ReadObject(const CLVPacket &packet);
  void OnLoginReply(const CLVPacket &packet);
  void OnWorldLookupReply(const CLVPacket &packet);
  void OnEnterReply(const CLVPacket &packet);
  void OnKeyPacket(CLVPollBase &connection, const CLVPacket &packet);
  void OnUniverseAttributes(const CLVPacket &packet);
  void OnWorldAttributes(const CLVPacket &packet);
  void OnWorldCapabilities(const CLVPacket &packet);
  void OnCellBegin(const CLVPacket &packet);
  void OnWorldDisconnect(const CLVPacket &packet);
  void OnTransferOpen(const CLVPacket &packet);
  void OnVoiceOpen(const CLVPacket &packet);
  void OnTerrainData(const CLVPacket &packet);

  CLVSDK &instance_;
  CAttributeStore &attributes_;
  CLVPollBase universe_, world_, transfer_, voice_;

  uint32_t universeAddress_ = 0;
  int universePort_ = 0;
  std::string universeHost_;  // the name a proxy resolves, empty for the address
  bool createPending_ = false;
  bool createAsync_ = false;
  int64_t createStart_ = 0;
  int64_t watchdog_ = 0;
  int64_t watchdogChecked_ = 0;  // when a due watchdog last looked

  std::string worldName_;
  bool globalFlag_ = false;
  bool entering_ = false;
  bool enteredOnce_ = false;
  int enterResult_ = 0;
  bool enterReplied_ = false;
  std::vector<uint8_t> worldTicket_;
  uint32_t worldAddress_ = 0;
  int worldPort_ = 0;
  std::vector<uint8_t> transferTicket_;
  std::vector<uint8_t> voiceTicket_;
  uint32_t voiceAddress_ = 0;  // no server message carries it; voice stays closed
  int voicePort_ = 0;
  int sessionNumber_ = 0;
  int citizenNumber_ = 0;
  int loginOwner_ = 0;
  char clientKind_ = 0;
  bool universeAllowsCav_ = false;
  bool stateReported_ = false;
  bool serverAdmin_ = false;
  std::string adminPassword_;
  bool adminAnswered_ = false;  // the server's login reply and its reason,
  int adminReason_ = 0;         // kept apart from a disconnect that may follow
  int cellX_ = 0, cellZ_ = 0;
  int cellDepth_ = 0;
  bool cellEnded_ = false;
  // Property query answers (59 or 60) dispatched so far: what a synchronous
  // query waits on, since whatever follows the answer in the same read
  // replaces the last message type before the wait can look at it.
  uint64_t queryAnswers_ = 0;
  CRightsList rights_[13];
};

}  // namespace lv
