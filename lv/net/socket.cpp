/*
 * Drives one non-blocking IPv4 TCP connection through connect, receive, queued sending and close,
 * with every public entry holding the recursive lock. Connect or Adopt opens the descriptor. Poll
 * then completes a pending connect, reads into the growable receive buffer and flushes the send
 * queue, using the readiness the wait loop recorded. Send writes directly when the queue is empty
 * and the caller is the owner thread, and queues otherwise. A failure found during a send is
 * parked in pendingFailure_ and reported by the next Poll. The receive buffer and the kernel
 * buffer sizes grow with traffic, and the receive buffer shrinks back after kShrinkDelaySeconds
 * without activity.
 */
#include "net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "net/tcp.h"

namespace lv {

namespace {
// Bounds for SO_SNDBUF and SO_RCVBUF requests: each adjustment asks for the recorded size plus one
// step, clamped into [kMinSocketBuffer, kMaxSocketBuffer].
constexpr int kMinSocketBuffer = 8192;
constexpr int kMaxSocketBuffer = 327680;
constexpr int kBufferStep = 32768;

// Non-blocking check (timeout 0) of one descriptor, retried on EINTR. Returns true only when poll
// reported an event, with the events placed in revents. On a poll error it logs, returns false and
// leaves revents untouched.
bool PollFor(int fd, short events, short *revents) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    DebugLog(MapErrno(errno), "TCP::_select_impl: failed");
    return false;
  }
  *revents = p.revents;
  return rc > 0;
}

// Reads (and thereby clears) SO_ERROR, the deferred error of a non-blocking connect or send. If
// getsockopt itself fails, its errno is returned instead, so a non-zero result can mean either.
int PendingError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

// The kernel reports twice the size it was given (it counts its own
// bookkeeping); halve it to record what the caller can actually use.
int ReadBufferOption(int fd, int option, bool *ok) {
  int size = 0;
  socklen_t length = sizeof size;
  *ok = getsockopt(fd, SOL_SOCKET, option, &size, &length) == 0;
  // On failure kBufferStep is returned and *ok is false.
  return *ok ? size / 2 : kBufferStep;
}
}  // namespace

CLVSocket::~CLVSocket() { Close(); }

// An open descriptor is closed first. The new one is made non-blocking, and the state jumps
// straight to kConnected without buffer tuning or OnConnected.
void CLVSocket::Adopt(int fd) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (fd_ >= 0) Close();
  fd_ = fd;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  state_ = kConnected;
  errorFlag_ = false;
  pendingFailure_ = 0;
  readiness_ = {};
}

// Any previous connection is closed first, and the state is kInConnect during setup. Returns 0
// when the connect finished or is in progress. Otherwise it returns the mapped error of the
// failing step, and the socket is left in kIdle with no descriptor.
int CLVSocket::Connect(uint32_t address, int port, uint32_t bindAddress) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (fd_ >= 0) Close();
  state_ = kInConnect;
  errorFlag_ = false;
  pendingFailure_ = 0;
  readiness_ = {};
  // errno is mapped before close runs, so the reported error is the failing call's and not
  // close's.
  auto failStep = [this](const char *step) {
    int error = MapErrno(errno);
    DebugLog(error, "%s", step);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = kIdle;
    return error;
  };

  // Non-blocking for the whole life of the socket: a stalled peer can never
  // freeze a caller that holds the library lock.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return failStep("TCP::Connect::socket");
  // A bindAddress of 0 means any local address, so bind is skipped.
  if (bindAddress != 0) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = bindAddress;
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
      return failStep("TCP::Connect::bind");
  }
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  remote.sin_addr.s_addr = address;
  bool immediate = ::connect(fd_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0;
  // EINPROGRESS is the usual answer of a non-blocking connect. EAGAIN and EINTR are also treated
  // as still connecting, to be finished by Poll.
  if (!immediate && errno != EINPROGRESS && errno != EAGAIN && errno != EINTR)
    return failStep("TCP::Connect::connect");

  // With the recorded sizes zeroed, both setters below apply their request unconditionally:
  // clamp(0 + 32768) gives 32768 bytes each.
  recordedSendBuffer_ = recordedReceiveBuffer_ = 0;
  SetSendBuffer(0);
  SetReceiveBuffer();
  bytesReceived_ = bytesSent_ = 0;
  // A connect that completes at once goes straight to OnConnected. Otherwise WaitEvents asks for
  // writability and Poll finishes the connect.
  if (immediate) {
    state_ = kConnected;
    OnConnected();
  } else {
    state_ = kConnecting;
  }
  return 0;
}

