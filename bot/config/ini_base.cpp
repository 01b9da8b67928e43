#include "config/ini_base.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "config/atomic_file.h"
#include "config/ini_file_manager.h"

namespace {

CIniBase* g_head = nullptr;
std::string g_filePath = "Corvane.ini";
IniErrorSink g_errorSink;
bool g_saveFailed = false;
bool g_saveFailuresQuiet = false;  // during a bulk save that must not report

constexpr std::string_view kCustomColors = "Custom Colors";
constexpr std::size_t kDirectReadLimit = 511;

// prefix immediately followed by the index in decimal ("%s%d").
struct IndexedKey {
  char text[128];
  std::size_t size;
  IndexedKey(std::string_view prefix, int index) {
    size = std::min(prefix.size(), sizeof text - 16);
    std::memcpy(text, prefix.data(), size);
    size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, index).ptr - text);
  }
  operator std::string_view() const { return std::string_view(text, size); }
};

// Reads and writes straight to the file, for when no image is current.
std::optional<std::string> DirectRead(std::string_view section, std::string_view key) {
  CIniFileManager image;
  image.Read(g_filePath);
  auto value = image.Find(section, key);
  if (!value) return std::nullopt;
  return std::string(value->substr(0, kDirectReadLimit));
}

void DirectEdit(const std::function<void(CIniFileManager&)>& edit) {
  CIniFileManager image;
  std::string error;
  if (!image.Read(g_filePath, &error) && corvane::ini::FileExists(g_filePath)) {
    // Writing now would replace a file we could not read.
    CIniBase::ReportError("Unable to read the settings from " + g_filePath + ": " + error, true);
    return;
  }
  edit(image);
  if (!image.Write(g_filePath, &error)) {
    CIniBase::ReportError("Unable to write the settings to " + g_filePath + ": " + error, true);
  }
}

}  // namespace

namespace corvane::ini {

std::int32_t ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value <= std::numeric_limits<std::int32_t>::max() + 1LL) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

double ParseFloat(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace corvane::ini

CIniBase::CIniBase(std::string section) : section_(std::move(section)) {
  // Append at the tail: registry order is construction order.
  CIniBase** link = &g_head;
  while (*link) link = &(*link)->next_;
  *link = this;
}

CIniBase::CIniBase(Detached) : excluded_(true), detached_(true) {}

CIniBase::~CIniBase() {
  if (detached_) return;
  for (CIniBase** link = &g_head; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

CIniBase* CIniBase::RegistryHead() { return g_head; }

void CIniBase::SetFilePath(std::string path) { g_filePath = std::move(path); }
const std::string& CIniBase::FilePath() { return g_filePath; }
void CIniBase::SetErrorSink(IniErrorSink sink) { g_errorSink = std::move(sink); }

void CIniBase::ReportError(const std::string& message, bool saveFailure) {
  if (saveFailure) {
    g_saveFailed = true;
    if (g_saveFailuresQuiet) return;
  }
  if (g_errorSink) g_errorSink(message);
}

bool CIniBase::LoadAll(const std::string& path, std::string* error) {
  SetFilePath(path);
  CIniFileManager image;
  // A missing file is a first start; an unreadable one leaves the defaults too.
  bool ok = image.Read(path, error) || !corvane::ini::FileExists(path);
  CIniImageScope scope(&image);
  for (CIniBase* item = g_head; item; item = item->next_) {
    if (!item->excluded_) item->Load();
  }
  return ok;
}

bool CIniBase::SaveAll(const std::string& path, bool reportFailures) {
  SetFilePath(path);
  g_saveFailed = false;
  struct Quiet {
    explicit Quiet(bool on) { g_saveFailuresQuiet = on; }
    ~Quiet() { g_saveFailuresQuiet = false; }
  } quiet(!reportFailures);
  CIniFileManager image;
  {
    CIniImageScope scope(&image);
    for (CIniBase* item = g_head; item; item = item->next_) {
      if (!item->excluded_) item->Save();
    }
  }
  // The colour chooser's custom colours are kept from the file as it stands.
  CIniFileManager old;
  old.ReadSection(path, kCustomColors);
  if (CIniFileManager::Section* colours = old.FindSection(kCustomColors)) {
    for (const auto& entry : colours->entries) {
      // A line without "=" is no entry: written back as "=line" it would
      // only be dropped by the next load.
      if (entry.key().empty()) continue;
      image.Set(kCustomColors, entry.key(), entry.value());
    }
  }
  std::string error;
  if (!image.Write(path, &error)) {
    ReportError("Unable to write the settings to " + path + ": " + error, true);
  }
  return !g_saveFailed;
}

std::string CIniBase::ReadString(std::string_view key, std::string_view def) const {
  if (CIniFileManager* image = CIniFileManager::Current()) {
    if (auto value = image->Find(section_, key)) return std::string(*value);
    return std::string(def);
  }
  if (auto value = DirectRead(section_, key)) return *value;
  return std::string(def);
}

std::int32_t CIniBase::ReadInt(std::string_view key, std::int32_t def) const {
  std::optional<std::string_view> text;
  std::optional<std::string> direct;
  if (CIniFileManager* image = CIniFileManager::Current()) {
    text = image->Find(section_, key);
  } else if ((direct = DirectRead(section_, key))) {
    text = *direct;
  }
  if (!text || text->empty()) return def;
  return corvane::ini::ParseLeadingInt(*text);
}

double CIniBase::ReadFloat(std::string_view key) const {
  return corvane::ini::ParseFloat(ReadString(key, ""));
}

void CIniBase::WriteString(std::string_view key, std::string_view value) const {
  if (CIniFileManager* image = CIniFileManager::Current()) {
    image->Set(section_, key, value);
    return;
  }
  DirectEdit([&](CIniFileManager& file) { file.Replace(section_, key, value); });
}

void CIniBase::WriteInt(std::string_view key, std::int32_t value) const {
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  WriteString(key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void CIniBase::WriteFloat(std::string_view key, double value) const {
  char text[384];
  std::snprintf(text, sizeof text, "%f", value);
  WriteString(key, text);
}

std::string CIniBase::ReadString(std::string_view prefix, int index, std::string_view def) const {
  return ReadString(IndexedKey(prefix, index), def);
}
std::int32_t CIniBase::ReadInt(std::string_view prefix, int index, std::int32_t def) const {
  return ReadInt(IndexedKey(prefix, index), def);
}
double CIniBase::ReadFloat(std::string_view prefix, int index) const {
  return ReadFloat(IndexedKey(prefix, index));
}
void CIniBase::WriteString(std::string_view prefix, int index, std::string_view value) const {
  WriteString(IndexedKey(prefix, index), value);
}
void CIniBase::WriteInt(std::string_view prefix, int index, std::int32_t value) const {
  WriteInt(IndexedKey(prefix, index), value);
}
void CIniBase::WriteFloat(std::string_view prefix, int index, double value) const {
  WriteFloat(IndexedKey(prefix, index), value);
}

int CIniBase::ClampCount(std::int32_t count) const {
  if (count <= 0) return 0;
  std::size_t limit;
  if (CIniFileManager* image = CIniFileManager::Current()) {
    CIniFileManager::Section* section = image->FindSection(section_);
    limit = section ? section->entries.size() : 0;
  } else {
    CIniFileManager file;
    file.Read(g_filePath);
    CIniFileManager::Section* section = file.FindSection(section_);
    limit = section ? section->entries.size() : 0;
  }
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), limit));
}

void CIniBase::ClearSection() const {
  if (CIniFileManager::Current()) return;
  DirectEdit([&](CIniFileManager& file) { file.RemoveSection(section_); });
}
