/*
 * Builds the status reply for the status action from plain appends, so speaker names, error lines
 * and midi names pass through untouched; StatusReplyTexts picks which texts to return from the
 * midi state.
 */
#include "config/status_text.h"

#include "config/duration_text.h"

namespace corvane {

std::string StatusOperationText(std::string_view speaker, std::int64_t secondsRunning,
                                std::int32_t ejections, std::string_view lastErrorLine) {
  // Built piece by piece: none of the inserted texts is ever a format.
  std::string text(speaker);
  text += ": I am in operation for ";
  text += DurationText(secondsRunning);
  text += ". ";
  text += std::to_string(ejections);
  text += " people were ejected. Last error is <";
  if (lastErrorLine.empty())
    text += "none";
  else
    text += lastErrorLine;
  text += '>';
  return text;
}

std::string StatusMidiWaitingText() { return "Midi mode: waiting for property query "; }

std::string StatusMidiOnText(std::string_view currentMidi) {
  std::string text = "Midi is on: Current midi: ";
  text += currentMidi;
  return text;
}

std::vector<std::string> StatusReplyTexts(const StatusValues &values) {
  std::vector<std::string> texts;
  texts.push_back(StatusOperationText(values.speaker, values.secondsRunning, values.ejections,
                                      values.lastErrorLine));
  if (values.midiState == 1) texts.push_back(StatusMidiWaitingText());
  if (values.midiState == 2) texts.push_back(StatusMidiOnText(values.currentMidi));
  return texts;
}

}  // namespace corvane