// Grows the kernel send buffer one step past the recorded size (plus extra). setsockopt runs only
// when nothing is recorded yet or the kernel's current usable size is below the request. Example:
// with 65536 recorded, the request is 98304; a kernel report of 65536 usable triggers the set. The
// recorded size is then re-read, so it holds what the kernel granted rather than what was asked.
void CLVSocket::SetSendBuffer(int extra) {
  int request = std::clamp(recordedSendBuffer_ + kBufferStep + extra, kMinSocketBuffer, kMaxSocketBuffer);
  bool ok = true;
  int current = ReadBufferOption(fd_, SO_SNDBUF, &ok);
  if (recordedSendBuffer_ == 0 || current < request) {
    if (setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &request, sizeof request) != 0)
      DebugLog(MapErrno(errno), "TCP::_set_sendbuf_size setsockopt to SO_SNDBUF failed");
  }
  recordedSendBuffer_ = ReadBufferOption(fd_, SO_SNDBUF, &ok);
  if (!ok) DebugLog(MapErrno(errno), "TCP::_set_sendbuf_size getsockopt to SO_SNDBUF failed");
}

// Same growth rule as SetSendBuffer, applied to SO_RCVBUF and without the extra term.
void CLVSocket::SetReceiveBuffer() {
  int request = std::clamp(recordedReceiveBuffer_ + kBufferStep, kMinSocketBuffer, kMaxSocketBuffer);
  bool ok = true;
  int current = ReadBufferOption(fd_, SO_RCVBUF, &ok);
  if (recordedReceiveBuffer_ == 0 || current < request) {
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &request, sizeof request) != 0)
      DebugLog(MapErrno(errno), "TCP::_set_recvbuf_size: setsockopt to SO_RCVBUF failed");
  }
  recordedReceiveBuffer_ = ReadBufferOption(fd_, SO_RCVBUF, &ok);
  if (!ok) DebugLog(MapErrno(errno), "TCP::_set_recvbuf_size: getsockopt to SO_RCVBUF failed");
}

// Sizes the send buffer so one large block fits, setting it without comparing to the current size.
// Example: 70000 bytes gives (2 + 1) * 32768 = 98304, and exactly 65536 also gives 98304. Blocks
// of 294912 bytes or more reach the 327680 cap. The recorded size is re-read and the shrink
// deadline pushed out.
void CLVSocket::RaiseSendBufferFor(size_t length, int64_t now) {
  // The next multiple of 32768 above the block (a whole multiple gets one more).
  int target = static_cast<int>((length / kBufferStep + 1) * kBufferStep);
  int request = std::min(target, kMaxSocketBuffer);
  if (setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &request, sizeof request) != 0)
    DebugLog(MapErrno(errno), "TCP::_set_sendbuf_size setsockopt to SO_SNDBUF failed");
  bool ok = true;
  recordedSendBuffer_ = ReadBufferOption(fd_, SO_SNDBUF, &ok);
  shrinkDeadline_ = now + kShrinkDelaySeconds;
}

