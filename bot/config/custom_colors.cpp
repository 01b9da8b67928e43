/*
 * Keeps the chooser's custom colours in step with the settings file. Load takes each key of the
 * section, white when missing or empty, and records it as stored_. Store writes only the keys
 * whose colour differs from stored_, as line edits applied to the whole file text, and then
 * records the new state.
 */
#include "config/custom_colors.h"

#include "config/atomic_file.h"
#include "config/ini_base.h"
#include "config/ini_file_manager.h"
#include "config/ini_text_edit.h"

void CCustomColorStore::Load(const std::string& settingsPath) {
  CIniFileManager file;
  file.Read(settingsPath);
  for (int i = 0; i < kCount; ++i) {
    auto value = file.Find(kSection, std::to_string(i));
    // A present, non-empty value is read as its leading integer.
    colors_[i] = (value && !value->empty()) ? corvane::ini::ParseLeadingInt(*value) : kWhite;
    stored_[i] = colors_[i];
  }
}

bool CCustomColorStore::Store(const std::string& settingsPath) {
  // Nothing changed since the last load or store, so the file is not touched at all.
  if (colors_ == stored_) return true;
  std::string text, error;
  if (!corvane::ini::ReadWholeFile(settingsPath, text, &error) &&
      corvane::ini::FileExists(settingsPath)) {
    // Writing now would replace a file we could not read.
    CIniBase::ReportError("Unable to read the settings from " + settingsPath + ": " + error, false);
    return false;
  }
  // Only the colours' lines change; the rest of the file stays as it is.
  std::vector<corvane::ini::CIniTextEdit> edits;
  for (int i = 0; i < kCount; ++i) {
    if (colors_[i] == stored_[i]) continue;
    // A key with no value is removed from the file.
    if (colors_[i] == kWhite) edits.push_back({kSection, std::to_string(i), std::nullopt});
    else edits.push_back({kSection, std::to_string(i), std::to_string(colors_[i])});
  }
  if (!corvane::ini::WriteFileAtomically(settingsPath, corvane::ini::ApplyTextEdits(text, edits),
                                         0600, &error)) {
    CIniBase::ReportError("Unable to write the settings to " + settingsPath + ": " + error, false);
    return false;
  }
  // Updated only after a successful write, so a failed store is retried in full next time.
  stored_ = colors_;
  return true;
}
