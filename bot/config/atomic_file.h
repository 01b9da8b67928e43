// Whole-file reading and crash-safe replacement of the bot's files.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace corvane::ini {

// Reads the whole file into out. On failure returns false, sets *error to the
// system's description and leaves in out what was read so far.
bool ReadWholeFile(const std::string& path, std::string& out, std::string* error);

bool FileExists(const std::string& path);

// kSynced flushes the file and its directory to disk; kNoSync only renames
// (readers never see a partial file, but a crash may lose the new one).
enum class Durability { kSynced, kNoSync };

// Replaces path with data without ever destroying the old file first: the data
// goes to a temporary file in the same directory, is flushed to disk and then
// renamed over path. The new file gets exactly the given permissions.
bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error, Durability durability = Durability::kSynced);

// Removes what saves of `path` cut short by the end of the process left
// behind: regular files of this user in the directory of `path` whose names
// are exactly those of WriteFileAtomically's temporary files. Links,
// directories and every other name are left alone.
void RemoveStaleTemporaries(const std::string& path);

// Lets tests interrupt a save between writing the temporary file and the
// rename: a hook that returns false makes the rename fail.
using RenameHook = std::function<bool(const std::string& tempPath, const std::string& target)>;
void SetRenameHookForTesting(RenameHook hook);

}  // namespace corvane::ini
