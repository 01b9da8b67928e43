// Reloading the settings while the bot runs (SIGHUP, `systemctl reload`,
// the window's Reload): the files are checked as `corvane --check` checks
// them; with errors the settings in force stay and the errors go to the
// logs, otherwise the new settings take effect without leaving the world
// wherever they allow, and the bot logs in again once when the login or
// the world changed.
#pragma once

#include <string>
#include <vector>

#include "engine/settings_check.h"

namespace corvane {

class CRobot;

struct CReloadOutcome {
  bool applied = false;
  int errors = 0;                     // refused when above 0
  std::vector<std::string> sections;  // the sections that changed
  bool loggedInAgain = false;
  std::string summary;                // the line written to the logs
};

// `need` as for CheckSettings: the window reloads with kAtStartBot.
CReloadOutcome ReloadSettings(CRobot& robot, LoginNeed need = LoginNeed::kAtStart);

// A line about the settings files for their owner: to the error log and
// to "corvane.log" beside the settings.
void SettingsNotice(CRobot& robot, const std::string& text, bool error = false);

}  // namespace corvane
