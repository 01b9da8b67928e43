/*
 * Turns the proxy settings of CIniData into the library's proxy, a name for messages and a hint
 * for proxy failures. ParseProxyKind is the one reading of the kind text used by both ProxyAddress
 * and ApplyProxy, so an unknown kind that ApplyProxy rejects is still named by ProxyAddress as
 * written. ApplyProxy has to run before the connections that should use the proxy are opened, and
 * ProxyFailureHint takes a reason code the library returned together with the name from
 * ProxyAddress.
 */
#include "engine/proxy_setting.h"

#include <strings.h>

#include "config/ini_data.h"
#include "lv.h"

namespace corvane {

bool ParseProxyKind(const std::string& text, ProxyKind* kind) {
  // An empty kind counts as none, so an unset setting means a direct connection; strcasecmp lets
  // "HTTP" or "Socks5" match as well.
  if (text.empty() || strcasecmp(text.c_str(), "none") == 0) {
    *kind = ProxyKind::kNone;
  } else if (strcasecmp(text.c_str(), "http") == 0) {
    *kind = ProxyKind::kHttp;
  } else if (strcasecmp(text.c_str(), "socks5") == 0) {
    *kind = ProxyKind::kSocks5;
  } else {
    // On false *kind is left untouched.
    return false;
  }
  return true;
}

std::string ProxyAddress(const CIniData& ini) {
  ProxyKind kind = ProxyKind::kNone;
  const std::string where = ini.proxyHost.Get() + ":" + std::to_string(ini.proxyPort.Get());
  if (!ParseProxyKind(ini.proxyKind.Get(), &kind)) return ini.proxyKind.Get() + "://" + where;
  if (kind == ProxyKind::kNone) return "";
  return (kind == ProxyKind::kSocks5 ? "socks5://" : "http://") + where;
}

int ApplyProxy(const CIniData& ini) {
  ProxyKind kind = ProxyKind::kNone;
  if (!ParseProxyKind(ini.proxyKind.Get(), &kind)) return LV_RC_INVALID_ARGUMENT;
  if (kind == ProxyKind::kNone) return lv_proxy_set(nullptr, 0);
  // An empty host would switch the proxy off: a bot that was told to use
  // one must not quietly connect directly.
  if (ini.proxyHost.Get().empty()) return LV_RC_INVALID_ARGUMENT;
  const std::string host = (kind == ProxyKind::kSocks5 ? "socks5://" : "http://") + ini.proxyHost.Get();
  lv_proxy_set_login(ini.proxyUser.Get().c_str(), ini.ProxyPassword().c_str());
  return lv_proxy_set(host.c_str(), ini.proxyPort.Get());
}

std::string ProxyFailureHint(int reason, const std::string& proxy) {
  const std::string settings = " (Proxy on the Login page).";
  switch (reason) {
    case LV_RC_INVALID_ARGUMENT:
      return "The proxy settings are incomplete: the kind must be none, http or socks5, and a proxy "
             "needs a host and a port from 1 to 65535" + settings;
    case LV_RC_CANT_RESOLVE_PROXY_HOST:
      return "The host name of the proxy " + proxy + " is unknown: check the proxy host" + settings;
    case LV_RC_NO_PROXY_HOST_AVAILABLE:
      return "Nothing accepts connections at the proxy " + proxy + ": check its host and port, and that it runs" +
             settings;
    case LV_RC_PROXY_AUTHENTICATION_REQUIRED:
      return "The proxy " + proxy + " asks for a login: set the proxy user and password" + settings;
    case LV_RC_PROXY_AUTHENTICATION_FAILED:
      return "The proxy " + proxy + " refused the login: check the proxy user and password (or " +
             CIniData::kProxyPasswordVariable + " where it is set).";
    case LV_RC_PROXY_REFUSED_CONNECTION:
      return "The proxy " + proxy +
             " would not connect to the universe: it may not allow that host or port, or cannot reach it.";
    case LV_RC_INVALID_PROXY_RESPONSE:
    // Both codes concern what came back from the proxy, so they share one hint.
    case LV_RC_PROXY_RESPONSE_TOO_LARGE:
      return "What answers at " + proxy + " does not speak the proxy's protocol: check the proxy kind and port" +
             settings;
    case LV_RC_PROXY_CONNECTION_CLOSED:
      return "The proxy " + proxy + " closed the connection while it was being set up: check the proxy kind" +
             settings;
    default: return "";
  }
}

}  // namespace corvane
