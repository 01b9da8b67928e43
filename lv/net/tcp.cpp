/*
 * Holds the helpers every connection shares: mapping errno onto protocol error codes, the debug
 * log, a replaceable seconds clock and IPv4 name resolution. The log sink and the clock override
 * are heap objects that are never destroyed, each guarded by its own mutex, so calls during static
 * destruction still find them. A third mutex serializes resolution.
 */
#include "net/tcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "api/library.h"

namespace lv {

// Several errno values share one code; for example, EBADF and ENOTSOCK both give kErrNotSocket.
int MapErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return kErrInterrupted;
    case EAGAIN: return kErrWouldBlock;
    case EINPROGRESS: return kErrInProgress;
    case EALREADY: return kErrInProgress;
    case EMSGSIZE: return kErrMessageSize;
    case ENOTSOCK: case EBADF: return kErrNotSocket;
    case EADDRNOTAVAIL: return kErrAddressNotAvailable;
    case ENETUNREACH: case ENETDOWN: return kErrNetworkUnreachable;
    case ECONNABORTED: return kErrConnectionAborted;
    case ECONNRESET: case EPIPE: return kErrConnectionReset;
    case ENOBUFS: case ENOMEM: return kErrNoBuffers;
    case ENOTCONN: return kErrNotConnected;
    case ESHUTDOWN: return kErrShutdown;
    case ETIMEDOUT: return kErrTimedOut;
    case ECONNREFUSED: return kErrConnectionRefused;
    case EHOSTUNREACH: case EHOSTDOWN: return kErrHostUnreachable;
    default: return 10000 + error;  // keeps unusual errors distinguishable
  }
}

namespace {
std::mutex g_sinkMutex;
DebugSink &Sink() {
  static auto *sink = new DebugSink();
  return *sink;
}
std::mutex g_clockMutex;
std::atomic<bool> g_secondsReplaced{false};  // spares every read the lock
SecondsClock &ClockOverride() {
  static auto *clock = new SecondsClock();
  return *clock;
}
std::mutex g_resolveMutex;
}  // namespace

void SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> guard(g_sinkMutex);
  Sink() = std::move(sink);
}

void DebugLog(int error, const char *format, ...) {
  char message[1384];
  va_list args;
  va_start(args, format);
  // The formatted message is cut to 1383 characters before the error text is appended.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char line[1700];
  // Mapped socket numbers carry no system text; plain errno values do.
  const char *text = error > 0 && error < 10000 ? std::strerror(error) : nullptr;
  if (text && *text)
    std::snprintf(line, sizeof line, "%s [%d] : %s", message, error, text);
  else
    std::snprintf(line, sizeof line, "%s [%d]", message, error);
  std::lock_guard<std::mutex> guard(g_sinkMutex);
  if (Sink())
    Sink()(line);
  else if (std::getenv("LV_DEBUG_LOG"))
    std::fprintf(stderr, "%s\n", line);
}

int64_t NowSeconds() {
  // The relaxed flag lets the common case skip the mutex. The override is checked again under the
  // lock because it may have been cleared in between.
  if (g_secondsReplaced.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> guard(g_clockMutex);
    if (ClockOverride()) return ClockOverride()();
  }
  return static_cast<int64_t>(WallClockMs() / 1000);
}

void SetSecondsClock(SecondsClock clock) {
  std::lock_guard<std::mutex> guard(g_clockMutex);
  // The flag and the clock change under the same lock NowSeconds takes, so a reader that sees the
  // flag then waits for the stored clock.
  g_secondsReplaced.store(static_cast<bool>(clock));
  ClockOverride() = std::move(clock);
}

bool ResolveIPv4(const char *name, uint32_t *address) {
  if (name == nullptr || *name == '\0') return false;
  std::lock_guard<std::mutex> guard(g_resolveMutex);
  in_addr literal{};
  uint32_t result = 0;
  // Dotted numeric text is taken as is. Only other names go to getaddrinfo, whose first IPv4
  // result is used.
  if (inet_pton(AF_INET, name, &literal) == 1) {
    result = literal.s_addr;
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    result = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
  }
  if (result == 0 || result == 0xFFFFFFFFu) return false;
  *address = result;
  return true;
}

}  // namespace lv
