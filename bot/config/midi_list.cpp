/*
 * Keeps a list of addresses with times, either inline in the settings section (under "n", "it" and
 * "tm") or, once "external" is set, in a file of its own at filePath_. The file starts with a line
 * "1", followed by one "time;url" line per member. Load records the file's text and the list as
 * loaded. Save compares that state with the file's current text and then skips, writes the file,
 * or writes the list beside the file when its owner changed it.
 */
#include "config/midi_list.h"

#include "config/atomic_file.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

CIniMidiList::CIniMidiList(std::string section) : CIniBase(std::move(section)) {}

CIniMidiList::CIniMidiList(const CIniMidiList& other)
    : CIniBase(Detached{}), lastTime(other.lastTime), filePath_(other.filePath_) {
  CopyFrom(other);
}

// Copies only the members: filePath_, lastTime and the load and save state stay as they were.
CIniMidiList& CIniMidiList::operator=(const CIniMidiList& other) {
  CopyFrom(other);
  return *this;
}

void CIniMidiList::CopyFrom(const CIniMidiList& other) { list_.CopyFrom(other.list_); }

CMidiMember* CIniMidiList::Add(std::string url, int time) {
  auto m = std::make_unique<CMidiMember>();
  m->url = std::move(url);
  m->time = time;
  return list_.Append(std::move(m));
}

// A member with time 95 and address "a\nb" becomes "95;a b\r\n".
std::string CIniMidiList::RenderFile() const {
  std::string out = "1\r\n";
  for (const CMidiMember& m : list_) {
    out += std::to_string(m.time);
    out += ';';
    std::size_t start = out.size();
    out += m.url;
    // An address can never start a line of its own.
    for (std::size_t i = start; i < out.size(); ++i) {
      if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    }
    out += "\r\n";
  }
  return out;
}

// Returns false for empty text or when the first line's number is not 1; in that case the list
// stays empty. The address is everything after the first ';', so it may itself contain ';'.
bool CIniMidiList::ParseFile(std::string_view text) {
  list_.Clear();
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      if (corvane::ini::ParseLeadingInt(line) != 1) return false;
      continue;
    }
    line = Trim(line);
    std::size_t semi = line.find(';');
    // Trimming has already removed the CR, and lines without ';' are dropped.
    if (semi == std::string_view::npos) continue;
    Add(std::string(line.substr(semi + 1)), corvane::ini::ParseLeadingInt(line));
  }
  return !first;
}

void CIniMidiList::Save() {
  if (Section().empty()) return;
  ClearSection();
  const std::string list = RenderFile();
  // A list still kept in the settings file stays there until it changes.
  if (!external_ && list == listAtLoad_ && !WritingWhole()) return;
  // Only the "external" marker is written here, never the file.
  if (RenderingOnly()) {
    if (external_) WriteString("external", "yes");
    return;
  }
  WriteString("external", "yes");
  std::string current, error;
  const bool exists = corvane::ini::FileExists(filePath_);
  if (exists && !corvane::ini::ReadWholeFile(filePath_, current, &error)) {
    ReportError("Sorry, the midi list cannot be saved to " + filePath_ + ". Error <" + error + ">",
                true);
    return;
  }
  // Our list is already what the file was last known to hold, or was already kept aside.
  if (exists && listAsKnown_ == list) return;  // nothing of ours to write
  // This also holds when the file could not be read at load, because fileAsKnown_ is then empty.
  if (exists && fileAsKnown_ != current) {
    // The owner changed the file since: theirs stands, ours goes beside.
    listAsKnown_ = list;
    if (current == list) return;
    const std::string beside = corvane::ini::WriteBeside(filePath_, list, &error);
    if (beside.empty()) {
      ReportError("Sorry, the midi list cannot be saved beside " + filePath_ + ". Error <" + error +
                      ">",
                  false);
      return;
    }
    ReportNotice(filePath_ + ": the midi list changed both in the file and by the bot; the file "
                 "keeps yours, the bot's list is " + beside +
                 ": compare the two, copy what you want into " + filePath_ +
                 ", then reload (corvane --check; systemctl reload corvane).");
    return;
  }
  if (!corvane::ini::WriteFileAtomically(filePath_, list, 0644, &error)) {
    ReportError("Sorry, the midi list cannot be saved to " + filePath_ + ". Error <" + error + ">",
                true);
    return;
  }
  fileAsKnown_ = list;
  listAsKnown_ = list;
  external_ = true;
}

void CIniMidiList::Load() {
  if (Section().empty()) return;  // a working copy
  list_.Clear();
  // The file is read whether or not it is in use, so that Save can tell later whether its owner
  // changed it.
  fileAsKnown_.reset();
  {
    std::string text;
    if (corvane::ini::ReadWholeFile(filePath_, text, nullptr)) fileAsKnown_ = std::move(text);
  }
  external_ = !ReadString("external", "").empty();
  if (external_) {
    std::string text, error;
    // The list is parsed even when the read fails, and then the failure is reported.
    bool ok = corvane::ini::ReadWholeFile(filePath_, text, &error);
    ParseFile(text);
    if (!ok) ReportError("Sorry, the midi list cannot be read from " + filePath_ + ". ", false);
  } else {
    const int count = ClampCount(ReadInt("n", 0));
    for (int i = 0; i < count; ++i) {
      Add(ReadString("it", i, ""), ReadInt("tm", i, 0));
    }
  }
  listAtLoad_ = RenderFile();
  // A list read from the settings file is not yet in a file of its own.
  listAsKnown_ = external_ && fileAsKnown_ ? std::optional(listAtLoad_) : std::nullopt;
}
