/*
 * Turns, moves and re-states the bot through the library's own-avatar variables. Roster events and
 * chat call Face, which records a yaw at once but leaves the state change to the throttled
 * SendFacing. Goto sets the follow flag and session, so each change of the followed avatar calls
 * MoveNextTo. Action handlers reply with the step's first field and then act; Teleport tries to
 * return the bot to its recorded place when a move fails.
 */
#include "engine/bot_motion.h"

#include <cmath>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/object_cache.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// 6.2831852 in YawOf is twice this value, so a full turn from AngleTowards maps to exactly 360.
constexpr double kPi = 3.1415926;

// An empty action field falls back to the "%r" text, which callers pass on to ExpandText.
std::string OrParam(const std::string& field) { return field.empty() ? "%r" : field; }

// The angle from (x, z) towards (ax, az), 0 to 2 pi, as the facing rule
// measures it (0 when both are at the same place).
double AngleTowards(std::int32_t x, std::int32_t z, std::int32_t ax, std::int32_t az) {
  double dz = static_cast<double>(az) - z;
  double dx = static_cast<double>(ax) - x;
  double r = std::sqrt(dz * dz + dx * dx);
  if (r == 0) return 0;
  // The clamp keeps rounding from pushing dz / r just outside acos's domain of -1 to 1.
  double c = std::acos(std::fmax(-1.0, std::fmin(1.0, dz / r)));
  // Example: a target straight along +x gives dz 0, so acos yields pi/2 and dx > 0 keeps it;
  // straight along -x gives 2 pi - pi/2 = 3 pi/2.
  return dx > 0 ? c : 2 * kPi - c;
}

// Degrees are truncated to a whole number before the factor of ten, so the yaw steps by 10; theta
// pi/2 gives 90 and so 900.
std::int32_t YawOf(double theta) { return static_cast<std::int32_t>(theta / 6.2831852 * 360) * 10; }

}  // namespace

void CBotMotion::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kGoto, [this](const CActionCall& c) { Goto(c, false); return true; });
  table.Register(ActionKind::kFollow, [this](const CActionCall& c) { Goto(c, true); return true; });
  table.Register(ActionKind::kStopFollow, [this](const CActionCall& c) { StopFollowing(c); return true; });
  table.Register(ActionKind::kHome, [this](const CActionCall& c) { Home(c); return true; });
  table.Register(ActionKind::kAvatar, [this](const CActionCall& c) { StateNumber(c, false); return true; });
  table.Register(ActionKind::kGesture, [this](const CActionCall& c) { StateNumber(c, true); return true; });
  table.Register(ActionKind::kTeleport, [this](const CActionCall& c) { Teleport(c); return true; });
}

// Unlike OnPresenceLost, also drops a pending facing and the gesture countdown; facingSent_ is
// kept, so the gap still counts from the last facing sent.
void CBotMotion::Reset() {
  facingDue_ = false;
  following_ = false;
  followSession_ = 0;
  gestureCountdown_ = 0;
}

void CBotMotion::OnPresenceLost() {
  following_ = false;
  followSession_ = 0;
}

void CBotMotion::OnAvatarAdd(CUserEntry& avatar) { Face(avatar.x, avatar.z); }

void CBotMotion::OnAvatarChange(CUserEntry& avatar) {
  if (following_ && followSession_ == avatar.session && avatar.present) MoveNextTo(avatar);
}

void CBotMotion::OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) {
  if (avatar) Face(avatar->x, avatar->z);
  // followSession_ is left as it was; following_ alone decides whether OnAvatarChange moves the
  // bot.
  if (following_ && followSession_ == session) following_ = false;
}

bool CBotMotion::OnChat(CChatLine& chat) {
  if (robot_.Ini().faceSpeaker && chat.speaker) Face(chat.speaker->x, chat.speaker->z);
  return false;
}

