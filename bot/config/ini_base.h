// Base of every persisted setting and list, and the process-wide registry
// through which the settings file is loaded and saved in one pass.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "config/ini_text_edit.h"

// Receives the text of every failure to read or write the bot's files.
using IniErrorSink = std::function<void(const std::string&)>;

class CIniFileManager;

// What the bot knows of the settings file since it loaded or last wrote it:
// a save changes in the file only what the settings changed since then, and
// leaves what the owner changed meanwhile.
struct CIniFileState {
  corvane::ini::CIniValueMap file;     // the file's values then
  corvane::ini::CIniValueMap settings; // what the settings wrote then
  std::set<std::string> listSections;  // folded; a list is merged as a whole
  corvane::ini::CFileStamp stamp;      // the file just after
  bool ownerEdited = false;            // a save found edits of the owner since the load
};

class CIniBase {
 public:
  explicit CIniBase(std::string section);
  // A working copy of a list: it never enters the registry, so it is never
  // loaded or saved in bulk and may be made on another thread than the one
  // that owns the settings (the window edits copies while the engine runs).
  struct Detached {};
  explicit CIniBase(Detached);
  virtual ~CIniBase();  // leaves the registry
  CIniBase(const CIniBase&) = delete;
  CIniBase& operator=(const CIniBase&) = delete;

  virtual void Save() = 0;
  virtual void Load() = 0;
  virtual std::string GetName() const = 0;

  const std::string& Section() const { return section_; }
  void SetSection(std::string section) { section_ = std::move(section); }
  // Excluded items are skipped by bulk load and save (editing copies).
  bool Excluded() const { return excluded_; }
  void SetExcluded(bool excluded) { excluded_ = excluded; }

  CIniBase* Next() const { return next_; }
  static CIniBase* RegistryHead();

  // Reads the settings file into every registered item; a missing or
  // unreadable file leaves the defaults in place. False only when the file
  // exists but could not be read.
  static bool LoadAll(const std::string& path, std::string* error = nullptr);
  // Writes every registered item into the settings file, keeping the file's
  // "Custom Colors" section. False when any file could not be written; the
  // failures have gone to the error sink unless `reportFailures` is off, and
  // the old file is untouched.
  static bool SaveAll(const std::string& path, bool reportFailures = true);

  // The same as LoadAll, remembering the file and the settings' values.
  static bool LoadAll(const std::string& path, CIniFileState& state, std::string* error);
  // Writes into the file as it is now only the values the settings changed
  // since `state` (a missing file is written whole). A value the owner
  // changed too keeps the owner's, and the settings' version of the file
  // goes beside it ("<file>.mine-YYYYMMDD-HHMMSS"), told to the notice sink.
  static bool SaveMerged(const std::string& path, CIniFileState& state,
                         bool reportFailures = true);
  // Every registered item written into `image`, its files left alone.
  static void RenderRegistry(CIniFileManager& image, std::set<std::string>* listSections = nullptr);
  // True while RenderRegistry runs: list stores with files of their own
  // then write only their keys.
  static bool RenderingOnly();
  // True while a save writes the whole file (there was none): every item
  // writes all its keys.
  static bool WritingWhole();

  // Lines the owner should read (an edit kept, the bot's version beside):
  // to the notice sink, or to the error sink when there is none.
  static void SetNoticeSink(IniErrorSink sink);
  static void ReportNotice(const std::string& message);

  // A registry of its own for a second settings object made while the bot's
  // runs (a check of the files before a reload): the bot's items, file path
  // and sinks are put aside until the scope ends. Everything made in the
  // scope must be gone before it ends.
  class CIsolatedRegistry {
   public:
    CIsolatedRegistry();
    ~CIsolatedRegistry();
    CIsolatedRegistry(const CIsolatedRegistry&) = delete;
    CIsolatedRegistry& operator=(const CIsolatedRegistry&) = delete;

   private:
    CIniBase* head_;
    std::string path_;
    IniErrorSink errorSink_;
    IniErrorSink noticeSink_;
  };

  // The settings file that reads and writes without a current image go to.
  static void SetFilePath(std::string path);
  static const std::string& FilePath();

  static void SetErrorSink(IniErrorSink sink);
  // Reports a failure; a save failure also makes the bulk save fail.
  static void ReportError(const std::string& message, bool saveFailure);

 protected:
  std::string ReadString(std::string_view key, std::string_view def) const;
  std::int32_t ReadInt(std::string_view key, std::int32_t def) const;
  double ReadFloat(std::string_view key) const;
  void WriteString(std::string_view key, std::string_view value) const;
  void WriteInt(std::string_view key, std::int32_t value) const;
  void WriteFloat(std::string_view key, double value) const;

  // Indexed keys: prefix immediately followed by the decimal index ("it3").
  std::string ReadString(std::string_view prefix, int index, std::string_view def) const;
  std::int32_t ReadInt(std::string_view prefix, int index, std::int32_t def) const;
  double ReadFloat(std::string_view prefix, int index) const;
  void WriteString(std::string_view prefix, int index, std::string_view value) const;
  void WriteInt(std::string_view prefix, int index, std::int32_t value) const;
  void WriteFloat(std::string_view prefix, int index, double value) const;

  // A stored list count clamped to what the section can hold: every stored
  // member has at least one key, so a damaged count cannot make a load run
  // on for billions of members.
  int ClampCount(std::int32_t count) const;

  // Empties the section in the file; only needed when no image is current
  // (with an image the file is rebuilt anyway).
  void ClearSection() const;

 private:
  bool excluded_ = false;
  bool detached_ = false;
  CIniBase* next_ = nullptr;
  std::string section_;
};

namespace corvane::ini {
// C-style integer reading: leading blanks and a sign, then digits up to the
// first non-digit; no digits give 0. Clamped to 32 bits.
std::int32_t ParseLeadingInt(std::string_view text);
double ParseFloat(std::string_view text);
}  // namespace corvane::ini
