// CWorldAttributes: what the engine last read of the world's settings, at
// every world attributes event. The rights lookup translates its rights
// lists; the world settings editor starts an entry from the settings a
// schedule entry can change.
//
// The attributes each group of a schedule entry covers are listed once
// (world_attributes.cpp): reading the world into an entry and writing an
// entry to the library walk the same list, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/world_set_list.h"
#include "engine/action_kind.h"

namespace corvane {

class CWorldAttributes {
 public:
  // The rights lists in the order of the rights actions (bots, eminent
  // domain, enter, build, speak, eject, public speaker, special objects).
  static constexpr int kRightsCount = 8;

  // Reads the current instance's world attributes.
  void Read();
  bool HasBeenRead() const { return read_; }
  void Forget() { *this = CWorldAttributes{}; }

  // The list a rights action translates; empty for any other action.
  const std::string& RightsOf(ActionKind action) const;
  const std::string& Rights(int index) const { return rights_[static_cast<std::size_t>(index)]; }
  // The rights action of list `index`.
  static ActionKind RightsAction(int index) {
    return static_cast<ActionKind>(static_cast<int>(ActionKind::kBotRights) + index);
  }

  // Fills every group of `entry` with the world's settings as last read and
  // sets every group flag; name and time stay as they are. False, and
  // `entry` untouched, when no world has been read since the start.
  bool CurrentSettings(CWorldSetMember& entry) const;

 private:
  bool read_ = false;
  std::array<std::string, kRightsCount> rights_;
  CWorldSetMember settings_;
};

// Sets the current instance's world attributes of every group whose flag
// is set in `entry`; the others keep what the library holds. Nothing is
// sent: lv_world_attributes_change does that.
void WriteWorldSettings(const CWorldSetMember& entry);

}  // namespace corvane
