#include "wire/frame_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <climits>
#include <memory>

namespace lv {

namespace {

constexpr int kLevels = 10;  // 0 to 9, what both implementations take

bool ValidLevel(int level) { return level >= 0 && level < kLevels; }

// ---- libdeflate

struct CompressorFree {
  void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// Each level's compressor is made on its first use: a thread that only ever
// sends single packets never sets up the batch one, and the other way round.
libdeflate_compressor *ThreadCompressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressors[kLevels];
  auto &slot = compressors[level];
  if (!slot) slot.reset(libdeflate_alloc_compressor(level));
  return slot.get();
}

libdeflate_decompressor *ThreadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor;
  if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
  return decompressor.get();
}

size_t CompressLibdeflate(int level, const uint8_t *source, size_t length, uint8_t *dest, size_t capacity) {
  libdeflate_compressor *compressor = ThreadCompressor(level);
  if (!compressor) return 0;
  return libdeflate_zlib_compress(compressor, source, length, dest, capacity);
}

LVInflateResult InflateLibdeflate(const uint8_t *in, size_t length, uint8_t *dest, size_t capacity,
                                  size_t *produced) {
  libdeflate_decompressor *decompressor = ThreadDecompressor();
  if (!decompressor) return LVInflateResult::kCorrupt;
  size_t out = 0;
  // With the actual length asked for, a stream shorter than the buffer is
  // fine, and bytes after the stream's checksum are left unread (as zlib does).
  switch (libdeflate_zlib_decompress_ex(decompressor, in, length, dest, capacity, nullptr, &out)) {
    case LIBDEFLATE_SUCCESS:
      *produced = out;
      return LVInflateResult::kDone;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return LVInflateResult::kNoSpace;
    default:
      return LVInflateResult::kCorrupt;
  }
}

// ---- zlib

// compress2 with a deflate state kept per thread and level: setting one up
// costs more than compressing a small packet. The output is the same byte for
// byte.
class ZlibDeflater {
 public:
  explicit ZlibDeflater(int level) { ready_ = deflateInit(&stream_, level) == Z_OK; }
  ~ZlibDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  ZlibDeflater(const ZlibDeflater &) = delete;
  ZlibDeflater &operator=(const ZlibDeflater &) = delete;

  size_t Compress(const uint8_t *source, size_t length, uint8_t *dest, size_t capacity) {
    if (!ready_ || length > UINT_MAX || deflateReset(&stream_) != Z_OK) return 0;
    stream_.next_in = const_cast<Bytef *>(source);
    stream_.avail_in = static_cast<uInt>(length);
    stream_.next_out = dest;
    stream_.avail_out = static_cast<uInt>(capacity > UINT_MAX ? UINT_MAX : capacity);
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return 0;  // did not fit, or failed
    return stream_.total_out;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

class ZlibInflater {
 public:
  ZlibInflater() { ready_ = inflateInit(&stream_) == Z_OK; }
  ~ZlibInflater() {
    if (ready_) inflateEnd(&stream_);
  }
  ZlibInflater(const ZlibInflater &) = delete;
  ZlibInflater &operator=(const ZlibInflater &) = delete;

  LVInflateResult Inflate(const uint8_t *in, size_t length, uint8_t *dest, size_t capacity, size_t *produced) {
    if (!ready_ || length > UINT_MAX || capacity > UINT_MAX || inflateReset(&stream_) != Z_OK)
      return LVInflateResult::kCorrupt;
    stream_.next_in = const_cast<Bytef *>(in);
    stream_.avail_in = static_cast<uInt>(length);
    stream_.next_out = dest;
    stream_.avail_out = static_cast<uInt>(capacity);
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      *produced = capacity - stream_.avail_out;
      return LVInflateResult::kDone;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return LVInflateResult::kCorrupt;  // bad data, or a preset dictionary
    if (stream_.avail_out != 0) return LVInflateResult::kCorrupt;           // input ended before the stream did
    return LVInflateResult::kNoSpace;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

size_t CompressZlib(int level, const uint8_t *source, size_t length, uint8_t *dest, size_t capacity) {
  thread_local std::unique_ptr<ZlibDeflater> deflaters[kLevels];
  auto &slot = deflaters[level];
  if (!slot) slot = std::make_unique<ZlibDeflater>(level);
  return slot->Compress(source, length, dest, capacity);
}

LVInflateResult InflateZlib(const uint8_t *in, size_t length, uint8_t *dest, size_t capacity, size_t *produced) {
  thread_local ZlibInflater inflater;
  return inflater.Inflate(in, length, dest, capacity, produced);
}

}  // namespace

size_t CompressFrame(LVFrameCodec codec, int level, const uint8_t *source, size_t length, uint8_t *dest,
                     size_t capacity) {
  if (!ValidLevel(level)) return 0;
  return codec == LVFrameCodec::kZlib ? CompressZlib(level, source, length, dest, capacity)
                                      : CompressLibdeflate(level, source, length, dest, capacity);
}

LVInflateResult InflateFrame(LVFrameCodec codec, const uint8_t *in, size_t length, uint8_t *dest, size_t capacity,
                             size_t *produced) {
  return codec == LVFrameCodec::kZlib ? InflateZlib(in, length, dest, capacity, produced)
                                      : InflateLibdeflate(in, length, dest, capacity, produced);
}

}  // namespace lv
