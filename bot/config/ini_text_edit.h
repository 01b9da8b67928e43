// The settings file as the owner keeps it: its values read the way a load
// reads them, and edits made line by line, so that comments, blank lines,
// the order of keys and sections and the file's line ends stay as they are.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::ini {

// Section and key with their letters folded, as a load compares them.
using CIniKey = std::pair<std::string, std::string>;
CIniKey FoldedKey(std::string_view section, std::string_view key);

// The value a load reads for every key of the text: the first one.
using CIniValueMap = std::map<CIniKey, std::string>;
CIniValueMap ValuesOfText(std::string_view text);

struct CIniTextEdit {
  std::string section;  // spelled as a new section is to be written
  std::string key;      // likewise for a new key
  std::optional<std::string> value;  // nothing: the key goes
};

// The text with the edits made: a key's first line gets the new value after
// its "=" (the rest of the line as it was), a removed key loses all its
// lines, a key the file lacks is added after the last entry of its section,
// a new section goes at the end of the file. Added lines end the way the
// file's first line does (CR LF when it has none).
std::string ApplyTextEdits(std::string_view text, const std::vector<CIniTextEdit>& edits);

// What tells cheaply whether a file changed: it is missing, or its size,
// modification time or inode differ.
struct CFileStamp {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
  bool operator==(const CFileStamp&) const = default;
};
CFileStamp StampOf(const std::string& path);

// Keeps `text` beside `path` as "<path>.mine-YYYYMMDD-HHMMSS" (local time),
// owner-only and written atomically; of such files only the newest
// `kKeptBeside` stay. Returns the new file's path, empty on failure.
inline constexpr int kKeptBeside = 5;
std::string WriteBeside(const std::string& path, std::string_view text, std::string* error);

}  // namespace corvane::ini
