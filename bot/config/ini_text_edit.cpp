/*
 * Reads and edits the settings file as text rather than through a parsed image. SplitLines
 * classifies each line as a load would, and both ValuesOfText and ApplyTextEdits work from its
 * result, so they agree on which line holds a key. ApplyTextEdits copies untouched lines byte for
 * byte. StampOf detects that a file changed, and WriteBeside keeps a conflicting text in a
 * timestamped file next to it.
 */
#include "config/ini_text_edit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "config/atomic_file.h"
#include "config/nocase.h"
#include "config/stored_text.h"

namespace corvane::ini {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One line of the file, by the rules a load parses it with.
struct CTextLine {
  std::size_t begin = 0;    // first byte of the line
  std::size_t end = 0;      // end of its content, before the line end
  std::size_t next = 0;     // first byte of the next line
  enum Kind { kOther, kHeader, kEntry } kind = kOther;
  std::string section;      // folded: the header's own, or the one an entry is in
  std::string key;          // folded, entries only
  std::size_t valueBegin = 0;  // entries: the byte after "="
};

// A header name loses trailing blanks and everything from its first ']', so "  [Main] " gives
// "main". Lines before any header belong to section "". A line is an entry when its first '='
// comes after its first non-blank byte, and the key is everything before that '=', including any
// trailing blanks.
std::vector<CTextLine> SplitLines(std::string_view text) {
  std::vector<CTextLine> lines;
  std::string section;
  std::size_t pos = 0;
  while (pos < text.size()) {
    CTextLine line;
    line.begin = pos;
    std::size_t nl = text.find('\n', pos);
    line.next = nl == std::string_view::npos ? text.size() : nl + 1;
    line.end = nl == std::string_view::npos ? text.size() : nl;
    // A CR before the LF counts as part of the line end, so CR LF and LF files give the same keys
    // and values.
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    pos = line.next;
    std::size_t first = line.begin;
    while (first < line.end && IsBlank(text[first])) ++first;
    std::string_view content = text.substr(first, line.end - first);
    if (!content.empty() && content.front() == '[') {
      std::string_view name = content.substr(1);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      std::size_t close = name.find(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      section = LowerAscii(name);
      line.kind = CTextLine::kHeader;
    } else if (std::size_t eq = content.find('='); !content.empty() && eq != 0 &&
                                                   eq != std::string_view::npos) {
      line.kind = CTextLine::kEntry;
      line.key = LowerAscii(content.substr(0, eq));
      // This is an absolute offset into text, so the value can be sliced and the key part of the
      // line reused as written.
      line.valueBegin = first + eq + 1;
    }
    line.section = section;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Only the first line break decides: "a\r\nb\n" gives CR LF and "a\nb" gives LF. Text with no LF
// at all gets CR LF.
std::string_view LineEndOf(std::string_view text) {
  std::size_t nl = text.find('\n');
  if (nl != std::string_view::npos && (nl == 0 || text[nl - 1] != '\r')) return "\n";
  return "\r\n";
}

std::string Stored(std::string_view text) {
  std::string out(text);
  MakeStored(out);
  return out;
}

}  // namespace

CIniKey FoldedKey(std::string_view section, std::string_view key) {
  return {LowerAscii(section), LowerAscii(key)};
}

// try_emplace leaves an existing key alone, so a repeated key keeps the value from its first line,
// untrimmed and without the CR.
CIniValueMap ValuesOfText(std::string_view text) {
  CIniValueMap values;
  for (const CTextLine& line : SplitLines(text)) {
    if (line.kind != CTextLine::kEntry) continue;
    values.try_emplace({line.section, line.key},
                       text.substr(line.valueBegin, line.end - line.valueBegin));
  }
  return values;
}

std::string ApplyTextEdits(std::string_view text, const std::vector<CIniTextEdit>& edits) {
  std::vector<CTextLine> lines = SplitLines(text);
  const std::string_view eol = LineEndOf(text);
  std::vector<std::optional<std::string>> replaced(lines.size());
  std::vector<bool> removed(lines.size(), false);
  std::vector<std::vector<std::string>> after(lines.size());
  // Keys the file lacks, by section in the order their first edit came.
  std::vector<std::pair<std::string, std::vector<std::string>>> added;

  // Every edit works on the same original lines. A second value for a key overwrites the first
  // replacement. A value that comes after a removal finds no live line, so it is added as a new
  // line.
  for (const CIniTextEdit& edit : edits) {
    const CIniKey key = FoldedKey(edit.section, edit.key);
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const CTextLine& line = lines[i];
      if (line.kind != CTextLine::kEntry || removed[i] || line.section != key.first ||
          line.key != key.second) {
        continue;
      }
      if (!edit.value) {
        removed[i] = true;  // every line of it: a later one would answer instead
        continue;
      }
      // The line up to and including "=" is kept as written, with its key spelling and leading
      // blanks. The line end is copied back further below.
      replaced[i] = std::string(text.substr(line.begin, line.valueBegin - line.begin)) +
                    Stored(*edit.value);
      found = true;
      break;
    }
    if (found || !edit.value) continue;
    // New keys are grouped by section without regard to case, and the first edit's spelling names
    // the section.
    auto it = std::find_if(added.begin(), added.end(), [&](const auto& s) {
      return EqualsNoCase(s.first, edit.section);
    });
    if (it == added.end()) it = added.insert(added.end(), {edit.section, {}});
    it->second.push_back(Stored(edit.key) + "=" + Stored(*edit.value));
  }

  std::vector<std::pair<std::string, std::vector<std::string>>> newSections;
  for (auto& [section, entries] : added) {
    const std::string folded = LowerAscii(section);
    std::optional<std::size_t> lastEntry, lastHeader;
    // The last match wins, even across repeated headers of the same section. New keys follow the
    // last entry, or else the header.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].section != folded) continue;
      if (lines[i].kind == CTextLine::kEntry) lastEntry = i;
      if (lines[i].kind == CTextLine::kHeader) lastHeader = i;
    }
    if (auto at = lastEntry ? lastEntry : lastHeader) {
      auto& slot = after[*at];
      slot.insert(slot.end(), entries.begin(), entries.end());
    } else {
      newSections.emplace_back(section, std::move(entries));
    }
  }

  std::string out;
  out.reserve(text.size() + 256);
  // This gives a last line that has no line end one before anything is appended. On empty output
  // it adds nothing.
  auto endLine = [&] {
    if (!out.empty() && out.back() != '\n') out += eol;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CTextLine& line = lines[i];
    if (!removed[i]) {
      if (replaced[i]) {
        out += *replaced[i];
        out += text.substr(line.end, line.next - line.end);
      } else {
        out += text.substr(line.begin, line.next - line.begin);
      }
    }
    for (const std::string& entry : after[i]) {
      endLine();
      out += entry;
      out += eol;
    }
  }
  // Each new section is preceded by a blank line. For "a=1" with no line end, the output is "a=1",
  // CR LF, an empty line, the header and then the entries.
  for (const auto& [section, entries] : newSections) {
    endLine();
    out += eol;
    out += "[" + Stored(section) + "]";
    out += eol;
    for (const std::string& entry : entries) {
      out += entry;
      out += eol;
    }
  }
  return out;
}

CFileStamp StampOf(const std::string& path) {
  struct stat st {};
  CFileStamp stamp;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.size = st.st_size;
  // The value is nanoseconds since the epoch, so two writes within the same second still differ.
  stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.inode = st.st_ino;
  return stamp;
}

std::string WriteBeside(const std::string& path, std::string_view text, std::string* error) {
  char when[32];
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  // The stamp is 15 characters long (eight digits, a dash and six digits), which is the length the
  // scan below checks for.
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  const std::string beside = path + ".mine-" + when;
  if (!WriteFileAtomically(beside, text, 0600, error)) return {};

  // Only the newest few stay; their names sort by time.
  const std::size_t slash = path.find_last_of('/');
  // The directory keeps its trailing slash so that names can be appended to it. With no slash, "."
  // is scanned and names are unlinked relative to the working directory.
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + ".mine-";
  std::vector<std::string> kept;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string_view name = e->d_name;
      if (name.size() == prefix.size() + 15 && name.starts_with(prefix)) kept.emplace_back(name);
    }
    ::closedir(d);
  }
  // Fixed-width digits make name order match time order. With 7 files, indexes 0 and 1 are
  // unlinked.
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kKeptBeside < kept.size(); ++i) {
    const std::string old = (slash == std::string::npos ? "" : directory) + kept[i];
    ::unlink(old.c_str());
  }
  return beside;
}

}  // namespace corvane::ini
