/*
 * Builds and sends object edits from dictionary steps against the object cache: Change rewrites
 * the matching cached objects, Add creates one and Delete removes matches. Targets are found by
 * ObjectNameMatches over the cache, and places come from CBotMotion's named positions, falling
 * back to ParseLocation. CObjectMover hands move and stop steps to a CObjMoveList, steps it on
 * each Tick while the cache is ready, and serves as that list's environment for positions, name
 * matching, errors and refused changes. Refusals from the library go to CObjectCache::Refused, and
 * OnObjectResult clears every movement on most reasons.
 */
#include "engine/object_actions.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "config/dict_list.h"
#include "engine/bot_motion.h"
#include "engine/dictionary_match.h"
#include "engine/location.h"
#include "engine/object_cache.h"
#include "engine/robot.h"
#include "engine/text.h"
#include "objects/action_text.h"

namespace corvane {

namespace {

// Adding an offset in 64 bits and saturating keeps a coordinate from wrapping. Example: 2147483000
// + 1000 becomes 2147483647.
std::int32_t Clamped(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An empty field keeps the object's existing value.
void ReplaceIfGiven(std::string& field, const std::string& value) {
  if (!value.empty()) field = value;
}

}  // namespace

std::string ExpandActionText(const CRobot& robot, std::string_view text) {
  // Only the avatar and parameter go through SafeActionArgument; the rest of the robot's context
  // is used as it is.
  std::string avatar(SafeActionArgument(robot.avatarName));
  std::string param(SafeActionArgument(robot.param));
  CExpandContext context = robot.Context();
  context.avatar = avatar;
  context.param = param;
  return Expand(text, context);
}

bool ObjectNameMatches(std::string_view lowerPattern, const CLVObject& object) {
  std::optional<std::string> name = CLVProperty::ObjectName(object);
  // Objects without a name never match. The name is lower-cased, so the pattern must already be
  // lower case.
  return name && WildcardMatch(lowerPattern, LowerAscii(*name));
}

// ---- change, add, delete

void CObjectActions::RegisterActions(CActionTable& table) {
  auto add = [&](ActionKind kind, void (CObjectActions::*action)(const CActionCall&)) {
    table.Register(kind, [this, action](const CActionCall& c) {
      (this->*action)(c);
      return true;
    });
  };
  add(ActionKind::kChangeObject, &CObjectActions::Change);
  add(ActionKind::kAddObject, &CObjectActions::Add);
  add(ActionKind::kDeleteObject, &CObjectActions::Delete);
}

void CObjectActions::Change(const CActionCall& call) {
  const CDictMember& step = call.step;
  // The reply goes out first, even when the cache turns out not to be ready.
  robot_.Reply(call.session, call.mode, step.data1);
  const std::string pattern = LowerAscii(robot_.ExpandText(step.data2));
  const std::string model = robot_.ExpandText(step.data3);
  const std::string where = robot_.ExpandText(step.data4);
  const std::string description = robot_.ExpandText(step.data5);
  const std::string action = ExpandActionText(robot_, step.data6);
  if (!cache_.Ready()) return;
  // "@name" puts the objects there; a location text moves them by its values.
  CLocation target;
  // A resolved position name sets absolute coordinates and yaw. Any other text is parsed as an
  // offset added to each object's own values.
  const bool absolute = motion_.PositionFromName(where, target);
  CLocation offset;
  if (!absolute) ParseLocation(where, offset);
  // Pairs of original and changed copies. SendChanges needs both, and stops at the first refusal.
  std::vector<std::pair<CLVObject, CLVObject>> changes;
  for (CLVObject* o : cache_.Property().FindAll(
           [&](const CLVObject& o) { return ObjectNameMatches(pattern, o); })) {
    CLVObject changed = *o;
    if (absolute) {
      changed.x = target.x;
      changed.y = target.y;
      changed.z = target.z;
      changed.yaw = target.yaw;
    } else {
      changed.x = Clamped(std::int64_t{o->x} + offset.x);
      changed.y = Clamped(std::int64_t{o->y} + offset.y);
      changed.z = Clamped(std::int64_t{o->z} + offset.z);
      changed.yaw = Clamped(std::int64_t{o->yaw} + offset.yaw);
    }
    ReplaceIfGiven(changed.model, model);
    ReplaceIfGiven(changed.description, description);
    ReplaceIfGiven(changed.action, action);
    changes.emplace_back(*o, std::move(changed));
  }
  cache_.SendChanges(changes);
}

void CObjectActions::Add(const CActionCall& call) {
  const CDictMember& step = call.step;
  robot_.Reply(call.session, call.mode, step.data1);
  CLVObject object;
  object.model = robot_.ExpandText(step.data2);
  const std::string where = robot_.ExpandText(step.data3);
  object.description = robot_.ExpandText(step.data4);
  object.action = ExpandActionText(robot_, step.data5);
  CLocation place;
  // When neither a named position nor ParseLocation fills `place`, its initial values are used.
  if (!motion_.PositionFromName(where, place)) ParseLocation(where, place);
  object.x = place.x;
  object.y = place.y;
  object.z = place.z;
  object.yaw = place.yaw;
  // Unlike Change and Delete, Add doesn't wait for the cache to be complete.
  if (!robot_.Select()) return;
  if (int rc = cache_.Property().AddObject(object)) cache_.Refused(rc);
}

void CObjectActions::Delete(const CActionCall& call) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  const std::string pattern = LowerAscii(robot_.ExpandText(call.step.data2));
  if (!cache_.Ready() || !robot_.Select()) return;
  // Copies: the cache is not walked while the world is asked.
  std::vector<CLVObject> doomed;
  for (CLVObject* o : cache_.Property().FindAll(
           [&](const CLVObject& o) { return ObjectNameMatches(pattern, o); })) {
    doomed.push_back(*o);
  }
  for (const CLVObject& o : doomed) {
    // The first refused delete is reported and ends the loop; the remaining objects stay.
    if (int rc = cache_.Property().DeleteObject(o)) {
      cache_.Refused(rc);
      break;
    }
  }
}

// ---- the mover

void CObjectMover::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kMoveObject, [this](const CActionCall& c) {
    Move(c);
    return true;
  });
  table.Register(ActionKind::kStopMoveObject, [this](const CActionCall& c) {
    StopMove(c);
    return true;
  });
}

