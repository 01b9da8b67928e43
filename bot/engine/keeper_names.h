// Who may not stay at all: avatars with a name or citizen number on the
// bad-name list, and tourists when "alltourists" is set. Names are checked
// when an avatar arrives; citizen numbers are looked up one avatar per tick
// (each lookup blocks until the universe answers) and checked after every
// lookup.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace corvane {

class CKeeper;

class CKeeperNames : public CEngineComponent {
 public:
  CKeeperNames(CRobot& robot, CKeeper& keeper) : CEngineComponent(robot), keeper_(keeper) {}
  const char* Name() const override { return "names and numbers"; }

  void OnAvatarAdd(CUserEntry& avatar) override;
  // One citizen number, then the number check.
  void Tick(CTick& tick) override;

  // The name check of one avatar, or of everybody present for session 0.
  void CheckNames(std::int32_t session = 0);
  // Ejects every present citizen whose resolved number is listed as "#N".
  void CheckNumbers();
  // Resolves the citizen number of the next avatar that needs one; true
  // when a lookup was made.
  bool ResolveNextCitizen();

 private:
  void CheckName(std::int32_t session);

  CKeeper& keeper_;
};

}  // namespace corvane
