// Any bytes as the bot's settings file and midi list file, in a folder of
// their own: the start-up load reads every setting and list store without
// crashing, the lists it builds keep their promises, and the files a save
// writes load and save again to the very same files.
//
// Input: the settings file, then optionally the mark "\0mls\0" and the midi
// list file (without the mark there is no midi list file).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "config/ini_data.h"
#include "config/nocase.h"
#include "fuzz_check.h"

namespace {

constexpr std::string_view kMidiListMark("\0mls\0", 5);

// One folder for the whole run, on a memory file system where there is one:
// every save syncs its file.
class Folder {
 public:
  Folder() {
    std::error_code ignored;
    std::string base = std::filesystem::is_directory("/dev/shm", ignored)
                           ? "/dev/shm"
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/corvane-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    FUZZ_CHECK(::mkdtemp(buffer.data()) != nullptr);
    path_ = buffer.data();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return path_ + "/" + name; }

  // Removes whatever the previous input left, temporaries of saves included.
  void Empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::string path_;
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  FUZZ_CHECK(out.good());
}

// The file's bytes, or a text no file can hold when it is missing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("\0missing", 8);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the stores promise about anything they loaded.
void CheckLoaded(CIniData& data) {
  // Dictionary: ids unique and never 0 (which means "none" to a parent
  // link; a hand-edited negative id is kept, and its followers with it), and
  // every chain of parents ends.
  const CIniDictList& dict = data.dictList;
  std::unordered_map<std::int32_t, std::int32_t> parentOf;
  for (const CDictMember& m : dict.List()) {
    FUZZ_CHECK(m.id != 0);
    FUZZ_CHECK(parentOf.emplace(m.id, m.parentId).second);
  }
  for (const CDictMember& m : dict.List()) {
    int steps = 0;
    for (std::int32_t parent = m.parentId; parent != 0;) {
      auto it = parentOf.find(parent);
      if (it == parentOf.end()) break;
      parent = it->second;
      FUZZ_CHECK(++steps <= dict.Count());
    }
  }
  // Schedule: sorted by time.
  const CWorldSetMember* previous = nullptr;
  for (const CWorldSetMember& m : data.worldSetList.List()) {
    FUZZ_CHECK(previous == nullptr || previous->time <= m.time);
    previous = &m;
  }
  // Remembered data: permanent, names unique without regard to case.
  std::vector<std::string> names;
  for (const CDataEntry& e : data.rememberedData.List()) {
    FUZZ_CHECK(e.permanent == 1);
    names.push_back(corvane::ini::LowerAscii(e.name));
  }
  std::sort(names.begin(), names.end());
  FUZZ_CHECK(std::adjacent_find(names.begin(), names.end()) == names.end());
  // Lists in use are read through like this while the bot runs.
  (void)data.badNames.IsBadName("\"Visitor");
  (void)data.badNames.IsBadCitizen(1234);
  for (const CMidiMember& m : data.midiList.List()) (void)m.url.size();
}

struct Files {
  std::string settings;
  std::string midiList;
  bool operator==(const Files& other) const {
    return settings == other.settings && midiList == other.midiList;
  }
};

// One start and end of the bot: load everything from the folder, check it,
// and let the end of the settings object save it all.
Files StartAndStop(const Folder& folder, std::vector<std::string>& errors) {
  {
    CIniData data(folder.Path(), [&errors](const std::string& m) { errors.push_back(m); });
    CheckLoaded(data);
  }
  return {ReadFile(folder.File(CIniData::kFileName)),
          ReadFile(folder.File(CIniMidiList::kFileName))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Folder& folder = TheFolder();
  folder.Empty();
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t mark = input.find(kMidiListMark);
  WriteFile(folder.File(CIniData::kFileName), input.substr(0, mark));
  if (mark != std::string_view::npos) {
    WriteFile(folder.File(CIniMidiList::kFileName), input.substr(mark + kMidiListMark.size()));
  }

  // Whatever the input, the bot starts and stops on it. Its saves change in
  // the owner's files only what the bot itself changed, so what it keeps of
  // them is the owner's text: a second start and stop changes nothing more,
  // and never finds more to complain about than the first. Only a midi list
  // that came from the settings file may still change once: its file form
  // drops the blanks around a line.
  std::vector<std::string> errors;
  const Files first = StartAndStop(folder, errors);
  const std::size_t firstErrors = errors.size();
  errors.clear();
  const Files second = StartAndStop(folder, errors);
  FUZZ_CHECK(errors.size() <= firstErrors);
  FUZZ_CHECK(second.settings == first.settings);
  if (second.midiList != first.midiList) {
    errors.clear();
    const Files third = StartAndStop(folder, errors);
    FUZZ_CHECK(errors.size() <= firstErrors);
    FUZZ_CHECK(third == second);
  }
  return 0;
}
