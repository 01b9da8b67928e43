// What the dictionary holds right after loading: the built-in entries, the
// entries of a first start, the conversions of older dictionaries, and the
// presets the entry editor offers.
#pragma once

#include <array>
#include <span>
#include <string>

#include "config/dict_list.h"

namespace corvane::dict {

// Reply of the built-in "%b version" entry.
extern const char* const kVersionReply;
// Reply of the built-in "%b owner" entry.
extern const char* const kOwnerReply;

// The two read-only entries of every run (ids 1 and 2).
void AddBuiltInEntries(CIniDictList& dict);
// Entries of a first start, when the section has no entry count yet.
void AddFirstStartEntries(CIniDictList& dict);
// Brings an entry stored by dictionary version `version` up to date.
void ConvertStoredEntry(int version, CDictMember& entry);
// Entries older versions lacked, added after the stored ones.
void AddConversionEntries(int version, CIniDictList& dict);

struct CDictPreset {
  const char* name;
  int event;
  int action;
  int match;
  const char* phrase;
  std::array<const char*, 5> data;  // data fields 1 to 5
};

std::span<const CDictPreset> DictPresets();

// Fills an entry from a preset: event, action, match, phrase and data 1 to 5
// from the preset, data 6 cleared; everything else stays.
void ApplyPreset(const CDictPreset& preset, CDictMember& entry);

}  // namespace corvane::dict
