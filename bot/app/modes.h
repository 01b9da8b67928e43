// The program's modes that look and end: each loads what it needs, prints,
// and returns the exit status. None connects or changes a file.
#pragma once

#include <string>

// `corvane --check`: 0 clean, 1 warnings only, 2 errors.
int RunCheck(const std::string& directory);

struct CTryRequest {
  std::string line;
  std::string name = "Visitor";
  std::string event = "phrase";  // phrase, whisper, arrival or departure
};

// `corvane --try`: 0, or 2 for a request it cannot try.
int RunTry(const std::string& directory, const CTryRequest& request);

// `corvane --status`: 0 when the file is fresh and the bot in its world.
int RunStatus(const std::string& directory);
