// One non-blocking TCP connection: connect, a growable receive buffer, a
// bounded send queue and a poll step driven from the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "api/wait_set.h"

namespace lv {

class CLVSocketBase {
 public:
  enum State : uint32_t {
    kIdle = 0,
    kConnecting = 1,
    kConnected = 2,
    kFailed = 4,
    kClosed = 6,
    kInConnect = 255,
  };

  static constexpr size_t kInitialReceiveCapacity = 32768;
  // Large enough for the biggest legal packet (393210 bytes) plus a frame.
  static constexpr size_t kMaxReceiveCapacity = 458752;
  static constexpr size_t kQueueSoftLimit = 256;
  static constexpr size_t kQueueHardLimit = 512;
  static constexpr size_t kStagingSize = 16383;
  static constexpr int kShrinkDelaySeconds = 11;

  uint32_t state() const { return state_; }
  bool errorFlag() const { return errorFlag_; }
  size_t queuedEntries() const { return queue_.size(); }
  size_t receiveCapacity() const { return receiveCapacity_; }
  int recordedSendBuffer() const { return recordedSendBuffer_; }
  int recordedReceiveBuffer() const { return recordedReceiveBuffer_; }
  uint64_t bytesReceived() const { return bytesReceived_; }
  uint64_t bytesSent() const { return bytesSent_; }
  void ResetTraffic() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    bytesReceived_ = bytesSent_ = 0;
  }
  int fd() const { return fd_; }
  // A send that failed leaves the failed notification to the next poll step.
  bool FailurePending() const { return pendingFailure_ != 0; }

 protected:
  struct QueueEntry {
    std::vector<uint8_t> bytes;
  };

  uint32_t state_ = kIdle;
  int fd_ = -1;
  std::thread::id owner_ = std::this_thread::get_id();
  bool adaptiveBuffers_ = true;
  int recordedSendBuffer_ = 0;
  int recordedReceiveBuffer_ = 0;
  // Allocated when the first bytes arrive and dropped when the buffer shrinks
  // or the socket closes, never zero-filled: idle connections stay cheap.
  std::unique_ptr<uint8_t[]> receive_;
  size_t receiveCapacity_ = kInitialReceiveCapacity;
  size_t receiveLength_ = 0;
  int64_t shrinkDeadline_ = 0;
  std::deque<QueueEntry> queue_;
  uint64_t bytesReceived_ = 0;
  uint64_t bytesSent_ = 0;
  int64_t lastReceive_ = 0;
  int64_t lastSend_ = 0;
  bool errorFlag_ = false;
  // Failures found while sending are not notified there: a send may come from
  // any export, and the notification runs the caller's handlers.
  bool sending_ = false;
  int pendingFailure_ = 0;
  Readiness readiness_;
  std::recursive_mutex lock_;
};

class CLVSocket : public CLVSocketBase {
 public:
  CLVSocket() = default;
  virtual ~CLVSocket();
  CLVSocket(const CLVSocket &) = delete;
  CLVSocket &operator=(const CLVSocket &) = delete;

  // Starts a connection to an IPv4 address (network order). 0 or an error.
  int Connect(uint32_t address, int port, uint32_t bindAddress = 0);
  // 0, an error, kErrNotConnected, or -2 when the queue overflowed.
  int Send(const uint8_t *data, size_t length);
  // One round of connect completion, receiving and flushing; also where a
  // failure of an earlier send is notified.
  int Poll(int64_t now);
  // The poll(2) events to wait for between passes (0: none), and where the
  // wait says what it saw; the next Poll reads that once instead of asking.
  short WaitEvents() const;
  Readiness &readiness() { return readiness_; }
  int Close();

  // The received bytes not yet consumed by the framing layer.
  const uint8_t *ReceivedData() const { return receive_.get(); }
  size_t ReceivedLength() const { return receiveLength_; }
  void RemoveFromBuffer(size_t count, int64_t now);
  // Gives an empty receive buffer of the initial size back until data comes.
  void ReleaseIdleBuffer() {
    if (receiveLength_ == 0 && receiveCapacity_ == kInitialReceiveCapacity) receive_.reset();
  }
  // Sets the error flag: sends are refused and nothing more is received.
  void SetErrorFlag() { errorFlag_ = true; }

  // For tests: pretend the operating system's buffers were recorded so.
  void SetRecordedBuffers(int send, int receive) {
    recordedSendBuffer_ = send;
    recordedReceiveBuffer_ = receive;
  }
  // For tests: adopt an already connected descriptor (e.g. a socketpair end).
  void Adopt(int fd);

 protected:
  virtual void OnDataReceived(int64_t now) {}
  virtual void OnFailed(int error) {}
  virtual void OnConnected() {}
  // At the start of every poll step of a connected socket, under the lock:
  // where a layer above checks its own deadlines.
  virtual void OnPollStep() {}

  // Fails the connection: buffers emptied, state 4, one failed notification
  // (from the next poll step when the failure was found while sending).
  void Fail(int error);

 private:
  int FlushQueue();
  // 1 written, 0 nothing could be written, <0 -error.
  int SendNow(const uint8_t *data, size_t length, size_t *taken);
  void ApplyReceivePolicy(int64_t now);
  void ResizeReceive(size_t capacity);
  void SetSendBuffer(int extra);
  void SetReceiveBuffer();
  void RaiseSendBufferFor(size_t length, int64_t now);
  int ReadOnce(int64_t now, bool *gotData, bool *drained);
};

}  // namespace lv
