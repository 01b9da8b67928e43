// The midi list: addresses of midi files with their playing times, stored in
// the separate file "corvane.mls" next to the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/ini_base.h"
#include "config/wlist.h"

struct CMidiMember : CWListLink<CMidiMember> {
  std::int32_t time = 0;    // seconds; 0: the midi "time" setting applies
  std::int32_t played = 0;  // played in the current round (not stored)
  std::string url;
  std::string status;       // last failed timing attempt (not stored)
};

class CIniMidiList : public CIniBase {
 public:
  static constexpr const char* kFileName = "corvane.mls";

  explicit CIniMidiList(std::string section = "midinames");
  CIniMidiList(const CIniMidiList& other);  // working copy, empty section
  CIniMidiList& operator=(const CIniMidiList& other);

  // Writes the file only when the list changed since it was loaded or last
  // written; when the owner changed the file meanwhile too, the owner's file
  // stays and the list goes beside it ("corvane.mls.mine-YYYYMMDD-HHMMSS").
  void Save() override;
  void Load() override;
  std::string GetName() const override { return "midilist"; }

  // Where the midi list file lives (the working directory's "corvane.mls").
  void SetFilePath(std::string path) { filePath_ = std::move(path); }
  const std::string& FilePath() const { return filePath_; }

  CWList<CMidiMember>& List() { return list_; }
  const CWList<CMidiMember>& List() const { return list_; }
  int Count() const { return list_.Count(); }

  CMidiMember* Add(std::string url, int time);
  void MoveUp(CMidiMember* member) { list_.MoveUp(member); }
  void CopyFrom(const CIniMidiList& other);

  // Playing time of the entry chosen last by the rotation.
  std::int32_t lastTime = 0;

  // The file's text: "1", then time;url per entry, CR LF line ends.
  std::string RenderFile() const;
  // Replaces the list by the entries of a file's text; false (and an empty
  // list) when its format version is not 1.
  bool ParseFile(std::string_view text);

 private:
  CWList<CMidiMember> list_;
  std::string filePath_ = kFileName;
  // The file as loaded or last written (nothing: there was none), and the
  // list's own text then.
  std::optional<std::string> fileAsKnown_;
  std::optional<std::string> listAsKnown_;
  std::string listAtLoad_ = "1\r\n";
  bool external_ = false;  // the list is in its own file
};
