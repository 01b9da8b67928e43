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

std::string ErrnoText(int err) { return std::strerror(err); }

// Opens for appending and makes the file the owner's only, whatever mode an
// earlier version created it with (the file renamed to ".1" keeps that
// mode). A file of another user cannot be changed; it is still written.
int OpenLog(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::fchmod(fd, 0600);
  return fd;
}

}  // namespace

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
