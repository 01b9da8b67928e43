#include "config/ini_data.h"

#include <unistd.h>

#include <cstdlib>

#include "config/atomic_file.h"

namespace {

std::string JoinPath(const std::string& directory, const char* file) {
  // Without a directory the relative name is used, spelled the same way.
  if (directory.empty()) return file;
  if (directory.back() == '/') return directory + file;
  return directory + "/" + file;
}

}  // namespace

std::string CIniData::CurrentDirectory() {
  char buffer[1024];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

CIniData::CIniData(const std::string& directory, IniErrorSink errorSink, Access access)
    : path_(JoinPath(directory, kFileName)), access_(access) {
  CIniBase::SetErrorSink(std::move(errorSink));
  midiList.SetFilePath(JoinPath(directory, CIniMidiList::kFileName));
  if (access_ == Access::kReadWrite) {
    // A save cut short by the end of the process leaves its temporary file.
    corvane::ini::RemoveStaleTemporaries(path_);
    corvane::ini::RemoveStaleTemporaries(midiList.FilePath());
  }
  LoadAll();
}

CIniData::~CIniData() {
  if (access_ == Access::kReadWrite) SaveAll();
  CIniBase::SetNoticeSink({});
  CIniBase::SetErrorSink({});  // the sink may refer to the engine that owns us
}

void CIniData::LoadAll() {
  std::lock_guard<std::mutex> lock(fileStateMutex_);
  std::string error;
  if (!CIniBase::LoadAll(path_, fileState_, &error)) {
    CIniBase::ReportError("Unable to read the settings from " + path_ + ": " + error, false);
  }
}

bool CIniData::SaveAll() { return Save(true); }

bool CIniData::SaveIfChanged() {
  if (changes_ == 0) return true;
  // The tick retries every second; one report of a lasting failure is enough.
  if (!Save(failedSaves_ == 0)) return false;
  changes_ = 0;
  return true;
}

bool CIniData::Save(bool reportFailure) {
  if (access_ == Access::kReadOnly) return true;
  std::unique_lock<std::mutex> lock(fileStateMutex_);
  if (!CIniBase::SaveMerged(path_, fileState_, reportFailure)) {
    ++failedSaves_;
    return false;
  }
  if (failedSaves_ > 0) {
    CIniBase::ReportError("Settings saved again to " + path_ + " after " +
                              std::to_string(failedSaves_) +
                              (failedSaves_ == 1 ? " failed attempt." : " failed attempts."),
                          false);
    failedSaves_ = 0;
  }
  return true;
}

bool CIniData::ChangedOutside() const {
  std::lock_guard<std::mutex> lock(fileStateMutex_);
  if (fileState_.ownerEdited) return true;
  const corvane::ini::CFileStamp now = corvane::ini::StampOf(path_);
  if (now == fileState_.stamp) return false;
  // Touched, or written anew with the same values, is no change.
  std::string text;
  if (!corvane::ini::ReadWholeFile(path_, text, nullptr)) return now.exists;
  return corvane::ini::ValuesOfText(text) != fileState_.file;
}

std::string CIniData::ProxyPassword() const {
  if (const char* fromEnvironment = std::getenv(kProxyPasswordVariable)) return fromEnvironment;
  return proxyPassword.Get();
}

std::string CIniData::LoginPrivilegePassword() const {
  if (const char* fromEnvironment = std::getenv(kPasswordVariable)) return fromEnvironment;
  return privpw.Get();
}
