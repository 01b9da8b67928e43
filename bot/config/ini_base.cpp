/*
 * Keeps a registry of settings stores, each tied to one section, and loads or saves them through
 * an in-memory image of the settings file, or straight to the file when no image is current. Each
 * attached store adds itself to a global singly linked list. LoadAll and SaveAll install an image
 * with CIniImageScope and call Load or Save on each item that is not excluded; those calls reach
 * the file through ReadString, WriteString and their relatives. SaveMerged instead renders every
 * item into an image and compares the result with what a CIniFileState recorded at the last load
 * or save. It then writes only the changed keys into the file text, leaves the owner's own edits
 * in place and reports any conflicts. Errors and notices go to settable sinks, and any failed save
 * sets a flag that the bulk saves return.
 */
#include "config/ini_base.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "config/atomic_file.h"
#include "config/ini_file_manager.h"
#include "config/ini_value.h"

namespace {

// Head of the registry, linked through next_. Items join in the constructor and leave in the
// destructor unless detached.
CIniBase* g_head = nullptr;
// Used by direct reads and edits when no image is current; each LoadAll, SaveAll and SaveMerged
// replaces it.
std::string g_filePath = "Corvane.ini";
IniErrorSink g_errorSink;
IniErrorSink g_noticeSink;
// True only while RenderRegistry runs, so a Save can tell a render apart from a real save by
// calling RenderingOnly.
bool g_renderingOnly = false;
// True for the whole of SaveAll, and during SaveMerged when the file is missing; read through
// WritingWhole.
bool g_writingWhole = false;

// Puts the previous value back on scope exit, so a nested use leaves the outer setting as it was.
struct CWritingWhole {
  explicit CWritingWhole(bool on) : before(g_writingWhole) { g_writingWhole = on; }
  ~CWritingWhole() { g_writingWhole = before; }
  bool before;
};
// Set by every save failure, quiet or not, and cleared at the start of SaveAll and SaveMerged,
// whose result is its negation.
bool g_saveFailed = false;
bool g_saveFailuresQuiet = false;  // during a bulk save that must not report

constexpr std::string_view kCustomColors = "Custom Colors";
// Only direct reads are cut to this length; a value found in a current image is returned whole.
constexpr std::size_t kDirectReadLimit = 511;

// prefix immediately followed by the index in decimal ("%s%d").
struct IndexedKey {
  char text[128];
  std::size_t size;
  IndexedKey(std::string_view prefix, int index) {
    // Keeps 16 bytes for the index, and an int32 needs at most 11 of them ("-2147483648"), so
    // to_chars always fits. Example: prefix "Nick" and index 12 give "Nick12".
    size = std::min(prefix.size(), sizeof text - 16);
    std::memcpy(text, prefix.data(), size);
    size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, index).ptr - text);
  }
  operator std::string_view() const { return std::string_view(text, size); }
};

// Reads and writes straight to the file, for when no image is current.
std::optional<std::string> DirectRead(std::string_view section, std::string_view key) {
  // Each call reads the whole file for one key; the result of Read is not checked, so the value
  // comes only from what Find returns.
  CIniFileManager image;
  image.Read(g_filePath);
  auto value = image.Find(section, key);
  if (!value) return std::nullopt;
  return std::string(value->substr(0, kDirectReadLimit));
}

