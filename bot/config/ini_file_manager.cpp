#include "config/ini_file_manager.h"

#include <algorithm>
#include <cstring>

#include "config/atomic_file.h"
#include "config/stored_text.h"

using corvane::ini::EqualsNoCase;

namespace {

// Folds the ASCII capitals among a word's eight bytes, all at once; other
// bytes, including those of multibyte text, stay as they are.
std::uint64_t FoldWord(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = x & (0x7f * kOnes);
  const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;  // top bit: at least 'A'
  const std::uint64_t pastZ = low7 + (0x7f - 'Z') * kOnes;  // top bit: beyond 'Z'
  const std::uint64_t capital = (fromA ^ pastZ) & ~x & (0x80 * kOnes);
  return x | (capital >> 2);  // 0x80 >> 2 is the case bit 0x20
}

std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t Load32(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Hash of the folded key, eight bytes per step: it runs once per line of the
// file, and byte-wise hashing was a large part of parsing. Only ever kept in
// memory, so it may differ between builds.
std::uint32_t KeyHash(std::string_view key) {
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = n * kMul;
  for (; n > 8; n -= 8, p += 8) h = (h ^ FoldWord(Load64(p))) * kMul;
  // The last one to eight bytes, read as overlapping words where needed.
  std::uint64_t last;
  if (n == 8) {
    last = Load64(p);
  } else if (n >= 4) {
    last = Load32(p) | (Load32(p + n - 4) << 32);
  } else if (n > 0) {
    auto byte = [p](std::size_t i) -> std::uint64_t { return static_cast<unsigned char>(p[i]); };
    last = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  } else {
    last = 0;
  }
  h = (h ^ FoldWord(last)) * kMul;
  // The top bits of a product depend on all bits below them; one more round
  // brings the upper input bits down as well. The top bits pick the slot.
  h ^= h >> 32;
  h *= 0xff51afd7ed558ccdull;
  return static_cast<std::uint32_t>(h >> 32);
}

// Counts in blocks of at most 255 bytes, so that a byte-wide counter
// suffices and the compiler compares many bytes at once; std::count was
// several times slower.
std::size_t CountLineEnds(std::string_view text) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = std::min(text.size(), i + 255);
    unsigned char block = 0;
    for (; i < end; ++i) block += text[i] == '\n';
    total += block;
  }
  return total;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void AppendClean(std::string& out, std::string_view text) {
  std::size_t start = out.size();
  out.append(text);
  corvane::ini::MakeStored(out, start);
}

}  // namespace

bool CIniFileManager::Read(const std::string& path, std::string* error) {
  std::string text;
  bool ok = corvane::ini::ReadWholeFile(path, text, error);
  Parse(std::move(text));
  return ok;
}

void CIniFileManager::Parse(std::string text) {
  // Entries of an earlier parse keep pointing into their own buffer.
  if (!buffer_.empty()) {
    const char* kept = Store(buffer_).data();
    const char* begin = buffer_.data();
    const char* end = begin + buffer_.size();
    for (auto& section : sections_) {
      for (auto& entry : section->entries) {
        if (entry.text >= begin && entry.text < end) entry.text = kept + (entry.text - begin);
      }
      Invalidate(*section);
    }
  }
  buffer_ = std::move(text);
  ForgetCache();

  ParseText(buffer_, nullptr);
}

bool CIniFileManager::ReadSection(const std::string& path, std::string_view section,
                                  std::string* error) {
  std::string text;
  bool ok = corvane::ini::ReadWholeFile(path, text, error);
  const std::string wanted(section);
  ParseText(text, &wanted);
  // Keep only what the section's entries point into.
  for (auto& s : sections_) {
    for (auto& e : s->entries) {
      e = StoreEntry(e.key(), e.value());
    }
  }
  return ok;
}

