// Bot control actions: goto, follow, avatar, gesture and teleport.
#include <cmath>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// An empty field falls back to "%r", so it expands as that placeholder.
std::string OrParam(const std::string& field) { return field.empty() ? "%r" : field; }

}  // namespace

// Places the bot 100 units from the avatar, on the side the bot came from and facing the avatar.
// Theta is the bearing from the bot to the avatar, with sin on x and cos on z. Example: bot at x
// 0, z 0 and avatar at x 0, z 500 take the 2*3.1415926 - c branch with c 0. The cos offset comes
// to just above -1 and truncates to -99, so the bot goes to z 401 with yaw 3600, in tenths of a
// degree.
void CRobot::MoveNextTo(const CUserEntry& avatar) {
  double dz = static_cast<double>(avatar.z) - position_.z;
  double dx = static_cast<double>(avatar.x) - position_.x;
  double r = std::sqrt(dz * dz + dx * dx);
  // When the bot is already within 100 units horizontally and 10 in height, it does not move.
  if (r < 100 && std::abs(avatar.y - position_.y) < 10) return;
  double theta = 0;
  if (r != 0) {
    double c = std::acos(std::fmax(-1.0, std::fmin(1.0, dz / r)));
    theta = dx > 0 ? c : 2 * 3.1415926 - c;
  }
  position_.x = avatar.x + static_cast<std::int32_t>(100 * std::sin(theta + 3.1415926));
  position_.z = avatar.z + static_cast<std::int32_t>(100 * std::cos(theta + 3.1415926));
  position_.y = avatar.y;
  position_.yaw = static_cast<std::int32_t>(theta / 6.2831852 * 360) * 10;
  // The recorded position changes even when Select fails; only the state update is skipped then.
  if (!Select()) return;
  lv_int_set(LV_MY_X, position_.x);
  lv_int_set(LV_MY_Y, position_.y);
  lv_int_set(LV_MY_Z, position_.z);
  lv_int_set(LV_MY_YAW, position_.yaw);
  lv_state_change();
}

void CRobot::ActionGoto(const CDictMember& step, std::int32_t session, std::int32_t mode,
                        bool follow) {
  Reply(session, mode, step.data1);
  std::string target(TrimRight(ExpandText(OrParam(step.data2))));
  // "me", in any case, names the speaker.
  if (EqualsNoCase(target, "me")) target = avatarName;
  if (target.empty()) {
    Reply(session, mode, "No name given.");
    return;
  }
  CUserEntry* u = roster_.FindPresent(target);
  if (!u) {
    ReplyFormatted(session, mode, "%s is not here.", {target});
    return;
  }
  // A plain goto also ends any following, since follow is false and the session is reset to 0.
  following_ = follow;
  followSession_ = follow ? u->session : 0;
  MoveNextTo(*u);
}

void CRobot::ActionStateNumber(const CDictMember& step, std::int32_t session, std::int32_t mode,
                               bool gesture) {
  Reply(session, mode, step.data1);
  std::string field(Trim(step.data2));
  std::int32_t number = ParseLeadingInt(ExpandText(OrParam(field)));
  if (!Select()) return;
  lv_int_set(gesture ? LV_MY_GESTURE : LV_MY_TYPE, number);
  int rc = lv_state_change();
  if (rc != 0) {
    ReplyFormatted(session, mode,
                   gesture ? "Unable to change gesture (reason: %s)"
                           : "Unable to change avatar (reason: %s)",
                   {ReasonText(rc)});
    return;
  }
  if (gesture) {
    // Set only after the state change succeeded; a failed change leaves the countdown and
    // avatarType_ as they were.
    gestureCountdown_ = 3;
  } else {
    avatarType_ = number;
  }
}

// Only the text after the first '@' is a name. It is looked up among present avatars, then as the
// bot's own name, so "go@Ann" yields Ann's place. With no '@', or nothing after it, the method
// returns false and leaves location untouched.
bool CRobot::PositionFromName(std::string_view text, CLocation& location) {
  text = TrimRight(text);
  std::size_t at = text.find('@');
  if (at == std::string_view::npos || at + 1 >= text.size()) return false;
  std::string_view name = text.substr(at + 1);
  if (CUserEntry* u = roster_.FindPresent(name)) {
    location.x = u->x;
    location.y = u->y;
    location.z = u->z;
    location.yaw = u->yaw;
    return true;
  }
  // Objects by name come with the object cache.
  if (EqualsNoCase(name, botName_)) {
    location.x = position_.x;
    location.y = position_.y;
    location.z = position_.z;
    location.yaw = position_.yaw;
    return true;
  }
  return false;
}

void CRobot::ActionTeleport(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  Reply(session, mode, step.data1);
  std::string destination = ExpandText(OrParam(step.data2));
  CLocation target;
  target.world = world_;
  if (!PositionFromName(destination, target)) ParseLocation(destination, target);
  if (!Select()) return;
  bool enterFailed = false;
  int rc = MoveBot(target, enterFailed);
  if (rc == 0) {
    world_ = target.world;
    position_ = target;
    return;
  }
  std::string message =
      enterFailed ? FormatText("Unable to enter world %s (reason: %s)", {target.world, ReasonText(rc)})
                  : FormatText("Unable to teleport into position (reason: %s)", {ReasonText(rc)});
  // Back to where the bot was recorded to be.
  CLocation back = position_;
  back.world = world_;
  bool worldChanged = !EqualsNoCase(target.world, world_);
  // back.world already holds the old world, so clearing world_ here does not change where the
  // return move goes; if that move fails, world_ stays empty.
  if (worldChanged) world_.clear();  // force entering the recorded world again
  if (!back.world.empty()) {
    bool backEnterFailed = false;
    int brc = MoveBot(back, backEnterFailed);
    if (brc != 0) {
      if (backEnterFailed) {
        LogError("Unable to enter world %s (reason: %s)", {back.world, ReasonText(brc)});
      } else {
        LogError("Unable to teleport into position (reason: %s)", {ReasonText(brc)});
      }
    } else {
      world_ = back.world;
    }
  }
  // The message is the reason; it is sent as it is.
  Say(session, mode, message);
}

}  // namespace corvane
