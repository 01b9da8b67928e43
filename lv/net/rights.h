// Rights lists: citizen ranges parsed from a world's rights texts.
#pragma once

#include <string>
#include <vector>

namespace lv {

class CRightsList {
 public:
  // The list numbers of the rights settings; 0 is the scratch list.
  enum Kind { kScratch = 0, kBots = 1, kBuild, kTerrain, kEject, kEminentDomain, kEnter,
              kPublicSpeaker, kSpeak, kSpecialCommands, kSpecialObjects, kVoip, kV4Objects };

  void Parse(const char *text);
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
