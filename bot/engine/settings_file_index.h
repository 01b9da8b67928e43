// The pieces the settings check shares between its files: the settings
// file read by the loader's rules with the line of every key, numbers read
// the way C reads them with what was left over, and where problems go.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings_check.h"
#include "engine/text.h"

namespace corvane::check {

// One "key=value" line of the settings file as the loader sees it.
struct CLine {
  int line = 0;
  std::string section;  // as written in its header
  std::string key;
  std::string value;
};

// The settings file read by the loader's rules, with the line of every key.
class CFileIndex {
 public:
  // Reads `text`; lines the loader ignores or reads otherwise go to `out`.
  void Parse(std::string_view text, std::vector<CCheckProblem>& out, const std::string& file);

  const CLine* Find(std::string_view section, std::string_view key) const {
    auto it = first_.find(Key(section, key));
    return it == first_.end() ? nullptr : &lines_[it->second];
  }
  std::string Value(std::string_view section, std::string_view key) const {
    const CLine* l = Find(section, key);
    return l ? l->value : std::string();
  }
  int LineOf(std::string_view section, std::string_view key) const {
    const CLine* l = Find(section, key);
    return l ? l->line : 0;
  }
  const std::vector<CLine>& Lines() const { return lines_; }
  const std::multimap<std::string, int>& Headers() const { return headers_; }

 private:
  static std::string Key(std::string_view section, std::string_view key) {
    return LowerAscii(section) + '\n' + LowerAscii(key);
  }

  std::vector<CLine> lines_;
  std::map<std::string, std::size_t> first_;
  std::multimap<std::string, int> headers_;
};

// How C reads a number, and what was left over.
struct CNumber {
  bool digits = false;
  bool rest = false;      // characters other than blanks after the number
  bool clamped = false;   // beyond 32 bits
  std::int64_t value = 0;
};

CNumber ReadNumber(std::string_view text);

// A text with placeholders is only known when the bot expands it.
bool HasPlaceholder(std::string_view text);

// Problems of one file, in order of finding.
class CProblemSink {
 public:
  CProblemSink(std::string file, std::vector<CCheckProblem>& out) : file_(std::move(file)), out_(out) {}
  void Warn(int line, std::string text) { out_.push_back({file_, line, false, std::move(text)}); }
  void Error(int line, std::string text) { out_.push_back({file_, line, true, std::move(text)}); }

 private:
  std::string file_;
  std::vector<CCheckProblem>& out_;
};

// The count "n" of a list section, never negative.
int CountOf(const CFileIndex& index, std::string_view section);

}  // namespace corvane::check
