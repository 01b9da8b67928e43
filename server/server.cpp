// The server's loop: listening sockets and accepting (with a rest when
// descriptors run out), one epoll(7) pass at a time, timers (heartbeats,
// silence and key exchange limits, tickets), and closing connections. What a
// connection says is read and answered in server_io.cpp.
#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "lv.h"
#include "universe.h"
#include "visitors.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {
namespace {

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

Server::Server(Config cfg)
    : cfg_(std::move(cfg)),
      universe_(std::make_unique<Universe>(*this)),
      universe_guard_(cfg_.login_retry_ms, kLoginRetryLimitMs),
      admin_guard_(cfg_.admin_retry_ms, kAdminRetryLimitMs, kAdminFailuresAMinute),
      random_(std::random_device{}()) {
  now_ms_ = MonotonicMs();
}

Server::~Server() {
  for (auto &[fd, c] : conns_) close(fd);
  for (auto &w : worlds_)
    if (w->listen_fd >= 0) close(w->listen_fd);
  if (universe_fd_ >= 0) close(universe_fd_);
  if (admin_fd_ >= 0) close(admin_fd_);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

bool Server::Listen(uint32_t address, const std::string &shown, uint16_t port, int *fd_out, uint16_t *bound,
                    std::string *error) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return *error = std::string("socket: ") + std::strerror(errno), false;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = address;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 512) != 0 || !SetNonBlocking(fd)) {
    *error = "cannot listen on " + shown + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  *bound = ntohs(a.sin_port);
  *fd_out = fd;
  return true;
}

bool Server::Start(std::string *error) {
  in_addr addr{};
  if (inet_pton(AF_INET, cfg_.bind.c_str(), &addr) != 1) return *error = "bad bind address " + cfg_.bind, false;
  bind_addr_ = addr.s_addr;
  // The administration port stays on loopback unless told otherwise, even
  // when everything else listens on every interface.
  if (inet_pton(AF_INET, cfg_.admin_bind.c_str(), &addr) != 1)
    return *error = "bad admin_bind address " + cfg_.admin_bind, false;
  admin_addr_ = addr.s_addr;
  if (!cfg_.log_path.empty() && !log_.Open(cfg_.log_path)) return *error = "cannot open log " + cfg_.log_path, false;
  if (!store_.Open(cfg_.data_dir, error)) return false;
  // Citizens added or changed over the protocol come back, except where the
  // configuration names the same number or name: the file stays in charge
  // of the citizens it lists.
  for (CitizenConfig &z : store_.LoadCitizens()) {
    bool named = false;
    for (const CitizenConfig &f : cfg_.citizens)
      named = named || f.number == z.number || strcasecmp(f.name.c_str(), z.name.c_str()) == 0;
    if (!named) cfg_.citizens.push_back(std::move(z));
  }
  // One key pair for the whole run, made fresh at every start.
  key_ = lv::CLVRsaKey::Generate();
  if (!key_.valid()) return *error = "cannot generate the server key", false;
  if (pipe(wake_) != 0 || !SetNonBlocking(wake_[0]) || !SetNonBlocking(wake_[1]))
    return *error = std::string("pipe: ") + std::strerror(errno), false;
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) return *error = std::string("epoll: ") + std::strerror(errno), false;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wake_[0];
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_[0], &wake) != 0)
    return *error = std::string("epoll: ") + std::strerror(errno), false;
  if (!Listen(static_cast<uint16_t>(cfg_.port), &universe_fd_, &universe_port_, error)) return false;
  for (const WorldConfig &wc : cfg_.worlds) {
    auto w = std::make_unique<World>(*this, wc);
    if (!Listen(wc.port, &w->listen_fd, &w->port, error)) return false;
    w->Load();
    worlds_.push_back(std::move(w));
  }
  if (!LoadServerWorlds(error)) return false;
  if (cfg_.admin_port >= 0 &&
      !Listen(admin_addr_, cfg_.admin_bind, static_cast<uint16_t>(cfg_.admin_port), &admin_fd_, &admin_port_, error))
    return false;
  visitors_ = std::make_unique<Visitors>(*this, cfg_.visitors);
  now_ms_ = last_timer_ms_ = MonotonicMs();
  visitors_->Start(now_ms_);
  return true;
}

