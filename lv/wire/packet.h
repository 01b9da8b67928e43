// One packet of the platform's binary protocol: a header that
// names the message type and an ordered list of typed variables, written and
// read in the two header generations (short: versions 1 to 3; long: 4).
//
// Nothing here touches sockets or the stream; wire/protocol.h
// frames, compresses and enciphers whole packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// Value types of a variable ("Value types").
enum LVVarType : uint16_t {
  VAR_NONE = 0,
  VAR_BYTE = 1,
  VAR_INT = 2,
  VAR_FLOAT = 3,
  VAR_STRING = 4,
  VAR_DATA = 5,
  VAR_INT64 = 6,
  VAR_DOUBLE = 7,
  VAR_LARGE_DATA = 8,
};

inline constexpr uint32_t kMaxPacketSize = 393210;   // whole packet, header included
inline constexpr uint16_t kMaxVariables = 1024;      // per packet
inline constexpr uint16_t kMaxMessageType = 271;     // valid types are 0..271 and 0xFFFF
inline constexpr uint16_t kCompressedFrameType = 0xFFFF;
inline constexpr uint16_t kGreetingType = 101;       // accepted with any version
inline constexpr size_t kShortHeaderSize = 10;
inline constexpr size_t kLongHeaderSize = 16;
inline constexpr size_t kShortVarHeaderSize = 4;
inline constexpr size_t kLongVarHeaderSize = 12;
inline constexpr size_t kMaxStringText = 4094;       // longest text add string copies
inline constexpr uint32_t kMaxShortVarLength = 4095; // 12 bits of the short form
inline constexpr size_t kMaxDataBytes = 65000;       // longest value add data copies

// Parse results.
enum LVParseResult : int {
  PARSE_OK = 0,
  PARSE_MALFORMED = 1,
  PARSE_NEED_MORE = 2,
};

// The split 32-bit length: two 16-bit big-endian halves, the low half first
// (0x00012345 is written 23 45 00 01).
inline void PutSplit32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
  p[2] = static_cast<uint8_t>(v >> 24);
  p[3] = static_cast<uint8_t>(v >> 16);
}
inline uint32_t GetSplit32(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 8) | p[1] | (static_cast<uint32_t>(p[2]) << 24) |
         (static_cast<uint32_t>(p[3]) << 16);
}
inline void PutU16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline uint16_t GetU16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// One variable. Values of at most 8 bytes are kept in the record itself
// (for inline types exactly as on the wire, little-endian); longer values of
// the heap types (4, 5, 8) live in a buffer the variable owns.
class CLVPacketVar {
 public:
  CLVPacketVar() = default;
  ~CLVPacketVar() { FreeValue(); }
  CLVPacketVar(const CLVPacketVar &other);
  CLVPacketVar &operator=(const CLVPacketVar &other);
  CLVPacketVar(CLVPacketVar &&other) noexcept;
  CLVPacketVar &operator=(CLVPacketVar &&other) noexcept;

  uint16_t id = 0;
  uint16_t type = VAR_NONE;
  uint16_t version = 0;  // 1..3 short form, 4 (or 0, not yet chosen) long form
  uint32_t length = 0;   // number of value bytes

  // The value bytes (length of them); never null, valid while the variable
  // is unchanged.
  const uint8_t *Data() const { return heap_ ? value_.ptr : value_.bytes; }
  uint8_t *MutableData() { return heap_ ? value_.ptr : value_.bytes; }

  // Sets type and value (copies `n` bytes). Returns false on allocation failure
  // (the variable is then left with no value).
  bool Assign(uint16_t value_type, const void *bytes, uint32_t n);
  // Drops the value: type 0, length 0.
  void Discard();

  // Wire form of this variable's version: header 4 (1..3) or 12 (else) + length.
  size_t WireSize() const { return (IsShortForm(version) ? kShortVarHeaderSize : kLongVarHeaderSize) + length; }
  // Moves the variable to `new_version`, converting the value when that
  // changes the form ("Conversion between the two forms").
  void ForceVersion(uint16_t new_version);
  // Reads one variable from `r` remaining bytes; on success `consumed` is the
  // number of bytes taken. The version must be set (1..4) beforehand.
  bool Read(const uint8_t *p, size_t r, size_t *consumed);
  // Writes the variable in the form of its version; false when it does not fit.
  bool Write(uint8_t *p, size_t capacity, size_t *written) const;

  static bool IsShortForm(uint16_t v) { return v >= 1 && v <= 3; }

 private:
  void FreeValue();
  union {
    uint8_t bytes[8];
    uint8_t *ptr;
  } value_{};
  bool heap_ = false;
};

