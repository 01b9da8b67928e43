/*
 * Builds, reads and writes packets made of a header and an ordered list of typed variables.
 * CLVPacketVar owns one value, inline when it is at most 8 bytes and in its own heap buffer
 * otherwise, and Assign is where every value is replaced. Its Read and Write use the short form
 * (4-byte header, 4-bit type, 12-bit length) or the long form (12-byte header, split 32-bit
 * length), chosen by the variable's version. CLVPacket appends variables through NewVar, which
 * stamps them with the packet's version. Serialize calls Size, which forces every variable to that
 * version, then writes the header and the variables; Parse clears the packet, judges the header,
 * reads the variables within the announced total, and leaves the packet empty on failure.
 */
#include "wire/packet.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lv {

// ---------------------------------------------------------------------------
// CLVPacketVar

CLVPacketVar::CLVPacketVar(const CLVPacketVar &other)
    : id(other.id), type(other.type), version(other.version) {
  // Length and value start empty, so Assign gives this copy its own storage and the two never
  // share a heap buffer; if allocation fails the copy keeps its id but has no value.
  if (!Assign(other.type, other.Data(), other.length)) {
    type = VAR_NONE;
  }
}

CLVPacketVar &CLVPacketVar::operator=(const CLVPacketVar &other) {
  if (this == &other) return *this;
  id = other.id;
  version = other.version;
  // Assign builds the new value before freeing the old one; on failure the variable is left with
  // type 0 and length 0.
  if (!Assign(other.type, other.Data(), other.length)) Discard();
  return *this;
}

// The source gives up its buffer and is left with no value, so only one destructor frees the
// buffer.
CLVPacketVar::CLVPacketVar(CLVPacketVar &&other) noexcept
    : id(other.id), type(other.type), version(other.version), length(other.length),
      value_(other.value_), heap_(other.heap_) {
  other.heap_ = false;
  other.value_.ptr = nullptr;
  other.length = 0;
  other.type = VAR_NONE;
}

CLVPacketVar &CLVPacketVar::operator=(CLVPacketVar &&other) noexcept {
  if (this == &other) return *this;
  // Our own buffer is released before we take the other's; the self-check above keeps us from
  // freeing what we are about to take.
  FreeValue();
  id = other.id;
  type = other.type;
  version = other.version;
  length = other.length;
  value_ = other.value_;
  heap_ = other.heap_;
  other.heap_ = false;
  other.value_.ptr = nullptr;
  other.length = 0;
  other.type = VAR_NONE;
  return *this;
}

void CLVPacketVar::FreeValue() {
  if (heap_) {
    delete[] value_.ptr;
    heap_ = false;
  }
  // Zeroing the union also clears ptr, and once heap_ is false Data() points at the inline bytes,
  // so it is never null.
  std::memset(value_.bytes, 0, sizeof(value_.bytes));
}

void CLVPacketVar::Discard() {
  FreeValue();
  type = VAR_NONE;
  length = 0;
}

bool CLVPacketVar::Assign(uint16_t value_type, const void *bytes, uint32_t n) {
  // `bytes` may point into our own value (self-assignment through Data()).
  if (n <= sizeof(value_.bytes)) {
    // The value goes through tmp because bytes may alias value_.bytes, which FreeValue zeroes.
    // Example: n = 3 stores the three bytes and leaves bytes 3 to 7 zero.
    uint8_t tmp[8] = {};
    if (n) std::memcpy(tmp, bytes, n);
    FreeValue();
    std::memcpy(value_.bytes, tmp, sizeof(tmp));
  } else {
    // For the heap path the new buffer is filled before the old value is freed, so an aliasing
    // source is still intact while it is copied.
    uint8_t *buffer = new (std::nothrow) uint8_t[n];
    if (!buffer) {
      Discard();
      return false;
    }
    std::memcpy(buffer, bytes, n);
    FreeValue();
    value_.ptr = buffer;
    heap_ = true;
  }
  type = value_type;
  length = n;
  return true;
}

