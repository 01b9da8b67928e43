#include "config/midi_file_length.h"

#include <algorithm>
#include <vector>

namespace corvane {
namespace {

// Tempo before the first tempo event: 120 beats per minute.
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
// More tracks than this is not music but an attack on the reader's memory.
constexpr std::size_t kMaxTracks = 4096;
// Times beyond this many ticks are refused rather than overflowed.
constexpr std::uint64_t kMaxTicks = std::uint64_t{1} << 40;
// Nor is a file longer than a year music for a rotation.
constexpr long double kMaxMicroseconds = 366.0L * 24 * 3600 * 1e6L;

struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;

  std::size_t Left() const { return static_cast<std::size_t>(end - p); }
  bool Byte(std::uint8_t& out) {
    if (p == end) return false;
    out = *p++;
    return true;
  }
  bool Be(int bytes, std::uint32_t& out) {
    if (Left() < static_cast<std::size_t>(bytes)) return false;
    out = 0;
    for (int i = 0; i < bytes; ++i) out = (out << 8) | *p++;
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits each.
  bool Vlq(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!Byte(b)) return false;
      out = (out << 7) | (b & 0x7f);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(std::size_t n) {
    if (Left() < n) return false;
    p += n;
    return true;
  }
};

struct TrackScan {
  std::uint64_t endTick = 0;
  // Tempo changes of this track: tick -> microseconds per quarter note.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> tempos;
};

// Walks one track's events; false with `error` on a broken track.
bool ScanTrack(Reader r, TrackScan& scan, std::string& error) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (r.Left() > 0) {
    std::uint32_t delta;
    if (!r.Vlq(delta)) {
      error = "broken event time";
      return false;
    }
    tick += delta;
    if (tick > kMaxTicks) {
      error = "track too long";
      return false;
    }
    std::uint8_t status;
    if (!r.Byte(status)) {
      error = "truncated event";
      return false;
    }
    if (status == 0xff) {
      std::uint8_t type;
      std::uint32_t length;
      if (!r.Byte(type) || !r.Vlq(length) || r.Left() < length) {
        error = "truncated meta event";
        return false;
      }
      if (type == 0x51 && length == 3) {
        std::uint32_t tempo = (std::uint32_t{r.p[0]} << 16) | (std::uint32_t{r.p[1]} << 8) | r.p[2];
        scan.tempos.emplace_back(tick, std::max<std::uint32_t>(tempo, 1));
      }
      r.Skip(length);
      if (type == 0x2f) break;  // end of track
      continue;
    }
    if (status == 0xf0 || status == 0xf7) {
      std::uint32_t length;
      if (!r.Vlq(length) || !r.Skip(length)) {
        error = "truncated system exclusive event";
        return false;
      }
      running = 0;
      continue;
    }
    int dataBytes;
    if (status & 0x80) {
      if (status >= 0xf0) {
        error = "unexpected system message";
        return false;
      }
      running = status;
    } else {
      if (running == 0) {
        error = "data byte without status";
        return false;
      }
      --r.p;  // running status: this byte is the first data byte
    }
    std::uint8_t kind = running & 0xf0;
    dataBytes = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
    if (!r.Skip(static_cast<std::size_t>(dataBytes))) {
      error = "truncated channel event";
      return false;
    }
  }
  scan.endTick = tick;
  return true;
}

// Microseconds of `ticks` under a tempo map sorted by tick.
long double TicksToMicroseconds(std::uint64_t ticks, std::uint32_t ticksPerQuarter,
                                  const std::vector<std::pair<std::uint64_t, std::uint32_t>>& tempos) {
  long double micro = 0;
  std::uint64_t at = 0;
  std::uint32_t tempo = kDefaultTempo;
  for (const auto& [tick, next] : tempos) {
    if (tick >= ticks) break;
    micro += static_cast<long double>(tick - at) * tempo / ticksPerQuarter;
    at = tick;
    tempo = next;
  }
  micro += static_cast<long double>(ticks - at) * tempo / ticksPerQuarter;
  return micro;
}

}  // namespace

MidiLength MidiFileLength(const std::uint8_t* data, std::size_t size) {
  MidiLength result;
  Reader r{data, data + size};
  std::uint32_t magic, headerLength, format, tracks, division;
  if (!r.Be(4, magic) || magic != 0x4d546864 /* "MThd" */ || !r.Be(4, headerLength) ||
      headerLength < 6 || !r.Be(2, format) || !r.Be(2, tracks) || !r.Be(2, division)) {
    result.error = "not a Standard MIDI File";
    return result;
  }
  if (!r.Skip(headerLength - 6)) {
    result.error = "truncated header";
    return result;
  }
  if (format > 2) {
    result.error = "unknown MIDI file format";
    return result;
  }
  if (division == 0) {
    result.error = "invalid time division";
    return result;
  }
  if (tracks == 0 || tracks > kMaxTracks) {
    result.error = "invalid number of tracks";
    return result;
  }

  std::vector<TrackScan> scans;
  while (scans.size() < tracks) {
    std::uint32_t type, length;
    if (!r.Be(4, type) || !r.Be(4, length) || r.Left() < length) {
      result.error = "truncated track";
      return result;
    }
    Reader chunk{r.p, r.p + length};
    r.Skip(length);
    if (type != 0x4d54726b /* "MTrk" */) continue;  // unknown chunks are skipped
    TrackScan scan;
    if (!ScanTrack(chunk, scan, result.error)) return result;
    scans.push_back(std::move(scan));
  }

  long double micro = 0;
  if (division & 0x8000) {
    // SMPTE: frames per second in the high byte (negative), ticks per frame
    // in the low byte; tempo events do not change the time.
    int fps = -static_cast<std::int8_t>(division >> 8);
    std::uint32_t ticksPerFrame = division & 0xff;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
      result.error = "invalid time division";
      return result;
    }
    long double framesPerSecond = fps == 29 ? 29.97L : fps;
    auto toMicro = [&](std::uint64_t ticks) {
      return ticks * 1e6L / (framesPerSecond * ticksPerFrame);
    };
    if (format == 2) {
      for (const auto& s : scans) micro += toMicro(s.endTick);
    } else {
      std::uint64_t end = 0;
      for (const auto& s : scans) end = std::max(end, s.endTick);
      micro = toMicro(end);
    }
  } else if (format == 2) {
    // Independent sequences play one after another, each with its own tempo
    // (a track's events come in tick order).
    for (const auto& s : scans) micro += TicksToMicroseconds(s.endTick, division, s.tempos);
  } else {
    // One time line: every track's tempo events make one map.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tempos;
    std::uint64_t end = 0;
    for (const auto& s : scans) {
      tempos.insert(tempos.end(), s.tempos.begin(), s.tempos.end());
      end = std::max(end, s.endTick);
    }
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    micro = TicksToMicroseconds(end, division, tempos);
  }
  if (micro > kMaxMicroseconds) {
    result.error = "file plays too long";
    return result;
  }
  result.ok = true;
  result.milliseconds = static_cast<std::int64_t>(micro / 1000);
  return result;
}

}  // namespace corvane
