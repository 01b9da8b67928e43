// The window of `corvane` (without --headless): the application, the main
// window over the engine, and the picture tour of scripts/screenshots.
#pragma once

#include <string>

// Runs the window until it closes; the exit code. Without a display it says
// so, points to --headless and returns 1. With `screenshots` set it writes a
// picture of every page and dialog into that directory and ends.
int RunWindow(int argc, char** argv, const std::string& directory, const std::string& screenshots);