void CBotMotion::Tick(CTick&) {
  // Three ticks after StateNumber sets a gesture, the count reaches 0 and the gesture is set back
  // to 0; the count runs down even while robot_.Instance() is false.
  if (gestureCountdown_ > 0 && --gestureCountdown_ == 0 && robot_.Instance()) {
    lv_int_set(LV_MY_GESTURE, 0);
    lv_state_change();
  }
}

void CBotMotion::Face(std::int32_t ax, std::int32_t az) {
  CLocation position = robot_.Position();
  position.yaw = YawOf(AngleTowards(position.x, position.z, ax, az));
  robot_.SetPosition(position);
  // The yaw is written to the library now; only the state change that publishes it waits for
  // SendFacing.
  lv_int_set(LV_MY_YAW, position.yaw);
  // A crowd arriving or leaving would send one state change per avatar,
  // more than the world reads in time: the bot turns at most every
  // kFacingGapMs, towards the latest avatar.
  facingDue_ = true;
  SendFacing();
}

void CBotMotion::SendFacing() {
  if (!facingDue_) return;
  const std::uint64_t now = lv_tick();
  // Example: with a facing sent at tick 1000, one asked for at 1050 is held, since 50 < 100; a
  // SendFacing at 1100 or later sends it.
  if (facingSent_ != 0 && now - facingSent_ < kFacingGapMs) return;
  // Cleared before Select, so a facing whose Select fails is not retried.
  facingDue_ = false;
  if (!robot_.Select()) return;
  // 0 marks "none sent", so a tick of 0 is stored as 1.
  facingSent_ = now == 0 ? 1 : now;
  lv_state_change();
}

void CBotMotion::MoveNextTo(const CUserEntry& avatar) {
  CLocation position = robot_.Position();
  double dz = static_cast<double>(avatar.z) - position.z;
  double dx = static_cast<double>(avatar.x) - position.x;
  double r = std::sqrt(dz * dz + dx * dx);
  // Closer than 100 units across and under 10 units in height, the bot stays put.
  if (r < 100 && std::abs(avatar.y - position.y) < 10) return;
  double theta = AngleTowards(position.x, position.z, avatar.x, avatar.z);
  // One metre short of the avatar, on the side the bot comes from.
  position.x = avatar.x + static_cast<std::int32_t>(100 * std::sin(theta + kPi));
  position.z = avatar.z + static_cast<std::int32_t>(100 * std::cos(theta + kPi));
  position.y = avatar.y;
  position.yaw = YawOf(theta);
  robot_.SetPosition(position);
  if (!robot_.Select()) return;
  lv_int_set(LV_MY_X, position.x);
  lv_int_set(LV_MY_Y, position.y);
  lv_int_set(LV_MY_Z, position.z);
  lv_int_set(LV_MY_YAW, position.yaw);
  lv_state_change();
  robot_.BotMoved(false);
}

void CBotMotion::Goto(const CActionCall& call, bool follow) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  std::string target(TrimRight(robot_.ExpandText(OrParam(call.step.data2))));
  if (EqualsNoCase(target, "me")) target = robot_.avatarName;
  if (target.empty()) {
    robot_.Reply(call.session, call.mode, "No name given.");
    return;
  }
  CUserEntry* u = robot_.Roster().FindPresent(target);
  if (!u) {
    robot_.ReplyFormatted(call.session, call.mode, "%s is not here.", {target});
    return;
  }
  // Set before the move, so a plain goto also ends any following.
  following_ = follow;
  followSession_ = follow ? u->session : 0;
  MoveNextTo(*u);
}

void CBotMotion::StopFollowing(const CActionCall& call) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  if (!following_) robot_.Reply(call.session, call.mode, "%a: I was not following anyone...");
  following_ = false;
}

void CBotMotion::Home(const CActionCall& call) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  following_ = false;
  robot_.EnterHome();
}