// One send, retried on EINTR. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, so the error
// arrives as EPIPE, which maps to kErrConnectionReset. EAGAIN, EMSGSIZE and ENOBUFS count as
// nothing written (0), so callers queue rather than fail. A return of 1 may still be a partial
// write, given in taken.
int CLVSocket::SendNow(const uint8_t *data, size_t length, size_t *taken) {
  *taken = 0;
  ssize_t n;
  do {
    n = ::send(fd_, data, length, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) {
    *taken = static_cast<size_t>(n);
    bytesSent_ += static_cast<size_t>(n);
    return 1;
  }
  if (errno == EAGAIN || errno == EMSGSIZE || errno == ENOBUFS) return 0;
  return -MapErrno(errno);
}

// Unread and unsent data are discarded on every call. Only the first call moves to kFailed and
// produces a notification. Inside Send, that notification is deferred to the next Poll through
// pendingFailure_, so handlers never run from within a send.
void CLVSocket::Fail(int error) {
  receiveLength_ = 0;
  queue_.clear();
  if (state_ == kFailed) return;
  state_ = kFailed;
  if (sending_)
    pendingFailure_ = error;
  else
    OnFailed(error);
}

int CLVSocket::Send(const uint8_t *data, size_t length) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (state_ != kConnected || errorFlag_) {
    queue_.clear();
    return kErrNotConnected;
  }
  if (length == 0) return 0;
  // Marks the send as in progress for Fail, and clears the mark on every return path, early ones
  // included.
  struct Sending {
    bool &flag;
    explicit Sending(bool &f) : flag(f) { flag = true; }
    ~Sending() { flag = false; }
  } sending(sending_);
  // Only the owner thread writes or flushes here. Other threads always queue, and their bytes wait
  // for a later FlushQueue.
  const bool owner = std::this_thread::get_id() == owner_;
  int64_t now = NowSeconds();
  lastSend_ = now;
  // A direct write is allowed only with an empty queue; otherwise new bytes would overtake queued
  // ones.
  if (queue_.empty() && owner) {
    if (adaptiveBuffers_ && length > static_cast<size_t>(recordedSendBuffer_)) RaiseSendBufferFor(length, now);
    // Straight to the socket: a full one says so (EAGAIN) and the rest is
    // queued, so asking poll first would only cost a system call.
    size_t taken = 0;
    int rc = SendNow(data, length, &taken);
    if (rc < 0) {
      Fail(-rc);
      return -rc;
    }
    data += taken;
    length -= taken;
    if (length == 0) return 0;
  }
  // Past kQueueSoftLimit entries the owner tries to drain the queue first. A flush error is
  // returned as is, and Fail has already run for it.
  if (queue_.size() > kQueueSoftLimit && owner) {
    int rc = FlushQueue();
    if (rc != 0) return rc;
  }
  // Past kQueueHardLimit entries the connection is failed with -2, which is also what Send
  // returns.
  if (queue_.size() > kQueueHardLimit) {
    DebugLog(0, "sock sendQueued max queue length (size=%d max=%d) exceeded.", static_cast<int>(queue_.size()),
             static_cast<int>(kQueueHardLimit));
    Fail(-2);
    return -2;
  }
  // Each call adds one entry holding its own copy of the bytes still unsent.
  queue_.push_back({std::vector<uint8_t>(data, data + length)});
  return 0;
}

// Writes queued entries in at most 16 rounds. It stops early when the socket accepts nothing (rc
// 0) or only part of a block. Entries of at most kStagingSize bytes are merged into one staging
// buffer, so several small entries cost one system call. Example: five entries of 4000 bytes give
// a limit of (5 + 1) / 2 = 3, so staging holds 12000 bytes; the limit stops it, not the size.
int CLVSocket::FlushQueue() {
  if (state_ != kConnected) return 0;
  std::vector<uint8_t> staging;
  for (int round = 0; round < 16 && !queue_.empty(); ++round) {
    size_t merged = 1;
    const std::vector<uint8_t> *block = &queue_.front().bytes;
    if (queue_.size() > 1 && queue_.front().bytes.size() <= kStagingSize) {
      // Merge small entries, at most half of the queue (rounded up).
      size_t limit = (queue_.size() + 1) / 2;
      staging.clear();
      merged = 0;
      // The front entry always fits because of the check above, so at least one entry is merged.
      while (merged < limit && staging.size() + queue_[merged].bytes.size() <= kStagingSize) {
        staging.insert(staging.end(), queue_[merged].bytes.begin(), queue_[merged].bytes.end());
        ++merged;
      }
      block = &staging;
    }
    size_t taken = 0;
    int rc = SendNow(block->data(), block->size(), &taken);
    // On a send error, SO_ERROR decides. With no error pending, the round is retried, bounded by
    // the 16 rounds. Otherwise the connection fails with that error.
    if (rc < 0) {
      int pending = PendingError(fd_);
      if (pending == 0) continue;
      Fail(MapErrno(pending));
      return MapErrno(pending);
    }
    // The socket is full; the remaining entries wait for the next writable pass.
    if (rc == 0) return 0;
    if (taken == block->size()) {
      for (size_t i = 0; i < merged; ++i) queue_.pop_front();
      continue;
    }
    // Partial send: the unsent rest goes back to the head and flushing ends.
    std::vector<uint8_t> rest(block->begin() + static_cast<ptrdiff_t>(taken), block->end());
    for (size_t i = 0; i < merged; ++i) queue_.pop_front();
    queue_.push_front({std::move(rest)});
    return 0;
  }
  return 0;
}

