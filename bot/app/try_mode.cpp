#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/modes.h"
#include "config/atomic_file.h"
#include "config/ini_data.h"
#include "config/nocase.h"
#include "config/midi_list.h"
#include "engine/host.h"
#include "engine/keeper_audit.h"
#include "engine/robot.h"
#include "engine/log_file.h"
#include "engine/settings_check.h"
#include "engine/try_run.h"

namespace {

// The settings without the privilege password: a try never logs in, so the
// secret need not be copied anywhere.
std::string WithoutPassword(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    std::size_t start = line.find_first_not_of(" \t\r\v\f");
    std::string_view key = start == std::string_view::npos ? std::string_view() : line.substr(start);
    if (key.size() > 6 && corvane::ini::EqualsNoCase(key.substr(0, 6), "privpw") &&
        key[6] == '=') {
      continue;
    }
    out.append(line);
  }
  return out;
}

// A copy of the settings (less the password) in a private folder that goes
// away at the end: the engine may count and remember there, save and keep
// its logs, and the owner's files stay as they are.
class CScratchCopy {
 public:
  // `settings` is the text of the owner's settings file (empty: none).
  CScratchCopy(const std::string& directory, std::string_view settings) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-try-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    namespace fs = std::filesystem;
    fs::path from = directory.empty() ? fs::path(".") : fs::path(directory);
    std::error_code ignored;
    if (fs::exists(from / CIniMidiList::kFileName, ignored)) {
      fs::copy_file(from / CIniMidiList::kFileName, fs::path(path_) / CIniMidiList::kFileName, ignored);
    }
    std::string error;
    if (!settings.empty()) {
      corvane::ini::WriteFileAtomically((fs::path(path_) / CIniData::kFileName).string(),
                                        WithoutPassword(settings), 0600, &error);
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
  // A file that is there but cannot be read must not be answered for by
  // the default dictionary.
  const std::string shown = (directory.empty() ? std::string(".") : directory) + "/" + CIniData::kFileName;
  std::string settings, error;
  bool exists = false;
  if (!corvane::ReadSettingsFile(shown, settings, exists, error)) {
    std::fprintf(stderr, "corvane: %s %s\n", shown.c_str(), corvane::LogText(error).c_str());
    return 2;
  }
  std::vector<std::string> report;
  {
    CScratchCopy scratch(directory, settings);
    if (scratch.Path().empty()) {
      std::fprintf(stderr, "corvane: cannot make a temporary folder for the try\n");
      return 2;
    }
    CNullRobotHost host;
    corvane::CRobot robot(scratch.Path(), host);
    report = corvane::TryEvent(robot, event);
  }
  for (std::string& line : report) {
    // The engine read the copy; the owner knows the original.
    if (line.rfind("settings: ", 0) == 0) line = "settings: " + shown;
    // Remembered data and names may come from the world: no control codes
    // reach the terminal.
    std::printf("%s\n", corvane::AuditText(line, line.size()).c_str());
  }
  return 0;
}
