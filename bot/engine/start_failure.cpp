/*
 * Turns a failed create or login into a sentence for the owner. UniverseAddress gives the host and
 * port the library actually contacts. StartFailureHint maps the library's reason code to a likely
 * cause, naming that address and, for causes tied to the citizen, the citizen number.
 */
#include "engine/start_failure.h"

#include "lv.h"

namespace corvane {

std::string UniverseAddress(const std::string& host, int port) {
  // A port of 0 or 70000 falls back to LV_DEFAULT_PORT, and an empty host falls back to
  // LV_DEFAULT_UNIVERSE_HOST, so the message names the place the library actually tried.
  if (port < 1 || port > 65535) port = LV_DEFAULT_PORT;
  return (host.empty() ? std::string(LV_DEFAULT_UNIVERSE_HOST) : host) + ":" + std::to_string(port);
}

std::string StartFailureHint(StartStep step, int reason, const std::string& address,
                             std::int32_t citizen) {
  const std::string at = "the universe at " + address;
  // Added to the hints whose fix lies in the universe address, to point the owner at the field
  // that holds it.
  const std::string settings = " (Universe on the Login page).";
  switch (reason) {
    case LV_RC_CANT_RESOLVE_UNIVERSE_HOST:
      return "The host name of " + address + " is unknown: check the universe address" + settings;
    case LV_RC_UNABLE_TO_CONNECT:
    case LV_RC_UNABLE_TO_CONTACT_UNIVERSE:
    case LV_RC_NO_CONNECTION:
      return "Nothing accepts connections at " + address +
             ": check the universe address and port, and that the universe server runs" +
             settings;
    case LV_RC_TIMEOUT:
      // A timeout while creating means something accepted the connection but did not answer, which
      // points to a wrong address. During login the server was already reached, so the hint is to
      // try again later.
      return step == StartStep::kCreate
                 ? "Something at " + address +
                       " accepted the connection but did not answer within 10 seconds: check "
                       "that the address and port are those of a universe server" +
                       settings
                 : "The login got no answer from " + at +
                       " within 10 seconds: the universe is busy or the connection is slow; "
                       "try again later.";
    case LV_RC_CONNECTION_LOST:
    case LV_RC_RECEIVE_FAILED:
    case LV_RC_SEND_FAILED:
    case LV_RC_PROTOCOL_ERROR:
      return "The connection to " + at +
             " broke off: check that the address and port are those of a universe server" +
             settings;
    // The codes from here on concern the citizen and name its number; the connection codes above
    // leave it out.
    case LV_RC_NO_SUCH_CITIZEN:
      return "The universe at " + address + " has no citizen number " + std::to_string(citizen) +
             ": check the Login ID on the Login page.";
    case LV_RC_INVALID_PASSWORD:
    case LV_RC_PASSWORD_WRONG:
    case LV_RC_PRIVILEGE_PASSWORD_IS_TOO_SHORT:
    case LV_RC_ACT_PASSWORD_TOO_LONG:
      return "The universe at " + address + " refused the privilege password of citizen " +
             std::to_string(citizen) +
             ": check the Login PW on the Login page (or CORVANE_PRIVPW where it is set).";
    case LV_RC_IDENTITY_ALREADY_IN_USE:
      return "A bot of citizen " + std::to_string(citizen) + " with this name is already in " + at +
             ": stop it or choose another Name on the Login page.";
    case LV_RC_BOT_LIMIT_EXCEEDED:
      return "Citizen " + std::to_string(citizen) + " runs as many bots as " + at +
             " allows: stop one of them first.";
    case LV_RC_CITIZENSHIP_EXPIRED:
    case LV_RC_CITIZEN_DISABLED:
      return "The citizenship of " + std::to_string(citizen) + " is not active in " + at + ".";
    case LV_RC_TOO_MANY_USERS:
      return "The universe at " + address + " is full: try again later.";
    case LV_RC_INVALID_BUILD:
    case LV_RC_VERSION_MISMATCH:
    case LV_RC_MUST_UPGRADE:
    case LV_RC_OLD_UNIVERSE:
      return "The universe at " + address + " does not accept this program's build.";
    // Codes not listed fall back by step: at creation the address is blamed, at login the Login ID
    // and password.
    default:
      return step == StartStep::kCreate
                 ? "Could not connect to " + at + ": check the universe address" + settings
                 : "The universe at " + address +
                       " refused the login: check the Login ID and Login PW on the Login page.";
  }
}

}  // namespace corvane