void CIniFileManager::ParseText(std::string_view all, const std::string* onlySection) {
  // Lines left to parse bound the size of a section that is still growing;
  // reserving that once avoids copying a large section again and again.
  std::size_t linesLeft = CountLineEnds(all) + 1;
  auto append = [&linesLeft](Section& section, const char* text, std::size_t keySize,
                             std::size_t gap, std::size_t valueSize) {
    auto& entries = section.entries;
    if (entries.size() == entries.capacity() && entries.size() >= 256) {
      entries.reserve(entries.size() + linesLeft);
    }
    Entry e;
    e.text = text;
    e.keySize = static_cast<std::uint32_t>(keySize);
    e.valueSize = static_cast<std::uint32_t>(valueSize);
    e.gap = static_cast<std::uint8_t>(gap);
    e.hash = KeyHash(e.key());
    entries.push_back(e);
  };
  std::string currentName;
  Section* current = nullptr;
  bool skipping = onlySection && !onlySection->empty();
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    --linesLeft;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    line.remove_prefix(first);
    if (line.empty()) continue;
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      std::size_t close = name.find(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      currentName.assign(name);
      current = nullptr;  // a header alone creates no section
      skipping = onlySection && !EqualsNoCase(currentName, *onlySection);
      continue;
    }
    if (skipping) continue;
    std::size_t eq = line.find('=');
    if (eq == 0) continue;
    if (!current) current = &SectionForAppend(currentName);
    if (eq == std::string_view::npos) {
      append(*current, line.data(), 0, 0, line.size());  // kept under an empty key
    } else {
      append(*current, line.data(), eq, 1, line.size() - eq - 1);
    }
  }
}

std::string CIniFileManager::Render() const {
  std::size_t size = 0;
  for (const auto& section : sections_) {
    size += section->name.size() + 6;
    for (const auto& e : section->entries) size += e.keySize + e.valueSize + 3;
  }
  std::string out;
  out.reserve(size);
  for (const auto& section : sections_) {
    out += "\r\n[";
    AppendClean(out, section->name);
    out += "]\r\n";
    for (const auto& e : section->entries) {
      AppendClean(out, e.key());
      out += '=';
      AppendClean(out, e.value());
      out += "\r\n";
    }
  }
  return out;
}

bool CIniFileManager::Write(const std::string& path, std::string* error) const {
  return corvane::ini::WriteFileAtomically(path, Render(), 0600, error);
}

CIniFileManager::Section* CIniFileManager::FindSection(std::string_view name) {
  if (cached_ && (name == cachedName_ || EqualsNoCase(name, cachedName_))) return cached_;
  for (auto& section : sections_) {
    if (EqualsNoCase(section->name, name)) {
      cached_ = section.get();
      cachedName_.assign(name);
      return cached_;
    }
  }
  return nullptr;
}

void CIniFileManager::Invalidate(Section& section) {
  section.slots.clear();
  section.indexed = 0;
  section.cursor = 0;
}

void CIniFileManager::IndexUpTo(Section& section) {
  constexpr std::size_t kSmallSection = 256;
  const std::size_t size = section.entries.size();
  if (section.indexed == size) return;
  // A key's home slot comes from the top bits of its hash, so inserting in
  // the order of those bits walks the table from front to back.
  auto place = [&section](std::uint32_t entryIndex) {
    const std::size_t mask = section.slots.size() - 1;
    Entry& e = section.entries[entryIndex];
    for (std::size_t i = e.hash >> section.shift;; i = (i + 1) & mask) {
      Section::Slot& slot = section.slots[i];
      if (slot.entry == 0) {
        slot = {e.hash, entryIndex + 1};
        return;
      }
      if (slot.hash == e.hash && EqualsNoCase(section.entries[slot.entry - 1].key(), e.key())) {
        e.first = false;  // a later duplicate; the first one answers
        return;
      }
    }
  };
  auto placeFrom = [&](std::size_t first) {
    for (std::size_t i = first; i < size; ++i) place(static_cast<std::uint32_t>(i));
    section.indexed = size;
  };
  // At most three quarters full: small enough to stay in cache, probes short.
  if ((size + 1) * 4 <= section.slots.size() * 3) return placeFrom(section.indexed);
  std::size_t capacity = 16;
  int bits = 4;
  while (capacity * 3 < (size + 1) * 4) {
    capacity *= 2;
    ++bits;
  }
  section.slots.assignZero(capacity);
  section.shift = 32 - bits;
  // A small table stays in cache whatever the order: file order is enough,
  // and spares the sort's bucket table on every small section.
  if (size <= kSmallSection) return placeFrom(0);
  // Stable counting sort by the top bits of the hash: equal keys keep their
  // file order, so the first of them still wins, and the inserts below walk
  // the table from front to back instead of jumping around it.
  constexpr int kSortBits = 12;
  std::vector<std::uint32_t> start((1u << kSortBits) + 1, 0);
  // A key marked as a later duplicate stays one: Remove drops all entries of
  // a key at once, so its first entry never goes away alone.
  for (const Entry& e : section.entries) ++start[(e.hash >> (32 - kSortBits)) + 1];
  for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::unique_ptr<Section::Slot[]> order(new Section::Slot[size]);  // every element written below
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t hash = section.entries[i].hash;
    order[start[hash >> (32 - kSortBits)]++] = {hash, static_cast<std::uint32_t>(i) + 1};
  }
  const std::size_t mask = capacity - 1;
  for (std::size_t n = 0; n < size; ++n) {
    const Section::Slot& item = order[n];
    for (std::size_t i = item.hash >> section.shift;; i = (i + 1) & mask) {
      Section::Slot& slot = section.slots[i];
      if (slot.entry == 0) {
        slot = item;
        break;
      }
      if (slot.hash == item.hash &&
          EqualsNoCase(section.entries[slot.entry - 1].key(), section.entries[item.entry - 1].key())) {
        section.entries[item.entry - 1].first = false;  // a later duplicate
        break;
      }
    }
  }
  section.indexed = size;
}

