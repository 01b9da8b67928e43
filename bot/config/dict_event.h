// The events a dictionary entry answers, by their stored numbers.
#pragma once

namespace corvane {

enum DictEvent : int {
  kEventPhrase = 0,
  kEventAvatarClick = 1,
  kEventMidiClick = 2,
  kEventArrival = 3,
  kEventDeparture = 4,
  kEventObjectClick = 5,
  kEventNextMidi = 6,
  kEventSequence = 7,
  kEventVrt = 8,
  kEventTimer = 9,
  kEventObjectSelect = 10,
};

}  // namespace corvane
