// The check of a bot's settings before it runs (`corvane --check`): the
// settings file and the midi list are read as the bot reads them, and every
// problem is named with its file and line, the way compilers do, so that an
// editor can jump to it.
//
// An error is something that cannot work as written (a step whose parent
// does not exist, a wait that is not a number, autostart without a
// password); a warning is something the bot reads otherwise than the owner
// probably meant (an unknown key, a value the pages would change, an entry
// that can never be chosen). The check never writes a file.
#pragma once

#include <string>
#include <vector>

namespace corvane {

struct CCheckProblem {
  std::string file;
  int line = 0;  // 0: the file as a whole
  bool error = false;
  std::string text;
};

// When the program that runs the settings logs in: the headless program and
// its units at once, whatever "autostart" says; the window only when its
// owner presses Start Bot. A missing citizen number or password is an error
// for the first and a warning for the second.
enum class LoginNeed { kAtStart, kAtStartBot };

// Every problem of the settings in `directory` (empty: the current one), in
// file and line order.
std::vector<CCheckProblem> CheckSettings(const std::string& directory,
                                         LoginNeed need = LoginNeed::kAtStart);

// Reads the settings file as the tools must: `exists` false (and true
// returned) when there is none; false with `error` when it exists but cannot
// be read (no permission, a folder, a file with NUL bytes, which no save
// writes): a tool must not answer from the defaults then.
bool ReadSettingsFile(const std::string& path, std::string& text, bool& exists, std::string& error);

// "FILE:LINE: error: text" (without the line when it is 0).
std::string FormatProblem(const CCheckProblem& problem);

// 0 no problems, 1 warnings only, 2 errors.
int CheckExitStatus(const std::vector<CCheckProblem>& problems);

}  // namespace corvane