std::optional<std::string_view> CIniFileManager::Find(std::string_view sectionName,
                                                      std::string_view key) {
  Section* section = FindSection(sectionName);
  if (!section) return std::nullopt;
  if (section->indexed != section->entries.size()) IndexUpTo(*section);
  if (section->cursor < section->entries.size()) {
    const Entry& next = section->entries[section->cursor];
    if (next.first && EqualsNoCase(next.key(), key)) {
      ++section->cursor;
      return next.value();
    }
  }
  if (section->slots.empty()) return std::nullopt;  // a section emptied by Remove
  const std::uint32_t hash = KeyHash(key);
  const std::size_t mask = section->slots.size() - 1;
  for (std::size_t i = hash >> section->shift; section->slots[i].entry != 0; i = (i + 1) & mask) {
    if (section->slots[i].hash != hash) continue;
    const std::uint32_t index = section->slots[i].entry - 1;
    const Entry& e = section->entries[index];
    if (EqualsNoCase(e.key(), key)) {
      section->cursor = index + 1;
      return e.value();
    }
  }
  return std::nullopt;
}

CIniFileManager::Section& CIniFileManager::SectionForAppend(std::string_view name) {
  if (lastAppend_ && (lastAppend_->name == name || EqualsNoCase(lastAppend_->name, name)))
    return *lastAppend_;
  for (auto& section : sections_) {
    if (EqualsNoCase(section->name, name)) return *(lastAppend_ = section.get());
  }
  sections_.push_back(std::make_unique<Section>());
  sections_.back()->name.assign(name);
  return *(lastAppend_ = sections_.back().get());
}

char* CIniFileManager::Allocate(std::size_t size) {
  if (chunkLeft_ < size) {
    std::size_t chunk = std::max<std::size_t>(64 * 1024, size);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));  // written before read
    chunkPos_ = chunks_.back().get();
    chunkLeft_ = chunk;
  }
  char* p = chunkPos_;
  chunkPos_ += size;
  chunkLeft_ -= size;
  return p;
}

std::string_view CIniFileManager::Store(std::string_view text) {
  if (text.empty()) return {};
  char* p = Allocate(text.size());
  std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

CIniFileManager::Entry CIniFileManager::StoreEntry(std::string_view key, std::string_view value) {
  Entry e;
  char* p = Allocate(key.size() + value.size());
  if (!key.empty()) std::memcpy(p, key.data(), key.size());
  if (!value.empty()) std::memcpy(p + key.size(), value.data(), value.size());
  e.text = p;
  e.keySize = static_cast<std::uint32_t>(key.size());
  e.valueSize = static_cast<std::uint32_t>(value.size());
  e.hash = KeyHash(key);
  return e;
}

void CIniFileManager::Set(std::string_view section, std::string_view key,
                          std::string_view value) {
  Section& target = SectionForAppend(section);
  target.entries.push_back(StoreEntry(key, value));
}

void CIniFileManager::Replace(std::string_view sectionName, std::string_view key,
                              std::string_view value) {
  if (Section* section = FindSection(sectionName)) {
    for (auto& e : section->entries) {
      if (EqualsNoCase(e.key(), key)) {
        const bool first = e.first;
        e = StoreEntry(e.key(), value);  // the index holds positions, not values
        e.first = first;
        return;
      }
    }
  }
  Set(sectionName, key, value);
}

void CIniFileManager::Remove(std::string_view sectionName, std::string_view key) {
  Section* section = FindSection(sectionName);
  if (!section) return;
  std::erase_if(section->entries, [&](const Entry& e) { return EqualsNoCase(e.key(), key); });
  Invalidate(*section);
}

void CIniFileManager::RemoveSection(std::string_view name) {
  std::erase_if(sections_, [&](const std::unique_ptr<Section>& s) {
    return EqualsNoCase(s->name, name);
  });
  ForgetCache();
}

void CIniFileManager::ForgetCache() {
  cached_ = nullptr;
  cachedName_.clear();
  lastAppend_ = nullptr;
}
