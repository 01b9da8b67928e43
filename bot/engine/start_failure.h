// What an owner should check when the bot cannot get into its universe: the
// address it tried and the likely cause, as the lines that follow the error
// log's "Unable to create bot instance" or "Unable to login" message.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

enum class StartStep { kCreate, kLogin };

// "host:port" as the library reaches it: an empty host is the library's
// default universe and a port outside 1 to 65535 its default port.
std::string UniverseAddress(const std::string& host, int port);

// The likely cause of `reason` at `step` and what to check, naming the
// universe address (and, for a refused login, the citizen number).
std::string StartFailureHint(StartStep step, int reason, const std::string& address,
                             std::int32_t citizen);

}  // namespace corvane
