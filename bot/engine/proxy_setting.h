// The proxy the bot's connections go through, from the "proxy" settings:
// how the library is told, how it is named in messages, and what a proxy's
// reason code asks the owner to check.
#pragma once

#include <string>

class CIniData;

namespace corvane {

enum class ProxyKind { kNone, kHttp, kSocks5 };

// "none" (or empty), "http" or "socks5", without regard to case; false for
// anything else.
bool ParseProxyKind(const std::string& text, ProxyKind* kind);

// The proxy as messages name it ("socks5://host:port"), empty when none; an
// unknown kind is named as it is written.
std::string ProxyAddress(const CIniData& ini);

// Sets the library's proxy and its login for the connections opened from now
// on (or switches it off). 0 or the library's reason code.
int ApplyProxy(const CIniData& ini);

// What to check when `reason` came from the proxy named `proxy`; empty when
// the reason is not the proxy's.
std::string ProxyFailureHint(int reason, const std::string& proxy);

}  // namespace corvane
