#include "engine/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

// The length of the well-formed UTF-8 character at the start of `s`, or 0
// when its first byte begins none (a stray continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF, or cut short).
std::size_t CharLength(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  const unsigned b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b >= 0xE1 && b <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// A well-formed character that breaks or steers a line.
bool IsControl(std::string_view c) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
  if (c.size() == 1) return b(0) < 0x20 || b(0) == 0x7F;
  if (c.size() == 2) return b(0) == 0xC2 && b(1) < 0xA0;  // U+0080 to U+009F
  // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
  return c.size() == 3 && b(0) == 0xE2 && b(1) == 0x80 && (b(2) == 0xA8 || b(2) == 0xA9);
}

std::string ErrnoText(int err) { return std::strerror(err); }

int OpenLog(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string LogText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t n = CharLength(rest);
    std::string_view piece;
    if (n == 0) {
      piece = "?";
      n = 1;
    } else if (IsControl(rest.substr(0, n))) {
      piece = " ";
    } else {
      piece = rest.substr(0, n);
    }
    if (out.size() + piece.size() > maxBytes) break;
    out.append(piece);
    i += n;
  }
  return out;
}

std::string AppendLogLine(const std::string& path, const std::string& line, std::int64_t limitBytes,
                          std::string_view header) {
  int fd = OpenLog(path);
  if (fd < 0) return ErrnoText(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    std::string error = ErrnoText(errno);
    ::close(fd);
    return error;
  }
  std::int64_t size = st.st_size;
  const auto added = static_cast<std::int64_t>(line.size() + (size == 0 ? header.size() : 0));
  if (limitBytes > 0 && size > 0 && size + added > limitBytes) {
    // The full log becomes the older one; rename never follows a link.
    ::close(fd);
    if (std::rename(path.c_str(), (path + ".1").c_str()) != 0) return ErrnoText(errno);
    fd = OpenLog(path);
    if (fd < 0) return ErrnoText(errno);
    size = 0;
  }
  std::string data;
  if (size == 0) data.append(header);
  data += line;
  // O_APPEND puts each write at the end; the loop only finishes short writes.
  std::string error;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error.empty()) error = ErrnoText(errno);
  return error;
}

}  // namespace corvane
