/*
 * Runs the dictionary's clock-driven entries from the engine tick. Timer entries count down their
 * phrase's number by one step each tick. VRT entries run once when the robot's VrtNow time, read
 * as UTC, reaches their hour and minute. Both passes first collect the ids that are due and only
 * then run them through the robot. That way, changes that Execute makes to the dictionary cannot
 * disturb the loop over it. OnStarted sets every Timer countdown back to -1, so counting starts
 * over.
 */
#include "engine/timed_events.h"

#include <ctime>
#include <string_view>
#include <vector>

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CTimedEvents::OnStarted() {
  for (CDictMember& e : robot_.Ini().dictList.List()) {
    if (e.event == kEventTimer) e.run.timerCountdown = -1;
  }
}

void CTimedEvents::Tick(CTick& tick) {
  if (!tick.running) return;
  if (tick.every31) CheckVrtEvents();
  CheckTimerEvents();
}

void CTimedEvents::CheckTimerEvents() {
  // Running an entry may change the dictionary, so the due ones are
  // collected first and looked up again by id.
  CIniDictList& dict = robot_.Ini().dictList;
  std::vector<int> due;
  for (CDictMember& e : dict.List()) {
    if (e.event != kEventTimer) continue;
    // -1 means the countdown is not loaded, so the phrase's leading number is read. A phrase
    // without a number gives 0, which leaves -1 and means the entry is re-read each tick and never
    // runs. After firing, the count goes from 0 to -1 on the next tick and reloads on the tick
    // after that, so a phrase of "30" fires every 32 ticks.
    if (e.run.timerCountdown == -1) {
      int seconds = ParseLeadingInt(e.phrase);
      if (seconds != 0) e.run.timerCountdown = seconds;
    } else if (--e.run.timerCountdown == 0) {
      due.push_back(e.id);
    }
  }
  for (int id : due) {
    if (CDictMember* e = dict.FindById(id)) robot_.Execute("<Timer>", e, 0, 0);
  }
}

void CTimedEvents::CheckVrtEvents() {
  std::time_t vrt = static_cast<std::time_t>(robot_.VrtNow());
  std::tm tm{};
  // The hour and minute compared below are therefore in UTC.
  gmtime_r(&vrt, &tm);
  CIniDictList& dict = robot_.Ini().dictList;
  std::vector<int> due;
  for (CDictMember& e : dict.List()) {
    if (e.event != kEventVrt) continue;
    std::string_view phrase = e.phrase;
    // A phrase of "14:05" is due while the hour is 14 and the minute is 5. A phrase without ':' is
    // never due.
    std::size_t colon = phrase.find(':');
    bool now = colon != std::string_view::npos &&
               ParseLeadingInt(phrase.substr(0, colon)) == tm.tm_hour &&
               ParseLeadingInt(phrase.substr(colon + 1)) == tm.tm_min;
    // vrtFired stays set for the rest of the matching minute, so the entry fires once. It clears
    // on the first check outside that minute.
    if (now) {
      if (!e.run.vrtFired) due.push_back(e.id);
      e.run.vrtFired = 1;
    } else {
      e.run.vrtFired = 0;
    }
  }
  for (int id : due) {
    if (CDictMember* e = dict.FindById(id)) robot_.Execute("<VRT>", e, 0, 0);
  }
}

}  // namespace corvane
