// The answer of the "Misc/status" action, one text per reply.
//
// Every text is final: names, error lines and midi names are inserted as
// they are, so the caller sends them without formatting them again (a
// visitor's name may well contain "%s").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// "<name>: I am in operation for <duration>. <n> people were ejected. Last
// error is <line>"; an empty last error line reads "none".
std::string StatusOperationText(std::string_view speaker, std::int64_t secondsRunning,
                                std::int32_t ejections, std::string_view lastErrorLine);

// Midi state 1.
std::string StatusMidiWaitingText();

// Midi state 2: "Midi is on: Current midi: <file>".
std::string StatusMidiOnText(std::string_view currentMidi);

struct StatusValues {
  std::string_view speaker;        // %a of the action
  std::int64_t secondsRunning = 0; // since the last successful login
  std::int32_t ejections = 0;
  std::string_view lastErrorLine;  // empty when nothing was logged
  int midiState = 0;               // 0 off, 1 waiting for the query, 2 on
  std::string_view currentMidi;
};

// The whole reply in sending order: the operation text, then the midi text
// when the midi state has one.
std::vector<std::string> StatusReplyTexts(const StatusValues &values);

}  // namespace corvane
