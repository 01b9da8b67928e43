// lvserver: a universe and its worlds on one epoll(7) loop. Each accepted
// connection gets the server side of the key exchange; universe connections
// then log in and look worlds up, world connections enter with the ticket the
// universe gave. Run() loops until Stop(); RunOnce() does one pass, so tests
// may drive the server on a thread of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "config.h"
#include "login_guard.h"
#include "message_log.h"
#include "store.h"
#include "wire/crypto.h"
#include "wire/packet.h"
#include "wire/protocol.h"

namespace lvs {

class World;
class Visitors;
class Universe;
struct Avatar;

enum class ConnKind : uint8_t { kUniverse, kWorld, kAdmin };

struct Conn {
  explicit Conn(uint32_t id_, int fd_, ConnKind kind_) : id(id_), fd(fd_), kind(kind_), proto(lv::LVRole::kServer) {}
  uint32_t id;
  int fd;
  ConnKind kind;
  World *world = nullptr;       // the world whose port accepted it
  lv::CLVProtocol proto;
  uint32_t peer = 0;            // IPv4, network order
  int64_t started_ms = 0;       // accepted; the key exchange and the login must end within their limits of this
  int64_t packet_since_ms = 0;  // a packet is partly here since then (0: none)
  int64_t last_recv_ms = 0;
  int64_t last_send_ms = 0;
  bool key_started = false;
  bool logged_in = false;       // once logged in (universe), entered (world) or admitted (administration)
  bool fresh_output = false;    // queued since the last write attempt
  bool polled_out = false;      // registered for writability
  bool notices_listed = false;  // in the server's list of connections with notices
  uint64_t served_pass = 0;     // the loop pass that last read or processed it
  bool reap_listed = false;     // in the server's list of connections to close
  bool closing = false;         // write what is queued, then close
  bool dead = false;            // close now
  int32_t session = 0;          // universe: the logged-in session
  Avatar *avatar = nullptr;     // world: the entered avatar
  std::vector<lv::CLVPacket> notices;  // avatar notices waiting to go out together
  int64_t notices_since_ms = 0;        // when the oldest of them was queued
  bool admin_in = false;        // administration: logged in
  uint32_t interest = 0xFFFFFFFF;  // world: the client's event interest mask (all until it sends one)
  std::unique_ptr<lv::CLVPacket> held_login;  // a login read only once its network may try again
  std::unique_ptr<lv::CLVPacket> held_reply;  // a refusal that goes out at reply_at_ms
  int64_t reply_at_ms = 0;
  bool close_after_reply = false;
  int requests_before_login = 0;  // requests other than the login before it
  int wrong_passwords = 0;
  uint8_t startup_stage = 0;    // not logged in: 0 nothing read, 1 something read, 2 secured
  uint64_t accepted_pass = 0;
  int32_t admin_world = 0;      // administration: the selected world's id
  // Nothing more of it is read while a login or a refusal waits.
  bool Held() const { return held_login || held_reply; }
  char Tag() const { return kind == ConnKind::kUniverse ? 'U' : kind == ConnKind::kWorld ? 'W' : 'A'; }
};

// Hard limits on every input.
inline constexpr size_t kMaxBufferedInput = 512 * 1024;
// A client that reads nothing is dropped once this much waits for it.
inline constexpr size_t kMaxQueuedOutput = 1u << 20;
// Before its login a connection may do little, and cheaply: one compressed
// frame inflates to at most this much...
inline constexpr size_t kMaxInflatedBeforeLogin = 64 * 1024;
// ...and this many requests besides the key exchange, the login and
// heartbeats are answered "not logged in" (or not at all); the next one drops it.
inline constexpr int kMaxRequestsBeforeLogin = 16;
// A universe connection is closed with its third wrong password.
inline constexpr int kMaxWrongPasswords = 3;
// Wrong administration passwords read in a minute, from all networks together.
inline constexpr int kAdminFailuresAMinute = 10;
inline constexpr size_t kMaxVarString = 4094;
inline constexpr size_t kMaxVarData = 65000;
// Avatar notices (arrivals, changes, departures) wait at most this long to
// go out together in one compressed frame, or until this many are queued.
inline constexpr int kNoticeDelayMs = 50;
inline constexpr size_t kNoticeBatch = 512;

// After accept fails for want of descriptors, the listening sockets rest this
// long: they stay readable, and polling them at once would only spin.
inline constexpr int kAcceptBackoffMs = 250;

class Server {
 public:
  explicit Server(Config cfg);
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Opens the store, the log and every listener; loads the worlds.
  bool Start(std::string *error);
  // One pass: waits at most `timeout_ms` for activity and handles it.
  void RunOnce(int timeout_ms);
  void Run();
  // Safe from any thread and from signal handlers.
  void Stop();
  bool stopping() const { return stop_.load(); }