std::string Server::StartLine() const {
  std::string s = "lvserver: universe on " + cfg_.bind + ":" + std::to_string(universe_port_) + ", worlds:";
  if (worlds_.empty()) s += " none";
  for (size_t i = 0; i < worlds_.size(); ++i)
    s += (i ? ", " : " ") + worlds_[i]->name() + " " + cfg_.bind + ":" + std::to_string(worlds_[i]->port);
  if (admin_fd_ >= 0) s += ", admin on " + cfg_.admin_bind + ":" + std::to_string(admin_port_);
  return s;
}

uint16_t Server::world_port(const std::string &name) const {
  for (const auto &w : worlds_)
    if (strcasecmp(w->name().c_str(), name.c_str()) == 0) return w->port;
  return 0;
}

World *Server::FindWorld(const std::string &name) {
  for (auto &w : worlds_)
    if (strcasecmp(w->name().c_str(), name.c_str()) == 0) return w.get();
  return nullptr;
}

const CitizenConfig *Server::FindCitizen(int32_t number) const {
  for (const auto &c : cfg_.citizens)
    if (c.number == number) return &c;
  return nullptr;
}

void Server::Stop() {
  stop_.store(true);
  if (wake_[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &b, 1);
  }
}

void Server::Run() {
  while (!stop_.load()) RunOnce(1000);
}

void Server::Accept(int listen_fd, ConnKind kind, World *world) {
  for (int i = 0; i < 64; ++i) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    const int fd = accept(listen_fd, reinterpret_cast<sockaddr *>(&a), &len);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending connection stays queued; try again once descriptors
        // may have been freed, and serve the clients we have meanwhile.
        // Noted once per rest, so the log shows how often accepting is tried.
        if (!AcceptPaused()) log_.Note(0, std::string("accept paused: ") + std::strerror(errno));
        accept_paused_until_ms_ = now_ms_ + kAcceptBackoffMs;
        listeners_dirty_ = true;
      }
      return;
    }
    if (!SetNonBlocking(fd) || !AdmitStartup()) {
      close(fd);
      continue;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      close(fd);
      continue;
    }
    auto c = std::make_unique<Conn>(next_conn_id_++, fd, kind);
    c->world = world;
    c->peer = a.sin_addr.s_addr;
    c->proto.SetOwnKey(key_);
    c->proto.set_inflate_limit(kMaxInflatedBeforeLogin);
    c->started_ms = c->last_recv_ms = c->last_send_ms = now_ms_;
    if (log_.enabled()) {
      char ip[INET_ADDRSTRLEN] = "?";
      inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
      const std::string what = kind == ConnKind::kUniverse ? "universe"
                               : kind == ConnKind::kAdmin  ? "administration"
                                                           : "world " + world->name();
      log_.Note(c->id, "accepted " + what + " from " + ip + ":" + std::to_string(ntohs(a.sin_port)));
    }
    Conn *raw = c.get();
    raw->accepted_pass = pass_;
    startups_[0][raw->id] = fd;
    conns_[fd] = std::move(c);
    if (cfg_.greeting) {
      lv::CLVPacket g(lv::wire::MSG_GREETING, 1);
      Send(raw, g);
    }
  }
}

void Server::Serve(Conn *c, bool readable) {
  c->served_pass = pass_;
  if (readable) Read(c);
  else Process(c);
  if (c->closing) ToReap(c);
  if (c->dead) return;
  // The key exchange queues its packets without Send.
  if (c->proto.output_size() > 0) MarkFresh(c);
  // A packet only partly here is timed from when it began; whole packets
  // left by the bound wait for the next pass (not while a login or a
  // refusal is held: nothing of the connection is read until it is released).
  const bool partial = c->proto.buffered() > 0 && !c->proto.HasMore();
  if (!partial) c->packet_since_ms = 0;
  else if (c->packet_since_ms == 0) c->packet_since_ms = now_ms_;
  if (!c->Held() && c->proto.HasMore()) pending_.push_back({c->fd, c->id});
}

