// One line per message received or sent, for people and for tests:
//   <ms since start> <in|out> c<connection> <U|W> MSG_NAME(type) id=value ...
// Texts are quoted with C escapes, data as hex (first 64 bytes), and every
// variable that carries a password, digest, key or ticket is masked as ***.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lv {
class CLVPacket;
}

namespace lvs {

class MessageLog {
 public:
  MessageLog() = default;
  ~MessageLog();
  MessageLog(const MessageLog &) = delete;
  MessageLog &operator=(const MessageLog &) = delete;

  // "-" is stdout. False when the file cannot be opened.
  bool Open(const std::string &path);
  bool enabled() const { return file_ != nullptr; }
  void Packet(bool incoming, uint32_t connection, char kind, const lv::CLVPacket &packet);
  void Note(uint32_t connection, const std::string &text);
  // Lines are buffered; the server flushes before anything a reader could
  // see after them (bytes written to a client, a closed connection).
  void Flush();

  // The line for one packet, without time stamp (tests use it directly).
  static std::string Format(bool incoming, uint32_t connection, char kind, const lv::CLVPacket &packet);
  static bool IsSecret(uint16_t type, uint16_t id);

 private:
  void Write(const std::string &line);
  std::FILE *file_ = nullptr;
  bool own_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace lvs
