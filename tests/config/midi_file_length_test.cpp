/*
 * Tests MidiFileLength, which measures how long a Standard MIDI File plays from a byte buffer and
 * returns ok with milliseconds or an error text. Valid files are built with midi_file_builder, and
 * each expected length follows from its tempo and division. Broken files and every cut-short
 * prefix of a good file must be refused.
 */
#include "config/midi_file_length.h"

#include "config/midi_file_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace midi_test;

corvane::MidiLength Length(const Bytes& b) { return corvane::MidiFileLength(b.data(), b.size()); }

struct LengthCase {
  const char* name;
  Bytes file;
  std::int64_t milliseconds;
};

// 480 ticks per quarter note at the default 120 beats per minute: 960 ticks a second.
TEST(MidiFileLength, FollowsTempoChangesAndBothDivisionKinds) {
  // Worked values: 91200 ticks / 960 = 95 s. A tempo of 250000 us gives 1920 ticks a second, so
  // 4800 ticks is 2.5 s. Format 2 adds 1 s plus 1 s. For SMPTE the rate times ticks per frame
  // gives ticks a second: 25*40 = 1000 with the tempo ignored, and 29.97*100 = 2997. Finally
  // 959/960 s is 998.96 ms, cut to 998.
  const std::vector<LengthCase> cases = {
      {"95 s at the default tempo", File(0, 480, {Track().Note(0, 91200).End(0)}), 95000},
      {"a tempo change halfway",  // 0.5 s at 120 bpm, then 960 ticks at 60 bpm (2 s)
       File(0, 480, {Track().Tempo(0, 500000).Tempo(480, 1000000).End(960)}), 2500},
      {"the tempo map of track 0 rules track 1",
       File(1, 480, {Track().Tempo(0, 250000).End(0), Track().Note(0, 4800).End(0)}), 2500},
      {"the longest track sets the length",
       File(1, 96, {Track().End(96), Track().Note(0, 96 * 10).End(0)}), 5000},
      {"sequences of format 2 play one after another",
       File(2, 480, {Track().Note(0, 960).End(0), Track().Tempo(0, 1000000).Note(0, 480).End(0)}),
       2000},
      {"SMPTE 25 fps, 40 ticks a frame", File(0, 0xE728, {Track().Tempo(0, 1).Note(0, 3000).End(0)}),
       3000},
      {"SMPTE 29.97 fps, 100 ticks a frame", File(0, 0xE364, {Track().Note(0, 29970).End(0)}), 10000},
      {"shorter than a second", File(0, 480, {Track().Note(0, 959).End(0)}), 998},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Length(c.file);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.milliseconds, c.milliseconds);
  }
}

TEST(MidiFileLength, RefusesBrokenAndHostileFiles) {
  Bytes good = File(0, 480, {Track().Note(0, 960).End(0)});
  Bytes hugeHeader = good;
  hugeHeader[4] = 0x7f;  // header length of about 2 GB
  Bytes manyTracks = File(1, 480, {Track().End(0)});
  manyTracks[10] = 0xff;
  manyTracks[11] = 0xff;  // 65535 tracks announced, one present
  // Byte 21 is the low byte of the first track length, which follows the 14-byte header and
  // "MTrk". The appended 0x81 0x81 0x81 0x81 0x01 is a five-byte delta time, longer than the four
  // bytes a variable-length quantity may use.
  Bytes longVlq = File(0, 480, {Track()});
  longVlq.insert(longVlq.end() - 0, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1});
  longVlq[21] = 8;  // the track length covers the bytes appended
  Bytes metaPastTrack = File(0, 480, {Track()});
  // The meta event claims 0x7f bytes of data, but the track holds one.
  metaPastTrack.insert(metaPastTrack.end(), {0x00, 0xff, 0x01, 0x7f, 'x'});
  metaPastTrack[21] = 5;
  Bytes dataWithoutStatus = File(0, 480, {Track()});
  // 0x40 arrives before any status byte, so there is no running status to apply.
  dataWithoutStatus.insert(dataWithoutStatus.end(), {0x00, 0x40, 0x40});
  dataWithoutStatus[21] = 3;

  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"not midi", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"header cut", Bytes(good.begin(), good.begin() + 10)},
      {"huge header length", hugeHeader},
      {"more tracks announced than present", manyTracks},
      {"time of five bytes", longVlq},
      {"meta event past its track", metaPastTrack},
      {"data byte without status", dataWithoutStatus},
      {"zero division", File(0, 0, {Track().End(0)})},
      {"unknown SMPTE rate", File(0, 0xE028, {Track().End(0)})},
      {"format 3", File(3, 480, {Track().End(0)})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto result = Length(bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
  }
}

// Every prefix of a file is either refused or measured, never read past.
TEST(MidiFileLength, EveryTruncationIsRefusedCleanly) {
  Bytes good = File(1, 480, {Track().Tempo(0, 400000).End(0), Track().Note(0, 960).Note(10, 20).End(0)});
  ASSERT_TRUE(Length(good).ok);
  // Every shorter prefix must fail, even one ending cleanly after the first track, since the
  // header announces two.
  for (std::size_t size = 0; size < good.size(); ++size) {
    Bytes cut(good.begin(), good.begin() + size);
    EXPECT_FALSE(Length(cut).ok) << size;
  }
}

}  // namespace
