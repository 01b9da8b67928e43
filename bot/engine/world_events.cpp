// The library's avatar and chat events: the roster, announcements, facing,
// whisper reports, and handing events to the dictionary.
#include <cmath>

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

std::string AttrText(int attribute) {
  const char* s = lv_string(attribute);
  return s ? s : "";
}

// The angle from the bot towards a point, 0 to 2 pi, as the facing rule
// measures it (0 when both are at the same place).
double AngleTowards(std::int32_t x, std::int32_t z, std::int32_t ax, std::int32_t az) {
  double dz = static_cast<double>(az) - z;
  double dx = static_cast<double>(ax) - x;
  double r = std::sqrt(dz * dz + dx * dx);
  if (r == 0) return 0;
  double c = std::acos(std::fmax(-1.0, std::fmin(1.0, dz / r)));
  return dx > 0 ? c : 2 * 3.1415926 - c;
}

}  // namespace

bool CRobot::IsOwner(std::string_view name) const { return NameInList(ini_.botOwner.Get(), name); }

bool CRobot::IgnoredBot() const {
  return ini_.ignoreBots && !avatarName.empty() && avatarName.front() == '[';
}

void CRobot::Face(std::int32_t ax, std::int32_t az) {
  double theta = AngleTowards(position_.x, position_.z, ax, az);
  std::int32_t yaw = static_cast<std::int32_t>(theta / 6.2831852 * 360) * 10;
  position_.yaw = yaw;
  lv_int_set(LV_MY_YAW, yaw);
  lv_state_change();
}

void CRobot::ReportToOwners(const std::string& text) {
  for (std::string_view owner : SplitCommaList(ini_.botOwner.Get())) {
    if (owner.empty()) continue;
    CUserEntry* u = roster_.FindName(owner);
    if (u && u->present) Say(u->session, kModeWhisper, text);
  }
}

void CRobot::Announce(std::string_view text, std::int32_t session, bool mayWhisper) {
  text = TrimLeft(text);
  if (text.empty()) return;
  if (ini_.whisperToOwner) {
    Reply(0, kModeReport, text);
  } else if (mayWhisper && ini_.whisperAnc) {
    Reply(session, kModeWhisper, text);
  } else {
    AnnounceAloud(text);
  }
}

void CRobot::HandToDictionary(int event, std::string_view text, const std::string& trigger,
                              std::int32_t session, std::int32_t chatMode, bool setParam,
                              std::string_view paramText, int chatType) {
  CExpandContext ctx = Context();
  CFindResult found = FindEntry(ini_.dictList, event, text,
                                [&](std::string_view phrase) { return Expand(phrase, ctx); });
  if (setParam) {
    param = std::string(paramText);
  } else if (found.entry) {
    param = found.param;
  }
  if (!found.entry) return;
  // "PS only" entries answer broadcast chat of public speakers only.
  if (chatType >= 0 && found.entry->protection == 1 && chatType != 1) return;
  Execute(trigger, found.entry, session, chatMode);
}

void CRobot::OnAvatarAdd() {
  avatarName = AttrText(LV_AVATAR_NAME);
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  std::int64_t now = Now();
  roster_.RemoveName(avatarName);
  CUserEntry& u = roster_.GetOrCreate(session);
  u.name = avatarName;
  u.arrivalTime = u.lastActivity = now;
  u.present = 1;
  u.warnings = 0;
  u.secureWarned = u.secureEjected = 0;
  u.x = lv_int(LV_AVATAR_X);
  u.y = lv_int(LV_AVATAR_Y);
  u.z = lv_int(LV_AVATAR_Z);
  u.yaw = lv_int(LV_AVATAR_YAW);
  Face(u.x, u.z);
  // Bad names, tourists and the secure area belong to the keeper controls.
  roster_.citizensPending = true;
  if (u.IsBot() && !ini_.announceBots) return;
  std::string name = avatarName;
  Announce(ini_.arrivalMsg.Get(), session, true);
  if (IgnoredBot()) return;
  HandToDictionary(kEventArrival, name, "Avatar Entry", session, 0, true, name);
}

void CRobot::OnAvatarChange() {
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  CUserEntry& u = roster_.GetOrCreate(session);
  u.lastActivity = Now();
  u.x = lv_int(LV_AVATAR_X);
  u.y = lv_int(LV_AVATAR_Y);
  u.z = lv_int(LV_AVATAR_Z);
  u.yaw = lv_int(LV_AVATAR_YAW);
  if (following_ && followSession_ == session && u.present) MoveNextTo(u);
}

void CRobot::OnAvatarDelete() {
  avatarName = AttrText(LV_AVATAR_NAME);
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  if (CUserEntry* u = roster_.FindSession(session)) {
    Face(u->x, u->z);
    if (ini_.rememberNames) {
      u->departureTime = u->lastActivity = Now();
      u->present = 0;
    } else {
      roster_.RemoveSession(session);
    }
  }
  if (definePending_ && defineSession_ == session) definePending_ = false;
  if (following_ && followSession_ == session) following_ = false;
  if (!avatarName.empty() && avatarName.front() == '[' && !ini_.announceBots) return;
  std::string name = avatarName;
  Announce(ini_.departureMsg.Get(), session, false);
  if (IgnoredBot()) return;
  HandToDictionary(kEventDeparture, name, "Avatar Exit", session, 0, true, name);
}

void CRobot::OnChat() {
  avatarName = AttrText(LV_AVATAR_NAME);
  std::string line = AttrText(LV_CHAT_MESSAGE);
  std::int32_t session = lv_int(LV_CHAT_SESSION);
  std::int32_t type = lv_int(LV_CHAT_TYPE);
  if (IgnoredBot()) return;
  if (type == 2 && ini_.reportWhisper) {
    ReportToOwners(FormatText("Whisper from %s: %s", {avatarName, line}));
  }
  CUserEntry* speaker = roster_.FindSession(session);
  if (ini_.faceSpeaker && speaker) Face(speaker->x, speaker->z);
  if (speaker) {
    speaker->lastActivity = Now();
    if (KeeperChatChecks(*speaker, line)) return;
  }
  if (definePending_ && defineSession_ == session) {
    CompleteDefinition(line);
    return;
  }
  if (ini_.respondToWhisper || type != 2) {
    HandToDictionary(kEventPhrase, line, line, session, type, false, {}, type);
  }
}

void CRobot::OnAvatarClick() {
  avatarName = AttrText(LV_AVATAR_NAME);
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  std::int32_t clicked = lv_int(LV_CLICKED_SESSION);
  std::string clickedName;
  if (clicked == lv_session()) {
    clickedName = botName_;
  } else {
    clickedName = roster_.GetOrCreate(clicked).name;
  }
  if (CUserEntry* u = roster_.FindSession(session)) u->lastActivity = Now();
  if (IgnoredBot()) return;
  HandToDictionary(kEventAvatarClick, clickedName, "Avatar Click", session, 0, true, clickedName);
}

// Object clicks and selects need the object cache, which does not exist yet:
// an object the cache does not know is ignored.
void CRobot::OnObjectClick() {}
void CRobot::OnObjectSelect() {}

}  // namespace corvane
