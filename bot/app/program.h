// The command line both programs share: `corvaned` (no window, no Qt) and
// `corvane` (the window, and every mode of corvaned besides).
#pragma once

#include <string>

struct CProgram {
  const char* name;  // in the usage and the messages
  // Opens the window until it closes; null in the program that has none,
  // which then runs the bot headless when no mode is given.
  int (*runWindow)(int argc, char** argv, const std::string& directory,
                   const std::string& screenshots) = nullptr;
};

// Reads the command line, runs the mode it names, returns the exit status.
int RunProgram(int argc, char** argv, const CProgram& program);
