/*
 * Carries out two dictionary actions aimed at another avatar found by name among those present.
 * RemoteEject takes the name from the robot's current parameter and hands the avatar straight to
 * the keeper. MoveAvatar reads the name, destination and warp flag from the action's expanded
 * fields and teleports the avatar through the library's teleport variables. Both first send the
 * step's first data field as a reply.
 */
#include "engine/avatar_control.h"

#include <string>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/bot_motion.h"
#include "engine/keeper.h"
#include "engine/location.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CAvatarControl::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kRemoteEject, [this](const CActionCall& c) {
    RemoteEject(c);
    return true;
  });
  table.Register(ActionKind::kMoveAvatar, [this](const CActionCall& c) {
    MoveAvatar(c);
    return true;
  });
}

void CAvatarControl::RemoteEject(const CActionCall& call) {
  // Only trailing blanks are trimmed, so leading text stays part of the name.
  std::string name(TrimRight(robot_.param));
  if (name.empty()) {
    robot_.Reply(call.session, call.mode, "No name given.");
    return;
  }
  const CUserEntry* avatar = robot_.Roster().FindPresent(name);
  if (!avatar) {
    robot_.ReplyFormatted(call.session, call.mode, "%s is not here.", {name});
    return;
  }
  const std::int32_t session = avatar->session;
  robot_.Reply(call.session, call.mode, call.step.data1);
  // A keeper decision like any other: a dry run holds it back, the audit
  // log records it.
  robot_.Keeper().EjectDirectly(session, KeeperRule::kDictionary, {}, kModeSay,
                                robot_.Ini().ejectionLength, call.trigger);
}

void CAvatarControl::MoveAvatar(const CActionCall& call) {
  // This reply goes out before the lookup, so it is sent even when the named avatar is absent, and
  // that case then ends silently.
  robot_.Reply(call.session, call.mode, call.step.data1);
  std::string name = robot_.ExpandText(call.step.data2);
  std::string destination = robot_.ExpandText(call.step.data3);
  std::string warpText = robot_.ExpandText(call.step.data4);
  // "yes" in any case, or any text whose leading number is not zero, such as "2", turns warp on.
  bool warp = EqualsNoCase(warpText, "yes") || ParseLeadingDouble(warpText) != 0;
  const CUserEntry* avatar = robot_.Roster().FindPresent(name);
  if (!avatar) return;
  const std::int32_t session = avatar->session;
  // Copied for the error line written after the teleport.
  const std::string shown = avatar->name;
  CLocation target;  // no world unless the destination names one
  if (!motion_.PositionFromName(destination, target)) ParseLocation(destination, target);
  if (!robot_.Select()) return;
  lv_string_set(LV_TELEPORT_WORLD, target.world.c_str());
  lv_int_set(LV_TELEPORT_X, target.x);
  lv_int_set(LV_TELEPORT_Y, target.y);
  lv_int_set(LV_TELEPORT_Z, target.z);
  lv_int_set(LV_TELEPORT_YAW, target.yaw);
  lv_bool_set(LV_TELEPORT_WARP, warp ? 1 : 0);
  int rc = lv_teleport(session);
  if (rc != 0) robot_.LogError("Unable to move %s (reason: %s)", {shown, ReasonText(rc)});
}

}  // namespace corvane
