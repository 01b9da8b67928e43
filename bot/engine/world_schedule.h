// The world settings schedule: every 31 ticks while the bot runs and the
// schedule is active, the entry due at the current minute is applied to the
// world, once per change of the due entry. Minutes count either by the
// universe's clock (VRT) or from the schedule start, which is the bot's
// start and moves on each time a start-time schedule restarts.
//
// The entry applied last is the schedule's own state (CWorldSetList); sorting
// the list forgets it, so an edited schedule applies its due entry again.
// The dictionary's "change world settings" action applies an entry by name
// and leaves that state alone.
#pragma once

#include <cstdint>

#include "config/world_set_list.h"
#include "engine/component.h"

namespace corvane {

enum class ScheduleBase {
  kStartup,  // minutes since the schedule start, within the day of running
  kVrt,      // the universe's time of day
};

// The minute of the day of running: whole minutes since `start` less whole
// days.
std::int32_t MinuteSinceStart(std::int64_t now, std::int64_t start);
// Hour × 60 + minute of a VRT in seconds since 1970.
std::int32_t VrtMinute(std::int64_t vrtSeconds);

// The entry due at `minute` of a list sorted by time, or null for an empty
// list: the last entry whose time is at most the minute; before the first
// entry's time, the last entry on the VRT base (yesterday's last entry is
// still running) and the first entry on the start-time base.
CWorldSetMember* DueWorldSetEntry(CWList<CWorldSetMember>& entries, std::int32_t minute,
                                  ScheduleBase base);

// One schedule check without the world: the entry to apply now, or null when
// the due entry is the one applied last. Marks the result as applied last.
// On the start-time base, reaching the last entry restarts the schedule
// (`scheduleStart` := now) and the entry for minute 0 is chosen instead, so
// the last entry only marks the end of the day and is never applied.
CWorldSetMember* NextScheduledEntry(CWorldSetList& schedule, ScheduleBase base, std::int64_t now,
                                    std::int64_t vrtNow, std::int64_t& scheduleStart);

class CWorldSchedule : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "world schedule"; }
  void RegisterActions(CActionTable& table) override;

  // The schedule starts with the bot.
  void OnStarted() override;
  void Tick(CTick& tick) override;

  // One schedule check now, while the bot runs (also after the owner
  // changed the schedule).
  void Check();
  // Sets the entry's flagged groups and sends the world's settings; a
  // failure goes to the error log. The entry applied last is not touched.
  void Apply(const CWorldSetMember& entry);

  std::int64_t ScheduleStart() const { return scheduleStart_; }

 private:
  void ChangeWorldSettings(const CActionCall& call);

  std::int64_t scheduleStart_ = 0;
};

}  // namespace corvane
