// The playing time of a Standard MIDI File, read from its bytes alone: the
// midi timing dialog downloads each file of the midi list and stores this
// length. The reader trusts nothing in the file: every length and count is
// checked against the bytes that are there, and a file that ends early or
// breaks the format is refused with a reason instead of guessed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

struct MidiLength {
  bool ok = false;
  // The time from the first event to the last end of a track, following
  // every tempo change (ticks per quarter note) or the SMPTE frame rate.
  std::int64_t milliseconds = 0;
  // Why the file was refused; empty when ok.
  std::string error;
};

MidiLength MidiFileLength(const std::uint8_t* data, std::size_t size);

}  // namespace corvane
