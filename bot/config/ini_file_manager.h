// In-memory image of the settings file: ordered sections of ordered key=value
// entries. A bulk load parses the file into one image and answers every key
// from it; a bulk save fills an empty image and writes it out in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/nocase.h"

class CIniFileManager {
 public:
  // 24 bytes: the key and, after `gap` bytes, the value, stored together.
  struct Entry {
    const char* text = nullptr;
    std::uint32_t keySize = 0;
    std::uint32_t valueSize = 0;
    std::uint32_t hash = 0;  // of the folded key
    std::uint8_t gap = 0;
    bool first = true;  // no earlier entry of the section has this key

    std::string_view key() const { return {text, keySize}; }
    std::string_view value() const { return {text + keySize + gap, valueSize}; }
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Open-addressing index over entries[0, indexed): per slot the key's
    // hash and the entry index + 1 of its first entry (0: free slot).
    struct Slot {
      std::uint32_t hash;
      std::uint32_t entry;
    };
    // Zeroed by calloc: fresh pages come zero-filled, with no pass to clear them.
    struct SlotTable {
      std::unique_ptr<Slot[], void (*)(void*)> data{nullptr, std::free};
      std::size_t count = 0;
      std::size_t size() const { return count; }
      bool empty() const { return count == 0; }
      void clear() {
        data.reset();
        count = 0;
      }
      void assignZero(std::size_t n) {
        data.reset(static_cast<Slot*>(std::calloc(n, sizeof(Slot))));
        if (!data) throw std::bad_alloc();
        count = n;
      }
      Slot& operator[](std::size_t i) { return data[i]; }
    };
    SlotTable slots;
    int shift = 32;  // home slot of a hash: hash >> shift
    std::size_t indexed = 0;
    // Keys are mostly asked for in file order: the entry after the last one
    // found is tried before the index.
    std::size_t cursor = 0;
  };

  CIniFileManager() = default;
  CIniFileManager(const CIniFileManager&) = delete;
  CIniFileManager& operator=(const CIniFileManager&) = delete;

  // Parses the file into the image. False when the file cannot be opened or
  // read; the image then holds what was parsed before the failure.
  bool Read(const std::string& path, std::string* error = nullptr);
  // Parses text (the file's contents) into the image.
  void Parse(std::string text);

  // Parses only the entries of one section of a file.
  bool ReadSection(const std::string& path, std::string_view section,
                   std::string* error = nullptr);

  // Writes the image over path (crash-safe, owner-only permissions).
  bool Write(const std::string& path, std::string* error = nullptr) const;
  // The file's text: per section a line break, "[name]", then key=value lines,
  // every line ending in CR LF. Line breaks inside keys and values become
  // blanks so that no value can start a line of its own.
  std::string Render() const;

  // Value of the first entry whose key matches in the matching section (both
  // without regard to case), or nothing.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key);
  // Appends an entry, creating the section at the end if it is new.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Edits for writing single keys straight into a file: replace the first
  // matching entry (or append), remove every matching entry, drop a section.
  void Replace(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  Section* FindSection(std::string_view name);
  const std::vector<std::unique_ptr<Section>>& Sections() const { return sections_; }

  // The image of the bulk load or save in progress, if any.
  static CIniFileManager* Current() { return current_; }
  static void SetCurrent(CIniFileManager* image) { current_ = image; }

 private:
  Section& SectionForAppend(std::string_view name);
  char* Allocate(std::size_t size);
  std::string_view Store(std::string_view text);
  // Copies key and value next to each other into storage of the image.
  Entry StoreEntry(std::string_view key, std::string_view value);
  void ForgetCache();
  void ParseText(std::string_view text, const std::string* onlySection);
  static void Invalidate(Section& section);
  static void IndexUpTo(Section& section);

  std::string buffer_;  // parsed file text; entries point into it
  std::vector<std::unique_ptr<char[]>> chunks_;  // storage of entries added by Set
  char* chunkPos_ = nullptr;
  std::size_t chunkLeft_ = 0;
  std::vector<std::unique_ptr<Section>> sections_;
  Section* cached_ = nullptr;  // section found by the last lookup
  std::string cachedName_;     // and the name it was asked for
  Section* lastAppend_ = nullptr;
  static inline CIniFileManager* current_ = nullptr;
};

// Makes an image current for the lifetime of the guard.
class CIniImageScope {
 public:
  explicit CIniImageScope(CIniFileManager* image) : previous_(CIniFileManager::Current()) {
    CIniFileManager::SetCurrent(image);
  }
  ~CIniImageScope() { CIniFileManager::SetCurrent(previous_); }
  CIniImageScope(const CIniImageScope&) = delete;
  CIniImageScope& operator=(const CIniImageScope&) = delete;

 private:
  CIniFileManager* previous_;
};
