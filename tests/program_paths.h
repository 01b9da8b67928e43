// Where the build put the programs that tests and benchmarks start. Each
// program that uses these gets one small generated source with the paths
// (cmake/program_paths.cmake), so no other compile command names the build
// folder and a compiler cache serves a fresh clone as well as this tree.
#pragma once

extern const char* const kLvserverPath;   // lvserver
extern const char* const kCorvanePath;    // corvane ("" where it is not built)
extern const char* const kCorvanedPath;   // corvaned ("" where it is not built)
extern const char* const kTestsSourceDir; // the tests' source folder

#define LVSERVER_PATH kLvserverPath
#define CORVANE_PATH kCorvanePath
#define CORVANED_PATH kCorvanedPath
