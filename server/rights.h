// Rights lists: texts such as "*", "1~100, -50" or "0" parsed into ranges of
// citizen numbers and evaluated the way clients evaluate them, so that what
// the server enforces matches what clients show.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lvs {

class RightsList {
 public:
  RightsList() = default;
  explicit RightsList(std::string_view text) { Parse(text); }
  void Parse(std::string_view text);
  // `strict` evaluates citizen 1 like anybody else (public speaker lists).
  bool Grants(int32_t citizen, bool strict = false) const;
  bool everyone() const { return everyone_; }

 private:
  struct Range {
    int32_t first, last;
  };
  std::vector<Range> ranges_;
  bool everyone_ = false;
};

}  // namespace lvs
