// Dictionary actions that act on another avatar by name: "remote eject"
// (the name after the phrase, no warnings, no protections) and "move
// avatar" (teleports a present avatar to a place or to someone).
#pragma once

#include "engine/component.h"

namespace corvane {

class CBotMotion;

class CAvatarControl : public CEngineComponent {
 public:
  // `motion` resolves "@name" destinations.
  CAvatarControl(CRobot& robot, const CBotMotion& motion)
      : CEngineComponent(robot), motion_(motion) {}
  const char* Name() const override { return "avatar control"; }
  void RegisterActions(CActionTable& table) override;

 private:
  void RemoteEject(const CActionCall& call);
  void MoveAvatar(const CActionCall& call);

  const CBotMotion& motion_;
};

}  // namespace corvane
