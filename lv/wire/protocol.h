// The stream protocol of one connection: framing, zlib
// compression, AES-256-OFB encryption per direction and the RSA key exchange,
// in either role. It owns no socket: bytes go in through Feed (or
// ReceiveSpace/CommitReceived) and come out as packets from NextPacket; packets
// go in through Send and come out as (enciphered) bytes in the output buffer,
// which the caller writes to its socket (or to the peer's Feed in tests).
//
// Client role: after connecting, Reset(), send MSG_HELLO, then hand every
// received MSG_KEY_OFFER / MSG_KEY_SEED to HandleKeyPacket; secured() turns
// true after the server's seed. Server role: Reset() on accept, call
// StartKeyExchange() (on the client's MSG_HELLO), and hand the client's key
// messages to HandleKeyPacket; secured() turns true after the client's offer
// has been answered.
//
// Not thread-safe: the owner serialises calls (the connection lock).
#pragma once

#include <cstddef>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wire/crypto.h"
#include "wire/frame_codec.h"
#include "wire/packet.h"

namespace lv {

// Message and variable numbers the stream layer itself uses.
inline constexpr uint16_t kKeyOfferType = 1;   // MSG_KEY_OFFER
inline constexpr uint16_t kKeySeedType = 2;    // MSG_KEY_SEED
inline constexpr uint16_t kHelloType = 36;     // MSG_HELLO
inline constexpr uint16_t kKeyVariable = 80;   // data: key record / enciphered seed

inline constexpr size_t kCompressMinimum = 240;           // smaller packets go as they are
inline constexpr size_t kDecompressSmallBuffer = 8192;    // kept between plain packets
inline constexpr size_t kMaxInflatedFrame = 4u << 20;     // hard bound of one inflated frame (4 MiB)
inline constexpr size_t kInitialReceiveCapacity = 32768;

// Types that are never compressed (sending step 2).
bool IsCompressionExempt(uint16_t type);

enum class LVRole { kClient, kServer };

enum class LVRecv {
  kNeedMore,  // no complete packet yet
  kPacket,    // one packet delivered
  kError,     // protocol error: the error flag is set, the connection is to be dropped
};

class CLVProtocol {
 public:
  using LogSink = std::function<void(const std::string &line)>;

  explicit CLVProtocol(LVRole role);
  ~CLVProtocol();
  CLVProtocol(const CLVProtocol &) = delete;
  CLVProtocol &operator=(const CLVProtocol &) = delete;

  // Connection up or down: both ciphers reset (disabled, fresh random key and
  // vector), receive/decompression/output buffers emptied, decrypted mark 0,
  // highest version seen 1, error flag and key reason cleared, and the own key
  // pair dropped (a fresh one is made when next needed) unless a fixed one was
  // set with SetOwnKey.
  void Reset();

  // ---- receiving
  void Feed(const void *bytes, size_t count);
  // At least `count` writable bytes at the end of the receive buffer (for a
  // socket's recv); then CommitReceived with what was written.
  uint8_t *ReceiveSpace(size_t count);
  void CommitReceived(size_t count);
  // Deciphers what is new, finds the next frame, inflates it if compressed,
  // and parses one packet into `out`. Call until it gives kNeedMore.
  LVRecv NextPacket(CLVPacket &out);
  // Bytes held in the receive buffer (a compressed frame whose packets are
  // still being delivered included).
  size_t buffered() const { return recv_len_ - recv_start_; }
  // Worth another NextPacket: a packet of an inflated frame waits, or a whole
  // frame (or a malformed header, to be reported) is buffered, or bytes came
  // in that are still to be deciphered. Right after NextPacket said it needs
  // more, false until more bytes arrive: a packet that is only partly here
  // costs nothing.
  bool HasMore() const;
  // Buffered bytes already deciphered (a signed 32-bit mark).
  int32_t decrypted_mark() const {
    return decrypted_mark_ > INT32_MAX ? INT32_MAX : static_cast<int32_t>(decrypted_mark_);
  }

  // ---- sending
  // Serializes, compresses when worthwhile, enciphers when the send cipher is
  // on and appends the frame to the output buffer. 0, or LV_RC_SEND_FAILED
  // (415) when the packet does not serialize into 393210 bytes or when
  // enciphering failed (then nothing is queued and the error flag is set).
  // With the error flag set nothing is sent and 0 is returned.
  int Send(CLVPacket &packet);
  // Several packets, in order, in as few compressed frames as the receiver
  // can take (whole packets; each frame's inflated size within what its
  // length lets a receiver allocate). A packet that would travel alone, or
  // whose type is never compressed, goes as Send sends it. Results as Send.
  int SendBatch(CLVPacket *const *packets, size_t count);
  // Queues a frame exactly as given (enciphered when the send cipher is on):
  // tests and fuzzing send frames that Send would never make. Results as Send.
  int SendRawFrame(const uint8_t *frame, size_t length) { return QueueFrame(frame, length); }
  const uint8_t *output() const { return out_.data() + out_start_; }
  size_t output_size() const { return out_.size() - out_start_; }
  void ConsumeOutput(size_t count);
  std::vector<uint8_t> TakeOutput();

