// Any bytes as a downloaded midi file: the reader refuses or measures them
// without reading past the end, overflowing or running away.
#include <cstddef>
#include <cstdint>

#include "config/midi_file_length.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto result = corvane::MidiFileLength(data, size);
  if (result.ok && result.milliseconds < 0) __builtin_trap();
  return 0;
}