// Conversion runs only when the move crosses between the short and the long form, and the same
// trims apply in either direction.
void CLVPacketVar::ForceVersion(uint16_t new_version) {
  const bool from_short = IsShortForm(version);
  const bool to_short = IsShortForm(new_version);
  version = new_version;
  if (from_short == to_short) return;
  switch (type) {
    case VAR_STRING:
      // A string of 5000 bytes becomes 4095 bytes: 4094 bytes of text and a NUL at index 4094. The
      // heap buffer keeps its size, and only length shrinks.
      if (length >= 4096) {
        length = kMaxShortVarLength;
        MutableData()[4094] = 0;
      }
      break;
    case VAR_DATA:
      if (length > kMaxShortVarLength) length = kMaxShortVarLength;
      break;
    case VAR_INT64:
      length = 4;  // the low four bytes remain (the inline bytes are zero-filled)
      break;
    case VAR_DOUBLE:
      // An 8-byte double becomes a 4-byte float in the low bytes; GetDouble recognises length 4
      // and reads it back as a float.
      if (length == 8) {
        double d;
        std::memcpy(&d, value_.bytes, 8);
        float f = static_cast<float>(d);
        std::memset(value_.bytes, 0, 8);
        std::memcpy(value_.bytes, &f, 4);
        length = 4;
      }
      break;
    case VAR_LARGE_DATA:
      type = VAR_DATA;
      if (length > kMaxShortVarLength) length = kMaxShortVarLength;
      break;
    default:
      break;
  }
}

bool CLVPacketVar::Read(const uint8_t *p, size_t r, size_t *consumed) {
  // Fewer than 4 bytes cannot hold even a short variable header.
  if (r <= 3) return false;
  // At version 4 with fewer than 12 bytes left, the short form is read.
  const bool long_form = version == 4 && r >= kLongVarHeaderSize;
  uint16_t value_type;
  uint32_t len;
  size_t header;
  if (long_form) {
    // The long form's first word must equal its own header size, 12. Bytes 6 and 7 are not read.
    if (GetU16(p) != kLongVarHeaderSize) return false;
    value_type = GetU16(p + 2);
    id = GetU16(p + 4);
    len = GetSplit32(p + 8);
    header = kLongVarHeaderSize;
  } else {
    id = GetU16(p);
    const uint16_t word = GetU16(p + 2);
    // In the short form the top 4 bits hold the type and the low 12 bits hold the length, so word
    // 0x4005 is type 4 with 5 bytes.
    value_type = word >> 12;
    len = word & 0x0FFFu;
    header = kShortVarHeaderSize;
  }
  if (len > r - header) return false;
  if (value_type < VAR_BYTE || value_type > VAR_LARGE_DATA) {
    Discard();  // no value; only the header is consumed
    *consumed = header;
    return true;
  }
  // Only these types may exceed 8 bytes; a type-8 value read in the short form must fit inline.
  const bool heap_type =
      value_type == VAR_STRING || value_type == VAR_DATA || (value_type == VAR_LARGE_DATA && long_form);
  if (!heap_type && len > 8) return false;
  // Zero-length values are valid and need no allocation.
  if (!Assign(value_type, p + header, len)) return false;
  *consumed = header + len;
  return true;
}

bool CLVPacketVar::Write(uint8_t *p, size_t capacity, size_t *written) const {
  const bool short_form = IsShortForm(version);
  const size_t header = short_form ? kShortVarHeaderSize : kLongVarHeaderSize;
  // The capacity test subtracts rather than adding header and length.
  if (capacity < header || capacity - header < length) return false;
  const bool inline_type = type == VAR_BYTE || type == VAR_INT || type == VAR_FLOAT || type == VAR_INT64 ||
                           type == VAR_DOUBLE || (type == VAR_LARGE_DATA && short_form);
  if (inline_type && length > 8) return false;
  if (short_form) {
    // Larger values would not fit the 12-bit length or the 4-bit type of the short form.
    if (length > kMaxShortVarLength || type > 15) return false;
    PutU16(p, id);
    PutU16(p + 2, static_cast<uint16_t>((type << 12) | length));
  } else {
    PutU16(p, kLongVarHeaderSize);
    PutU16(p + 2, type);
    PutU16(p + 4, id);
    PutU16(p + 6, 0);
    PutSplit32(p + 8, length);
  }
  if (length) std::memcpy(p + header, Data(), length);
  *written = header + length;
  return true;
}

// ---------------------------------------------------------------------------
// Headers

bool ReadLongHeader(const uint8_t *p, LVFrameHeader *h) {
  // A long header announces its own size, 16, in its first word. Bytes 10 and 11 are not read.
  if (GetU16(p) != kLongHeaderSize) return false;
  h->long_form = true;
  h->version = GetU16(p + 2);
  h->type = GetU16(p + 4);
  h->aux = GetU16(p + 6);
  h->var_count = GetU16(p + 8);
  h->total_length = GetSplit32(p + 12);
  h->header_size = kLongHeaderSize;
  if (h->var_count > kMaxVariables) return false;
  if (h->total_length > kMaxPacketSize) return false;
  if (h->type > kMaxMessageType && h->type != kCompressedFrameType) return false;
  // Versions 1 to 4 pass, and a greeting (type 101) passes with any version.
  if ((h->version < 1 || h->version > 4) && h->type != kGreetingType) return false;
  return true;
}

