// Temporary directories and file helpers for the configuration tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_base.h"

namespace config_test {

// mkdtemp replaces the XXXXXX in place, which is why a writable copy of the pattern is passed. The
// destructor removes the directory and its contents, ignoring any error.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-config-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = ::mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The file is read whole in binary mode, so "\r\n" endings reach the caller unchanged.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Splits only on "\r\n", so a lone "\n" stays inside a line. A final "\r\n" adds no empty line:
// for "a\r\n", pos becomes 3, equal to the size, and the loop ends.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Every test starts and ends with an empty registry, so that bulk loads and
// saves see only the items the test made.
class RegistryTest : public ::testing::Test {
 protected:
  // The empty registry is asserted before anything is set. All loads and saves then use
  // Corvane.ini in this test's directory, and error messages are collected into errors.
  void SetUp() override {
    ASSERT_EQ(CIniBase::RegistryHead(), nullptr);
    CIniBase::SetFilePath(dir.File("Corvane.ini"));
    CIniBase::SetErrorSink([this](const std::string& m) { errors.push_back(m); });
  }
  // The sink is cleared because its lambda captures this, which is gone after the test.
  void TearDown() override { CIniBase::SetErrorSink({}); }

  TempDir dir;
  std::vector<std::string> errors;
};

}  // namespace config_test
