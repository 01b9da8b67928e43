// The object actions: change, add and delete objects of the cache, and the
// object mover (move along positions, stop moving), which steps once a
// second. Objects are found by the name their action gives them, as a
// wildcard pattern.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "objects/obj_move.h"

namespace corvane {

class CBotMotion;
class CObjectCache;
struct CLocation;

class CObjectActions : public CEngineComponent {
 public:
  CObjectActions(CRobot& robot, CObjectCache& cache, const CBotMotion& motion)
      : CEngineComponent(robot), cache_(cache), motion_(motion) {}
  const char* Name() const override { return "object actions"; }
  void RegisterActions(CActionTable& table) override;

 private:
  void Change(const CActionCall& call);
  void Add(const CActionCall& call);
  void Delete(const CActionCall& call);

  CObjectCache& cache_;
  const CBotMotion& motion_;
};

class CObjectMover : public CEngineComponent, private CObjMoveEnvironment {
 public:
  CObjectMover(CRobot& robot, CObjectCache& cache, const CBotMotion& motion)
      : CEngineComponent(robot), cache_(cache), motion_(motion) {}
  const char* Name() const override { return "mover"; }
  void RegisterActions(CActionTable& table) override;

  void OnStopped() override { moves_.Clear(); }
  // A refused change stops every movement.
  void OnObjectResult(int reason) override;
  // "<n> objects being moved." on the status line, then one step.
  void Tick(CTick& tick) override;

  const CObjMoveList& Moves() const { return moves_; }

 private:
  void Move(const CActionCall& call);
  void StopMove(const CActionCall& call);

  void ResolvePosition(std::string_view location, CMovePosition& position) override;
  bool NameMatches(std::string_view pattern, std::string_view name) override;
  void LogError(const std::string& line) override;
  void ChangeFailed(int reason) override;

  CObjectCache& cache_;
  const CBotMotion& motion_;
  CObjMoveList moves_;
};

// Expands a text that becomes (part of) an object's action: the names and
// the parameter a visitor supplies are inserted in their safe form.
std::string ExpandActionText(const CRobot& robot, std::string_view text);

// The objects whose name matches a wildcard pattern (both lower-cased);
// objects without a name never match.
bool ObjectNameMatches(std::string_view lowerPattern, const CLVObject& object);

}  // namespace corvane
