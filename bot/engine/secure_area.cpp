/*
 * Runs the secure area from the bot's actions and roster events. The "secure area" action arms a
 * countdown of ticks, and Tick switches the area on when the countdown ends and then checks
 * everyone present with their marks cleared. The "stop" action disarms the countdown and switches
 * the area off. Avatar arrivals and changes check that one avatar. CheckOne measures the ground
 * distance to the bot and ejects or warns through the keeper, keeping the secureEjected and
 * secureWarned marks on the roster entry.
 */
#include "engine/secure_area.h"

#include <cmath>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "engine/keeper.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CSecureArea::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kSecureArea, [this](const CActionCall& c) {
    // data1 is the reply text and data2 the delay, read as its leading integer.
    robot_.Reply(c.session, c.mode, c.step.data1);
    delay_ = ParseLeadingInt(c.step.data2);
    armed_ = true;
    return true;
  });
  table.Register(ActionKind::kStopSecureArea, [this](const CActionCall& c) {
    robot_.Reply(c.session, c.mode, c.step.data1);
    // A start still counting down would undo the stop.
    armed_ = false;
    SetActive(false);
    return true;
  });
}

void CSecureArea::OnAvatarAdd(CUserEntry& avatar) { Check(avatar.session, false); }

void CSecureArea::OnAvatarChange(CUserEntry& avatar) { Check(avatar.session, false); }

void CSecureArea::Tick(CTick&) {
  // The delay counts ticks. With delay 3, three ticks count it down to 0, and the fourth tick
  // switches the area on.
  if (!armed_) return;
  if (delay_ > 0) {
    --delay_;
    return;
  }
  armed_ = false;
  SetActive(true);
  // Session 0 checks everyone present, and `true` clears earlier marks, so avatars already inside
  // are handled again.
  Check(0, true);
}

void CSecureArea::SetActive(bool active) {
  // Besides storing the value, marks the settings as changed and tells the host.
  robot_.Ini().secureArea.Set(active ? 1 : 0);
  robot_.Ini().AddChange();
  robot_.Host().SecureAreaChanged(active);
}

void CSecureArea::Check(std::int32_t session, bool reset) {
  // Does nothing while the stored secure-area setting is 0.
  if (!robot_.Ini().secureArea) return;
  if (session != 0) {
    CheckOne(session, reset);
    return;
  }
  // Sessions are copied before any CheckOne call, so the roster is not being walked while
  // ejections and warnings run.
  std::vector<std::int32_t> present;
  for (const CUserEntry& u : robot_.Roster()) {
    if (u.present) present.push_back(u.session);
  }
  for (std::int32_t s : present) CheckOne(s, reset);
}

void CSecureArea::CheckOne(std::int32_t session, bool reset) {
  CUserEntry* avatar = robot_.Roster().FindSession(session);
  if (!avatar) return;
  const CIniData& ini = robot_.Ini();
  if (NameInList(ini.secureAccess.Get(), avatar->name)) return;

  // Metres on the ground; altitude does not count.
  const CLocation& bot = robot_.Position();
  double dz = static_cast<double>(avatar->z) - bot.z;
  double dx = static_cast<double>(avatar->x) - bot.x;
  // Coordinates are in hundredths of a metre: dx 300 and dz 400 give 500, which is 5 metres.
  double metres = std::sqrt(dz * dz + dx * dx) / 100;
  if (reset) avatar->secureWarned = avatar->secureEjected = 0;

  // Only %a, and the name is inserted once: a name such as "%a" stays as it is.
  auto text = [&](const std::string& message) {
    std::string out = message;
    ReplaceAll(out, "%a", avatar->name);
    return out;
  };

  // With the full area on, e is 0, so any radius of 0 or more covers every avatar. Otherwise the
  // distance is cut to whole metres.
  double e = ini.secEjectFullArea ? 0 : std::trunc(metres);
  if (ini.secureRadius >= e) {
    if (!avatar->secureEjected) {
      robot_.Keeper().EjectDirectly(session, KeeperRule::kSecure, text(ini.secEjectMsg.Get()),
                                    ini.secWhisperEjectMsg ? kModeWhisper : kModeSay, 1);
      // The entry is looked up again after the keeper call and not reused, and the check ends if
      // the session has left the roster.
      avatar = robot_.Roster().FindSession(session);
      if (!avatar) return;
      avatar->secureEjected = 1;
    }
  } else {
    avatar->secureEjected = 0;
  }

  double w = ini.secWarnFullArea ? 0 : std::trunc(metres);
  if (ini.secWarnFullRadius >= w) {
    // An avatar already ejected is not warned as well.
    if (!avatar->secureEjected && !avatar->secureWarned) {
      robot_.Keeper().Warn(session, KeeperRule::kSecure, text(ini.secWarnMsg.Get()),
                           ini.secWhisperWarnMsg ? kModeWhisper : kModeSay);
      avatar = robot_.Roster().FindSession(session);
      if (!avatar) return;
      avatar->secureWarned = 1;
    }
  } else {
    avatar->secureWarned = 0;
  }
}

}  // namespace corvane