void ReadShortHeader(const uint8_t *p, LVFrameHeader *h) {
  h->long_form = false;
  // The short header orders its fields differently from the long one: the 16-bit total comes
  // first, then aux, type and version.
  h->total_length = GetU16(p);
  h->aux = GetU16(p + 2);
  h->type = GetU16(p + 4);
  h->version = GetU16(p + 6);
  h->var_count = GetU16(p + 8);
  h->header_size = kShortHeaderSize;
}

bool ShortHeaderValid(const LVFrameHeader &h) {
  if (h.var_count > kMaxVariables) return false;
  if (h.type > kMaxMessageType && h.type != kCompressedFrameType) return false;
  // The short header allows versions 1 to 3 only, except for the greeting.
  if (h.type != kGreetingType && (h.version < 1 || h.version > 3)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// CLVPacket

void CLVPacket::Clear() {
  vars_.clear();
  total_length_ = 0;
}

void CLVPacket::SetHeader(uint16_t type, uint16_t aux, uint16_t requested_version) {
  type_ = type;
  // An aux of 0 is stored as 2.
  aux_ = aux ? aux : 2;
  uint16_t chosen;
  // While the packet has no version, the first variable's version wins over the request. Otherwise
  // a request of 0 or above 4 becomes 4, so a request of 7 chooses 4.
  if (version_ == 0 && !vars_.empty() && vars_.front().version != 0) {
    chosen = vars_.front().version;
  } else {
    chosen = (requested_version == 0 || requested_version > 4) ? 4 : requested_version;
  }
  // Variables are converted only when the version goes down from a nonzero one; Size forces them
  // to the packet's version in any case.
  if (chosen < version_) {
    for (auto &var : vars_) var.ForceVersion(chosen);
  }
  version_ = chosen;
}

CLVPacketVar &CLVPacket::NewVar(uint16_t id) {
  // The reference stays valid only until the next variable is added, because emplace_back may
  // reallocate.
  CLVPacketVar &var = vars_.emplace_back();
  var.id = id;
  var.version = version_;
  return var;
}

// Values of at most 8 bytes are stored inline and need no allocation, so ignoring Assign's result
// loses nothing here.
void CLVPacket::AddByte(uint16_t id, uint8_t value) { NewVar(id).Assign(VAR_BYTE, &value, 1); }

void CLVPacket::AddInt(uint16_t id, int32_t value) {
  // The bytes are laid out little-endian whatever the host order is, which matches what
  // LittleEndian reads back.
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  NewVar(id).Assign(VAR_INT, b, 4);
}

void CLVPacket::AddFloat(uint16_t id, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint8_t b[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                  static_cast<uint8_t>(bits >> 24)};
  NewVar(id).Assign(VAR_FLOAT, b, 4);
}

void CLVPacket::AddInt64(uint16_t id, int64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  NewVar(id).Assign(VAR_INT64, b, 8);
}

void CLVPacket::AddDouble(uint16_t id, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
  NewVar(id).Assign(VAR_DOUBLE, b, 8);
}

void CLVPacket::AddString(uint16_t id, const char *text) {
  AddString(id, text ? std::string_view(text) : std::string_view());
}

void CLVPacket::AddString(uint16_t id, std::string_view text) {
  CLVPacketVar &var = NewVar(id);
  // The variable is still appended and counted, with type 0.
  if (text.size() > kMaxStringText) return;  // type 0, no value
  char buffer[kMaxStringText + 1];
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  // The stored value includes the NUL, so the longest text (4094 bytes) gives length 4095, which
  // fits the short form.
  var.Assign(VAR_STRING, buffer, static_cast<uint32_t>(text.size() + 1));
}

void CLVPacket::AddData(uint16_t id, const void *bytes, size_t count) {
  CLVPacketVar &var = NewVar(id);
  // A failed heap allocation in Assign also leaves the appended variable with no value.
  if (count == 0 || count > kMaxDataBytes || !bytes) return;
  var.Assign(VAR_DATA, bytes, static_cast<uint32_t>(count));
}

void CLVPacket::AddLargeData(uint16_t id, const void *bytes, size_t count) {
  CLVPacketVar &var = NewVar(id);
  if (count == 0 || count > kMaxPacketSize || !bytes) return;
  var.Assign(VAR_LARGE_DATA, bytes, static_cast<uint32_t>(count));
}

// The copy keeps its own version until Size or SetHeader converts it.
void CLVPacket::AddVar(const CLVPacketVar &var) { vars_.push_back(var); }

const CLVPacketVar *CLVPacket::Find(uint16_t id, uint16_t type) const {
  for (const auto &var : vars_) {
    // A variable with the right id but a different type is skipped.
    if (var.id == id && var.type == type) return &var;
  }
  return nullptr;
}

bool CLVPacket::GetString(uint16_t id, char *buffer, size_t capacity) const {
  const CLVPacketVar *var = Find(id, VAR_STRING);
  if (!var) return false;
  // When there is no room to write, the call only reports that the string was found.
  if (!buffer || capacity == 0) return true;
  const uint8_t *data = var->Data();
  // Never read past the value: a received string need not end in a NUL.
  const void *nul = var->length ? std::memchr(data, 0, var->length) : nullptr;
  size_t text = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : var->length;
  // Example: value "abc\0" with capacity 3 copies "ab" and then the terminator.
  size_t n = std::min(text, capacity - 1);
  if (n) std::memcpy(buffer, data, n);
  buffer[n] = '\0';
  return true;
}

bool CLVPacket::GetString(uint16_t id, std::string *out) const {
  // Clearing first means a miss leaves the output empty.
  out->clear();
  const CLVPacketVar *var = Find(id, VAR_STRING);
  if (!var) return false;
  const uint8_t *data = var->Data();
  const void *nul = var->length ? std::memchr(data, 0, var->length) : nullptr;
  size_t text = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : var->length;
  out->assign(reinterpret_cast<const char *>(data), text);
  return true;
}

std::string CLVPacket::GetString(uint16_t id) const {
  std::string s;
  GetString(id, &s);
  return s;
}

bool CLVPacket::GetData(uint16_t id, void *buffer, size_t *capacity) const {
  // Only type 5 is searched here; the vector overload also falls back to type 8.
  const CLVPacketVar *var = Find(id, VAR_DATA);
  if (!var) return false;
  if (!capacity) return true;
  if (!buffer) {
    *capacity = var->length;
    return true;
  }
  // Example: a 10-byte value with *capacity 4 copies 4 bytes and reports 4.
  size_t n = std::min<size_t>(var->length, *capacity);
  if (n) std::memcpy(buffer, var->Data(), n);
  *capacity = n;
  return true;
}

bool CLVPacket::GetData(uint16_t id, std::vector<uint8_t> *out) const {
  out->clear();
  const CLVPacketVar *var = Find(id, VAR_DATA);
  if (!var) var = Find(id, VAR_LARGE_DATA);
  if (!var) return false;
  out->assign(var->Data(), var->Data() + var->length);
  return true;
}

namespace {
uint64_t LittleEndian(const CLVPacketVar *var, size_t max) {
  uint64_t v = 0;
  // A value shorter than max is zero-extended. Bytes 34 12 give 0x1234.
  size_t n = std::min<size_t>(var->length, max);
  const uint8_t *d = var->Data();
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(d[i]) << (8 * i);
  return v;
}
}  // namespace

int32_t CLVPacket::GetInt(uint16_t id) const {
  const CLVPacketVar *var = Find(id, VAR_INT);
  // The value goes through uint32_t so that bit 31 becomes the sign.
  return var ? static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(var, 4))) : 0;
}

