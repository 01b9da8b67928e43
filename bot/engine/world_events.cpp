// The library's world events: the roster is brought up to date here, then
// every component sees the event in the engine's event order.
#include <optional>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/dictionary_match.h"
#include "engine/engine_stats.h"
#include "engine/keeper.h"
#include "engine/keeper_names.h"
#include "engine/object_cache.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

std::string AttrText(int attribute) {
  const char* s = lv_string(attribute);
  return s ? s : "";
}

void ReadPosition(CUserEntry& u) {
  u.x = lv_int(LV_AVATAR_X);
  u.y = lv_int(LV_AVATAR_Y);
  u.z = lv_int(LV_AVATAR_Z);
  u.yaw = lv_int(LV_AVATAR_YAW);
}

}  // namespace

bool CRobot::IsOwner(std::string_view name) const { return NameInList(ini_.botOwner.Get(), name); }

bool CRobot::IgnoredBot() const {
  return ini_.ignoreBots && !avatarName.empty() && avatarName.front() == '[';
}

bool CRobot::UnannouncedBot() const {
  return !avatarName.empty() && avatarName.front() == '[' && !ini_.announceBots;
}

void CRobot::ReportToOwners(const std::string& text, std::int32_t exceptSession) {
  for (std::string_view owner : SplitCommaList(ini_.botOwner.Get())) {
    if (owner.empty()) continue;
    CUserEntry* u = roster_.FindName(owner);
    if (u && u->present && (exceptSession == 0 || u->session != exceptSession)) {
      Say(u->session, kModeWhisper, text);
    }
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
  roster_.MarkArrived(u);
  u.warnings = 0;
  u.warningPending = 0;
  u.turnedAway = 0;
  u.secureWarned = u.secureEjected = 0;
  ReadPosition(u);
  roster_.citizensPending = true;
  CUserRef arrived(roster_, session);
  for (auto& c : components_) {
    // A component may eject the avatar; the entry stays until it leaves.
    if (!arrived.Get()) break;
    c->OnAvatarAdd(*arrived.Get());
  }
  // Nobody is welcomed on the way out; a banned citizen number is known
  // only after the lookup, so the welcome may wait for it.
  CUserEntry* stays = arrived.Get();
  if (!stays || keeper_->TurnedAway(session) || names_->HoldWelcome(*stays)) return;
  Welcome(session);
}

void CRobot::Welcome(std::int32_t session) {
  CUserRef arrived(roster_, session);
  if (!arrived.Get() || !arrived.Get()->present) return;
  // A late welcome speaks of its own avatar, not of the latest event's.
  CCurrentAvatar current(*this, arrived.Get()->name);
  for (auto& c : components_) {
    if (!arrived.Get()) break;
    c->OnAvatarWelcome(*arrived.Get());
  }
}

void CRobot::OnAvatarChange() {
  CUserEntry& u = roster_.GetOrCreate(lv_int(LV_AVATAR_SESSION));
  u.lastActivity = Now();
  ReadPosition(u);
  CUserRef moved(roster_, u.session);
  for (auto& c : components_) {
    if (!moved.Get()) break;
    c->OnAvatarChange(*moved.Get());
  }
}

void CRobot::OnAvatarDelete() {
  avatarName = AttrText(LV_AVATAR_NAME);
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  // What still waits for the chat rate limit about it is not said.
  chatOut_.Forget(session);
  // Components see the avatar as it was, even when the roster forgets it.
  std::optional<CUserEntry> gone;
  if (CUserEntry* u = roster_.FindSession(session)) {
    gone = *u;
    if (ini_.rememberNames) {
      u->lastActivity = Now();
      roster_.MarkDeparted(*u, u->lastActivity);
    } else {
      roster_.RemoveSession(session);
    }
  }
  for (auto& c : components_) c->OnAvatarDelete(gone ? &*gone : nullptr, session);
}

void CRobot::OnChat() {
  avatarName = AttrText(LV_AVATAR_NAME);
  CChatLine chat{nullptr, AttrText(LV_CHAT_MESSAGE), lv_int(LV_CHAT_SESSION), lv_int(LV_CHAT_TYPE)};
  if (IgnoredBot()) return;
  if (chat.type == 2 && ini_.reportWhisper) {
    ReportToOwners(FormatText("Whisper from %s: %s", {avatarName, chat.text}));
  }
  CUserRef speaker(roster_, chat.session);
  if (speaker.Get()) speaker.Get()->lastActivity = Now();
  // What is said from here on answers the line (the keeper says its own
  // notices as announcements).
  CChatKindScope answering(*this, ChatKind::kReply);
  // Replies from here on answer this line, until it has been handled.
  struct ChatScope {
    CEngineStats& stats;
    ~ChatScope() { stats.ChatHandled(); }
  } scope{*stats_};
  for (auto& c : components_) {
    // Replies may remove entries; the speaker is found again after that.
    chat.speaker = speaker.Get();
    if (c->OnChat(chat)) return;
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
  // A click is somebody's act: what the bot says to it answers it.
  CChatKindScope answering(*this, ChatKind::kReply);
  for (auto& c : components_) c->OnAvatarClick(session, clickedName);
}

void CRobot::OnObjectClick() {
  CChatKindScope answering(*this, ChatKind::kReply);
  objects_->OnObjectClick(false);
}

void CRobot::OnObjectSelect() {
  CChatKindScope answering(*this, ChatKind::kReply);
  objects_->OnObjectClick(true);
}

void CRobot::OnUniverseAttributes() {
  vrtOffset_ = Now() - lv_int(LV_UNIVERSE_TIME);
  for (auto& c : components_) c->OnUniverseAttributes();
}

void CRobot::OnWorldAttributes() {
  worldAttributes_.Read();
  lv_state_change();
  for (auto& c : components_) c->OnWorldAttributes();
}

void CRobot::OnUniverseDisconnect() {
  // Only the state a monitor reads follows it; the library reconnects.
  for (auto& c : components_) c->OnUniverseDisconnect();
}

void CRobot::OnWorldDisconnect() {
  // Sessions of the lost connection mean nothing after the reconnection;
  // whoever is there arrives again.
  ForgetPresent();
  for (auto& c : components_) c->OnWorldDisconnect();
}

void CRobot::OnObjectResult(int reason) {
  for (auto& c : components_) c->OnObjectResult(reason);
  if (reason == 0 || reason == 200 || reason == 204) return;
  LogError("Build error encountered (reason: %s)", {ReasonText(reason)});
}

void CRobot::OnAddress(int reason) {
  // The answer to somebody's request for an address.
  CChatKindScope answering(*this, ChatKind::kReply);
  for (auto& c : components_) c->OnAddress(reason);
}

}  // namespace corvane