void CObjectMover::Move(const CActionCall& call) {
  const CDictMember& step = call.step;
  robot_.Reply(call.session, call.mode, step.data1);
  std::string name = robot_.ExpandText(step.data2);
  // An empty template becomes "create name <name>, %s" without expanding
  // the name a second time.
  std::string actionTemplate(Trim(step.data3));
  if (!actionTemplate.empty()) actionTemplate = ExpandActionText(robot_, actionTemplate);
  std::string loops = robot_.ExpandText(Trim(step.data5));
  moves_.Start(std::move(name), actionTemplate, step.data4, loops, robot_.avatarName, robot_.param);
}

void CObjectMover::StopMove(const CActionCall& call) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  moves_.Stop(robot_.ExpandText(call.step.data2));
}

void CObjectMover::OnObjectResult(int reason) {
  // Any reason other than 0, 200 or 204 clears every movement.
  if (reason != 0 && reason != 200 && reason != 204) moves_.Clear();
}

void CObjectMover::Tick(CTick& tick) {
  if (moves_.Count() == 0) return;
  // Appends to whatever the status line already holds, separated by "; ". Example: 3 moves add "3
  // objects being moved."
  if (!tick.status.empty()) tick.status += "; ";
  tick.status += std::to_string(moves_.Count()) + " objects being moved.";
  // While the cache is being filled anew the objects wait where they are.
  if (!cache_.Ready() || !robot_.Select()) return;
  moves_.StepAll(cache_.Property(), *this);
}

void CObjectMover::ResolvePosition(std::string_view location, CMovePosition& position) {
  CLocation place;
  place.x = position.x;
  place.y = position.y;
  place.z = position.z;
  place.yaw = position.yaw;
  // An "@" name that can't be resolved returns early and leaves `position` as it was. Other texts
  // are parsed onto a copy of the current position.
  if (!location.empty() && location.front() == '@') {
    if (!motion_.PositionFromName(location, place)) return;
  } else {
    ParseLocation(location, place);
  }
  position = {place.x, place.z, place.y, place.yaw};
}

bool CObjectMover::NameMatches(std::string_view pattern, std::string_view name) {
  return WildcardMatch(pattern, name);
}

void CObjectMover::LogError(const std::string& line) { robot_.LogError("%s", {line}); }

// A refused step is reported like any other refused object change.
void CObjectMover::ChangeFailed(int reason) { cache_.Refused(reason); }

}  // namespace corvane
