/*
 * Runs the network session of one instance over four connections: universe, world, transfer and
 * voice. It connects and secures the universe, logs in, enters worlds, logs in to a world server's
 * administration port and tears connections down again. Synchronous operations send a packet and
 * then poll the connection in short `Sleep` steps until the dispatched reply has been recorded, or
 * until a limit of about ten seconds passes. Disconnect handlers settle a reason, store it as
 * `LV_DISCONNECT_REASON`, raise events and arm `watchdog_`. `Process` is run each tick: it polls
 * the connections, then sends heartbeats, then runs the watchdog, and it stops as soon as a
 * callback has destroyed the instance.
 */
#include "net/session_engine.h"

#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "api/library.h"
#include "api/string_rings.h"
#include "net/tcp.h"
#include "wire/crypto.h"
#include "wire/message_catalog.h"

namespace lv {

using namespace wire;

namespace {
std::function<void(int)> &SleepHook() {
  // Allocated once and never deleted, so the hook object is never destroyed during static
  // teardown.
  static auto *hook = new std::function<void(int)>();
  return *hook;
}
// Bound on every synchronous wait in this file that uses it, spent in 3 ms steps: a little over
// 3300 steps when each step takes its full time.
constexpr int kSyncLimitMs = 10000;
constexpr int kSyncStepMs = 3;

// Reasons that survive a universe disconnect; any other reason becomes `LV_RC_CONNECTION_LOST`,
// and only that reason arms a reconnect.
bool KeepsUniverseReason(int reason) {
  return reason == LV_RC_IMPOSTER || reason == LV_RC_EJECTED || reason == LV_RC_NOT_WELCOME;
}
// The world's counterpart of the set above, which also keeps a lost or missing connection as it
// was given.
bool KeepsWorldReason(int reason) {
  return reason == LV_RC_IMPOSTER || reason == LV_RC_NO_CONNECTION || reason == LV_RC_EJECTED ||
         reason == LV_RC_NOT_WELCOME || reason == LV_RC_CONNECTION_LOST;
}
}  // namespace

std::unique_ptr<ISession> MakeNetworkSession(CLVSDK &instance) {
  return std::make_unique<CSessionEngine>(instance);
}

// Null when the instance has no session, or when its session is some other `ISession`.
CSessionEngine *CSessionEngine::Of(CLVSDK &instance) { return dynamic_cast<CSessionEngine *>(instance.Session()); }

void CSessionEngine::SetSleepHook(std::function<void(int)> hook) { SleepHook() = std::move(hook); }

// Each connection carries its kind, which `OnDisconnected` switches on to pick its handler.
CSessionEngine::CSessionEngine(CLVSDK &instance)
    : instance_(instance),
      attributes_(instance.attributes),
      universe_(*this, ConnKind::kUniverse),
      world_(*this, ConnKind::kWorld),
      transfer_(*this, ConnKind::kTransfer),
      voice_(*this, ConnKind::kVoice) {}

CSessionEngine::~CSessionEngine() {
  voice_.Shutdown();
  transfer_.Shutdown();
  world_.Shutdown();
  universe_.Shutdown();
}

double CSessionEngine::Sleep(int milliseconds, std::initializer_list<const CLVSocketBase *> watched) {
  // Under a hook nothing really waits, and the whole step is counted, so a 10000 ms limit runs out
  // after a fixed number of steps.
  if (SleepHook()) {
    SleepHook()(milliseconds);
    return milliseconds;
  }
  // Waking on the sockets, not after a fixed nap, lets a reply that is
  // already on its way end the wait at once.
  pollfd fds[4];
  nfds_t count = 0;
  for (const CLVSocketBase *socket : watched) {
    // Null or closed sockets are skipped, and only the first four live ones are watched.
    if (socket == nullptr || socket->fd() < 0 || count == std::size(fds)) continue;
    // While a connect is in progress, the socket becoming writable is what signals that it has
    // finished.
    const short events = socket->state() == CLVSocketBase::kConnecting ? POLLIN | POLLOUT : POLLIN;
    fds[count++] = {socket->fd(), events, 0};
  }
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  if (count == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return spent();
  }
  // While the server works on its answer, the next connection's key pair is
  // made; a reply that is already here is not held up by it.
  if (!CLVRsaKey::SpareReady() && ::poll(fds, count, 0) == 0) CLVRsaKey::PrepareSpare();
  // Time spent on the key counts against the step. For example, with a 3 ms step and a 5 ms key,
  // `left` is -2, no second poll happens and about 5 is returned.
  const int left = milliseconds - static_cast<int>(spent());
  if (left > 0) ::poll(fds, count, left);
  return spent();
}

bool CSessionEngine::Suppressed() const { return instance_.destroyed; }

void CSessionEngine::Close() {
  // Disarming the watchdog and the pending create first means no reconnect and no create callback
  // can follow a close.
  watchdog_ = 0;
  createPending_ = false;
  voice_.Shutdown();
  transfer_.Shutdown();
  world_.Shutdown();
  universe_.Shutdown();
  ClearWorldRequests();
}

void CSessionEngine::ClearWorldRequests() {
  queryInProgress = false;
  cellIterationInProgress = false;
}

// Both conditions are needed: the entry reply sets `loggedIn`, but the socket may already be gone.
bool CSessionEngine::InWorld() const { return world_.loggedIn && world_.Connected(); }

void CSessionEngine::SendHello(CLVPollBase &connection) {
  CLVPacket hello(MSG_HELLO, 1, 2);
  connection.SendPacket(hello);
}

void CSessionEngine::InterestMaskChanged(uint32_t mask) {
  // Without a world socket, nothing is sent; the world and admin logins carry
  // `instance_.interestMask` themselves.
  if (!world_.Connected()) return;
  CLVPacket packet(MSG_EVENT_MASK);
  packet.AddInt(var::kEventMask, static_cast<int32_t>(mask));
  world_.SendPacket(packet);
}

// ---- connecting the universe

int CSessionEngine::ConnectUniverse(uint32_t address, int port, bool async, const std::string &host) {
  transfer_.Shutdown();
  voice_.Shutdown();
  // Clearing every reason keeps an earlier `LV_RC_CONNECTION_LOST` from driving the watchdog
  // against this new attempt.
  universe_.reason = world_.reason = transfer_.reason = voice_.reason = 0;
  universe_.loggedIn = false;
  watchdog_ = 0;
  // Set before opening, so a disconnect during the open or the key exchange goes to `FailCreate`
  // instead of `DisconnectUniverse`.
  createPending_ = true;
  createAsync_ = async;
  createStart_ = NowSeconds();
  universe_.Shutdown();
  // Remembered so that the watchdog can reconnect to the same place.
  universeAddress_ = address;
  universePort_ = port;
  universeHost_ = host;

  int rc = universe_.Open(address, port, host);
  if (rc != 0) {
    universe_.Shutdown();
    createPending_ = false;
    return rc;
  }
  // An asynchronous create returns 0 at once; `Process` fails it once more than
  // `kCreateLimitSeconds` pass without a connection.
  return async ? 0 : AwaitUniverse();
}

int CSessionEngine::AwaitUniverse() {
  // A universe that never came up was not lost: it is closed again, raises
  // nothing, and reconnecting is left to whoever asked (the watchdog).
  auto fail = [this](int code) {
    createPending_ = false;
    universe_.Shutdown();
    universe_.reason = LV_RC_CONNECTION_LOST;
    return code;
  };
  // The loop ends when the socket stops connecting, or fails with `LV_RC_TIMEOUT` after more than
  // 10000 ms.
  for (double elapsed = 0; universe_.Connecting();) {
    universe_.PollRounds(NowSeconds());
    if (!universe_.Connecting()) break;
    elapsed += Sleep(kSyncStepMs, {&universe_});
    if (elapsed > kSyncLimitMs) return fail(LV_RC_TIMEOUT);
  }
  // When the connection was refused, a proxy's own failure code takes precedence over the generic
  // one.
  if (!universe_.Connected())
    return fail(universe_.proxyFailure() != 0 ? universe_.proxyFailure() : LV_RC_UNABLE_TO_CONTACT_UNIVERSE);
  if (!universe_.Secured()) {
    // The key-seed exchange must finish before the universe counts as secured; a failed wait
    // closes it.
    int waited = WaitFor(universe_, MSG_KEY_SEED);
    if (waited != 0) return fail(waited);
    if (!universe_.Secured()) return fail(universe_.protocol().key_reason() ? universe_.protocol().key_reason()
                                                                          : LV_RC_PROTOCOL_ERROR);
  }
  createPending_ = false;
  return 0;
}

// ---- world-server administration

int CSessionEngine::ConnectAdmin(uint32_t address, int port, std::string password) {
  // While this flag is set, `DisconnectWorld` arms no reconnect and instead answers the admin
  // callback.
  serverAdmin_ = true;
  adminPassword_ = std::move(password);
  adminAnswered_ = false;
  adminReason_ = 0;
  world_.reason = 0;
  world_.loggedIn = false;
  world_.Shutdown();
  int rc = world_.Open(address, port);
  if (rc != 0) world_.Shutdown();
  return rc;
}

int CSessionEngine::WaitAdminLogin() {
  constexpr int kStepMs = 5, kLimitMs = 6000;
  DispatchScope scope;
  double elapsed = 0;
  // First phase: the socket connects. It gets up to 6000 ms, and the limit is checked before each
  // sleep.
  while (world_.Connecting()) {
    world_.PollRounds(NowSeconds());
    if (!world_.Connecting()) break;
    if (elapsed >= kLimitMs) return LV_RC_TIMEOUT;
    elapsed += Sleep(kStepMs, {&world_});
  }
  // The login reply, or the end of the connection, settles the outcome. A
  // refusing server closes right after its reply, often in the same poll.
  for (elapsed = 0; !adminAnswered_;) {
    // The connection has ended without an answer. The proxy failure comes first, then the reason
    // the world left, then the generic code.
    if (!world_.Connected() && !world_.Connecting())
      return world_.proxyFailure() != 0 ? world_.proxyFailure()
             : world_.reason != 0       ? world_.reason
                                        : LV_RC_UNABLE_TO_CONTACT_WORLD;
    if (elapsed >= kLimitMs) return LV_RC_TIMEOUT;
    world_.PollRounds(NowSeconds());
    if (adminAnswered_) break;
    elapsed += Sleep(kStepMs, {&world_});
  }
  // Set either by the dispatched login reply or by `DisconnectWorld` when the connection closed
  // first.
  return adminReason_;
}

void CSessionEngine::SendAdminLogin() {
  CLVPacket login(MSG_ADMIN_LOGIN);
  login.AddString(var::kAdminPassword, adminPassword_);
  login.AddInt(var::kBuildNumber, LV_BUILD);
  login.AddInt(var::kLoginConstant3, 3);
  world_.SendPacket(login);
  CLVPacket mask(MSG_EVENT_MASK);
  mask.AddInt(var::kEventMask, static_cast<int32_t>(instance_.interestMask));
  world_.SendPacket(mask);
}

void CSessionEngine::TakeTraffic(uint64_t *received, uint64_t *sent) {
  uint64_t in = 0, out = 0;
  // Each connection's counters are read and then reset, so consecutive calls never count the same
  // byte twice; either output may be null.
  for (CLVPollBase *c : {&universe_, &world_, &transfer_, &voice_}) {
    in += c->bytesReceived();
    out += c->bytesSent();
    c->ResetTraffic();
  }
  if (received) *received = in;
  if (sent) *sent = out;
}

// ---- synchronous waits

int CSessionEngine::WaitFor(CLVPollBase &connection, int type) {
  // The universe wait requires only a live socket. Other waits need a logged-in world, except for
  // the key seed and the entry reply, which arrive before that login.
  if (&connection == &universe_) {
    if (instance_.destroyed) return LV_RC_NO_INSTANCE;
    if (!connection.Connected()) {
      connection.reason = LV_RC_NO_CONNECTION;
      return LV_RC_NO_CONNECTION;
    }
  } else if (type != MSG_KEY_SEED && type != MSG_ENTER && !InWorld()) {
    connection.reason = LV_RC_NO_CONNECTION;
    return LV_RC_NO_CONNECTION;
  }
  connection.reason = 0;
  // A reply that arrived after an earlier wait gave up must not answer this
  // one: start from a clean slate and stop awaiting when the wait ends.
  connection.receivedType = 0;
  connection.awaitedType = type;
  DispatchScope scope;
  // A closed, idle or failed state, a poll error, or more than 10000 ms all end in
  // `LV_RC_TIMEOUT`; `connection.reason` keeps whatever handlers stored.
  for (double elapsed = 0; elapsed <= kSyncLimitMs;) {
    if (connection.state() == CLVSocket::kIdle || connection.state() == CLVSocket::kClosed ||
        connection.state() == CLVSocket::kFailed) {
      break;
    }
    if (connection.Poll(NowSeconds()) != 0 || connection.errorFlag()) break;
    // Dispatch records the type of the message it has just handled here; a match ends the wait and
    // clears both fields.
    if (connection.receivedType == type) {
      connection.receivedType = 0;
      connection.awaitedType = 0;
      return 0;
    }
    elapsed += Sleep(kSyncStepMs, {&connection});
  }
  connection.awaitedType = 0;
  return LV_RC_TIMEOUT;
}

int CSessionEngine::WaitQueryEnd() {
  DispatchScope scope;
  const uint64_t start = TickMs();
  // One poll can dispatch the answer and then chat, notices or object
  // changes that came right behind it, so the answer is counted as it is
  // dispatched rather than read off the last message type afterwards.
  const uint64_t answers = queryAnswers_;
  auto answered = [&] { return queryAnswers_ != answers; };
  for (;;) {
    // Losing either login ends the wait as `LV_RC_CONNECTION_LOST`, even before a timeout.
    if (!UniverseLoggedIn() || !InWorld()) return LV_RC_CONNECTION_LOST;
    if (world_.Poll(NowSeconds()) != 0 || world_.errorFlag()) return LV_RC_TIMEOUT;
    if (answered()) return 0;
    if (universe_.Poll(NowSeconds()) != 0 || universe_.errorFlag()) return LV_RC_TIMEOUT;
    if (answered()) return 0;
    if (TickMs() - start > static_cast<uint64_t>(kSyncLimitMs)) return LV_RC_TIMEOUT;
    // The world and the universe are polled in turn, with 1 ms waits that wake early on traffic
    // from either.
    Sleep(1, {&world_, &universe_});
  }
}

// ---- login and world entry

int CSessionEngine::Login() {
  if (!universe_.Secured()) return LV_RC_NO_CONNECTION;
  // Any world is left before logging in, and the stored citizen hash is cleared.
  LeaveWorld();
  attributes_.StoreString(LV_CITIZEN_HASH, "");

  int owner = attributes_.Int(LV_LOGIN_OWNER);
  if (owner <= 0) return LV_RC_NUMBER_OUT_OF_RANGE;
  const char *name = attributes_.String(LV_LOGIN_NAME);
  if (name == nullptr) return LV_RC_NAME_TOO_SHORT;
  // Lengths count UTF-16 units. For example, "Al" is 2 units and passes, while a 21-unit name is
  // too long.
  std::u16string wide = Utf8ToWideRing(name);
  if (wide.size() < 2) return LV_RC_NAME_TOO_SHORT;
  if (wide.size() > 20) return LV_RC_NAME_TOO_LONG;
  if (wide.front() == u' ') return LV_RC_NAME_CONTAINS_INVALID_BLANK;
  if (wide.back() == u' ') return LV_RC_NAME_ENDS_WITH_BLANK;
  if (wide.find_first_of(u"@\"[]") != std::u16string::npos) return LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR;
  const char *password = attributes_.String(LV_LOGIN_PRIVILEGE_PASSWORD);
  if (password == nullptr || *password == '\0') return LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT;
  // The password must be 4 to 16 units long, and its digest must come out at exactly 32
  // characters.
  size_t passwordUnits = WideLength(Utf8ToWideRing(password));
  if (passwordUnits < 4) return LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT;
  if (passwordUnits > 16) return LV_RC_ACT_PASSWORD_TOO_LONG;
  std::string digest = PasswordDigest(password);
  if (digest.size() != 32) return LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT;

  loginOwner_ = owner;
  // List continuations start again from 0 for the new login.
  worldListContinuation = userListContinuation = 0;
  CLVPacket login(MSG_LOGIN);
  login.AddInt(var::kBuildNumber, LV_BUILD);
  login.AddInt(var::kLoginConstant3, 3);
  login.AddInt(var::kLoginOwner, owner);
  login.AddInt(var::kLoginConstant393223, 393223);
  login.AddString(var::kLoginName, name);
  login.AddString(var::kLoginEmail, attributes_.String(LV_LOGIN_EMAIL));
  login.AddString(var::kLoginApplication, attributes_.String(LV_LOGIN_APPLICATION));
  login.AddString(var::kPrivilegeDigest, digest);
  if (instance_.machineId != 0) login.AddInt(var::kMachineId, static_cast<int32_t>(instance_.machineId));
  universe_.SendPacket(login);
  // With a login callback registered, the call returns 0 and the reply is delivered through the
  // callback.
  if (instance_.callbacks[LV_CALLBACK_LOGIN] != nullptr) return 0;
  int rc = WaitFor(universe_, MSG_LOGIN);
  // The wait only shows that a reply came; the reply's own reason, stored on the universe, is the
  // result.
  return rc != 0 ? rc : universe_.reason;
}

void CSessionEngine::SendTransferWorld(const std::string &name) {
  // Nothing is sent until the transfer connection has logged in; an empty name tells it that no
  // world is entered.
  if (!transfer_.loggedIn) return;
  CLVPacket packet(MSG_XFER_WORLD);
  packet.AddString(var::kWorldName, name);
  transfer_.SendPacket(packet);
}

void CSessionEngine::LeaveWorld() {
  SendTransferWorld("");
  world_.Shutdown();
  entering_ = false;
  ClearWorldRequests();
}

int CSessionEngine::Enter(const std::string &name, bool global) {
  // World names compare case-insensitively; a change of name or of the global flag clears
  // `enteredOnce_`.
  if (strcasecmp(name.c_str(), worldName_.c_str()) != 0 || global != globalFlag_) enteredOnce_ = false;
  LeaveWorld();
  if (!UniverseLoggedIn()) return LV_RC_NO_CONNECTION;
  globalFlag_ = global;
  // The name is cut to its first 255 bytes.
  worldName_ = name.substr(0, 255);
  int rc = StartEntry();
  // With an enter callback registered, the call returns once the lookup is sent.
  if (rc != 0 || instance_.callbacks[LV_CALLBACK_ENTER] != nullptr) return rc;

  // The lookup reply comes from the universe, and a nonzero reason in it ends the entry.
  rc = WaitFor(universe_, MSG_WORLD_LOOKUP);
  if (rc != 0) return rc;
  if (universe_.reason != 0) return universe_.reason;
  // The entry reply can arrive in the same poll as the world's key seed.
  if (!enterReplied_) rc = WaitFor(world_, MSG_KEY_SEED);
  if (rc == 0 && !enterReplied_) rc = WaitFor(world_, MSG_ENTER);
  // A world reached through a proxy that would not let it through says why.
  if (rc != 0 && !enterReplied_) return world_.proxyFailure() != 0 ? world_.proxyFailure() : rc;
  // The result carried by the world's entry reply.
  return enterResult_;
}

int CSessionEngine::StartEntry() {
  // Entry state is reset before the lookup is sent, so a result from an earlier entry cannot be
  // read as this one's.
  world_.reason = 0;
  entering_ = true;
  enterResult_ = 0;
  enterReplied_ = false;
  CLVPacket lookup(MSG_WORLD_LOOKUP);
  lookup.AddString(var::kWorldName, worldName_);
  return universe_.SendPacket(lookup);
}

void CSessionEngine::SendWorldLogin() {
  CLVPacket enter(MSG_ENTER);
  enter.AddString(var::kWorldName, worldName_);
  // The ticket, session and citizen numbers are the fields stored earlier for this entry.
  enter.AddData(var::kWorldTicket, worldTicket_.data(), worldTicket_.size());
  enter.AddInt(var::kSession, sessionNumber_);
  enter.AddInt(var::kLoginOwner, citizenNumber_);
  enter.AddByte(var::kGlobalEntry, globalFlag_ ? 1 : 0);
  enter.AddInt(var::kEventMask, static_cast<int32_t>(instance_.interestMask));
  if (instance_.machineId != 0) enter.AddInt(var::kMachineId, static_cast<int32_t>(instance_.machineId));
  world_.SendPacket(enter);
}

int CSessionEngine::Exit() {
  SendTransferWorld("");
  // Rights types are cleared even when no world is entered.
  attributes_.StoreInt(LV_CITRIGHT_TYPES, 0);
  if (!InWorld()) return LV_RC_NO_CONNECTION;
  world_.Shutdown();
  worldName_.clear();
  world_.reason = 0;
  entering_ = false;
  enteredOnce_ = false;
  ClearWorldRequests();
  // A universe reconnect that is still pending keeps its watchdog.
  if (universe_.reason != LV_RC_CONNECTION_LOST) watchdog_ = 0;
  return 0;
}

void CSessionEngine::ReportState() {
  stateReported_ = true;
  CLVPacket state(MSG_STATE_CHANGE);
  const struct {
    uint16_t var;
    int attribute;
  } fields[] = {{var::kX, LV_MY_X},         {var::kY, LV_MY_Y},       {var::kZ, LV_MY_Z},
                {var::kYaw, LV_MY_YAW},     {var::kAvatarPitch, LV_MY_PITCH}, {var::kAvatarType, LV_MY_TYPE},
                {var::kAvatarGesture, LV_MY_GESTURE}, {var::kAvatarZone, LV_MY_ZONE}, {var::kAvatarState, LV_MY_STATE}};
  for (const auto &f : fields)
    if (int value = attributes_.Int(f.attribute)) state.AddInt(f.var, value);
  world_.SendPacket(state);
}

// ---- connection events

void CSessionEngine::OnConnected(CLVPollBase &connection) { SendHello(connection); }

void CSessionEngine::OnDisconnected(CLVPollBase &connection) {
  switch (connection.kind()) {
    case ConnKind::kUniverse: DisconnectUniverse(); break;
    case ConnKind::kWorld: DisconnectWorld(); break;
    case ConnKind::kTransfer: DisconnectTransfer(); break;
    case ConnKind::kVoice: DisconnectVoice(); break;
  }
}

void CSessionEngine::DisconnectUniverse() {
  // A failure during a create is not a loss: `FailCreate` handles it and raises no disconnect.
  if (createPending_) return FailCreate();
  universe_.Shutdown();
  worldListContinuation = userListContinuation = 0;
  if (!KeepsUniverseReason(universe_.reason)) universe_.reason = LV_RC_CONNECTION_LOST;
  attributes_.StoreInt(LV_DISCONNECT_REASON, universe_.reason);
  // A reconnect is armed 9 s ahead, and only for a lost connection of a live instance.
  if (universe_.reason == LV_RC_CONNECTION_LOST && !instance_.destroyed) ArmWatchdog(NowSeconds() + 9);
  DisconnectVoice();
  DisconnectTransfer();
  // A world that is still open is dropped together with the universe, with its own event.
  if (world_.state() != CLVSocket::kClosed && world_.state() != CLVSocket::kIdle) DisconnectWorld();
  instance_.loggedIn = false;
  instance_.RaiseEvent(LV_EVENT_UNIVERSE_DISCONNECT);
}

// The universe connection ended before it was secured (refused, closed
// during the key exchange, silent): an asynchronous create ends with its
// callback at once; a synchronous create or a reconnect sees the closed
// socket and gives up. Nothing was lost, so no disconnect is raised and no
// reconnect is armed.
void CSessionEngine::FailCreate() {
  createPending_ = false;
  universe_.Shutdown();
  universe_.reason = LV_RC_CONNECTION_LOST;
  // Only an asynchronous create reports through a callback; a synchronous one sees the closed
  // socket in `AwaitUniverse`.
  if (!createAsync_) return;
  createAsync_ = false;
  const int proxyFailure = universe_.proxyFailure();
  instance_.RaiseCallback(LV_CALLBACK_CREATE, proxyFailure != 0 ? proxyFailure : LV_RC_UNABLE_TO_CONTACT_UNIVERSE);
}

void CSessionEngine::DisconnectWorld() {
  world_.Shutdown();
  entering_ = false;
  ClearWorldRequests();
  instance_.worldConnected = false;
  if (!KeepsWorldReason(world_.reason)) world_.reason = LV_RC_CONNECTION_LOST;
  attributes_.StoreInt(LV_DISCONNECT_REASON, world_.reason);
  // An admin connection never reconnects; otherwise the world is retried 10 s later.
  if (world_.reason == LV_RC_CONNECTION_LOST && !serverAdmin_) {
    if (UniverseLoggedIn() && universe_.reason != LV_RC_CONNECTION_LOST) watchdog_ = 0;
    if (!instance_.destroyed) ArmWatchdog(NowSeconds() + 10);
  }
  instance_.RaiseEvent(LV_EVENT_WORLD_DISCONNECT);
  // Marked as answered first, so a second disconnect cannot raise the callback again.
  if (serverAdmin_ && !adminAnswered_) {
    // The login can no longer be answered: its callback must still come.
    adminAnswered_ = true;
    adminReason_ = world_.reason;
    instance_.RaiseCallback(LV_CALLBACK_ADMIN, adminReason_);
  }
  SendTransferWorld("");
  voice_.Shutdown();
  // Voice is closed with the world and may be tried again only 10 s later.
  voice_.retryTime = NowSeconds() + 10;
}

void CSessionEngine::DisconnectTransfer() {
  bool wasOpen = transfer_.state() != CLVSocket::kClosed && transfer_.state() != CLVSocket::kIdle;
  transfer_.Shutdown();
  // The event is raised only if the connection was open, so repeated calls raise it once.
  if (wasOpen) instance_.RaiseEvent(LV_EVENT_XFER_DISCONNECT);
}

void CSessionEngine::DisconnectVoice() { voice_.Shutdown(); }

// ---- the tick

void CSessionEngine::Process() {
  // Every callback or event below may destroy the instance, hence the repeated checks.
  if (instance_.destroyed) return;
  int64_t now = NowSeconds();
  universe_.PollRounds(now);
  // The create fails only while the socket is still unconnected. For example, a create started at
  // second 100 fails on the first tick after second 130.
  if (createPending_ && createAsync_ && !universe_.Connected() && now - createStart_ > kCreateLimitSeconds) {
    Close();
    instance_.RaiseCallback(LV_CALLBACK_CREATE, LV_RC_UNABLE_TO_CONTACT_UNIVERSE);
    if (instance_.destroyed) return;
  }
  world_.PollRounds(now);
  transfer_.PollRounds(now);
  voice_.PollRounds(now);
  if (instance_.destroyed) return;
  Heartbeats(now);
  if (instance_.destroyed) return;
  Watchdog(now);
}

void CSessionEngine::Watchdog(int64_t now) {
  // 0 means disarmed; otherwise nothing happens before the due second.
  if (watchdog_ == 0 || watchdog_ > now) return;
  // `Watch` schedules the next look one second after this, while the watchdog stays armed.
  watchdogChecked_ = now;
  const bool worldWanted = !worldName_.empty();
  if (!universe_.Connected() && universe_.reason == LV_RC_CONNECTION_LOST) {
    // The wanted world name is restored after the synchronous reconnect.
    std::string keepWorld = worldName_;
    int rc = ConnectUniverse(universeAddress_, universePort_, false, universeHost_);
    worldName_ = keepWorld;
    // A failed reconnect or login is retried 9 s later, still marked as lost.
    if (rc == 0) rc = Login();
    if (rc != 0) {
      universe_.reason = LV_RC_CONNECTION_LOST;
      ArmWatchdog(NowSeconds() + 9);
      return;
    }
    // The login reply re-enters a remembered world by itself.
    if (!worldWanted || InWorld()) watchdog_ = 0;
    return;
  }
  // With the universe logged in, a lost or closed world is entered again through a fresh lookup.
  if (worldWanted && UniverseLoggedIn() &&
      (world_.reason == LV_RC_CONNECTION_LOST || !world_.Connected())) {
    world_.Shutdown();
    world_.loggedIn = false;
    if (StartEntry() != 0) {
      world_.reason = LV_RC_CONNECTION_LOST;
      ArmWatchdog(NowSeconds() + 10);
      return;
    }
    DispatchScope scope;
    // The wait lasts up to 2000 ms, and stops early when entry is abandoned.
    for (double elapsed = 0; elapsed < 2000 && !world_.Connected() && entering_;) {
      universe_.PollRounds(NowSeconds());
      world_.PollRounds(NowSeconds());
      if (world_.Connected()) break;
      elapsed += Sleep(kSyncStepMs, {&universe_, &world_});
    }
    // Connecting failed: the world is left, the event is raised and another try comes 5 s later.
    if (!world_.Connected()) {
      LeaveWorld();
      world_.reason = LV_RC_CONNECTION_LOST;
      instance_.RaiseEvent(LV_EVENT_WORLD_DISCONNECT);
      ArmWatchdog(NowSeconds() + 5);
    } else if (!world_.loggedIn) {
      world_.reason = LV_RC_CONNECTION_LOST;
      ArmWatchdog(NowSeconds() + 3);
    }
    return;
  }
  // The watchdog is disarmed only when everything wanted is in place with no reason set; otherwise
  // it stays due.
  if (UniverseLoggedIn() && universe_.reason == 0 &&
      (!worldWanted || (InWorld() && world_.reason == 0))) {
    watchdog_ = 0;
  }
}

}  // namespace lv
