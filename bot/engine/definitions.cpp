/*
 * Define records one pending definition and prompts the asker. It stores the asker's session, the
 * phrase from the robot's param, the success text and the mode. OnChat hands that session's next
 * line to Complete, which stores it as a reply entry matched at the beginning; a second Define
 * replaces the pending one. Forget removes a phrase entry but refuses read-only and multi-action
 * entries.
 */
#include "engine/definitions.h"

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CDefinitions::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kDefine, [this](const CActionCall& c) { Define(c); return true; });
  table.Register(ActionKind::kForget, [this](const CActionCall& c) { return Forget(c); });
}

void CDefinitions::OnAvatarDelete(const CUserEntry*, std::int32_t session) {
  // A departing asker cancels the pending definition; other sessions leaving do not touch it.
  if (pending_ && session_ == session) pending_ = false;
}

bool CDefinitions::OnChat(CChatLine& chat) {
  if (!pending_ || session_ != chat.session) return false;
  Complete(chat.text);
  // Returning true keeps later components from treating the definition as an ordinary chat line.
  return true;
}

void CDefinitions::Define(const CActionCall& call) {
  pending_ = true;
  session_ = call.session;
  phrase_ = robot_.param;
  success_ = call.step.data2.empty() ? "%a: Definition successful." : call.step.data2;
  mode_ = call.mode;
  robot_.Reply(call.session, call.mode,
               call.step.data1.empty() ? "%a: Please enter definition for %r" : call.step.data1);
}

void CDefinitions::Complete(const std::string& line) {
  CIniDictList& dict = robot_.Ini().dictList;
  std::string answer;
  CDictMember* old = dict.Find(kEventPhrase, phrase_);
  // Refusals still clear the pending state below, so the asker must start again with define.
  if (old && old->readOnly) {
    answer = "%a: sorry, cannot replace read-only phrases.";
  } else if (old && dict.FindFollower(old->id)) {
    answer = "%a: sorry, cannot change multi action dictionary entries.";
  } else {
    // The old entry is removed first, so only the new entry answers this phrase.
    if (old) dict.List().Remove(old);
    dict.Add(phrase_, static_cast<int>(ActionKind::kReply), line, "", "", "", "", "", 0,
             kMatchBeginning, 0, kEventPhrase, 0, 0, 0, 0);
    robot_.Ini().SetChanged();
    robot_.Host().DictionaryChanged();
    answer = success_;
  }
  pending_ = false;
  robot_.Reply(session_, mode_, answer);
}

bool CDefinitions::Forget(const CActionCall& call) {
  CIniDictList& dict = robot_.Ini().dictList;
  std::string positive(TrimLeft(call.step.data1));
  if (positive.empty()) positive = "%a: Entry removed.";
  std::string negative(TrimLeft(call.step.data2));
  if (negative.empty()) negative = "%a: %r was not found.";
  CDictMember* found = dict.Find(kEventPhrase, robot_.param);
  if (!found) {
    robot_.Reply(call.session, call.mode, negative);
    return true;
  }
  if (found->readOnly) {
    robot_.Reply(call.session, call.mode, "%a: sorry, cannot remove read-only phrases.");
    // Only this refusal returns false, which stops the rest of the execution.
    return false;
  }
  if (dict.FindFollower(found->id)) {
    robot_.Reply(call.session, call.mode, "%a: sorry, can't change multi-action dictionary entries");
    return true;
  }
  // Remove reports how many entries went; only a positive count marks the settings changed and
  // picks the positive reply.
  int removed = dict.Remove(kEventPhrase, robot_.param, 0, true);
  if (removed > 0) {
    robot_.Ini().SetChanged();
    robot_.Host().DictionaryChanged();
  }
  robot_.Reply(call.session, call.mode, removed > 0 ? positive : negative);
  return true;
}

}  // namespace corvane
