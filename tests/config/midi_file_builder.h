// Builds Standard MIDI Files for tests: tracks of tempo changes and notes
// with their delta times, in any format and division.
#pragma once

#include <cstdint>
#include <vector>

namespace midi_test {

using Bytes = std::vector<std::uint8_t>;

inline void Be(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void Vlq(Bytes& out, std::uint32_t value) {
  Bytes groups{static_cast<std::uint8_t>(value & 0x7f)};
  while (value >>= 7) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7f)));
  out.insert(out.end(), groups.begin(), groups.end());
}

// One track's events, written with delta times.
struct Track {
  Bytes events;
  Track& Tempo(std::uint32_t delta, std::uint32_t microPerQuarter) {
    Vlq(events, delta);
    events.insert(events.end(), {0xff, 0x51, 0x03});
    Be(events, microPerQuarter, 3);
    return *this;
  }
  Track& Note(std::uint32_t delta, std::uint32_t length) {
    Vlq(events, delta);
    events.insert(events.end(), {0x90, 60, 100});
    Vlq(events, length);
    events.insert(events.end(), {60, 0});  // running status: note on, velocity 0
    return *this;
  }
  Track& End(std::uint32_t delta) {
    Vlq(events, delta);
    events.insert(events.end(), {0xff, 0x2f, 0x00});
    return *this;
  }
};

inline Bytes File(int format, std::uint16_t division, const std::vector<Track>& tracks) {
  Bytes out{'M', 'T', 'h', 'd'};
  Be(out, 6, 4);
  Be(out, format, 2);
  Be(out, static_cast<std::uint32_t>(tracks.size()), 2);
  Be(out, division, 2);
  for (const auto& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be(out, static_cast<std::uint32_t>(t.events.size()), 4);
    out.insert(out.end(), t.events.begin(), t.events.end());
  }
  return out;
}

}  // namespace midi_test
