// Socket helpers shared by every connection: error numbers, name
// resolution and the debug log sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lv {

// The protocol's error numbers follow the platform's socket layer; POSIX
// errno values are mapped onto them so callers see the same codes anywhere.
enum SocketError : int {
  kErrInterrupted = 10004,
  kErrMessageSize = 10040,
  kErrWouldBlock = 10035,
  kErrInProgress = 10036,
  kErrNotSocket = 10038,
  kErrAddressNotAvailable = 10049,
  kErrNetworkUnreachable = 10051,
  kErrConnectionAborted = 10053,
  kErrConnectionReset = 10054,
  kErrNoBuffers = 10055,
  kErrNotConnected = 10057,
  kErrShutdown = 10058,
  kErrTimedOut = 10060,
  kErrConnectionRefused = 10061,
  kErrHostUnreachable = 10065,
};

int MapErrno(int error);

// Writes one debug line: "%s [%d] : %s" with the error number and its text,
// or "%s [%d]" when there is no text. Lines are cut at 1700 bytes.
void DebugLog(int error, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Where debug lines go. By default they are dropped unless the environment
// variable LV_DEBUG_LOG is set, in which case they go to standard error.
using DebugSink = std::function<void(const std::string &line)>;
void SetDebugSink(DebugSink sink);

// The current second of the wall clock (WallClockMs); tests may replace it.
using SecondsClock = std::function<int64_t()>;
int64_t NowSeconds();
void SetSecondsClock(SecondsClock clock);  // empty restores the system clock

// Resolves a host name or address text to an IPv4 address in network order.
// Fails (returns false) for an empty name, 0.0.0.0 and 255.255.255.255.
bool ResolveIPv4(const char *name, uint32_t *address);

}  // namespace lv