void DirectEdit(const std::function<void(CIniFileManager&)>& edit) {
  CIniFileManager image;
  std::string error;
  // A failed read is let through only when the file does not exist, so the edit then starts from
  // an empty image and creates the file.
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

// Writes one key straight into the file as it stands, line by line.
void DirectTextEdit(const corvane::ini::CIniTextEdit& edit) {
  std::string text, error;
  // The same rule as DirectEdit: a missing file starts from empty text, while a file that exists
  // but cannot be read is left untouched.
  if (!corvane::ini::ReadWholeFile(g_filePath, text, &error) &&
      corvane::ini::FileExists(g_filePath)) {
    CIniBase::ReportError("Unable to read the settings from " + g_filePath + ": " + error, true);
    return;
  }
  if (!corvane::ini::WriteFileAtomically(g_filePath, corvane::ini::ApplyTextEdits(text, {edit}),
                                         0600, &error)) {
    CIniBase::ReportError("Unable to write the settings to " + g_filePath + ": " + error, true);
  }
}

// Returns an empty optional for an absent key, so an absent key compares unequal to every value,
// even an empty one.
std::optional<std::string> ValueOf(const corvane::ini::CIniValueMap& values,
                                   const corvane::ini::CIniKey& key) {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

}  // namespace

namespace corvane::ini {

// Skips C whitespace, takes one sign, reads digits up to the first non-digit and clamps the result
// to int32. Example: "  -42abc" gives -42, "99999999999" gives INT32_MAX, and text without digits
// gives 0.
std::int32_t ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Accumulation stops once the value passes 2^31. That is still enough to clamp either sign,
    // and the long long never overflows.
    if (value <= std::numeric_limits<std::int32_t>::max() + 1LL) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// strtod needs a terminated string, hence the copy; text that holds no number gives 0.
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

// A detached item never enters the registry and bulk loads and saves skip it, so its destructor
// has nothing to unlink.
CIniBase::CIniBase(Detached) : excluded_(true), detached_(true) {}

CIniBase::~CIniBase() {
  if (detached_) return;
  // A linear search, because the list is singly linked; if the item is not found, the list is left
  // as it is.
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

// Quiet mode suppresses only save failures, and other errors still reach the sink. With no sink
// set, the message is dropped.
void CIniBase::ReportError(const std::string& message, bool saveFailure) {
  if (saveFailure) {
    g_saveFailed = true;
    if (g_saveFailuresQuiet) return;
  }
  if (g_errorSink) g_errorSink(message);
}

// Returns false only when the file exists but could not be read. Items load in registry order in
// every case, from whatever the image holds.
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

// Rebuilds the file from the registry: every item saves into a fresh image, which then replaces
// the file. Lines that no item writes are therefore lost, apart from the custom colours section
// copied back below.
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
    CWritingWhole whole(true);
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

namespace {

struct CQuietSaveFailures {
  explicit CQuietSaveFailures(bool on) { g_saveFailuresQuiet = on; }
  ~CQuietSaveFailures() { g_saveFailuresQuiet = false; }
};

// Sorts stores by type: any item that is neither CIniInt nor CIniString has its lower-cased
// section recorded. SaveMerged writes those sections as whole lists.
void SaveItems(std::set<std::string>* listSections) {
  for (CIniBase* item = CIniBase::RegistryHead(); item; item = item->Next()) {
    if (item->Excluded()) continue;
    item->Save();
    if (listSections && !dynamic_cast<CIniInt*>(item) && !dynamic_cast<CIniString*>(item)) {
      listSections->insert(corvane::ini::LowerAscii(item->Section()));
    }
  }
}

// Every key the image holds once, with the first value, and in image order.
corvane::ini::CIniValueMap ValuesOfImage(const CIniFileManager& image,
                                         std::vector<corvane::ini::CIniTextEdit>* ordered) {
  corvane::ini::CIniValueMap values;
  for (const auto& section : image.Sections()) {
    for (const auto& entry : section->entries) {
      if (entry.key().empty()) continue;
      // If the same folded key appears twice, the first value wins. ordered gets one edit for each
      // new key, keeping the section and key as written in the image.
      auto [it, added] = values.try_emplace(corvane::ini::FoldedKey(section->name, entry.key()),
                                            entry.value());
      if (added && ordered) {
        ordered->push_back({section->name, std::string(entry.key()), it->second});
      }
    }
  }
  return values;
}

// The values of one folded section.
std::vector<std::pair<std::string, std::string>> SectionValues(
    const corvane::ini::CIniValueMap& values, const std::string& section) {
  std::vector<std::pair<std::string, std::string>> out;
  // Works because the map orders by (section, key): lower_bound with an empty key lands on the
  // section's first key, and the loop stops at the next section.
  for (auto it = values.lower_bound({section, std::string()});
       it != values.end() && it->first.first == section; ++it) {
    out.emplace_back(it->first.second, it->second);
  }
  return out;
}

}  // namespace

// Saves every item into the given image without touching the file. The flag is put back to its
// earlier value afterwards, so a nested render keeps the outer setting.
void CIniBase::RenderRegistry(CIniFileManager& image, std::set<std::string>* listSections) {
  const bool before = g_renderingOnly;
  g_renderingOnly = true;
  {
    CIniImageScope scope(&image);
    SaveItems(listSections);
  }
  g_renderingOnly = before;
}

bool CIniBase::RenderingOnly() { return g_renderingOnly; }
bool CIniBase::WritingWhole() { return g_writingWhole; }

// Besides loading, records in state the file's values and stamp, the list sections, and the
// settings as rendered right after the load. SaveMerged compares against these to tell the bot's
// changes from the owner's.
bool CIniBase::LoadAll(const std::string& path, CIniFileState& state, std::string* error) {
  SetFilePath(path);
  std::string text;
  // A missing file is a first start; an unreadable one leaves the defaults too.
  bool ok = corvane::ini::ReadWholeFile(path, text, error) || !corvane::ini::FileExists(path);
  {
    CIniFileManager image;
    // Parses even after a failed read, so the items load from whatever text holds.
    image.Parse(text);
    CIniImageScope scope(&image);
    for (CIniBase* item = g_head; item; item = item->next_) {
      if (!item->excluded_) item->Load();
    }
  }
  state = CIniFileState{};
  state.file = corvane::ini::ValuesOfText(text);
  state.stamp = corvane::ini::StampOf(path);
  CIniFileManager rendered;
  RenderRegistry(rendered, &state.listSections);
  state.settings = ValuesOfImage(rendered, nullptr);
  return ok;
}

// Writes only what the bot changed since the last load or save, as text edits to the existing
// file, so the owner's layout and edits are kept.
bool CIniBase::SaveMerged(const std::string& path, CIniFileState& state, bool reportFailures) {
  using corvane::ini::CIniKey;
  using corvane::ini::CIniTextEdit;
  using corvane::ini::CIniValueMap;
  SetFilePath(path);
  g_saveFailed = false;
  CQuietSaveFailures quiet(!reportFailures);
  CIniFileManager image;
  std::set<std::string> lists;
  // WritingWhole is on only when the file is missing, because then Render produces the entire
  // text.
  const bool missing = !corvane::ini::FileExists(path);
  {
    CIniImageScope scope(&image);
    CWritingWhole whole(missing);
    SaveItems(&lists);  // list stores with files of their own save them here
  }
  std::vector<CIniTextEdit> ordered;
  CIniValueMap now = ValuesOfImage(image, &ordered);
  std::string error;

  if (missing) {
    // No file (a first start, or the owner removed it): written whole.
    std::string text = image.Render();
    if (!corvane::ini::WriteFileAtomically(path, text, 0600, &error)) {
      ReportError("Unable to write the settings to " + path + ": " + error, true);
      return false;
    }
    state.file = corvane::ini::ValuesOfText(text);
    state.settings = std::move(now);
    state.listSections = std::move(lists);
    state.stamp = corvane::ini::StampOf(path);
    return !g_saveFailed;
  }

  // A change is any rendered key whose value differs from state.settings, in image order, followed
  // by a removal for each key that state.settings has and the render lacks. Example: nick going
  // from "a" to "b" yields one edit with value "b".
  std::vector<CIniTextEdit> changes;
  for (const CIniTextEdit& e : ordered) {
    if (ValueOf(state.settings, corvane::ini::FoldedKey(e.section, e.key)) != e.value) {
      changes.push_back(e);
    }
  }
  for (const auto& [key, value] : state.settings) {
    if (!now.count(key)) changes.push_back({key.first, key.second, std::nullopt});
  }
  state.listSections = lists;
  if (changes.empty()) {
    state.settings = std::move(now);
    return !g_saveFailed;
  }

  std::string text;
  if (!corvane::ini::ReadWholeFile(path, text, &error)) {
    // Writing now would replace a file we could not read.
    ReportError("Unable to read the settings from " + path + ": " + error, true);
    return false;
  }
  const CIniValueMap current = corvane::ini::ValuesOfText(text);
  // Any difference from the values recorded at the last load or save means the file was edited
  // outside the bot.
  const bool ownerEdited = current != state.file;

  // A list the bot changed is written as a whole: its section in the file
  // becomes what the list writes (a key it lacks would otherwise leave the
  // list with a hole), with the section's other lines left in place.
  std::vector<CIniTextEdit> edits;
  std::vector<std::string> changedLists;
  // Changes in single-value sections are applied key by key; each changed list section is noted
  // once and handled below.
  for (const CIniTextEdit& change : changes) {
    const std::string section = corvane::ini::LowerAscii(change.section);
    if (!lists.count(section)) {
      edits.push_back(change);
    } else if (std::find(changedLists.begin(), changedLists.end(), section) ==
               changedLists.end()) {
      changedLists.push_back(section);
    }
  }
  // For each changed list, a rendered key is set wherever its value in the file differs, and a
  // file key the render lacks is removed, so the section ends up matching the list.
  for (const std::string& section : changedLists) {
    for (const CIniTextEdit& e : ordered) {
      const CIniKey key = corvane::ini::FoldedKey(e.section, e.key);
      if (key.first == section && ValueOf(current, key) != e.value) edits.push_back(e);
    }
    for (const auto& [key, value] : SectionValues(current, section)) {
      if (!now.count({section, key})) edits.push_back({section, key, std::nullopt});
    }
  }

  std::vector<CIniTextEdit> applied;
  std::vector<std::string> conflicts;
  for (const CIniTextEdit& edit : edits) {
    const CIniKey key = corvane::ini::FoldedKey(edit.section, edit.key);
    const bool list = lists.count(key.first) > 0;
    // A list counts as edited by the owner if any value in its section differs from the recorded
    // file; a single key counts if its own value differs. Edits the owner did not touch are
    // applied, and the rest conflict unless the file already holds the bot's value.
    const bool owner = list ? SectionValues(current, key.first) != SectionValues(state.file, key.first)
                            : ValueOf(current, key) != ValueOf(state.file, key);
    if (!owner) {
      applied.push_back(edit);
      continue;
    }
    if (ValueOf(current, key) == edit.value) continue;  // both made the same change
    // Each conflict is named once: a list by "[section]", a single key by "[section] key".
    std::string name = list ? "[" + edit.section + "]" : "[" + edit.section + "] " + edit.key;
    if (std::find(conflicts.begin(), conflicts.end(), name) == conflicts.end()) {
      conflicts.push_back(std::move(name));
    }
  }

  if (!applied.empty()) {
    std::string merged = corvane::ini::ApplyTextEdits(text, applied);
    // The write is skipped when nothing in the text changed.
    if (merged != text && !corvane::ini::WriteFileAtomically(path, merged, 0600, &error)) {
      ReportError("Unable to write the settings to " + path + ": " + error, true);
      return false;  // tried again at the next save, from the same state
    }
    // state.file follows only the applied edits, not a fresh read, so the owner's other edits
    // still differ from it at the next save.
    for (const CIniTextEdit& e : applied) {
      const CIniKey key = corvane::ini::FoldedKey(e.section, e.key);
      if (e.value) state.file[key] = *e.value;
      else state.file.erase(key);
    }
    state.stamp = corvane::ini::StampOf(path);
  }
  // This flag is only ever set, never cleared here.
  if (ownerEdited) state.ownerEdited = true;
  // Takes the new render even for keys that conflicted, so a conflict is reported again only if
  // the bot changes that key once more.
  state.settings = std::move(now);

  if (!conflicts.empty()) {
    std::string names;
    for (const std::string& c : conflicts) names += (names.empty() ? "" : ", ") + c;
    // The file written beside holds the text as read with every edit applied, conflicting ones
    // included.
    const std::string beside =
        corvane::ini::WriteBeside(path, corvane::ini::ApplyTextEdits(text, edits), &error);
    if (beside.empty()) {
      // Passed as not a save failure, so the result of SaveMerged is unaffected.
      ReportError("Unable to keep the bot's settings beside " + path + ": " + error, false);
    }
    ReportNotice(path + ": " + names + " changed both in the file and by the bot; the file keeps " +
                 "yours, " +
                 (beside.empty() ? "the bot's could not be kept"
                                 : "the bot's version of the file is " + beside) +
                 ": compare the two, copy what you want into " + path +
                 ", then reload (corvane --check; systemctl reload corvane).");
  }
  return !g_saveFailed;
}

void CIniBase::SetNoticeSink(IniErrorSink sink) { g_noticeSink = std::move(sink); }

// Falls back to the error sink when no notice sink is set.
void CIniBase::ReportNotice(const std::string& message) {
  if (g_noticeSink) g_noticeSink(message);
  else if (g_errorSink) g_errorSink(message);
}

// Saves the registry head, the file path and both sinks, then starts an empty registry; the
// destructor restores all four.
CIniBase::CIsolatedRegistry::CIsolatedRegistry()
    : head_(g_head), path_(g_filePath), errorSink_(g_errorSink), noticeSink_(g_noticeSink) {
  g_head = nullptr;
}

CIniBase::CIsolatedRegistry::~CIsolatedRegistry() {
  g_head = head_;
  g_filePath = path_;
  g_errorSink = std::move(errorSink_);
  g_noticeSink = std::move(noticeSink_);
}

// With a current image, a missing key gives def; with no image, the file is read directly for this
// one key.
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
  // An empty value counts as missing and returns def; non-numeric text such as "abc" parses to 0.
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
  DirectTextEdit({section_, std::string(key), std::string(value)});
}

void CIniBase::WriteInt(std::string_view key, std::int32_t value) const {
  // 16 bytes hold any int32 in decimal, which needs at most 11 characters.
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  WriteString(key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void CIniBase::WriteFloat(std::string_view key, double value) const {
  char text[384];
  // "%f" prints six decimals, so 1.5 becomes "1.500000"; 384 bytes fit even the largest double in
  // fixed notation.
  std::snprintf(text, sizeof text, "%f", value);
  WriteString(key, text);
}

// Each indexed form builds its key as the prefix followed by the decimal index, so "Entry" with 3
// reads "Entry3".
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

// Caps a stored count at the number of lines in this item's section, taken from the current image
// or else from a fresh read of the file. Example: a count of 10 with 4 lines gives 4, and zero or
// a negative count gives 0.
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
  // Does nothing while an image is current; only in direct mode is the section removed from the
  // file.
  if (CIniFileManager::Current()) return;
  DirectEdit([&](CIniFileManager& file) { file.RemoveSection(section_); });
}