void CBotMotion::StateNumber(const CActionCall& call, bool gesture) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  std::string field(Trim(call.step.data2));
  std::int32_t number = ParseLeadingInt(robot_.ExpandText(OrParam(field)));
  if (!robot_.Select()) return;
  lv_int_set(gesture ? LV_MY_GESTURE : LV_MY_TYPE, number);
  int rc = lv_state_change();
  if (rc != 0) {
    robot_.ReplyFormatted(call.session, call.mode,
                          gesture ? "Unable to change gesture (reason: %s)"
                                  : "Unable to change avatar (reason: %s)",
                          {ReasonText(rc)});
    return;
  }
  if (gesture) {
    // Tick clears this gesture three ticks later; a failed change starts no countdown and records
    // no avatar type.
    gestureCountdown_ = 3;
  } else {
    robot_.SetAvatarType(number);
  }
}

bool CBotMotion::PositionFromName(std::string_view text, CLocation& location) const {
  text = TrimRight(text);
  std::size_t at = text.find('@');
  // With no '@', or '@' as the last character, the caller parses the text as a location instead.
  if (at == std::string_view::npos || at + 1 >= text.size()) return false;
  std::string_view name = text.substr(at + 1);
  const CUserEntry* u = nullptr;
  // Search order: the first present avatar with the name in any case, then the bot itself, then a
  // property object when objects are active. Only x, y, z and yaw are filled in, and
  // location.world stays as the caller set it.
  for (const CUserEntry& e : robot_.Roster()) {
    if (e.present && EqualsNoCase(e.name, name)) {
      u = &e;
      break;
    }
  }
  if (u) {
    location.x = u->x;
    location.y = u->y;
    location.z = u->z;
    location.yaw = u->yaw;
    return true;
  }
  if (EqualsNoCase(name, robot_.BotName())) {
    const CLocation& self = robot_.Position();
    location.x = self.x;
    location.y = self.y;
    location.z = self.z;
    location.yaw = self.yaw;
    return true;
  }
  if (robot_.Ini().objectsActive) {
    if (const CLVObject* o = robot_.ObjectCache().Property().FindByName(name)) {
      location.x = o->x;
      location.y = o->y;
      location.z = o->z;
      location.yaw = o->yaw;
      return true;
    }
  }
  return false;
}

void CBotMotion::Teleport(const CActionCall& call) {
  robot_.Reply(call.session, call.mode, call.step.data1);
  std::string destination = robot_.ExpandText(OrParam(call.step.data2));
  CLocation target;
  // Starts as the current world; PositionFromName leaves it unchanged, so "@name" destinations
  // stay in this world.
  target.world = robot_.CurrentWorld();
  if (!PositionFromName(destination, target)) ParseLocation(destination, target);
  if (!robot_.Select()) return;
  bool enterFailed = false;
  const bool newWorld = !EqualsNoCase(target.world, robot_.CurrentWorld());
  int rc = robot_.MoveBot(target, enterFailed);
  if (rc == 0) {
    robot_.SetCurrentWorld(target.world);
    robot_.SetPosition(target);
    robot_.BotMoved(newWorld);
    return;
  }
  std::string message =
      enterFailed ? FormatText("Unable to enter world %s (reason: %s)", {target.world, ReasonText(rc)})
                  : FormatText("Unable to teleport into position (reason: %s)", {ReasonText(rc)});
  // Back to where the bot was recorded to be.
  CLocation back = robot_.Position();
  back.world = robot_.CurrentWorld();
  if (!EqualsNoCase(target.world, back.world)) robot_.SetCurrentWorld("");  // enter it again
  if (!back.world.empty()) {
    bool backEnterFailed = false;
    int brc = robot_.MoveBot(back, backEnterFailed);
    // Failures of the return trip are only logged; the caller hears only of the first failure.
    if (brc != 0) {
      if (backEnterFailed) {
        robot_.LogError("Unable to enter world %s (reason: %s)", {back.world, ReasonText(brc)});
      } else {
        robot_.LogError("Unable to teleport into position (reason: %s)", {ReasonText(brc)});
      }
    } else {
      robot_.SetCurrentWorld(back.world);
      robot_.BotMoved(!EqualsNoCase(target.world, back.world));
    }
  }
  // The message is the reason; it is sent as it is.
  robot_.Say(call.session, call.mode, message);
}

}  // namespace corvane
