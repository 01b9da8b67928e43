#include "engine/keeper.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "config/status_text.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

constexpr const char* kLastResortWarning = "You are beeing warned. You risk ejection.";

// No lower-case letter: what upper-casing the line would leave unchanged.
// Lines of digits and punctuation count too.
bool ShoutedLine(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

int EjectSession(CRobot& robot, std::int32_t session, std::int32_t seconds) {
  if (!robot.Select()) return LV_RC_NO_INSTANCE;
  lv_int_set(LV_EJECT_SESSION, session);
  lv_int_set(LV_EJECT_DURATION, seconds);
  int rc = lv_world_eject();
  if (rc == 0 && !lv_bool(LV_WORLD_EJECT_CAPABILITY)) rc = LV_RC_UNAUTHORIZED;
  return rc;
}

void EjectOrLog(CRobot& robot, std::int32_t session, const std::string& name,
                std::int32_t seconds) {
  int rc = EjectSession(robot, session, seconds);
  if (rc != 0) robot.LogError("Unable to eject %s (reason: %s)", {name, ReasonText(rc)});
}

void CKeeper::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kEject, [this](const CActionCall& c) { return Eject(c); });
}

void CKeeper::Reset() { ejections_ = 0; }

void CKeeper::FillStatus(StatusValues& values) const { values.ejections = ejections_; }

bool CKeeper::WarnOrEject(std::int32_t session, std::string_view ejectMessage,
                          std::string_view warning, bool useWarnings, bool announce) {
  const CIniData& ini = robot_.Ini();
  CUserEntry& avatar = robot_.Roster().GetOrCreate(session);
  const std::string name = avatar.name;
  CCurrentAvatar current(robot_, name);
  if (avatar.IsBot() && ini.protBots) return false;

  if (useWarnings && !ini.noWarnings) {
    std::int64_t now = robot_.Now();
    if (avatar.warnings != 0 && (now - avatar.lastWarningTime) / 60 > ini.clearWarn) {
      avatar.warnings = 0;
    }
    ++avatar.warnings;
    if (ini.numberWarn >= avatar.warnings) {
      std::string text(warning);
      if (text.empty()) text = ini.ejectWarning.Get();
      if (text.empty()) text = kLastResortWarning;
      text = robot_.ExpandText(text);
      // A warning that does not arrive is no reason to stop: not reported.
      if (!text.empty() && robot_.Select()) lv_whisper(session, text.c_str());
      avatar.lastWarningTime = now;
      if (ini.notifyWarn) {
        robot_.ReportToOwners(FormatText("%s just got an ejection warning", {name}));
      }
      return false;
    }
  }

  std::string text(TrimLeft(ejectMessage));
  if (text.empty()) text = ini.ejectMsg.Get();
  text = robot_.ExpandText(text);
  if (!text.empty() && announce) robot_.Say(0, kModeSay, text);
  EjectOrLog(robot_, session, name, ini.ejectionLength);
  ++ejections_;
  return true;
}

bool CKeeper::OnChat(CChatLine& chat) {
  if (chat.session == 0) return false;
  CUserEntry* speaker = chat.speaker;
  if (!speaker) speaker = &robot_.Roster().GetOrCreate(chat.session);
  return Criteria(*speaker, chat.text, robot_.Now());
}

bool CKeeper::Criteria(CUserEntry& avatar, const std::string& line, std::int64_t now) {
  const CIniData& ini = robot_.Ini();
  const std::int32_t session = avatar.session;
  // Acting may whisper, say and report; the entry is looked up again after it.
  auto act = [&](std::int32_t CUserEntry::*counter) {
    WarnOrEject(session, {}, {}, true, true);
    if (CUserEntry* u = robot_.Roster().FindSession(session)) u->*counter = 0;
    return true;
  };

  if (ini.maxCaps != 0) {
    avatar.capsLines = ShoutedLine(line) ? avatar.capsLines + 1 : 0;
    if (avatar.capsLines > ini.maxCaps) return act(&CUserEntry::capsLines);
  }

  if (ini.maxRepeat != 0) {
    if (!EqualsNoCase(line, avatar.lastLine)) {
      avatar.repeats = 1;
      avatar.lastLine = line;
    } else {
      ++avatar.repeats;
    }
    if (avatar.repeats > ini.maxRepeat) return act(&CUserEntry::repeats);
  }

  // A window needs a length: "floodseconds" below 1 leaves the criterion off.
  const std::int64_t window = ini.floodSeconds;
  if (ini.floodLines != 0 && window > 0) {
    if (avatar.floodLines == 0) avatar.floodStart = now;
    ++avatar.floodLines;
    if (avatar.floodLines <= ini.floodLines) return false;
    std::int64_t elapsed = now - avatar.floodStart;
    if (elapsed < window) return act(&CUserEntry::floodLines);
    // The window slides: the lines are scaled down to half a window. Half of
    // a one-second window is 0 seconds, so the divisor is at least 1.
    std::int64_t halfElapsed = std::max<std::int64_t>(elapsed / 2, 1);
    std::int64_t lines = (avatar.floodLines / 2) * (window / 2) / halfElapsed;
    avatar.floodLines = static_cast<std::int32_t>(std::clamp<std::int64_t>(lines, 0, INT32_MAX));
    avatar.floodStart = now - window / 2;
  }
  return false;
}

void CKeeper::Tick(CTick& tick) {
  if (--idleCountdown_ >= 0) return;
  idleCountdown_ = 60;
  CheckIdle();
}

void CKeeper::CheckIdle() {
  const CIniData& ini = robot_.Ini();
  if (!robot_.Running() || ini.maxIdle == 0) return;
  const std::int64_t now = robot_.Now();
  std::vector<std::int32_t> idle;
  for (const CUserEntry& u : robot_.Roster()) {
    if (u.present && (now - u.lastActivity) / 60 > ini.maxIdle) idle.push_back(u.session);
  }
  for (std::int32_t session : idle) WarnOrEject(session, {}, {}, false, true);
}

bool CKeeper::Eject(const CActionCall& call) {
  const CIniData& ini = robot_.Ini();
  const std::string& name = robot_.avatarName;
  bool bot = !name.empty() && name.front() == '[';
  // Protected speakers end the whole execution.
  if ((bot && ini.protBots) || (call.modeIn == 1 && ini.protPs)) return false;
  WarnOrEject(call.session, call.step.data2, call.step.data1, true, true);
  return true;
}

}  // namespace corvane
