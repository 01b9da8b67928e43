#include <cstdio>

#include "app/modes.h"
#include "engine/settings_check.h"

int RunCheck(const std::string& directory) {
  std::vector<corvane::CCheckProblem> problems = corvane::CheckSettings(directory);
  for (const corvane::CCheckProblem& p : problems) {
    std::printf("%s\n", corvane::FormatProblem(p).c_str());
  }
  return corvane::CheckExitStatus(problems);
}
