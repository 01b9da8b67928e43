#include "wire/protocol.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lv.h"
#include "wire/frame_codec.h"

namespace lv {

bool IsCompressionExempt(uint16_t type) {
  return type == 94 || type == 101 || type == 128 || type == 129 || type == 192;
}

namespace {
constexpr size_t kCompressSlack = 512;

// Serializing and compressing finish within one Send, so one pair of
// largest-packet buffers per thread serves every connection.
struct SendScratch {
  std::unique_ptr<uint8_t[]> packet{new uint8_t[kMaxPacketSize]};
  std::unique_ptr<uint8_t[]> compressed{new uint8_t[kMaxPacketSize + kCompressSlack + kLongHeaderSize]};
};
SendScratch &ThreadSendScratch() {
  thread_local SendScratch scratch;
  return scratch;
}

constexpr int kSingleLevel = 9;  // one packet alone
constexpr int kBatchLevel = 1;   // batches (a server's fan-out): speed first

// What a receiver allocates to inflate a compressed frame of this total
// length; a frame we send must not inflate beyond it.
size_t InflateCapacity(size_t frame_length) {
  const size_t capacity = (17u * frame_length) / 1024u * 1024u + kDecompressSmallBuffer;
  return capacity > kMaxPacketSize ? kMaxPacketSize : capacity;
}
}  // namespace

CLVProtocol::CLVProtocol(LVRole role) : role_(role) { Reset(); }

CLVProtocol::~CLVProtocol() = default;

void CLVProtocol::Reset() {
  send_cipher_.Reset();
  recv_cipher_.Reset();
  recv_start_ = recv_len_ = 0;
  recv_buf_.reset();
  recv_cap_ = 0;
  decrypted_mark_ = 0;
  decomp_.reset();
  decomp_capacity_ = decomp_len_ = decomp_pos_ = frame_len_ = 0;
  pending_ = false;
  out_.clear();
  out_start_ = 0;
  highest_version_ = 1;
  last_aux_ = 0;
  error_ = false;
  key_reason_ = 0;
  if (!fixed_key_) own_key_ = CLVRsaKey();
}

void CLVProtocol::SetOwnKey(const CLVRsaKey &key) {
  own_key_ = key;
  fixed_key_ = key.valid();
}

void CLVProtocol::Log(const char *format, ...) {
  if (!log_) return;
  char line[1400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  log_(line);
}

// ---------------------------------------------------------------------------
// Receiving

uint8_t *CLVProtocol::ReceiveSpace(size_t count) {
  if (recv_cap_ - recv_len_ < count) {
    // Move what is held to the front, then grow if that is not enough.
    if (recv_start_ > 0) {
      const size_t held = recv_len_ - recv_start_;
      if (held) std::memmove(recv_buf_.get(), recv_buf_.get() + recv_start_, held);
      recv_start_ = 0;
      recv_len_ = held;
    }
    if (recv_cap_ - recv_len_ < count) {
      const size_t capacity = std::max({recv_cap_ * 2, recv_len_ + count, size_t{4096}});
      std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
      if (recv_len_) std::memcpy(grown.get(), recv_buf_.get(), recv_len_);
      recv_buf_ = std::move(grown);
      recv_cap_ = capacity;
    }
  }
  return recv_buf_.get() + recv_len_;
}

void CLVProtocol::CommitReceived(size_t count) {
  recv_len_ = std::min(recv_len_ + count, recv_cap_);
}

void CLVProtocol::Feed(const void *bytes, size_t count) {
  if (count == 0 || !bytes) return;
  uint8_t *space = ReceiveSpace(count);
  std::memcpy(space, bytes, count);
  CommitReceived(count);
}

void CLVProtocol::RemoveFromBuffer(size_t count) {
  const size_t held = recv_len_ - recv_start_;
  if (count > held) count = held;
  recv_start_ += count;
  decrypted_mark_ = count >= decrypted_mark_ ? 0 : decrypted_mark_ - count;
  if (recv_start_ == recv_len_) {
    recv_start_ = recv_len_ = 0;
    // Drained: give the memory back; the next bytes allocate what they need.
    if (!pending_) {
      recv_buf_.reset();
      recv_cap_ = 0;
    }
  }
}

bool CLVProtocol::Decipher() {
  if (!recv_cipher_.enabled()) return true;  // the mark stays where it is (0)
  const size_t held = recv_len_ - recv_start_;
  // The bytes of a compressed frame whose packets are being delivered were
  // taken already; they are never deciphered (again).
  size_t from = decrypted_mark_;
  if (pending_ && frame_len_ > from) from = frame_len_;
  if (from < held) {
    if (!recv_cipher_.Apply(recv_buf_.get() + recv_start_ + from, held - from)) return false;
  }
  decrypted_mark_ = held;
  return true;
}

LVRecv CLVProtocol::ProtocolError() {
  error_ = true;
  Log("Protocol error UNSERIALIZE  m_recvBufLen=%d isSet=%d", static_cast<int>(recv_len_ - recv_start_),
      recv_cipher_.enabled() ? 1 : 0);
  recv_start_ = recv_len_ = 0;
  decrypted_mark_ = 0;
  pending_ = false;
  frame_len_ = decomp_len_ = decomp_pos_ = 0;
  return LVRecv::kError;
}

void CLVProtocol::Delivered(const CLVPacket &packet) {
  if (packet.version() > highest_version_) highest_version_ = packet.version();
  last_aux_ = packet.aux();
}

CLVProtocol::FrameCheck CLVProtocol::CheckFrame(LVFrameHeader *h) const {
  const size_t avail = recv_len_ - recv_start_;
  if (avail < kShortHeaderSize) return FrameCheck::kPartial;
  const uint8_t *p = recv_buf_.get() + recv_start_;
  // A first word of 16 may start a long header, which cannot be judged on
  // fewer than 16 bytes (read as a short header, a compressed frame's aux 0
  // would pass for version 0 and fail). A short packet of total length 16
  // needs those 16 bytes as well, so waiting changes no outcome.
  if (avail < kLongHeaderSize && GetU16(p) == kLongHeaderSize) return FrameCheck::kPartial;
  if (!(avail >= kLongHeaderSize && ReadLongHeader(p, h))) {
    ReadShortHeader(p, h);
    if (!ShortHeaderValid(*h)) return FrameCheck::kMalformed;
  }
  return avail < h->total_length ? FrameCheck::kPartial : FrameCheck::kWhole;
}

bool CLVProtocol::HasMore() const {
  if (error_) return false;
  if (pending_) return true;
  if (buffered() < kShortHeaderSize) return false;
  // Bytes not yet deciphered cannot be judged here: NextPacket deciphers.
  if (recv_cipher_.enabled() && decrypted_mark_ < buffered()) return true;
  LVFrameHeader h;
  return CheckFrame(&h) != FrameCheck::kPartial;
}

LVRecv CLVProtocol::NextPacket(CLVPacket &out) {
  if (error_) {
    out.Clear();
    return LVRecv::kError;
  }
  if (!Decipher()) {
    Log("Protocol error Decrypt");
    out.Clear();
    return ProtocolError();
  }
  if (pending_) return NextFromInflated(out, false);

  LVFrameHeader h;
  switch (CheckFrame(&h)) {
    case FrameCheck::kPartial:
      return LVRecv::kNeedMore;
    case FrameCheck::kMalformed:
      out.Clear();
      return ProtocolError();
    case FrameCheck::kWhole:
      break;
  }
  const size_t avail = recv_len_ - recv_start_;
  const uint8_t *p = recv_buf_.get() + recv_start_;

  if (h.type != kCompressedFrameType || h.version == 0) {
    size_t used = 0;
    // A complete frame cannot need more; anything but success is malformed.
    if (out.Parse(p, avail, &used) != PARSE_OK) return ProtocolError();
    Delivered(out);
    if (decomp_capacity_ > kDecompressSmallBuffer) {
      decomp_.reset();
      decomp_capacity_ = 0;
    }
    RemoveFromBuffer(used);
    return LVRecv::kPacket;
  }

  // Compressed frame: the payload follows the 10- or 16-byte header, by the
  // header's version.
  out.Clear();
  const size_t header = h.version == 4 ? kLongHeaderSize : kShortHeaderSize;
  if (h.total_length <= header) {
    Log("Protocol error Decompress");
    return ProtocolError();
  }
  const size_t payload = h.total_length - header;
  if (!Inflate(p + header, payload, InflateCapacity(h.total_length))) {
    Log("Protocol error Decompress");
    return ProtocolError();
  }
  decomp_pos_ = 0;
  frame_len_ = h.total_length;
  pending_ = true;
  return NextFromInflated(out, true);
}

// One whole zlib-format stream (what zlib's uncompress reads) into the
// decompression buffer. The buffer starts at the 17:1 first guess and grows
// when a frame inflates better than that, up to the connection's inflate
// limit (at most kMaxInflatedFrame): beyond that the frame is refused, so a
// small frame cannot make us allocate without bound. Bytes after the stream's
// checksum are ignored.
bool CLVProtocol::Inflate(const uint8_t *in, size_t n, size_t capacity) {
  const size_t limit = inflate_limit_;
  if (capacity > limit) capacity = limit;
  if (decomp_capacity_ < capacity) {
    decomp_.reset(new (std::nothrow) uint8_t[capacity]);
    decomp_capacity_ = decomp_ ? capacity : 0;
    if (!decomp_) return false;
  }
  for (;;) {
    size_t produced = 0;
    // A buffer kept from a frame before the limit was lowered is used only
    // up to the limit.
    const size_t room = std::min(decomp_capacity_, limit);
    switch (InflateFrame(frame_codec_, in, n, decomp_.get(), room, &produced)) {
      case LVInflateResult::kDone:
        decomp_len_ = produced;
        return true;
      case LVInflateResult::kCorrupt:
        return false;
      case LVInflateResult::kNoSpace:
        break;
    }
    if (room >= limit) return false;
    // The frame is inflated again from its start, so nothing is copied over.
    const size_t grown = std::min(decomp_capacity_ * 2, limit);
    decomp_.reset(new (std::nothrow) uint8_t[grown]);
    decomp_capacity_ = decomp_ ? grown : 0;
    if (!decomp_) return false;
  }
}

LVRecv CLVProtocol::NextFromInflated(CLVPacket &out, bool first) {
  size_t used = 0;
  const size_t left = decomp_len_ - decomp_pos_;
  // A packet cut short inside the inflated bytes can never be completed.
  if (out.Parse(decomp_.get() + decomp_pos_, left, &used) != PARSE_OK) {
    Log(first ? "Protocol error CompressedData" : "Protocol error Decompress 2nd round");
    Log("Protocol error unserialize from decompressed  bufLen=%d\n", static_cast<int>(left));
    return ProtocolError();
  }
  decomp_pos_ += used;
  Delivered(out);
  if (decomp_pos_ >= decomp_len_) {
    pending_ = false;
    const size_t frame = frame_len_;
    frame_len_ = 0;
    RemoveFromBuffer(frame);
  }
  return LVRecv::kPacket;
}

// ---------------------------------------------------------------------------
// Sending

namespace {

// The header of a compressed frame of `total` bytes: the long form for
// version 4, else the short one with the packet's version.
void PutCompressedHeader(uint8_t *h, uint16_t version, uint32_t total) {
  if (version == 4) {
    PutU16(h, kLongHeaderSize);
    PutU16(h + 2, 4);
    PutU16(h + 4, kCompressedFrameType);
    PutU16(h + 6, 0);
    PutU16(h + 8, 0);
    PutU16(h + 10, 0);
    PutSplit32(h + 12, total);
  } else {
    PutU16(h, static_cast<uint16_t>(total));
    PutU16(h + 2, 0);
    PutU16(h + 4, kCompressedFrameType);
    PutU16(h + 6, std::max<uint16_t>(version, 1));
    PutU16(h + 8, 0);
  }
}

}  // namespace

int CLVProtocol::Send(CLVPacket &packet) {
  if (error_) return LV_RC_SUCCESS;
  size_t length = 0;
  SendScratch &scratch = ThreadSendScratch();
  if (!packet.Serialize(scratch.packet.get(), kMaxPacketSize, &length)) return LV_RC_SEND_FAILED;
  const uint8_t *frame = scratch.packet.get();
  size_t frame_length = length;

  if (length >= kCompressMinimum && !IsCompressionExempt(packet.type())) {
    const bool long_form = packet.version() == 4;
    const size_t header = long_form ? kLongHeaderSize : kShortHeaderSize;
    const size_t compressed = CompressFrame(frame_codec_, kSingleLevel, scratch.packet.get(), length,
                                            scratch.compressed.get() + header, length + kCompressSlack);
    if (compressed > 0 && compressed + header < length) {
      const uint32_t total = static_cast<uint32_t>(compressed + header);
      PutCompressedHeader(scratch.compressed.get(), packet.version(), total);  // short: total < length, 16 bits
      frame = scratch.compressed.get();
      frame_length = total;
    }
  }

  return QueueFrame(frame, frame_length);
}

int CLVProtocol::QueueFrame(const uint8_t *frame, size_t frame_length) {
  // Compact the output buffer when everything queued was taken.
  if (out_start_ == out_.size()) {
    out_.clear();
    out_start_ = 0;
  }
  const size_t at = out_.size();
  out_.insert(out_.end(), frame, frame + frame_length);
  if (send_cipher_.enabled()) {
    if (!send_cipher_.Apply(out_.data() + at, frame_length)) {
      // Never let a plain frame onto an enciphered stream: drop it and fail
      // the connection (the peer's keystream could not be followed anyway).
      out_.resize(at);
      error_ = true;
      Log("Protocol error Encrypt  len=%d", static_cast<int>(frame_length));
      return LV_RC_SEND_FAILED;
    }
  }
  return LV_RC_SUCCESS;
}

namespace {

// Raw bytes gathered into one batch frame: small enough that a frame of them
// compresses quickly and never nears the largest packet.
constexpr size_t kBatchChunk = 32768;

}  // namespace

int CLVProtocol::SendBatch(CLVPacket *const *packets, size_t count) {
  if (error_) return LV_RC_SUCCESS;
  std::vector<uint8_t> raw;
  std::vector<size_t> ends;  // end offset of each packet in raw
  size_t first = 0;
  auto flush = [&](size_t last) -> int {
    const int rc = first < last ? SendBatchRange(packets, raw.data(), ends.data(), first, last) : LV_RC_SUCCESS;
    first = last;
    return rc;
  };
  for (size_t i = 0; i < count; ++i) {
    CLVPacket &packet = *packets[i];
    if (IsCompressionExempt(packet.type())) {
      // Never inside a compressed frame: the batch so far, then this alone.
      ends.push_back(raw.size());
      if (int rc = flush(i)) return rc;
      first = i + 1;
      if (int rc = Send(packet)) return rc;
      continue;
    }
    const size_t at = raw.size();
    raw.resize(at + packet.Size());
    size_t length = 0;
    if (!packet.Serialize(raw.data() + at, raw.size() - at, &length)) return LV_RC_SEND_FAILED;
    raw.resize(at + length);
    ends.push_back(raw.size());
    const size_t begin = first == 0 ? 0 : ends[first - 1];
    if (raw.size() - begin >= kBatchChunk)
      if (int rc = flush(i + 1)) return rc;
  }
  return flush(count);
}

// Packets first..last-1, serialized back to back in raw (ends[i] is where
// packet i ends), as one compressed frame, split until each part fits its
// receiver, or as they are when compressing does not pay.
int CLVProtocol::SendBatchRange(CLVPacket *const *packets, const uint8_t *raw, const size_t *ends, size_t first,
                                size_t last) {
  if (last - first == 1) return Send(*packets[first]);
  const size_t begin = first == 0 ? 0 : ends[first - 1];
  const size_t length = ends[last - 1] - begin;
  const bool long_form = packets[first]->version() == 4;
  const size_t header = long_form ? kLongHeaderSize : kShortHeaderSize;
  std::vector<uint8_t> frame(header + length + kCompressSlack);
  const size_t compressed =
      CompressFrame(frame_codec_, kBatchLevel, raw + begin, length, frame.data() + header, length + kCompressSlack);
  const bool packed = compressed > 0;
  const size_t total = compressed + header;
  // Incompressible bytes stay so in halves too: recompressing those would
  // only cost time.
  if (!packed || total >= length) return QueueFrame(raw + begin, length);
  if (total > 0xFFFF || length > InflateCapacity(total)) {
    // Too dense to inflate within what the frame's length allows, or too
    // long for its header: halves, down to single packets.
    const size_t middle = first + (last - first) / 2;
    if (int rc = SendBatchRange(packets, raw, ends, first, middle)) return rc;
    return SendBatchRange(packets, raw, ends, middle, last);
  }
  PutCompressedHeader(frame.data(), packets[first]->version(), static_cast<uint32_t>(total));
  return QueueFrame(frame.data(), total);
}

void CLVProtocol::ConsumeOutput(size_t count) {
  out_start_ = std::min(out_start_ + count, out_.size());
  if (out_start_ == out_.size()) {
    out_.clear();
    out_start_ = 0;
  }
}

std::vector<uint8_t> CLVProtocol::TakeOutput() {
  std::vector<uint8_t> taken;
  if (out_start_ == 0) {
    taken.swap(out_);
  } else {
    taken.assign(out_.begin() + static_cast<std::ptrdiff_t>(out_start_), out_.end());
    out_.clear();
  }
  out_start_ = 0;
  return taken;
}

// ---------------------------------------------------------------------------
// Key exchange

bool CLVProtocol::EnsureOwnKey() {
  if (own_key_.valid() && own_key_.has_private()) return true;
  own_key_ = CLVRsaKey::TakeSpareOrGenerate();
  return own_key_.valid();
}

int CLVProtocol::SendKeyData(uint16_t type, const uint8_t *bytes, size_t count) {
  CLVPacket packet(type, 3);
  packet.AddData(kKeyVariable, bytes, count);
  return Send(packet);
}

int CLVProtocol::StartKeyExchange() {
  if (!fixed_key_) own_key_ = CLVRsaKey();  // a fresh pair for every exchange
  uint8_t record[kKeyRecordSize];
  if (!EnsureOwnKey() || !own_key_.ToRecord(record)) return key_reason_ = LV_RC_PROTOCOL_ERROR;
  if (SendKeyData(kKeyOfferType, record, sizeof(record)) != LV_RC_SUCCESS) return key_reason_ = LV_RC_PROTOCOL_ERROR;
  return key_reason_ = LV_RC_SUCCESS;
}

int CLVProtocol::HandleKeyPacket(const CLVPacket &packet) {
  if (packet.type() == kKeyOfferType) return key_reason_ = OnKeyOffer(packet);
  if (packet.type() == kKeySeedType) return key_reason_ = OnKeySeed(packet);
  return LV_RC_SUCCESS;
}

int CLVProtocol::OnKeyOffer(const CLVPacket &packet) {
  // The peer's public key: the client reads the server's, the server the
  // client's. The client's send cipher starts over either way.
  if (role_ == LVRole::kClient) send_cipher_.Reset();
  const CLVPacketVar *var = packet.Find(kKeyVariable, VAR_DATA);
  if (!var || var->length != kKeyRecordSize) return LV_RC_PROTOCOL_ERROR;
  CLVRsaKey peer;
  if (CLVRsaKey::FromRecord(var->Data(), var->length, &peer) != LV_RC_SUCCESS) return LV_RC_PROTOCOL_ERROR;

  uint8_t seed[kKeySeedSize];
  uint8_t sealed[kEncryptedSeedSize];
  size_t sealed_length = 0;
  bool ok = CryptoRandom(seed, sizeof(seed)) && peer.EncryptChunks(seed, sizeof(seed), sealed, &sealed_length) &&
            sealed_length == kEncryptedSeedSize;
  if (ok && role_ == LVRole::kServer) send_cipher_.Reset();
  // The seed goes out in the clear (our send cipher is off), then our send
  // direction switches to the key made from it.
  ok = ok && SendKeyData(kKeySeedType, sealed, sealed_length) == LV_RC_SUCCESS;
  ok = ok && send_cipher_.StartFromSeed(seed);
  OPENSSL_cleanse(seed, sizeof(seed));
  if (!ok) return LV_RC_PROTOCOL_ERROR;

  if (role_ == LVRole::kClient) {
    // A fresh key pair of our own, offered already enciphered.
    if (!fixed_key_) own_key_ = CLVRsaKey();
    uint8_t record[kKeyRecordSize];
    if (!EnsureOwnKey() || !own_key_.ToRecord(record)) return LV_RC_PROTOCOL_ERROR;
    if (SendKeyData(kKeyOfferType, record, sizeof(record)) != LV_RC_SUCCESS) return LV_RC_PROTOCOL_ERROR;
  }
  return LV_RC_SUCCESS;
}

int CLVProtocol::OnKeySeed(const CLVPacket &packet) {
  recv_cipher_.Reset();
  const CLVPacketVar *var = packet.Find(kKeyVariable, VAR_DATA);
  if (!var || var->length == 0) return LV_RC_PROTOCOL_ERROR;
  const uint8_t *data = var->Data();
  bool all_zero = true;
  for (uint32_t i = 0; i < var->length && all_zero; ++i) all_zero = data[i] == 0;
  if (all_zero) return LV_RC_PROTOCOL_ERROR;
  // Exactly six 64-byte blocks, deciphered into a buffer of exactly 256.
  if (var->length != kEncryptedSeedSize) return LV_RC_PROTOCOL_ERROR;
  if (!own_key_.valid() || !own_key_.has_private()) return LV_RC_PROTOCOL_ERROR;
  uint8_t seed[kKeySeedSize];
  size_t seed_length = 0;
  if (!own_key_.DecryptChunks(data, var->length, seed, sizeof(seed), &seed_length)) return LV_RC_PROTOCOL_ERROR;
  bool seed_zero = true;
  for (size_t i = 0; i < seed_length && seed_zero; ++i) seed_zero = seed[i] == 0;
  int rc = LV_RC_SUCCESS;
  if (seed_length != kKeySeedSize || seed_zero || !recv_cipher_.StartFromSeed(seed)) rc = LV_RC_PROTOCOL_ERROR;
  OPENSSL_cleanse(seed, sizeof(seed));
  return rc;
}

}  // namespace lv