  uint16_t universe_port() const { return universe_port_; }
  uint16_t admin_port() const { return admin_port_; }
  uint16_t world_port(const std::string &name) const;
  std::string StartLine() const;
  size_t connection_count() const { return conns_.size(); }

  // For worlds and visitors.
  void Send(Conn *c, lv::CLVPacket &p);
  // Queues a notice that may wait a moment and travel with others. Anything
  // sent to the connection directly sends the queued notices first, so the
  // order of messages stays as the server made them.
  void Notice(Conn *c, lv::CLVPacket &&p);
  // Several packets in order, in as few compressed frames as will do.
  void SendAll(Conn *c, std::vector<lv::CLVPacket> &packets);
  void Drop(Conn *c, const char *why);
  int64_t now_ms() const { return now_ms_; }
  MessageLog &log() { return log_; }
  Store &store() { return store_; }
  const Config &config() const { return cfg_; }
  const CitizenConfig *FindCitizen(int32_t number) const;
  World *FindWorld(const std::string &name);
  const std::vector<std::unique_ptr<World>> &worlds() const { return worlds_; }
  // Citizens change over the protocol while the server runs.
  std::vector<CitizenConfig> &citizens() { return cfg_.citizens; }
  int32_t NewSession() { return next_session_++; }
  // A wrong password: the refusal waits for the end of the network's wait
  // (nothing more of the connection is read meanwhile) and the connection
  // closes after it when it has had its last try. `who` names the account.
  void RefuseWrongPassword(Conn *c, lv::CLVPacket &refusal, const std::string &who);
  // Connections not logged in (the startups table).
  size_t startup_count() const { return startups_[0].size() + startups_[1].size() + startups_[2].size(); }
  uint32_t bind_address() const { return bind_addr_; }

 private:
  bool Listen(uint16_t port, int *fd, uint16_t *bound, std::string *error) {
    return Listen(bind_addr_, cfg_.bind, port, fd, bound, error);
  }
  bool Listen(uint32_t address, const std::string &shown, uint16_t port, int *fd, uint16_t *bound, std::string *error);
  void Accept(int listen_fd, ConnKind kind, World *world);
  // Whether a new connection may take a place among those not logged in:
  // beyond startups_drop_from it is refused at random, the more likely the
  // fuller the table; a full table makes room by dropping the oldest of
  // those that got least far (nothing sent, then not secured, then the rest).
  bool AdmitStartup();
  // A connection not logged in moves up a stage once it has sent something,
  // and again once its key exchange is done.
  void NoteProgress(Conn *c);
  // Leaves the startups table (logged in or closed).
  void ForgetStartup(Conn *c);
  bool AcceptPaused() const { return now_ms_ < accept_paused_until_ms_; }
  // The listening sockets the loop watches: none while accepting rests.
  void SyncListeners(bool resting);
  // Stops watching a listening socket and closes it; *fd becomes -1.
  void CloseListener(int *fd);
  // Reads (or goes on with what is buffered), then notes what the next pass
  // owes the connection.
  void Serve(Conn *c, bool readable);
  // Send and SendAll: queued notices first, then the packets in order.
  void Queue(Conn *c, lv::CLVPacket *const *packets, size_t count);
  void MarkFresh(Conn *c);
  void WatchOutput(Conn *c);
  Conn *Lookup(int fd, uint32_t id);
  // Dead or closing: Reap looks at it at the end of the pass.
  void ToReap(Conn *c);
  void Read(Conn *c);
  void Flush(Conn *c);
  void SendNotices(Conn *c);
  int64_t SendDueNotices();
  void Process(Conn *c);
  bool Validate(const lv::CLVPacket &p) const;
  // A request past the key exchange, to the universe, a world or the
  // administration.
  void Handle(Conn *c, const lv::CLVPacket &p);
  void Timers();
  // A connection that keeps a slot without getting anywhere: a packet begun
  // and not finished, or no login, in time. True when it was dropped.
  bool MissedDeadline(Conn *c);
  void Reap();
  void Close(Conn *c);

