/*
 * ReloadSettings first saves the bot's own changes and runs the full check; on any error it logs
 * each one and leaves the settings in force. Otherwise it captures the rendered settings and the
 * login fields, reloads everything and compares before with after. ChangedSections works out which
 * sections changed from two renderings, and that list decides which parts of a running robot are
 * told again; a changed login or world makes it log in again instead. SettingsNotice writes each
 * resulting line both to the robot's log and to corvane.log.
 */
#include "engine/settings_reload.h"

#include <algorithm>
#include <set>

#include "config/ini_file_manager.h"
#include "engine/keeper.h"
#include "engine/keeper_audit.h"
#include "engine/location.h"
#include "engine/log_file.h"
#include "engine/robot.h"
#include "engine/settings_check.h"
#include "engine/text.h"
#include "engine/time_stamp.h"

namespace corvane {

namespace {

// What the settings write, by folded section.
corvane::ini::CIniValueMap RenderedSettings() {
  // Renders every registered setting into an in-memory file manager, so values are compared as
  // they would be written without touching the files; try_emplace keeps the first value of a
  // folded key.
  CIniFileManager image;
  CIniBase::RenderRegistry(image);
  corvane::ini::CIniValueMap values;
  for (const auto& section : image.Sections()) {
    for (const auto& entry : section->entries) {
      values.try_emplace(corvane::ini::FoldedKey(section->name, entry.key()), entry.value());
    }
  }
  return values;
}

std::vector<std::string> ChangedSections(const corvane::ini::CIniValueMap& before,
                                         const corvane::ini::CIniValueMap& after) {
  std::set<std::string> changed;
  auto a = before.begin();
  auto b = after.begin();
  // Walks both ordered maps in step; their keys pair a folded section with a key. A key present on
  // one side only, or on both sides with different values, marks its section, and the set sorts
  // the names and drops repeats. Before {(login,name)=a} and after {(login,name)=b, (midi,x)=1}
  // give "login" and "midi".
  while (a != before.end() || b != after.end()) {
    if (b == after.end() || (a != before.end() && a->first < b->first)) {
      changed.insert((a++)->first.first);
    } else if (a == before.end() || b->first < a->first) {
      changed.insert((b++)->first.first);
    } else {
      if (a->second != b->second) changed.insert(a->first.first);
      ++a;
      ++b;
    }
  }
  return {changed.begin(), changed.end()};
}

bool Has(const std::vector<std::string>& sections, std::string_view name) {
  return std::find(sections.begin(), sections.end(), name) != sections.end();
}

}  // namespace

void SettingsNotice(CRobot& robot, const std::string& text, bool error) {
  if (error) robot.LogError("%s", {text});
  else robot.LogInfo("%s", {text});
  const std::string& directory = robot.Directory();
  // An empty directory means the current one, as for CheckSettings.
  const std::string path = directory.empty() ? "corvane.log" : directory + "/corvane.log";
  AppendLogLine(path, LogText("[" + LocalTimeStamp("%c:") + "] " + text) + "\n",
                robot.Ini().logMaxBytes);
}

CReloadOutcome ReloadSettings(CRobot& robot, LoginNeed need) {
  CReloadOutcome outcome;
  CIniData& ini = robot.Ini();
  // What the bot changed itself goes into the files first (merged with the
  // owner's edits), so that the reload does not undo it.
  ini.SaveIfChanged();

  std::vector<CCheckProblem> problems = CheckSettings(robot.Directory(), need);
  for (const CCheckProblem& p : problems) {
    if (!p.error) continue;
    ++outcome.errors;
    // Each error line goes out as an ordinary notice; only the refusal summary below is marked as
    // an error.
    SettingsNotice(robot, FormatProblem(p), false);
  }
  if (outcome.errors > 0) {
    const std::string note = "reload refused: " + std::to_string(outcome.errors) +
                             (outcome.errors == 1 ? " error" : " errors") + ", see corvane.log";
    // The note lasts until a successful reload clears it, and TakeSnapshot copies it into the
    // status file meanwhile.
    robot.SetSettingsNote(note);
    outcome.summary = "Settings not reloaded (" + note + "); the bot keeps the settings in force.";
    SettingsNotice(robot, outcome.summary, true);
    return outcome;
  }

  // Everything compared after the reload is captured now, because LoadAll changes the same
  // CIniData.
  const corvane::ini::CIniValueMap before = RenderedSettings();
  const std::string universe = ini.universe.Get();
  const std::int32_t citizen = ini.loginId.Get();
  const std::string password = ini.LoginPrivilegePassword();
  const std::string name = ini.name.Get();
  const std::string location = ini.location.Get();
  const std::int32_t avatar = ini.avatar.Get();
  const bool midiWasActive = ini.midiActive != 0;
  const std::string midiList = ini.midiList.RenderFile();
  CLocation oldHome;
  ParseLocation(location, oldHome);
  // Temporary remembered data lives until the bot stops, not until a reload.
  std::vector<CDataEntry> temporary;
  for (const CDataEntry& d : ini.rememberedData.List()) {
    if (!d.permanent) temporary.push_back(d);
  }

  // A temporary entry is restored only when the reloaded data has no entry of that name, so an
  // entry from the files wins.
  ini.LoadAll();
  for (const CDataEntry& d : temporary) {
    if (!ini.rememberedData.Find(d.name)) ini.rememberedData.Set(d.name, d.value, 0);
  }
  robot.SetSettingsNote("");
  outcome.applied = true;
  outcome.sections = ChangedSections(before, RenderedSettings());
  // The midi list is compared by its rendered file and is named "midi list", added after the
  // sorted section names.
  if (midiList != ini.midiList.RenderFile()) outcome.sections.push_back("midi list");

  std::string what;
  for (const std::string& s : outcome.sections) {
    what += (what.empty() ? "" : ", ") + s;
    // With sections "dictionary" and "login" and 3 dictionary entries, the summary ends "changed
    // dictionary (3 entries), login."
    if (s == "dictionary") {
      what += " (" + std::to_string(ini.dictList.Count()) +
              (ini.dictList.Count() == 1 ? " entry)" : " entries)");
    }
  }
  outcome.summary = "Settings reloaded from " + ini.FilePath() + ": " +
                    (what.empty() ? std::string("nothing changed") : "changed " + what) + ".";
  CLocation newHome;
  ParseLocation(ini.location.Get(), newHome);
  // Only the world part of the location counts here, compared without case; a move within the same
  // world is handled by EnterHome below.
  const bool login = universe != ini.universe.Get() || citizen != ini.loginId.Get() ||
                     password != ini.LoginPrivilegePassword() || name != ini.name.Get() ||
                     !EqualsNoCase(oldHome.world, newHome.world);
  if (robot.Running() && login) {
    outcome.summary += " Logging in again for the new login or world.";
  }
  SettingsNotice(robot, outcome.summary, false);
  robot.Keeper().Audit().SetSizeLimit(ini.logMaxBytes);
  // These run even when the robot is stopped, before the early return.
  robot.Host().DictionaryChanged();
  robot.Host().DataChanged();
  if (!robot.Running()) return outcome;

  // After logging in again, the section reactions below are skipped.
  if (login) {
    robot.Stop();
    outcome.loggedInAgain = true;
    robot.Start();
    return outcome;
  }
  if (location != ini.location.Get() || avatar != ini.avatar.Get()) robot.EnterHome();
  if (Has(outcome.sections, "ejection") || Has(outcome.sections, "badnames")) {
    robot.RunEjectionChecks();
  }
  if (Has(outcome.sections, "midi") || Has(outcome.sections, "midi list")) {
    robot.MidiSettingsApplied(/*recognitionChanged=*/true, midiWasActive);
  }
  if (Has(outcome.sections, "worldsettingslist") || Has(outcome.sections, "worldsettings")) {
    robot.CheckWorldSchedule();
  }
  return outcome;
}

}  // namespace corvane