// Consumes count bytes from the front of the receive buffer and shifts the rest down. An
// inconsistent request (more than is buffered, or a length beyond capacity) sets the error flag,
// which stops later reads and sends. The count is then clamped to what is buffered.
void CLVSocket::RemoveFromBuffer(size_t count, int64_t now) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (count > receiveLength_ || receiveLength_ > receiveCapacity_) {
    errorFlag_ = true;
    DebugLog(0, "SOCK::RemoveFromBuf: removed %d bytes from recv-buff (%d total %d, len %d)", static_cast<int>(count),
             count > receiveLength_ ? 3 : 1, static_cast<int>(receiveCapacity_), static_cast<int>(receiveLength_));
    count = std::min(count, receiveLength_);
  }
  if (count > 0) {
    std::memmove(receive_.get(), receive_.get() + count, receiveLength_ - count);
    receiveLength_ -= count;
  }
  // Leftover bytes count as activity and postpone shrinking. The policy may then grow the buffer
  // or release it.
  if (receiveLength_ > 0) shrinkDeadline_ = now + kShrinkDelaySeconds;
  ApplyReceivePolicy(now);
}

// Reallocates only when a buffer exists, copying the unread bytes. Otherwise only the capacity
// changes, and ReadOnce allocates at that size on the next receive.
void CLVSocket::ResizeReceive(size_t capacity) {
  if (receive_) {
    std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
    if (receiveLength_) std::memcpy(grown.get(), receive_.get(), receiveLength_);
    receive_ = std::move(grown);
  }
  receiveCapacity_ = capacity;
}

// Grows the receive buffer when little room is left or the recorded kernel buffer is larger. It
// shrinks the buffer back to the initial size once it is empty, past shrinkDeadline_, and larger
// than the recorded kernel buffer.
void CLVSocket::ApplyReceivePolicy(int64_t now) {
  size_t capacity = receiveCapacity_;
  if (capacity < kMaxReceiveCapacity) {
    size_t free = capacity - receiveLength_;
    size_t recorded = static_cast<size_t>(std::max(recordedReceiveBuffer_, 0));
    // Example: a capacity of 32768 with 20000 bytes buffered leaves 12768 free, so the target is
    // max(49152, recorded); with 65536 recorded it becomes 65536. With 16384 or more free, only a
    // recorded size above capacity causes growth.
    size_t target = free < 16384 ? std::max(capacity + 16384, recorded) : recorded;
    target = std::min(target, kMaxReceiveCapacity);
    // Growing returns early, so one call never both grows and shrinks.
    if (target > capacity) {
      ResizeReceive(target);
      shrinkDeadline_ = now + kShrinkDelaySeconds;
      return;
    }
  }
  if (receiveLength_ == 0 && capacity != kInitialReceiveCapacity && now >= shrinkDeadline_ &&
      static_cast<size_t>(std::max(recordedReceiveBuffer_, 0)) < capacity) {
    receive_.reset();
    receiveCapacity_ = kInitialReceiveCapacity;
    shrinkDeadline_ = now + kShrinkDelaySeconds;
  }
}

