// The payload of a compressed frame: one whole zlib-format stream (2-byte
// header, deflate data, adler32 of the inflated bytes), written and read in
// one call. Two implementations of the same format: libdeflate, the one
// connections use, and zlib, kept so both can be measured in one run and so
// tests can show that either side reads what the other writes.
//
// Compressor and decompressor states are made per thread on first use and
// freed when the thread ends; calls never share a state across threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv {

enum class LVFrameCodec {
  kLibdeflate,
  kZlib,
};

inline constexpr LVFrameCodec kDefaultFrameCodec = LVFrameCodec::kLibdeflate;

// Compresses `length` bytes at `level` (0 to 9) into at most `capacity` bytes
// at `dest`. The compressed length, or 0 when it does not fit or fails.
size_t CompressFrame(LVFrameCodec codec, int level, const uint8_t *source, size_t length, uint8_t *dest,
                     size_t capacity);

enum class LVInflateResult {
  kDone,     // the whole stream inflated; bytes after its end are ignored
  kNoSpace,  // the stream inflates to more than the capacity given
  kCorrupt,  // bad header, data or checksum, or the input ends before the stream
};

// Inflates one stream from `in` into `dest`. On kDone, *produced is the
// inflated length; the contents of `dest` are undefined otherwise.
LVInflateResult InflateFrame(LVFrameCodec codec, const uint8_t *in, size_t length, uint8_t *dest, size_t capacity,
                             size_t *produced);

}  // namespace lv