  // ---- key exchange
  // Server role: sends MSG_KEY_OFFER with the own public key record. 0 or 463.
  int StartKeyExchange();
  // MSG_KEY_OFFER or MSG_KEY_SEED received, in either role. Returns 0 or 463
  // (LV_RC_PROTOCOL_ERROR), also kept in key_reason(). Other types: 0, no-op.
  int HandleKeyPacket(const CLVPacket &packet);
  int key_reason() const { return key_reason_; }
  bool send_cipher_enabled() const { return send_cipher_.enabled(); }
  bool receive_cipher_enabled() const { return recv_cipher_.enabled(); }
  bool secured() const { return send_cipher_.enabled() && recv_cipher_.enabled(); }

  // A fixed own key pair (tests, fuzzing, a server that keeps one key).
  void SetOwnKey(const CLVRsaKey &key);
  const CLVRsaKey &own_key() const { return own_key_; }
  // Starts a direction's cipher from a 256-byte seed directly (tests, fuzzing).
  bool StartSendCipher(const uint8_t seed[kKeySeedSize]) { return send_cipher_.StartFromSeed(seed); }
  bool StartReceiveCipher(const uint8_t seed[kKeySeedSize]) { return recv_cipher_.StartFromSeed(seed); }

  // ---- state
  LVRole role() const { return role_; }
  bool error() const { return error_; }
  void SetError() { error_ = true; }
  uint16_t highest_version() const { return highest_version_; }
  uint16_t last_aux() const { return last_aux_; }
  size_t decompression_capacity() const { return decomp_capacity_; }
  // The most one compressed frame may inflate to on this connection (at most
  // kMaxInflatedFrame); a frame that would inflate further is a protocol
  // error. A server keeps it small until its peer has logged in. Kept across
  // Reset.
  size_t inflate_limit() const { return inflate_limit_; }
  void set_inflate_limit(size_t limit) { inflate_limit_ = limit < kMaxInflatedFrame ? limit : kMaxInflatedFrame; }
  // Which implementation writes and reads this connection's compressed
  // frames; both speak the same format, so either side may use either
  // (benchmarks compare them). Kept across Reset.
  LVFrameCodec frame_codec() const { return frame_codec_; }
  void set_frame_codec(LVFrameCodec codec) { frame_codec_ = codec; }
  void set_log_sink(LogSink sink) { log_ = std::move(sink); }

 private:
  friend struct CLVProtocolTestAccess;

  int OnKeyOffer(const CLVPacket &packet);
  int OnKeySeed(const CLVPacket &packet);
  bool EnsureOwnKey();
  int SendKeyData(uint16_t type, const uint8_t *bytes, size_t count);
  int QueueFrame(const uint8_t *frame, size_t length);
  int SendBatchRange(CLVPacket *const *packets, const uint8_t *raw, const size_t *ends, size_t first, size_t last);
  bool Decipher();
  // What the bytes at the front of the receive buffer hold; `h` gets the
  // frame's header when it is whole.
  enum class FrameCheck { kPartial, kWhole, kMalformed };
  FrameCheck CheckFrame(LVFrameHeader *h) const;
  LVRecv NextFromInflated(CLVPacket &out, bool first);
  bool Inflate(const uint8_t *in, size_t n, size_t capacity);
  LVRecv ProtocolError();
  void Delivered(const CLVPacket &packet);
  void RemoveFromBuffer(size_t count);
  void Log(const char *format, ...) __attribute__((format(printf, 2, 3)));

  LVRole role_;
  LogSink log_;

  // Receive buffer: bytes [recv_start_, recv_len_) of recv_buf_ are held.
  // Allocated on first use, without zero-fill, so an idle connection costs
  // next to nothing.
  std::unique_ptr<uint8_t[]> recv_buf_;
  size_t recv_cap_ = 0;
  size_t recv_start_ = 0;
  size_t recv_len_ = 0;
  size_t decrypted_mark_ = 0;

  // Decompression buffer.
  std::unique_ptr<uint8_t[]> decomp_;
  size_t decomp_capacity_ = 0;
  size_t decomp_len_ = 0;
  size_t decomp_pos_ = 0;
  size_t frame_len_ = 0;  // compressed frame that filled it
  bool pending_ = false;

  // Send side (the serialize and compress buffers are shared per thread).
  std::vector<uint8_t> out_;
  size_t out_start_ = 0;

  CLVStreamCipher send_cipher_;
  CLVStreamCipher recv_cipher_;
  CLVRsaKey own_key_;
  bool fixed_key_ = false;

  LVFrameCodec frame_codec_ = kDefaultFrameCodec;
  size_t inflate_limit_ = kMaxInflatedFrame;
  uint16_t highest_version_ = 1;
  uint16_t last_aux_ = 0;
  bool error_ = false;
  int key_reason_ = 0;
};

}  // namespace lv
