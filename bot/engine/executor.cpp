// The action executor: runs an entry and its sequence steps, and the reply
// paths every action answers through.
#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CRobot::Say(std::int32_t session, std::int32_t mode, const std::string& text) {
  if (text.empty()) return;
  if (mode == kModeReport) {
    ReportToOwners(text);
    return;
  }
  bool whisper = session != 0 &&
                 (mode == kModeWhisper || (mode == kModeWhisperIfSet && ini_.whisperReply));
  if (!Select()) return;
  int rc = whisper ? lv_whisper(session, text.c_str()) : lv_say(text.c_str());
  if (rc != 0) LogError("Unable to talk (reason: %s)", {ReasonText(rc)});
}

void CRobot::Reply(std::int32_t session, std::int32_t mode, std::string_view text) {
  Say(session, mode, ExpandText(text));
}

void CRobot::ReplyFormatted(std::int32_t session, std::int32_t mode, std::string_view format,
                            const std::vector<std::string>& values) {
  Say(session, mode, Expand(format, Context(), {}, true, &values));
}

void CRobot::AnnounceAloud(std::string_view text) {
  static const std::vector<std::string> kNoValues;
  std::string said = Expand(text, Context(), {}, true, &kNoValues);
  if (said.empty() || !Select()) return;
  int rc = lv_say(said.c_str());
  if (rc != 0) LogError("Unable to talk (reason: %s)", {ReasonText(rc)});
}

void CRobot::Execute(const std::string& trigger, CDictMember* entry, std::int32_t session,
                     std::int32_t modeIn) {
  if (!entry) return;
  std::int32_t mode = entry->reportToOwner ? kModeReport
                      : entry->whisperReply ? kModeWhisperIfSet
                                            : modeIn;
  // Steps may change the dictionary (define, forget), so nothing of an
  // entry is used after its action ran except its id.
  const bool ownerOnly = entry->protection == 2;
  CDictMember* step = entry;
  while (step) {
    if (ownerOnly && !IsOwner(avatarName)) return;
    int id = step->id;
    int action = step->action;
    if (!PerformAction(*step, trigger, session, mode, modeIn)) return;
    if (action == 39) return;  // the wait list continues the chain
    step = ini_.dictList.FindFollower(id);
  }
}

bool CRobot::PerformAction(const CDictMember& step, const std::string& trigger,
                           std::int32_t session, std::int32_t mode, std::int32_t modeIn) {
  switch (step.action) {
    case 1: ActionReply(step, session, mode); break;
    case 22: ActionReply(step, session, kModeWhisper); break;
    case 4: ActionDefine(step, session, mode); break;
    case 5:
      Reply(session, mode, step.data1);
      host_.QuitRequested();
      break;
    case 6: ActionStatus(session, mode); break;
    case 7: return ActionForget(step, session, mode);
    case 9: ActionLog(step, trigger, session, mode); break;
    case 10: ActionSeen(step, session, mode); break;
    case 13: ActionRandom(step, session, mode); break;
    case 14: ActionGoto(step, session, mode, false); break;
    case 15: ActionGoto(step, session, mode, true); break;
    case 16:
      Reply(session, mode, step.data1);
      if (!following_) Reply(session, mode, "%a: I was not following anyone...");
      following_ = false;
      break;
    case 17:
      Reply(session, mode, step.data1);
      following_ = false;
      EnterHome();
      break;
    case 18: ActionStateNumber(step, session, mode, false); break;
    case 20: ActionListAvatars(step, session, mode); break;
    case 21: ActionTeleport(step, session, mode); break;
    case 39: ActionWait(step, trigger, session, mode); break;
    case 41: ActionStateNumber(step, session, mode, true); break;
    case 44: ActionRemember(step, session, mode); break;
    case 46: ActionAnnounce(step); break;
    default: break;  // none, and actions this engine does not perform yet
  }
  return true;
}

}  // namespace corvane