class CLVPacket {
 public:
  CLVPacket() = default;
  explicit CLVPacket(uint16_t type, uint16_t version = 4, uint16_t aux = 2) { SetHeader(type, aux, version); }
  virtual ~CLVPacket() = default;
  CLVPacket(const CLVPacket &) = default;
  CLVPacket &operator=(const CLVPacket &) = default;
  CLVPacket(CLVPacket &&) noexcept = default;
  CLVPacket &operator=(CLVPacket &&) noexcept = default;

  // Frees every variable; total length becomes 0. Header fields stay.
  virtual void Clear();
  // Writes the packet into `buffer`. Fails (false) when the version is 0, the
  // buffer is smaller than Size(), a variable does not fit its form, or a
  // short-header packet would exceed 65535 bytes.
  virtual bool Serialize(uint8_t *buffer, size_t capacity, size_t *out_length);
  // Stores type and aux (0 means 2) and chooses the version.
  virtual void SetHeader(uint16_t type, uint16_t aux, uint16_t requested_version);

  // Appending variables (in wire order).
  void AddByte(uint16_t id, uint8_t value);
  void AddInt(uint16_t id, int32_t value);
  void AddFloat(uint16_t id, float value);
  void AddInt64(uint16_t id, int64_t value);
  void AddDouble(uint16_t id, double value);
  // Null is sent as the empty string. More than 4094 bytes: type 0, no value.
  void AddString(uint16_t id, const char *text);
  void AddString(uint16_t id, std::string_view text);
  // Count 0 or above 65000: type 0, no value.
  void AddData(uint16_t id, const void *bytes, size_t count);
  // Type 8, any length up to the packet limit (long form only; becomes type 5
  // capped at 4095 bytes in a short-form packet). Count 0: type 0.
  void AddLargeData(uint16_t id, const void *bytes, size_t count);
  // Appends a copy of a variable as it stands.
  void AddVar(const CLVPacketVar &var);

  // Lookups match id and type together; the first match wins.
  const CLVPacketVar *Find(uint16_t id, uint16_t type) const;
  // Copies at most capacity - 1 bytes of the text (stopping at a NUL inside the
  // value) and terminates. A missing value gives "". Returns whether found.
  bool GetString(uint16_t id, char *buffer, size_t capacity) const;
  // The text up to its first NUL (or its length); found or not.
  bool GetString(uint16_t id, std::string *out) const;
  std::string GetString(uint16_t id) const;
  // Copies min(length, *capacity) bytes (none when buffer is null) and sets
  // *capacity to that count (to the length when buffer is null).
  bool GetData(uint16_t id, void *buffer, size_t *capacity) const;
  // Type 5 or, failing that, type 8.
  bool GetData(uint16_t id, std::vector<uint8_t> *out) const;
  int32_t GetInt(uint16_t id) const;   // 0 when missing
  uint8_t GetByte(uint16_t id) const;  // 0 when missing
  float GetFloat(uint16_t id) const;
  int64_t GetInt64(uint16_t id) const;
  double GetDouble(uint16_t id) const;

  // Bytes the packet takes on the wire in its version (forces every variable
  // to the packet's version first).
  size_t Size();
  // Reads one packet from `buffer`; PARSE_OK, PARSE_MALFORMED or PARSE_NEED_MORE.
  // Clears first; on anything but PARSE_OK the packet is left empty.
  int Parse(const uint8_t *buffer, size_t available, size_t *consumed);

  uint16_t type() const { return type_; }
  uint16_t version() const { return version_; }
  uint16_t aux() const { return aux_; }
  uint32_t total_length() const { return total_length_; }
  const std::vector<CLVPacketVar> &vars() const { return vars_; }
  std::vector<CLVPacketVar> &mutable_vars() { return vars_; }
  size_t var_count() const { return vars_.size(); }

 private:
  CLVPacketVar &NewVar(uint16_t id);

  std::vector<CLVPacketVar> vars_;
  uint32_t total_length_ = 0;
  uint16_t aux_ = 2;
  uint16_t type_ = 0;
  uint16_t version_ = 0;
};

// Header tests shared by packet parsing and stream framing.
struct LVFrameHeader {
  bool long_form = false;
  uint16_t type = 0;
  uint16_t version = 0;
  uint16_t aux = 0;
  uint16_t var_count = 0;
  uint32_t total_length = 0;
  size_t header_size = 0;
};
// The long-header test of the framing (needs 16 bytes).
bool ReadLongHeader(const uint8_t *p, LVFrameHeader *h);
// Reads the 10-byte short header without judging it.
void ReadShortHeader(const uint8_t *p, LVFrameHeader *h);
// The short-header validity test (variable count, type, version).
bool ShortHeaderValid(const LVFrameHeader &h);

}  // namespace lv
