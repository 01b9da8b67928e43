// Trying one event offline (`corvane --try`): what the keeper and the
// dictionary of the loaded settings make of a line said, whispered, an
// arrival or a departure, without a world. The engine's own keeper checks,
// dictionary matching and placeholder expansion decide; the actions of the
// chosen entry are described, each with its fields expanded, and what an
// action would send to the world is printed instead of sent.
//
// The robot must not be started: nothing reaches a world, but the keeper
// counts its decisions and remembered data changes in memory, so the
// caller gives it settings it may throw away.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class CRobot;

struct CTryEvent {
  enum class Kind { kPhrase, kWhisper, kArrival, kDeparture };
  Kind kind = Kind::kPhrase;
  std::string line;  // what was said (phrase, whisper)
  std::string name;  // who said it, arrived or left
};

// The event kind of "phrase", "whisper", "arrival" or "departure".
bool ParseTryKind(const std::string& text, CTryEvent::Kind& kind);

// The report, one line each.
std::vector<std::string> TryEvent(CRobot& robot, const CTryEvent& event);

}  // namespace corvane
