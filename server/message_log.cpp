/*
 * Renders packets as one text line each and appends them to a buffered file or stdout. Packet and
 * Note both go through Write, which prefixes the milliseconds since the log was created; nothing
 * is written until Open succeeds. Format walks the packet's variables, masks those IsSecret picks,
 * and renders each by its type, with a one-letter prefix so that types can be told apart.
 */
#include "message_log.h"

#include <charconv>
#include <cinttypes>
#include <cstring>

#include "wire/message_catalog.h"
#include "wire/packet.h"

namespace lvs {

MessageLog::~MessageLog() {
  // Only a file this object opened is closed; stdout is left open.
  if (file_ && own_) std::fclose(file_);
}

bool MessageLog::Open(const std::string &path) {
  if (path == "-") {
    file_ = stdout;
    own_ = false;
    return true;
  }
  file_ = std::fopen(path.c_str(), "a");
  own_ = file_ != nullptr;
  // A 64 KiB full buffer: lines reach the file only on Flush, when the buffer fills, or on close.
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  return file_ != nullptr;
}

bool MessageLog::IsSecret(uint16_t type, uint16_t id) {
  using namespace lv::wire;
  // Positional families first: small ids are attribute indices there (one
  // more than the index in a world attributes send), and the attributes that
  // travel as data are the object passwords.
  auto passwordAt = [](std::span<const IndexedAttribute> family, int index) {
    const IndexedAttribute *a = FindByIndex(family, index);
    return a != nullptr && a->asData;
  };
  // Here the id is an attribute index, checked against both the universe and the world families;
  // an attribute sent as data in either family masks the value.
  if (type == MSG_ATTRIBUTES || type == MSG_ATTRIBUTES_CHANGE)
    return passwordAt(UniverseAttributes(), id) || passwordAt(WorldAttributes(), id);
  // Ids here are one more than the attribute index, so id 0 is never masked.
  if (type == MSG_WORLD_ATTRIBUTES_SEND) return id > 0 && passwordAt(WorldAttributes(), id - 1);
  // These types are never masked, whatever their ids.
  if (type == MSG_QUERY || type == MSG_QUERY_5X5 || type == MSG_WORLD_CAPABILITIES) return false;
  // Everywhere else the id is a variable id, and only the listed ones are masked.
  switch (id) {
    case var::kCitizenPassword:
    case var::kCitizenPrivilegePassword:
    case var::kCitizenSecPassword:
    case var::kKeyExchange:
    case var::kLicensePassword:
    case var::kPrivilegeDigest:
    case var::kAdminPassword:
    case var::kServerPassword:
    case var::kWorldTicket:
    case var::kXferTicket:
    case var::kVoipTicket:
    case var::kCitizenHash:
      return true;
    default:
      return false;
  }
}

namespace {

void AppendQuoted(std::string &out, const uint8_t *p, size_t n) {
  out.push_back('"');
  // Stops at the first zero byte, so a text's terminator and anything after it never print.
  for (size_t i = 0; i < n && p[i]; ++i) {
    const unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

// Integers without printf: the log may take a line for every message.
template <typename T>
void AppendNumber(std::string &out, T value) {
  char b[24];
  // 24 characters hold any 64-bit integer with its sign, so to_chars cannot run out of room here.
  const auto r = std::to_chars(b, b + sizeof b, value);
  out.append(b, r.ptr);
}

}  // namespace

std::string MessageLog::Format(bool incoming, uint32_t connection, char kind, const lv::CLVPacket &packet) {
  std::string line;
  line.reserve(128);
  const auto *info = lv::wire::FindMessage(packet.type());
  line += incoming ? "in c" : "out c";
  AppendNumber(line, connection);
  line += ' ';
  line += kind;
  line += ' ';
  line += info ? info->name : "MSG_UNKNOWN";
  line += '(';
  AppendNumber(line, packet.type());
  line += ')';
  for (const lv::CLVPacketVar &v : packet.vars()) {
    char b[64];
    line += ' ';
    AppendNumber(line, v.id);
    line += '=';
    if (IsSecret(packet.type(), v.id)) {
      line += "***";
      continue;
    }
    const uint8_t *d = v.Data();
    switch (v.type) {
      case lv::VAR_BYTE:
        line += 'b';
        // An empty variable prints as zero instead of being read past its data; short ints, floats
        // and doubles below do the same.
        AppendNumber(line, static_cast<unsigned>(v.length ? d[0] : 0));
        break;
      case lv::VAR_INT: {
        int32_t x = 0;
        if (v.length >= 4) std::memcpy(&x, d, 4);
        AppendNumber(line, x);
        break;
      }
      case lv::VAR_FLOAT: {
        float f = 0;
        if (v.length >= 4) std::memcpy(&f, d, 4);
        std::snprintf(b, sizeof b, "f%g", static_cast<double>(f));
        line += b;
        break;
      }
      case lv::VAR_INT64: {
        int64_t x = 0;
        if (v.length >= 8) std::memcpy(&x, d, 8);
        line += 'l';
        AppendNumber(line, x);
        break;
      }
      case lv::VAR_DOUBLE: {
        double f = 0;
        if (v.length >= 8) std::memcpy(&f, d, 8);
        std::snprintf(b, sizeof b, "d%g", f);
        line += b;
        break;
      }
      case lv::VAR_STRING:
        AppendQuoted(line, d, v.length);
        break;
      case lv::VAR_DATA:
      case lv::VAR_LARGE_DATA: {
        // Data shows its full length and then at most 64 bytes as hex: a 100-byte value prints
        // x100: followed by 128 hex digits and "...".
        std::snprintf(b, sizeof b, "x%u:", v.length);
        line += b;
        const size_t n = v.length < 64 ? v.length : 64;
        static constexpr char kHex[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
          line += kHex[d[i] >> 4];
          line += kHex[d[i] & 15];
        }
        if (n < v.length) line += "...";
        break;
      }
      default:
        line += "-";
    }
  }
  return line;
}

void MessageLog::Write(const std::string &line) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  char stamp[24];
  // One byte is kept back for the space after the number.
  auto r = std::to_chars(stamp, stamp + sizeof stamp - 1, static_cast<long long>(ms));
  *r.ptr++ = ' ';
  std::fwrite(stamp, 1, static_cast<size_t>(r.ptr - stamp), file_);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
}

void MessageLog::Flush() {
  if (file_) std::fflush(file_);
}

void MessageLog::Packet(bool incoming, uint32_t connection, char kind, const lv::CLVPacket &packet) {
  // A log that was never opened, or whose open failed, formats nothing.
  if (!file_) return;
  Write(Format(incoming, connection, kind, packet));
}

void MessageLog::Note(uint32_t connection, const std::string &text) {
  if (!file_) return;
  Write("-- c" + std::to_string(connection) + " " + text);
}

}  // namespace lvs
