#include <cstdio>
#include <string>

#include "app/modes.h"
#include "engine/keeper_audit.h"
#include "engine/settings_check.h"

int RunCheck(const std::string& directory) {
  std::vector<corvane::CCheckProblem> problems = corvane::CheckSettings(directory);
  for (const corvane::CCheckProblem& p : problems) {
    // The file may hold anything, remembered data from the world included:
    // no control codes reach the terminal.
    std::string line = corvane::FormatProblem(p);
    std::printf("%s\n", corvane::AuditText(line, line.size()).c_str());
  }
  return corvane::CheckExitStatus(problems);
}
