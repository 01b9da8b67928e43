/*
 * Reads whole files and replaces them by writing a temporary file beside the target and renaming
 * it over the target, so a reader sees either the old file or the new one. The temporary name is
 * the target, ".", and six characters chosen by mkostemp. RemoveStaleTemporaries deletes files of
 * exactly that shape left by interrupted saves. A test hook can refuse the rename, which drives
 * the failure path that unlinks the temporary file. With kSynced the file is flushed before the
 * rename and its directory after.
 */
#include "config/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane::ini {
namespace {

// A function-local static, so the hook exists on first use whatever the initialization order
// across files.
RenameHook& Hook() {
  static RenameHook hook;
  return hook;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// The temporary file of a save is the target's name, "." and this many
// letters or digits chosen by mkstemp.
constexpr std::size_t kTemporarySuffix = 6;

// For example, with target "Corvane.ini" (11 characters), a match must be 18 characters, such as
// "Corvane.ini.aB3x9Z". "Corvane.ini.bak" is too short and is rejected.
bool IsTemporaryName(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + 1 + kTemporarySuffix || !name.starts_with(target) ||
      name[target.size()] != '.') {
    return false;
  }
  for (char c : name.substr(target.size() + 1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// For example, "a.ini" gives ".", "/a.ini" gives "/", and "d/a.ini" gives "d".
std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write may take fewer bytes than asked, so it is repeated on the rest until all are written;
// EINTR retries without losing anything.
bool WriteAll(int fd, std::string_view data, int* err) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void SetRenameHookForTesting(RenameHook hook) { Hook() = std::move(hook); }

void RemoveStaleTemporaries(const std::string& path) {
  // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string target = path.substr(path.find_last_of('/') + 1);
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  // Names are collected first and unlinked after the scan, so the directory does not change while
  // readdir walks it.
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, target)) continue;
    struct stat st {};
    // Not following links means a link is judged as a link: S_ISREG rejects it and its target is
    // never touched.
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) stale.emplace_back(entry->d_name);
  }
  for (const std::string& name : stale) ::unlinkat(dirFd, name.c_str(), 0);
  ::closedir(dir);  // closes dirFd too
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string* error) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = ErrnoText(errno);
    return false;
  }
  struct stat st {};
  // The size is only a reservation hint; the loop still reads to end of file if the file has
  // grown.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error, Durability durability) {
  const bool sync = durability == Durability::kSynced;
  std::string pattern = path + "." + std::string(kTemporarySuffix, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemp replaces the X's in place, which is why it is given a mutable, null-terminated copy.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created 0600, never readable by others
  if (fd < 0) {
    if (error) *error = ErrnoText(errno);
    return false;
  }
  const std::string tempPath(name.data());
  int err = 0;
  // The comma expression records errno and yields false. Each later step runs only if all earlier
  // ones succeeded, so err holds the first failure.
  bool ok = ::fchmod(fd, mode) == 0 || (err = errno, false);
  ok = ok && WriteAll(fd, data, &err);
  ok = ok && (!sync || ::fsync(fd) == 0 || (err = errno, false));
  // close is always called, but its error counts only when nothing failed before, so an earlier
  // err is kept.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok) {
    if (Hook() && !Hook()(tempPath, path)) {
      err = EIO;
      ok = false;
    } else if (::rename(tempPath.c_str(), path.c_str()) != 0) {
      err = errno;
      ok = false;
    }
  }
  // On any failure the temporary file is removed, and the target still has its old contents.
  if (!ok) {
    ::unlink(tempPath.c_str());
    if (error) *error = ErrnoText(err);
    return false;
  }
  if (!sync) return true;
  // Make the rename itself durable.
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure to open or flush the directory is ignored; the new file is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace corvane::ini
