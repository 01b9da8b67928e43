/*
 * Parks and resumes chains. The "wait" action saves the caller's context and inserts it into the
 * wait list with a delay. Each tick takes at most one due entry, restores that context and runs
 * the entry's follower. It also leaves a status text that CStatusLine later shows.
 */
#include "engine/sequences.h"

#include "config/dict_list.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CSequences::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kWait, [this](const CActionCall& c) { Wait(c); return true; });
}

void CSequences::Wait(const CActionCall& call) {
  CWaitEntry w;
  w.entryId = call.step.id;
  w.parameter = robot_.param;
  w.speaker = robot_.avatarName;
  w.trigger = call.trigger;
  w.mode = call.mode;
  w.session = call.session;
  w.chatKind = robot_.CurrentChatKind();
  // The delay is the leading integer of data1.
  robot_.Waits().Insert(std::move(w), ParseLeadingInt(call.step.data1));
}

void CSequences::Tick(CTick& tick) {
  if (std::optional<CWaitEntry> due = robot_.Waits().Tick()) {
    // A due entry whose id has no follower in the dictionary is dropped without running.
    if (CDictMember* follower = robot_.Ini().dictList.FindFollower(due->entryId)) {
      robot_.avatarName = due->speaker;
      robot_.param = due->parameter;
      // The chat kind is set only while Execute runs.
      CChatKindScope kind(robot_, due->chatKind);
      robot_.Execute(due->trigger, follower, due->session, due->mode);
    }
  }
  int waiting = robot_.Waits().Count();
  if (waiting > 0) tick.status = std::to_string(waiting) + " waiting entries.";
}

// Shows whatever status earlier ticks left in `tick`, so it must tick after CSequences.
void CStatusLine::Tick(CTick& tick) { robot_.Host().StatusText(tick.status); }

}  // namespace corvane
