// Rights lists: citizen ranges parsed from a world's rights texts ("*",
// "1~100, -50", "0") and evaluated. The library and lvserver both use this
// one implementation, so what a server enforces is what clients show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lv {

class CRightsList {
 public:
  // The list numbers of the rights settings; 0 is the scratch list, which
  // counts as no setting.
  enum Kind { kScratch = 0, kBots = 1, kBuild, kTerrain, kEject, kEminentDomain, kEnter,
              kPublicSpeaker, kSpeak, kSpecialCommands, kSpecialObjects, kVoip, kV4Objects };

  CRightsList() = default;
  explicit CRightsList(std::string_view text) { Parse(text); }

  // A null text is an empty one.
  void Parse(const char *text) { Parse(text ? std::string_view(text) : std::string_view()); }
  void Parse(std::string_view text);
  bool Grants(int citizen, int kind) const;
  bool HasEveryone() const { return everyone_; }
  // "*" first when present, then the entries separated by blanks; at most
  // 1000 characters.
  std::string Normalised() const;

 private:
  struct Range {
    int first;
    int last;
  };
  bool everyone_ = false;
  std::vector<Range> entries_;  // the everyone entry is the flag above
};

}  // namespace lv