void Server::SyncListeners(bool resting) {
  std::vector<Listener> want;
  if (!resting) {
    if (universe_fd_ >= 0) want.push_back({universe_fd_, ConnKind::kUniverse, nullptr});
    if (admin_fd_ >= 0) want.push_back({admin_fd_, ConnKind::kAdmin, nullptr});
    for (auto &w : worlds_)
      if (w->listen_fd >= 0) want.push_back({w->listen_fd, ConnKind::kWorld, w.get()});
  }
  auto same = [](const Listener &a, const Listener &b) { return a.fd == b.fd && a.world == b.world; };
  for (const Listener &l : listeners_) {
    if (std::find_if(want.begin(), want.end(), [&](const Listener &w) { return same(w, l); }) != want.end()) continue;
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, l.fd, nullptr);
  }
  for (const Listener &w : want) {
    if (std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener &l) { return same(w, l); }) !=
        listeners_.end())
      continue;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = w.fd;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, w.fd, &ev) != 0 && errno == EEXIST)
      epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, w.fd, &ev);
  }
  listeners_ = std::move(want);
  listeners_resting_ = resting;
  listeners_dirty_ = false;
}

void Server::CloseListener(int *fd) {
  if (*fd < 0) return;
  // Out of the set and the list before the number can come back with an
  // accepted connection.
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, *fd, nullptr);
  std::erase_if(listeners_, [fd](const Listener &l) { return l.fd == *fd; });
  close(*fd);
  *fd = -1;
  listeners_dirty_ = true;
}

void Server::Timers() {
  const int64_t hb = static_cast<int64_t>(cfg_.heartbeat_s) * 1000;
  const int64_t idle = static_cast<int64_t>(cfg_.idle_timeout_s) * 1000;
  for (auto &[fd, cp] : conns_) {
    Conn *c = cp.get();
    // Closing without going through a read or a write: reaped from here.
    if (c->dead || c->closing) ToReap(c);
    if (c->dead) continue;
    // Counted from the start: a client dripping bytes must not hold its
    // place for ever.
    if (!c->proto.secured() && now_ms_ - c->started_ms > static_cast<int64_t>(cfg_.key_timeout_s) * 1000) {
      Drop(c, "no key exchange");
      continue;
    }
    // A closing connection is on its way out with its last reply.
    if ((!c->closing && MissedDeadline(c)) || !c->proto.secured()) continue;
    if (now_ms_ - c->last_recv_ms > idle) {
      Drop(c, "silent too long");
      continue;
    }
    if (now_ms_ - c->last_send_ms >= hb) {
      lv::CLVPacket p(lv::wire::MSG_HEARTBEAT);
      Send(c, p);
    }
  }
  for (auto &w : worlds_) w->Tick(now_ms_);
  universe_guard_.ForgetQuiet(now_ms_);
  admin_guard_.ForgetQuiet(now_ms_);
}

bool Server::MissedDeadline(Conn *c) {
  if (c->packet_since_ms != 0 && now_ms_ - c->packet_since_ms > static_cast<int64_t>(cfg_.packet_seconds) * 1000) {
    Drop(c, "packet not finished in time");
    return true;
  }
  // A held login or refusal waits for the server, not for its client.
  if (!c->logged_in && !c->Held() &&
      now_ms_ - c->started_ms > static_cast<int64_t>(cfg_.login_seconds) * 1000) {
    Drop(c, "no login in time");
    return true;
  }
  return false;
}

void Server::Close(Conn *c) {
  log_.Note(c->id, "closed");
  ForgetStartup(c);
  if (c->kind == ConnKind::kUniverse) universe_->ConnectionClosed(c);
  else if (c->world) c->world->ConnectionClosed(c);
  close(c->fd);
}