  // World-server administration (world_server_admin.cpp).
  struct ServerWorld {
    int32_t id = 0;
    bool configured = false;       // from the configuration file: fixed, not stored
    size_t config_index = 0;       // configured: its place in cfg_.worlds
    std::string name, password, registry, caretakers;
    bool enabled = true;
    int32_t instance = 0;          // current instance
    std::set<int32_t> instances;
    World *running = nullptr;      // in worlds_ while started
    std::unique_ptr<World> idle;   // a stopped configured world keeps its state (visitors point at it)
  };
  bool LoadServerWorlds(std::string *error);
  bool HandleAdmin(Conn *c, const lv::CLVPacket &p);
  // One route per administration request; all but the login need one first.
  struct AdminRoute {
    uint16_t type;
    ConnKind kind;
    void (Server::*handle)(Conn *, const lv::CLVPacket &);
    bool needs_login = true;
  };
  static const AdminRoute kAdminRoutes[];
  void AdminLogin(Conn *c, const lv::CLVPacket &p);
  // Marks a connection logged in once its universe login, world entry or
  // administration login succeeded.
  void NoteLogin(Conn *c);
  // Universe and administration logins: one from a network that waits, or
  // behind another held login of its network, is held (every one on its
  // own, in the order they came) and read when the wait is over. False when
  // it was held.
  bool LoginMayProceed(Conn *c, const lv::CLVPacket &p);
  LoginGuard &GuardOf(const Conn *c) { return c->kind == ConnKind::kAdmin ? admin_guard_ : universe_guard_; }
  // Sends the refusals and reads the held logins whose wait is over; when
  // the next one falls due.
  int64_t ReleaseHeld();
  std::string AddressText(uint32_t address) const;
  void AdminWorldList(Conn *c, const lv::CLVPacket &p);
  void AdminWorldAdd(Conn *c, const lv::CLVPacket &p);
  void AdminWorldChange(Conn *c, const lv::CLVPacket &p);
  void AdminWorldDelete(Conn *c, const lv::CLVPacket &p);
  void AdminWorldStartStop(Conn *c, const lv::CLVPacket &p);
  void AdminWorldSelect(Conn *c, const lv::CLVPacket &p);
  void AdminResult(Conn *c, const std::string &name, int32_t id, int32_t instance, int rc);
  ServerWorld *FindServerWorld(int32_t id);
  ServerWorld *FindServerWorld(const std::string &name);
  bool SaveServerWorld(const ServerWorld &w, const std::string &old_name = "", int32_t old_id = 0);
  int StartServerWorld(ServerWorld &w);
  void StopServerWorld(ServerWorld &w);
  void ReapRetiredWorlds();

  Config cfg_;
  MessageLog log_;
  Store store_;
  lv::CLVRsaKey key_;
  std::vector<std::unique_ptr<World>> worlds_;
  std::unique_ptr<Visitors> visitors_;
  std::unordered_map<int, std::unique_ptr<Conn>> conns_;  // by fd
  std::unique_ptr<Universe> universe_;
  std::map<int32_t, ServerWorld> server_worlds_;      // every world by id
  std::vector<std::unique_ptr<World>> retired_worlds_;  // stopped; freed once no connection refers to them
  int admin_fd_ = -1;
  uint32_t admin_addr_ = 0;
  int64_t next_release_ms_ = INT64_MAX;
  uint16_t admin_port_ = 0;
  int universe_fd_ = -1;
  uint16_t universe_port_ = 0;
  uint32_t bind_addr_ = 0;
  int wake_[2] = {-1, -1};
  int epoll_fd_ = -1;
  struct Listener {
    int fd;
    ConnKind kind;
    World *world;
  };
  std::vector<Listener> listeners_;  // registered with epoll_fd_
  bool listeners_dirty_ = true;      // a listener opened or closed, or accepting paused
  bool listeners_resting_ = false;   // as SyncListeners last left them
  // Connections a pass owes work, by descriptor and id (the id tells a
  // reused descriptor apart): new output, buffered packets, waiting notices.
  struct ConnRef {
    int fd;
    uint32_t id;
  };
  std::vector<ConnRef> fresh_, pending_, noticed_, reap_;
  LoginGuard universe_guard_;
  LoginGuard admin_guard_;
  std::vector<ConnRef> held_logins_;   // in the order they came
  std::vector<ConnRef> held_replies_;
  std::map<uint32_t, int> startups_[3];  // connections not logged in by stage: id (oldest first) -> fd
  std::minstd_rand random_;
  uint64_t pass_ = 0;
  std::atomic<bool> stop_{false};
  uint32_t next_conn_id_ = 1;
  int32_t next_session_ = 1;
  int64_t now_ms_ = 0;
  int64_t last_timer_ms_ = 0;
  int64_t accept_paused_until_ms_ = 0;
  int64_t next_notices_ms_ = INT64_MAX;
  lv::CLVPacket in_;
};

}  // namespace lvs