// Makes one recv into the free tail of the receive buffer. gotData says bytes arrived; drained
// says the socket had nothing more right now (a short read or EAGAIN). Returns 0 unless the
// connection failed, in which case it returns the mapped error after Fail. A 0-byte read is the
// peer closing: the pending socket error is reported if there is one, else kErrConnectionReset.
int CLVSocket::ReadOnce(int64_t now, bool *gotData, bool *drained) {
  *gotData = false;
  *drained = false;
  if (errorFlag_ || fd_ < 0) return 0;
  // With under 1024 bytes free the policy is asked to grow first. With 10 or fewer free, nothing
  // is read until the framing layer removes data.
  if (receiveCapacity_ - receiveLength_ < 1024) ApplyReceivePolicy(now);
  size_t free = receiveCapacity_ - receiveLength_;
  if (free <= 10) return 0;
  if (!receive_) receive_.reset(new uint8_t[receiveCapacity_]);
  ssize_t n = ::recv(fd_, receive_.get() + receiveLength_, free, 0);
  if (n > 0) {
    receiveLength_ += static_cast<size_t>(n);
    bytesReceived_ += static_cast<size_t>(n);
    lastReceive_ = now;
    *gotData = true;
    // Less than there was room for: the socket had nothing more just now.
    *drained = static_cast<size_t>(n) < free;
    // A read larger than two thirds of the recorded kernel buffer asks for one more step. Example:
    // with 32768 recorded, reads over 21845 bytes trigger it.
    if (adaptiveBuffers_ && n > (2 * recordedReceiveBuffer_) / 3) SetReceiveBuffer();
    // Runs after the length and counters are updated, so the handler sees the new bytes through
    // ReceivedData.
    OnDataReceived(now);
    return 0;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {  // nothing after all
    *drained = true;
    return 0;
  }
  int error = n == 0 ? (PendingError(fd_) ? MapErrno(PendingError(fd_)) : kErrConnectionReset) : MapErrno(errno);
  Fail(error);
  return error;
}

// A pending connect waits only for writability. A connected socket always wants reads but wants
// writes only while data is queued, so an idle socket does not wake the loop on every pass.
short CLVSocket::WaitEvents() const {
  if (fd_ < 0 || errorFlag_) return 0;
  if (state_ == kConnecting) return POLLOUT;
  if (state_ != kConnected) return 0;
  return static_cast<short>(POLLIN | (queue_.empty() ? 0 : POLLOUT));
}

// Order matters. A deferred send failure is reported first. The OnPollStep hook may change the
// state. Then a pending connect is completed, up to 10 reads follow, and finally one flush.
int CLVSocket::Poll(int64_t now) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // What the wait loop saw, if it looked; anything it did not see waits for
  // the next pass.
  const Readiness seen = std::exchange(readiness_, Readiness{});
  const bool known = CWaitSet::Seen(seen);
  // Without a recorded observation, both directions are tried. Error and hang-up events count as
  // both, so the read or connect check surfaces the failure.
  const bool readable = !known || (seen.events & (POLLIN | POLLERR | POLLHUP | POLLNVAL));
  const bool writable = !known || (seen.events & (POLLOUT | POLLERR | POLLHUP | POLLNVAL));
  if (state_ == kIdle) return kErrNotSocket;
  if (state_ == kFailed && pendingFailure_ != 0) {
    const int error = std::exchange(pendingFailure_, 0);
    OnFailed(error);
    return error;
  }
  // A failure that was already notified only answers kErrShutdown from then on.
  if (state_ == kFailed || state_ == 5) return kErrShutdown;
  if (state_ == kConnected) {
    OnPollStep();
    if (state_ != kConnected) return kErrShutdown;
  }
  if (state_ == kConnecting) {
    if (!writable) return 0;
    short revents = 0;
    // poll is asked again, so the connect outcome is confirmed from the socket itself even when
    // the wait loop reported writable.
    if (!PollFor(fd_, POLLOUT, &revents)) return 0;
    int pending = PendingError(fd_);
    if (pending != 0 || (revents & (POLLERR | POLLHUP))) {
      // A hang-up or error event without SO_ERROR is reported as refused.
      int error = MapErrno(pending ? pending : ECONNREFUSED);
      Fail(error);
      return error;
    }
    if (!(revents & POLLOUT)) return 0;
    state_ = kConnected;
    int one = 1;
    // Nagle's delay is turned off once connected; the result is not checked.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    OnConnected();
  }
  // Reads until the socket is drained: the wait loop's poll said there is
  // something, and whatever comes after the last read is the next pass's.
  for (int read = 0; readable && read < 10 && state_ == kConnected; ++read) {
    bool gotData = false, drained = false;
    int rc = ReadOnce(now, &gotData, &drained);
    if (rc != 0) return rc;
    // The loop stops on a drained read, or on an empty one with at least 2048 bytes free. It never
    // runs more than 10 reads in one pass.
    if (drained || (!gotData && receiveCapacity_ - receiveLength_ >= 2048)) break;
  }
  return state_ == kConnected && writable ? FlushQueue() : 0;
}

// Returns 0 at once for a socket already closed without a descriptor. Unsent bytes are dropped and
// no OnFailed is issued. Returns the mapped error of close(2), if any; the descriptor is forgotten
// either way.
int CLVSocket::Close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (state_ == kClosed && fd_ < 0) return 0;
  queue_.clear();
  int rc = 0;
  if (fd_ >= 0) {
    if (::close(fd_) != 0) rc = MapErrno(errno);
    fd_ = -1;
  }
  bytesReceived_ = bytesSent_ = 0;
  recordedSendBuffer_ = recordedReceiveBuffer_ = 0;
  receiveLength_ = 0;
  errorFlag_ = false;
  pendingFailure_ = 0;  // closed on purpose: nothing is reported as lost
  readiness_ = {};
  state_ = kClosed;
  // The recorded receive size was zeroed just above, so only the shrink deadline can stop the
  // policy from dropping a grown buffer. An initial-size buffer is then released as well.
  ApplyReceivePolicy(NowSeconds());
  if (receiveLength_ == 0 && receiveCapacity_ == kInitialReceiveCapacity) receive_.reset();
  return rc;
}

}  // namespace lv