void Server::Reap() {
  log_.Flush();
  // Closing one may drop others (a departure sent to a full queue): the
  // list grows while it is worked through.
  for (size_t i = 0; i < reap_.size(); ++i) {
    const ConnRef ref = reap_[i];
    Conn *c = Lookup(ref.fd, ref.id);
    if (!c) continue;
    if (c->closing && c->proto.output_size() == 0) c->dead = true;
    c->reap_listed = false;
    if (!c->dead) continue;  // still writing; listed again once drained
    Close(c);
    conns_.erase(ref.fd);
  }
  reap_.clear();
  ReapRetiredWorlds();
}

void Server::RunOnce(int timeout_ms) {
  ++pass_;
  now_ms_ = MonotonicMs();
  // Every listening socket leaves the set while accepting rests.
  const bool resting = AcceptPaused();
  if (listeners_dirty_ || resting != listeners_resting_) SyncListeners(resting);
  std::vector<ConnRef> pending;
  pending.swap(pending_);
  int wait = timeout_ms;
  int64_t next_timer = std::min(last_timer_ms_ + 1000, visitors_ ? visitors_->NextDue() : INT64_MAX);
  if (resting) next_timer = std::min(next_timer, accept_paused_until_ms_);
  next_timer = std::min({next_timer, next_notices_ms_, next_release_ms_});
  if (next_timer - now_ms_ < wait) wait = static_cast<int>(std::max<int64_t>(0, next_timer - now_ms_));
  if (!pending.empty() || !fresh_.empty()) wait = 0;
  epoll_event events[256];
  const int n = epoll_wait(epoll_fd_, events, 256, wait);
  std::vector<Listener> ready;
  now_ms_ = MonotonicMs();
  for (int i = 0; i < n; ++i) {
    const int fd = events[i].data.fd;
    const uint32_t re = events[i].events;
    if (fd == wake_[0]) {
      char buf[64];
      while (read(wake_[0], buf, sizeof buf) > 0) {
      }
      continue;
    }
    auto listener = std::find_if(listeners_.begin(), listeners_.end(), [fd](const Listener &l) { return l.fd == fd; });
    if (listener != listeners_.end()) {
      ready.push_back(*listener);
      continue;
    }
    auto it = conns_.find(fd);
    if (it == conns_.end()) continue;
    Conn *c = it->second.get();
    if (c->dead) continue;
    if (re & (EPOLLIN | EPOLLHUP | EPOLLERR)) Serve(c, true);
    if ((re & EPOLLOUT) && !c->dead) Flush(c);
  }
  // Accepting comes after reading: what the connections already sent counts
  // when one of them has to make room.
  for (const Listener &l : ready)
    if (!AcceptPaused()) Accept(l.fd, l.kind, l.world);
  // Packets left buffered by the last pass's bound.
  for (const ConnRef &ref : pending) {
    Conn *c = Lookup(ref.fd, ref.id);
    if (c && !c->dead && c->served_pass != pass_ && c->proto.HasMore()) Serve(c, false);
  }
  if (now_ms_ - last_timer_ms_ >= 1000) {
    last_timer_ms_ = now_ms_;
    Timers();
  }
  if (visitors_) visitors_->Run(now_ms_);
  if (now_ms_ >= next_notices_ms_) next_notices_ms_ = SendDueNotices();
  if (now_ms_ >= next_release_ms_) {
    // Logins read meanwhile may make others wait: their times count too.
    next_release_ms_ = INT64_MAX;
    const int64_t next = ReleaseHeld();
    next_release_ms_ = std::min(next_release_ms_, next);
  }
  // Only connections with new output are tried: the rest wait for
  // writability or for something to say.
  std::vector<ConnRef> fresh;
  fresh.swap(fresh_);
  for (const ConnRef &ref : fresh) {
    Conn *c = Lookup(ref.fd, ref.id);
    if (c && !c->dead && c->fresh_output) Flush(c);
  }
  Reap();
}

}  // namespace lvs
