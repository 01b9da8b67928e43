// A connection's traffic: reading and taking requests apart (the key
// exchange and heartbeats are answered here, requests go to the universe,
// the world or the administration), and the output queued for it: packets
// in order, avatar notices that wait a moment to travel together, writes.
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lv.h"
#include "server.h"
#include "universe.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

void Server::Send(Conn *c, lv::CLVPacket &p) {
  lv::CLVPacket *one = &p;
  Queue(c, &one, 1);
}

void Server::Queue(Conn *c, lv::CLVPacket *const *packets, size_t count) {
  if (!c || c->dead || count == 0) return;
  if (!c->notices.empty()) SendNotices(c);
  if (c->dead) return;
  if (log_.enabled())
    for (size_t i = 0; i < count; ++i) log_.Packet(false, c->id, c->Tag(), *packets[i]);
  const int rc = count == 1 ? c->proto.Send(*packets[0]) : c->proto.SendBatch(packets, count);
  if (rc != LV_RC_SUCCESS) return Drop(c, "send failed");
  c->last_send_ms = now_ms_;
  MarkFresh(c);
  if (c->proto.output_size() <= kMaxQueuedOutput) return;
  // Over the bound: what the socket takes now does not count against it, so
  // only a client that does not read is dropped.
  Flush(c);
  if (!c->dead && c->proto.output_size() > kMaxQueuedOutput) Drop(c, "output queue over its limit");
}

void Server::MarkFresh(Conn *c) {
  if (c->fresh_output) return;
  c->fresh_output = true;
  fresh_.push_back({c->fd, c->id});
}

Conn *Server::Lookup(int fd, uint32_t id) {
  auto it = conns_.find(fd);
  return it == conns_.end() || it->second->id != id ? nullptr : it->second.get();
}

void Server::Notice(Conn *c, lv::CLVPacket &&p) {
  if (!c || c->dead || c->closing) return;
  if (c->notices.empty()) c->notices_since_ms = now_ms_;
  if (!c->notices_listed) {
    c->notices_listed = true;
    noticed_.push_back({c->fd, c->id});
  }
  c->notices.push_back(std::move(p));
  next_notices_ms_ = std::min(next_notices_ms_, c->notices_since_ms + kNoticeDelayMs);
  if (c->notices.size() >= kNoticeBatch) SendNotices(c);
}

void Server::SendNotices(Conn *c) {
  std::vector<lv::CLVPacket> batch;
  batch.swap(c->notices);
  SendAll(c, batch);
}

void Server::SendAll(Conn *c, std::vector<lv::CLVPacket> &batch) {
  if (!c || c->dead || batch.empty()) return;
  std::vector<lv::CLVPacket *> packets;
  packets.reserve(batch.size());
  for (lv::CLVPacket &p : batch) packets.push_back(&p);
  Queue(c, packets.data(), packets.size());
}

// Sends the notices that have waited long enough; the time the next ones
// fall due (INT64_MAX when none wait).
int64_t Server::SendDueNotices() {
  int64_t next = INT64_MAX;
  std::vector<ConnRef> listed;
  listed.swap(noticed_);
  for (const ConnRef &ref : listed) {
    Conn *c = Lookup(ref.fd, ref.id);
    if (!c) continue;
    c->notices_listed = false;
    if (c->notices.empty()) continue;
    if (c->dead) {
      c->notices.clear();
      continue;
    }
    const int64_t due = c->notices_since_ms + kNoticeDelayMs;
    if (due <= now_ms_) {
      SendNotices(c);
      if (c->notices.empty()) continue;
    }
    c->notices_listed = true;
    noticed_.push_back(ref);
    next = std::min(next, c->notices_since_ms + kNoticeDelayMs);
  }
  return next;
}

void Server::Drop(Conn *c, const char *why) {
  if (c->dead) return;
  log_.Note(c->id, std::string("dropped: ") + why);
  c->dead = true;
  ToReap(c);
}

void Server::ToReap(Conn *c) {
  if (c->reap_listed) return;
  c->reap_listed = true;
  reap_.push_back({c->fd, c->id});
}

void Server::Read(Conn *c) {
  for (int round = 0; round < 4 && !c->dead; ++round) {
    uint8_t *space = c->proto.ReceiveSpace(65536);
    const ssize_t n = recv(c->fd, space, 65536, 0);
    if (n > 0) {
      c->proto.CommitReceived(static_cast<size_t>(n));
      c->last_recv_ms = now_ms_;
      Process(c);
      NoteProgress(c);
      if (c->proto.buffered() > kMaxBufferedInput) Drop(c, "input over its limit");
      if (n < 65536) return;
      continue;
    }
    if (n == 0) {
      log_.Note(c->id, "closed by peer");
      c->dead = true;
      ToReap(c);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Drop(c, std::strerror(errno));
    }
    return;
  }
}

