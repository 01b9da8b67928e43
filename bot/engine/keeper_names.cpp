#include "engine/keeper_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/keeper.h"
#include "engine/robot.h"

namespace corvane {

namespace {

std::vector<std::int32_t> PresentSessions(const CUserList& roster) {
  std::vector<std::int32_t> sessions;
  for (const CUserEntry& u : roster) {
    if (u.present) sessions.push_back(u.session);
  }
  return sessions;
}

}  // namespace

void CKeeperNames::OnAvatarAdd(CUserEntry& avatar) {
  // A session seen again arrives afresh.
  Forget(avatar.session);
  CheckNames(avatar.session);
}

void CKeeperNames::OnAvatarDelete(const CUserEntry*, std::int32_t session) { Forget(session); }

void CKeeperNames::Forget(std::int32_t session) {
  std::erase_if(held_, [&](const Held& h) { return h.session == session; });
}

bool CKeeperNames::HoldWelcome(const CUserEntry& avatar) {
  if (avatar.citizenState != 0 || avatar.name.empty() || avatar.IsBot() || avatar.IsTourist()) {
    return false;
  }
  if (held_.size() >= kMaxHeldWelcomes || !robot_.Ini().badNames.HasCitizens()) return false;
  held_.push_back(Held{avatar.session, robot_.Now()});
  return true;
}

void CKeeperNames::ReleaseResolved(const std::vector<std::int32_t>& ejected) {
  if (held_.empty()) return;
  CUserList& roster = robot_.Roster();
  std::vector<std::int32_t> due;
  std::erase_if(held_, [&](const Held& h) {
    CUserEntry* u = roster.FindSession(h.session);
    if (u && u->present && u->citizenState == 0) return false;
    const bool out = std::find(ejected.begin(), ejected.end(), h.session) != ejected.end();
    // Ejected before its welcome: no farewell either.
    if (u && out) u->turnedAway = 1;
    // A failed lookup means no number, so nothing banned.
    if (u && u->present && !out) due.push_back(h.session);
    return true;
  });
  // A welcome may run entries that move the bot away; each one is checked
  // again by Welcome.
  for (std::int32_t session : due) robot_.Welcome(session);
}

void CKeeperNames::EndLongHolds() {
  if (held_.empty()) return;
  const std::int64_t now = robot_.Now();
  std::vector<std::int32_t> due;
  std::erase_if(held_, [&](const Held& h) {
    if (now - h.since < kMaxHoldSeconds) return false;
    due.push_back(h.session);
    return true;
  });
  for (std::int32_t session : due) {
    const CUserEntry* u = robot_.Roster().FindSession(session);
    if (!u || !u->present) continue;
    robot_.LogInfo("The citizen number of %s was not known after %d seconds (the lookup did not answer in time): welcomed without it.",
                   {u->name.str(), std::to_string(kMaxHoldSeconds)});
    robot_.Welcome(session);
  }
}

void CKeeperNames::Tick(CTick&) {
  EndLongHolds();
  // One blocking lookup per tick: a rights lookup under way has the turn.
  if (robot_.RightsLookupPending()) return;
  if (ResolveNextCitizen()) CheckNumbers();
  // The lookup may have waited long.
  EndLongHolds();
}

CUserEntry* CKeeperNames::NextHeld() {
  for (const Held& h : held_) {
    CUserEntry* u = robot_.Roster().FindSession(h.session);
    if (u && u->present && u->citizenState == 0) return u;
  }
  return nullptr;
}

void CKeeperNames::CheckNames(std::int32_t session) {
  if (!robot_.Running()) return;
  if (session != 0) {
    CheckName(session);
    return;
  }
  for (std::int32_t s : PresentSessions(robot_.Roster())) CheckName(s);
}

void CKeeperNames::CheckName(std::int32_t session) {
  const CUserEntry* avatar = robot_.Roster().FindSession(session);
  if (!avatar) return;
  const CIniData& ini = robot_.Ini();
  const bool announce = !ini.noBadNamesAnnounce;
  const bool tourist = avatar->IsTourist();
  // Both tests run: a listed tourist goes through the step twice.
  if (ini.badNames.IsBadName(avatar->name)) {
    keeper_.WarnOrEject(session, {}, {}, false, announce, KeeperRule::kBadName);
  }
  if (ini.allTourists && tourist) {
    keeper_.WarnOrEject(session, {}, {}, false, announce, KeeperRule::kTourist);
  }
}

void CKeeperNames::CheckNumbers() {
  const CIniData& ini = robot_.Ini();
  std::vector<std::int32_t> listed;
  for (const CUserEntry& u : robot_.Roster()) {
    if (u.present && u.citizenState == 1 && u.citizen != 0 &&
        ini.badNames.IsBadCitizen(u.citizen)) {
      listed.push_back(u.session);
    }
  }
  std::vector<std::int32_t> ejected;
  for (std::int32_t session : listed) {
    keeper_.WarnOrEject(session, {}, {}, false, !ini.noBadNamesAnnounce, KeeperRule::kBadNumber);
    if (keeper_.LastEjectionTook(session)) ejected.push_back(session);
  }
  ReleaseResolved(ejected);
}

bool CKeeperNames::ResolveNextCitizen() {
  CUserList& roster = robot_.Roster();
  if (!roster.citizensPending && held_.empty()) return false;
  // A held welcome waits for its number: it goes first.
  CUserEntry* next = NextHeld();
  // One walk: a crowd of tourists is marked in one pass, not one walk each.
  for (CUserEntry& u : roster) {
    if (next) break;
    if (!u.present || u.citizenState != 0) continue;
    // Bots and tourists have no citizen name to look up.
    if (u.name.empty() || u.IsBot() || u.IsTourist()) {
      u.citizenState = -1;
      u.citizen = 0;
      continue;
    }
    next = &u;
    break;
  }
  if (!next) {
    roster.citizensPending = false;
    return false;
  }
  if (!robot_.Select()) return false;
  const std::int32_t session = next->session;
  const std::string name = next->name;
  roster.lookupInProgress = true;
  int rc = lv_citizen_attributes_by_name(name.c_str());
  roster.lookupInProgress = false;
  if (CUserEntry* u = roster.FindSession(session)) {
    u->citizenState = rc == 0 ? 1 : -1;
    u->citizen = rc == 0 ? lv_int(LV_CITIZEN_NUMBER) : 0;
  }
  return true;
}

}  // namespace corvane