uint8_t CLVPacket::GetByte(uint16_t id) const {
  const CLVPacketVar *var = Find(id, VAR_BYTE);
  return var ? static_cast<uint8_t>(LittleEndian(var, 1)) : 0;
}

float CLVPacket::GetFloat(uint16_t id) const {
  const CLVPacketVar *var = Find(id, VAR_FLOAT);
  if (!var) return 0.0f;
  uint32_t bits = static_cast<uint32_t>(LittleEndian(var, 4));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

int64_t CLVPacket::GetInt64(uint16_t id) const {
  const CLVPacketVar *var = Find(id, VAR_INT64);
  return var ? static_cast<int64_t>(LittleEndian(var, 8)) : 0;
}

double CLVPacket::GetDouble(uint16_t id) const {
  const CLVPacketVar *var = Find(id, VAR_DOUBLE);
  if (!var) return 0.0;
  if (var->length == 4) {  // converted for the short form: a single
    uint32_t bits = static_cast<uint32_t>(LittleEndian(var, 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  uint64_t bits = LittleEndian(var, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

size_t CLVPacket::Size() {
  // Size is not const because forcing the version converts each variable permanently.
  size_t size = CLVPacketVar::IsShortForm(version_) ? kShortHeaderSize : kLongHeaderSize;
  for (auto &var : vars_) {
    var.ForceVersion(version_);
    size += var.WireSize();
  }
  return size;
}

bool CLVPacket::Serialize(uint8_t *buffer, size_t capacity, size_t *out_length) {
  if (version_ == 0 || !buffer) return false;
  // This test keeps the 16-bit variable count below from truncating.
  if (vars_.size() > kMaxVariables) return false;
  const size_t size = Size();
  if (capacity < size) return false;
  const bool short_form = CLVPacketVar::IsShortForm(version_);
  size_t offset;
  if (short_form) {
    if (size > 0xFFFF) return false;  // the short header holds a 16-bit length
    PutU16(buffer, static_cast<uint16_t>(size));
    PutU16(buffer + 2, aux_);
    PutU16(buffer + 4, type_);
    PutU16(buffer + 6, version_);
    PutU16(buffer + 8, static_cast<uint16_t>(vars_.size()));
    offset = kShortHeaderSize;
  } else {
    if (size > 0xFFFFFFFFu) return false;
    PutU16(buffer, kLongHeaderSize);
    PutU16(buffer + 2, version_);
    PutU16(buffer + 4, type_);
    PutU16(buffer + 6, aux_);
    PutU16(buffer + 8, static_cast<uint16_t>(vars_.size()));
    PutU16(buffer + 10, 0);
    PutSplit32(buffer + 12, static_cast<uint32_t>(size));
    offset = kLongHeaderSize;
  }
  for (const auto &var : vars_) {
    size_t written = 0;
    if (!var.Write(buffer + offset, capacity - offset, &written)) return false;
    offset += written;
  }
  // The bytes written must match what Size predicted exactly.
  if (offset != size) return false;
  if (out_length) *out_length = offset;
  return true;
}

int CLVPacket::Parse(const uint8_t *buffer, size_t available, size_t *consumed) {
  Clear();
  // Unlike Clear, the failure path also resets type, version and aux.
  auto fail = [this](int result) {
    vars_.clear();
    total_length_ = 0;
    type_ = 0;
    version_ = 0;
    aux_ = 0;
    return result;
  };
  if (available < kShortHeaderSize || !buffer) return fail(PARSE_NEED_MORE);
  LVFrameHeader h;
  // With at least 16 bytes the long header is tried first; if it fails, the same bytes are read as
  // a short header.
  bool is_long = available >= kLongHeaderSize && ReadLongHeader(buffer, &h);
  if (is_long) {
    if (available < h.total_length) return fail(PARSE_NEED_MORE);
  } else {
    ReadShortHeader(buffer, &h);
    // The short header's announced total is waited for before the header is judged.
    if (available < h.total_length) return fail(PARSE_NEED_MORE);
    if (!ShortHeaderValid(h)) return fail(PARSE_MALFORMED);
  }
  // A total shorter than the header can never end exactly at the last
  // variable (the final test); saying so early changes no outcome.
  if (h.total_length < h.header_size) return fail(PARSE_MALFORMED);

  // Variables are read from the packet's own bytes only: one that reaches
  // past the announced total fails the final length test anyway.
  const size_t end = h.total_length;
  size_t offset = h.header_size;
  // A version of 0 reads the variables as version 1, and above 4 as 4. For example, a greeting of
  // version 9 reads its variables in the long form.
  const uint16_t var_version = h.version == 0 ? 1 : (h.version > 4 ? 4 : h.version);
  // Each variable takes at least 4 bytes, so the reservation is bounded by the bytes present. A
  // total of 20 after a 10-byte header reserves at most 3.
  vars_.reserve(std::min<size_t>(h.var_count, (end - offset) / kShortVarHeaderSize + 1));
  for (uint16_t i = 0; i < h.var_count; ++i) {
    // More variables are announced than bytes remain.
    if (offset >= end) return fail(PARSE_MALFORMED);
    CLVPacketVar &var = vars_.emplace_back();
    var.version = var_version;
    size_t used = 0;
    if (!var.Read(buffer + offset, end - offset, &used)) return fail(PARSE_MALFORMED);
    offset += used;
  }
  // The last variable must end exactly at the announced total.
  if (offset != end) return fail(PARSE_MALFORMED);
  total_length_ = h.total_length;
  aux_ = h.aux;
  type_ = h.type;
  // The header's version is kept unclamped, as it was received.
  version_ = h.version;
  if (consumed) *consumed = offset;
  return PARSE_OK;
}

}  // namespace lv
