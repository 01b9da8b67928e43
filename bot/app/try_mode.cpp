#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/modes.h"
#include "config/ini_data.h"
#include "config/midi_list.h"
#include "engine/host.h"
#include "engine/robot.h"
#include "engine/try_run.h"

namespace {

// A copy of the settings in a private folder that goes away at the end: the
// engine may count and remember there, save and keep its logs, and the
// owner's files stay as they are.
class CScratchCopy {
 public:
  explicit CScratchCopy(const std::string& directory) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-try-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    namespace fs = std::filesystem;
    fs::path from = directory.empty() ? fs::path(".") : fs::path(directory);
    for (const char* name : {CIniData::kFileName, CIniMidiList::kFileName}) {
      std::error_code ignored;
      if (fs::exists(from / name, ignored)) fs::copy_file(from / name, fs::path(path_) / name, ignored);
    }
  }
  ~CScratchCopy() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int RunTry(const std::string& directory, const CTryRequest& request) {
  corvane::CTryEvent event;
  if (!corvane::ParseTryKind(request.event, event.kind)) {
    std::fprintf(stderr, "corvane: --event takes phrase, whisper, arrival or departure, not %s\n",
                 request.event.c_str());
    return 2;
  }
  event.line = request.line;
  event.name = request.name;
  std::vector<std::string> report;
  {
    CScratchCopy scratch(directory);
    if (scratch.Path().empty()) {
      std::fprintf(stderr, "corvane: cannot make a temporary folder for the try\n");
      return 2;
    }
    CNullRobotHost host;
    corvane::CRobot robot(scratch.Path(), host);
    report = corvane::TryEvent(robot, event);
  }
  const std::string shown = (directory.empty() ? std::string(".") : directory) + "/" + CIniData::kFileName;
  for (std::string& line : report) {
    // The engine read the copy; the owner knows the original.
    if (line.rfind("settings: ", 0) == 0) line = "settings: " + shown;
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