bool Server::Validate(const lv::CLVPacket &p) const {
  for (const lv::CLVPacketVar &v : p.vars()) {
    if (v.type == lv::VAR_STRING && v.length > kMaxVarString) return false;
    if ((v.type == lv::VAR_DATA || v.type == lv::VAR_LARGE_DATA) && v.length > kMaxVarData) return false;
    // An empty data value travels without a type; anything else needs one.
    if ((v.type == lv::VAR_NONE && v.length != 0) || v.type > lv::VAR_LARGE_DATA) return false;
  }
  return true;
}

void Server::Process(Conn *c) {
  using namespace lv::wire;
  // Bounded per pass so one client cannot starve the rest; what is left
  // waits in the buffer for the next read.
  for (int n = 0; n < 256 && !c->dead && !c->closing && !c->Held(); ++n) {
    const lv::LVRecv r = c->proto.NextPacket(in_);
    if (r == lv::LVRecv::kNeedMore) return;
    if (r == lv::LVRecv::kError) return Drop(c, "protocol error");
    c->packet_since_ms = 0;  // what follows is a packet of its own
    if (log_.enabled()) log_.Packet(true, c->id, c->Tag(), in_);
    if (!Validate(in_)) return Drop(c, "oversized or untyped variable");
    const uint16_t type = in_.type();
    if (type == MSG_HELLO) {
      if (!c->key_started) {
        c->key_started = true;
        // The offer goes out in the clear: log it before it is queued.
        if (c->proto.StartKeyExchange() != LV_RC_SUCCESS) return Drop(c, "key exchange failed");
        if (log_.enabled()) log_.Note(c->id, "out MSG_KEY_OFFER(1) 80=***");
      }
      continue;
    }
    if (type == MSG_KEY_OFFER || type == MSG_KEY_SEED) {
      if (!c->key_started || c->proto.HandleKeyPacket(in_) != LV_RC_SUCCESS) return Drop(c, "bad key exchange");
      if (type == MSG_KEY_OFFER && log_.enabled()) log_.Note(c->id, "out MSG_KEY_SEED(2) 80=***");
      continue;
    }
    if (!c->proto.secured()) return Drop(c, "request before the key exchange");
    if (type == MSG_HEARTBEAT) continue;
    const uint16_t login = c->kind == ConnKind::kUniverse ? MSG_LOGIN
                           : c->kind == ConnKind::kAdmin  ? MSG_ADMIN_LOGIN
                                                          : MSG_ENTER;
    if (type != login && !c->logged_in && ++c->requests_before_login > kMaxRequestsBeforeLogin) {
      // The answers it was given still go out.
      log_.Note(c->id, "dropped: too many requests before login");
      c->closing = true;
      return;
    }
    // Passwords are tried only as fast as their network's wait allows.
    if (type == login && c->kind != ConnKind::kWorld && !LoginMayProceed(c, in_)) return;
    Handle(c, in_);
  }
}

void Server::Handle(Conn *c, const lv::CLVPacket &p) {
  const bool ok = c->kind == ConnKind::kUniverse ? universe_->HandlePacket(c, p)
                  : c->kind == ConnKind::kAdmin  ? HandleAdmin(c, p)
                                                 : c->world->HandlePacket(c, p);
  if (!ok) return Drop(c, "request out of protocol");
  NoteLogin(c);
}

void Server::NoteLogin(Conn *c) {
  if (c->logged_in || (c->session == 0 && c->avatar == nullptr && !c->admin_in)) return;
  c->logged_in = true;
  // Trusted with what any client may do from now on.
  c->proto.set_inflate_limit(lv::kMaxInflatedFrame);
  ForgetStartup(c);
}

void Server::Flush(Conn *c) {
  log_.Flush();  // the log shows a message before its peer can react to it
  c->fresh_output = false;
  while (c->proto.output_size() > 0) {
    const ssize_t n = send(c->fd, c->proto.output(), c->proto.output_size(), MSG_NOSIGNAL);
    if (n > 0) {
      c->proto.ConsumeOutput(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    c->dead = true;
    c->closing = false;
    ToReap(c);
    return;
  }
  if (c->closing) ToReap(c);
  WatchOutput(c);
}

// Writability is watched only while output waits: a connection whose peer
// reads nothing costs nothing per pass.
void Server::WatchOutput(Conn *c) {
  const bool want = c->proto.output_size() > 0;
  if (want == c->polled_out) return;
  epoll_event ev{};
  ev.events = want ? EPOLLIN | EPOLLOUT : EPOLLIN;
  ev.data.fd = c->fd;
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c->fd, &ev) == 0) c->polled_out = want;
  else Drop(c, "cannot watch the connection");
}

}  // namespace lvs
