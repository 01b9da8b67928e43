// The action executor: runs an entry and its sequence steps, and the reply
// paths every action answers through. The actions themselves are performed
// by the components that registered them.
#include <algorithm>
#include <vector>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/chat_text.h"
#include "engine/dictionary_match.h"
#include "engine/engine_stats.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CRobot::Say(std::int32_t session, std::int32_t mode, const std::string& finished) {
  SayAs(chatKind_, session, mode, finished);
}

void CRobot::SayAs(ChatKind kind, std::int32_t session, std::int32_t mode,
                   const std::string& finished, std::function<void(bool sent)> done,
                   bool reportFailure) {
  const std::string text = OneChatLine(finished);
  if (text.empty()) {
    if (done) done(false);
    return;
  }
  if (mode == kModeReport) {
    // Each owner's whisper is a line of its own.
    const ChatKind saved = SetChatKind(kind);
    ReportToOwners(text);
    SetChatKind(saved);
    if (done) done(true);
    return;
  }
  bool whisper = session != 0 &&
                 (mode == kModeWhisper || (mode == kModeWhisperIfSet && ini_.whisperReply));
  if (!Select()) {
    if (done) done(true);
    return;
  }
  CChatOutLine line{whisper ? session : 0, session, kind, text};
  // A reply counts, and its time is taken, when the library takes it.
  if (kind == ChatKind::kReply) line.heardUs = stats_->HeardUs();
  line.reportFailure = reportFailure;
  line.done = std::move(done);
  chatOut_.Send(std::move(line));
}

void CRobot::Reply(std::int32_t session, std::int32_t mode, std::string_view text) {
  Say(session, mode, ExpandText(text));
}

void CRobot::ReplyFormatted(std::int32_t session, std::int32_t mode, std::string_view format,
                            const std::vector<std::string>& values) {
  Say(session, mode, Expand(format, Context(), {}, true, &values));
}

void CRobot::AnnounceAloud(std::string_view text, std::int32_t about) {
  static const std::vector<std::string> kNoValues;
  std::string said = OneChatLine(Expand(text, Context(), {}, true, &kNoValues));
  if (said.empty() || !Select()) return;
  chatOut_.Send(CChatOutLine{0, about, ChatKind::kAnnouncement, std::move(said)});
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
  // A hand-edited dictionary may chain its entries in a circle: a chain
  // never runs an entry twice.
  std::vector<int> visited;
  CDictMember* step = entry;
  while (step) {
    if (ownerOnly && !IsOwner(avatarName)) return;
    int id = step->id;
    if (std::find(visited.begin(), visited.end(), id) != visited.end()) return;
    visited.push_back(id);
    std::int32_t action = step->action;
    if (!actions_.Perform(action, CActionCall{*step, trigger, session, mode, modeIn})) return;
    if (action == static_cast<std::int32_t>(ActionKind::kWait)) return;  // the wait list goes on
    step = ini_.dictList.FindFollower(id);
  }
}

}  // namespace corvane
