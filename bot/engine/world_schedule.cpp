/*
 * Picks the world settings entry the clock says is due and applies it. The current minute is
 * measured either on the universe's clock or from `scheduleStart`, looked up in the time-sorted
 * list, and dropped when it matches the list's `lastApplied`. On the start-time base, reaching the
 * tail restarts the day. Tick calls Check every 31 ticks; Check and the dictionary's named action
 * both end in Apply, which writes the entry's groups and sends them.
 */
#include "engine/world_schedule.h"

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int32_t kMinutesPerDay = 1440;

}  // namespace

// Whole minutes less whole days, e.g. 90061 seconds gives 1501 minutes and 1 day, so 1501 - 1440 =
// 61.
std::int32_t MinuteSinceStart(std::int64_t now, std::int64_t start) {
  std::int64_t seconds = now - start;
  std::int64_t minutes = seconds / 60;
  std::int64_t days = seconds / kSecondsPerDay;
  return static_cast<std::int32_t>(minutes - days * kMinutesPerDay);
}

std::int32_t VrtMinute(std::int64_t vrtSeconds) {
  // Adding a day before the second modulo keeps a negative time within the day, e.g. -60 gives -60
  // + 86400 = 86340 seconds, minute 1439.
  std::int64_t ofDay = ((vrtSeconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return static_cast<std::int32_t>(ofDay / 60);
}

CWorldSetMember* DueWorldSetEntry(CWList<CWorldSetMember>& entries, std::int32_t minute,
                                  ScheduleBase base) {
  if (entries.Empty()) return nullptr;
  if (minute < entries.Head()->time) {
    return base == ScheduleBase::kVrt ? entries.Tail() : entries.Head();
  }
  CWorldSetMember* due = nullptr;
  // The list is sorted by time, so the first later entry ends the walk; among entries of the same
  // time the last one is due.
  for (CWorldSetMember& e : entries) {
    if (e.time > minute) break;
    due = &e;
  }
  return due;
}

CWorldSetMember* NextScheduledEntry(CWorldSetList& schedule, ScheduleBase base, std::int64_t now,
                                    std::int64_t vrtNow, std::int64_t& scheduleStart) {
  auto choose = [&](std::int32_t minute) -> CWorldSetMember* {
    CWorldSetMember* due = DueWorldSetEntry(schedule.List(), minute, base);
    // Returning null for the entry applied last applies each due entry once, not at every check.
    if (!due || due == schedule.lastApplied) return nullptr;
    schedule.lastApplied = due;
    return due;
  };
  if (base == ScheduleBase::kVrt) return choose(VrtMinute(vrtNow));
  CWorldSetMember* chosen = choose(MinuteSinceStart(now, scheduleStart));
  // The first choose marks the tail as applied, so in a one-entry list choose(0) finds that same
  // entry and nothing is ever applied.
  if (chosen && chosen == schedule.List().Tail()) {
    scheduleStart = now;
    chosen = choose(0);
  }
  return chosen;
}

void CWorldSchedule::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kChangeWorldSettings, [this](const CActionCall& c) {
    ChangeWorldSettings(c);
    return true;
  });
}

void CWorldSchedule::OnStarted() { scheduleStart_ = robot_.StartTime(); }

void CWorldSchedule::Tick(CTick& tick) {
  if (!tick.running || !tick.every31 || !robot_.Ini().worldSetActive) return;
  Check();
}

void CWorldSchedule::Check() {
  if (!robot_.Running()) return;
  ScheduleBase base = robot_.Ini().timeBase != 0 ? ScheduleBase::kVrt : ScheduleBase::kStartup;
  CWorldSetMember* entry = NextScheduledEntry(robot_.Ini().worldSetList, base, robot_.Now(),
                                              robot_.VrtNow(), scheduleStart_);
  if (entry) Apply(*entry);
}

void CWorldSchedule::Apply(const CWorldSetMember& entry) {
  if (!robot_.Select()) return;
  // Stays unauthorized only when inside a world without caretaker capability, so that case is
  // logged without sending.
  int rc = LV_RC_UNAUTHORIZED;
  // The world drops a change from anybody but a caretaker without an
  // answer, so the refusal is told here, before the world's settings in
  // the library are overwritten with values the world never takes. Outside
  // a world the library itself says why nothing can be sent.
  if (robot_.CurrentWorld().empty() || lv_bool(LV_WORLD_CARETAKER_CAPABILITY)) {
    WriteWorldSettings(entry);
    rc = lv_world_attributes_change();
  }
  // Zero is success; any other code is logged with its reason text.
  if (rc != 0) robot_.LogError("Unable to change world settings (reason: %s)", {ReasonText(rc)});
}

void CWorldSchedule::ChangeWorldSettings(const CActionCall& call) {
  // The reply is said before the name is looked up, so it is said even when no entry matches.
  robot_.Reply(call.session, call.mode, call.step.data1);
  std::string name = robot_.ExpandText(call.step.data2);
  // An entry without a name is only ever applied by the clock.
  if (name.empty()) return;
  // Compared without case; the first match is applied, and `lastApplied` is left as it is.
  for (const CWorldSetMember& e : robot_.Ini().worldSetList.List()) {
    if (EqualsNoCase(e.name, name)) {
      Apply(e);
      return;
    }
  }
}

}  // namespace corvane
