// The dictionary's part of the settings check: entries the loader drops,
// entries that can never be chosen, parents that are missing or chains that
// loop, times that do not parse, and action fields that are empty or
// malformed. Also the check of location texts, which the login settings
// share.
#pragma once

#include <string_view>

#include "engine/settings_file_index.h"

class CIniData;

namespace corvane::check {

// Tokens of a location text that the parser ignores, or a second world name.
void CheckLocationText(CProblemSink& sink, int line, std::string_view what, std::string_view text);

// Every stored entry of the section "dictionary", with the built-in entries
// ahead of them as the loader puts them. `ini` gives what the fields refer
// to (the world settings entries by name).
void CheckDictionary(const CFileIndex& index, const CIniData& ini, CProblemSink& sink);

}  // namespace corvane::check
