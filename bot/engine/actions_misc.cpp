// Misc and data actions: reply, define, status, forget, log, seen, random,
// wait, announce, remember and the avatar list.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "config/calculator.h"
#include "config/colour_names.h"
#include "config/default_dictionary.h"
#include "config/dict_list.h"
#include "config/duration_text.h"
#include "config/status_text.h"
#include "engine/citizen_lookup.h"
#include "engine/dictionary_match.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// Formats the local time; when the result does not fit the 128 byte buffer, strftime returns 0 and
// the stamp is empty.
std::string LocalTimeStamp(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

std::string OrParam(const std::string& field) { return field.empty() ? "%r" : field; }

}  // namespace

void CRobot::ActionReply(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  // The kOwnerReply text is formatted with the citizen name and the number of the login id; every
  // other text goes out through Reply as stored.
  if (step.data1 == dict::kOwnerReply) {
    int id = ini_.loginId;
    ReplyFormatted(session, mode, step.data1, {CitizenNameText(id), std::to_string(id)});
    return;
  }
  Reply(session, mode, step.data1);
}

// Only records the pending definition and asks for it; CompleteDefinition later stores the text
// under the phrase in param and answers in this session and mode.
void CRobot::ActionDefine(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  definePending_ = true;
  defineSession_ = session;
  definePhrase_ = param;
  defineSuccess_ = step.data2.empty() ? "%a: Definition successful." : step.data2;
  defineMode_ = mode;
  Reply(session, mode, step.data1.empty() ? "%a: Please enter definition for %r" : step.data1);
}

void CRobot::CompleteDefinition(const std::string& line) {
  std::string answer;
  // A read-only phrase, or one with follower steps, is refused; otherwise the existing entry is
  // removed before the new one is added, so the old definition is replaced.
  CDictMember* old = ini_.dictList.Find(kEventPhrase, definePhrase_);
  if (old && old->readOnly) {
    answer = "%a: sorry, cannot replace read-only phrases.";
  } else if (old && ini_.dictList.FindFollower(old->id)) {
    answer = "%a: sorry, cannot change multi action dictionary entries.";
  } else {
    if (old) ini_.dictList.List().Remove(old);
    ini_.dictList.Add(definePhrase_, 1, line, "", "", "", "", "", 0, kMatchBeginning, 0,
                      kEventPhrase, 0, 0, 0, 0);
    ini_.SetChanged();
    host_.DictionaryChanged();
    answer = defineSuccess_;
  }
  // Cleared on every branch, whether the definition was refused or stored.
  definePending_ = false;
  Reply(defineSession_, defineMode_, answer);
}

// Returns false only for a read-only phrase; a missing phrase and a multi-action entry both return
// true.
bool CRobot::ActionForget(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  // Leading blanks are trimmed, so a field of spaces counts as empty and takes the default text.
  std::string positive(TrimLeft(step.data1));
  if (positive.empty()) positive = "%a: Entry removed.";
  std::string negative(TrimLeft(step.data2));
  if (negative.empty()) negative = "%a: %r was not found.";
  CDictMember* found = ini_.dictList.Find(kEventPhrase, param);
  if (!found) {
    Reply(session, mode, negative);
    return true;
  }
  if (found->readOnly) {
    Reply(session, mode, "%a: sorry, cannot remove read-only phrases.");
    return false;
  }
  if (ini_.dictList.FindFollower(found->id)) {
    Reply(session, mode, "%a: sorry, can't change multi-action dictionary entries");
    return true;
  }
  int removed = ini_.dictList.Remove(kEventPhrase, param, 0, true);
  // Only an actual removal marks the settings changed and tells the host.
  if (removed > 0) {
    ini_.SetChanged();
    host_.DictionaryChanged();
  }
  Reply(session, mode, removed > 0 ? positive : negative);
  return true;
}

void CRobot::ActionLog(const CDictMember& step, const std::string& trigger, std::int32_t session,
                       std::int32_t mode) {
  std::string stamp = LocalTimeStamp("%c:");
  std::string entry = ExpandText(step.data2);
  // With no entry text, the line records speaker and trigger, as in "[<stamp>:] Ann:hello"; the
  // stamp keeps the colon from the "%c:" format.
  std::string line = entry.empty() ? FormatText("[%s] %s:%s", {stamp, avatarName, trigger})
                                   : FormatText("[%s] %s", {stamp, entry});
  host_.UserLogLine(line);
  std::string path = directory_.empty() ? "corvane.log" : directory_ + "/corvane.log";
  std::FILE* f = std::fopen(path.c_str(), "a");
  bool ok = f != nullptr;
  // A failed write and a failed close both count as errors, and fclose runs even after a failed
  // write.
  if (f) {
    ok = std::fputs((line + "\n").c_str(), f) >= 0;
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok) {
    std::string error = std::strerror(errno);
    ReplyFormatted(session, mode, "%s: Error <%s> while saving entry", {avatarName, error});
    LogError("Error <%s> while saving log entry.", {error});
    return;
  }
  // The confirmation in data1 is sent only after a successful write.
  Reply(session, mode, step.data1);
}

void CRobot::ActionSeen(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  std::string name(TrimRight(ExpandText(OrParam(step.data1))));
  if (name.empty()) {
    Reply(session, mode, "%a: no name given");
    return;
  }
  // FindName also finds avatars that have left, which is what makes the "last seen" answer
  // possible.
  CUserEntry* u = roster_.FindName(name);
  if (!u) {
    ReplyFormatted(session, mode, "%a: %s was not seen.", {name});
  } else if (u->present) {
    ReplyFormatted(session, mode, "%a: %s is here, for %s now",
                   {name, DurationText(Now() - u->arrivalTime)});
  } else {
    ReplyFormatted(session, mode, "%a: %s last seen %s ago",
                   {name, DurationText(Now() - u->departureTime)});
  }
}

void CRobot::ActionRandom(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  std::string reply = ExpandText(step.data1);
  std::string list = ExpandText(step.data2);
  // A list containing "%s" is replaced by a message that has no commas, so it becomes the only
  // item and every draw yields "<invalid list given>".
  if (list.find("%s") != std::string::npos) list = "<invalid list given>";
  reply = std::string(Trim(reply));
  if (reply.empty()) reply = "Result: %s";
  list = std::string(TrimRight(list));
  if (list.empty()) list = "<no list given>";
  std::vector<std::string_view> items = SplitCommaList(list);
  int n = static_cast<int>(items.size());
  // Each "%s" of the reply gets its own draw; drawn items are never
  // searched again.
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = reply.find("%s", pos);
    if (at == std::string::npos) break;
    std::int32_t r = static_cast<std::int32_t>(lv_random());
    // abs keeps the index in range for a negative draw: r of -7 with 3 items gives -1, so the
    // index is 1.
    int i = std::abs(r % n);
    out.append(reply, pos, at - pos);
    out.append(items[static_cast<std::size_t>(i)]);
    pos = at + 2;
  }
  out.append(reply, pos, std::string::npos);
  // Already expanded: sent as it is.
  Say(session, mode, out);
}

// Records the entry id with the current speaker, trigger, parameter, session and mode; the delay
// is the leading number of data1.
void CRobot::ActionWait(const CDictMember& step, const std::string& trigger, std::int32_t session,
                        std::int32_t mode) {
  CWaitEntry w;
  w.remaining = ParseLeadingInt(step.data1);
  w.entryId = step.id;
  w.parameter = param;
  w.speaker = avatarName;
  w.trigger = trigger;
  w.mode = mode;
  w.session = session;
  waits_.Insert(std::move(w));
}

void CRobot::ActionAnnounce(const CDictMember& step) {
  std::string recipient = ExpandText(step.data1);
  std::string message = ExpandText(step.data2);
  Rgb colour = AnnounceColour(ExpandText(step.data3));
  // Nothing is set or sent when Select fails.
  if (!Select()) return;
  lv_int_set(LV_CONSOLE_RED, colour.red);
  lv_int_set(LV_CONSOLE_GREEN, colour.green);
  lv_int_set(LV_CONSOLE_BLUE, colour.blue);
  lv_bool_set(LV_CONSOLE_BOLD, IsYes(ExpandText(step.data4)) ? 1 : 0);
  lv_bool_set(LV_CONSOLE_ITALICS, IsYes(ExpandText(step.data5)) ? 1 : 0);
  lv_string_set(LV_CONSOLE_MESSAGE, message.c_str());
  // to stays 0 when no recipient is given or no one of that name is present.
  std::int32_t to = 0;
  if (!recipient.empty()) {
    if (CUserEntry* u = roster_.FindPresent(recipient)) to = u->session;
  }
  lv_console_message(to);
}

void CRobot::ActionRemember(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  std::string name = ExpandText(step.data2, {}, false);
  std::string value;
  // A value starting with '=' is calculated: "=1+2" is expanded, its '=' is stripped, and "1+2"
  // goes to Calculate. Any other value is stored as its expanded text.
  if (!step.data3.empty() && step.data3.front() == '=') {
    std::string expression = ExpandText(step.data3, "0");
    if (!expression.empty() && expression.front() == '=') expression.erase(0, 1);
    value = Calculate(expression, ParseCalcEnvList(ini_.CalculatorEnvironment())).text;
  } else {
    value = ExpandText(step.data3);
  }
  // Permanence is stored as 1 or 0, according to IsYes on the expanded data4.
  bool permanent = IsYes(ExpandText(step.data4));
  ini_.rememberedData.Set(name, value, permanent ? 1 : 0);
  ini_.SetChanged();
  host_.DataChanged();
  Reply(session, mode, step.data1);
}

void CRobot::ActionListAvatars(const CDictMember& step, std::int32_t session, std::int32_t mode) {
  std::string list;
  // Only present avatars are listed, joined by ", ": with Ann and Bo present and the template
  // "Here: %s", the reply is "Here: Ann, Bo".
  for (const CUserEntry& u : roster_) {
    if (!u.present) continue;
    if (!list.empty()) list += ", ";
    list += u.name;
  }
  std::string reply(TrimLeft(step.data1));
  if (reply.empty()) reply = "%s";
  // Every "%s" of the template gets the list; the names are inserted as
  // they are and never expanded.
  std::size_t count = 0;
  // Counts the "%s" markers so that Expand gets one copy of the list per marker.
  for (std::size_t at = reply.find("%s"); at != std::string::npos; at = reply.find("%s", at + 2)) {
    ++count;
  }
  std::vector<std::string> values(count, list);
  std::string out = Expand(reply, Context(), {}, true, &values);
  if (out.size() > 256) out.resize(256);
  Say(session, mode, out);
}

void CRobot::ActionStatus(std::int32_t session, std::int32_t mode) {
  StatusValues v;
  v.speaker = avatarName;
  // Reports 0 seconds when the bot is not running.
  v.secondsRunning = running_ ? Now() - startTime_ : 0;
  v.ejections = ejections_;
  v.lastErrorLine = lastErrorLine_;
  v.midiState = midiState_;
  v.currentMidi = currentMidi_;
  // Sent with Say, one message per text, because the texts are already final.
  for (const std::string& text : StatusReplyTexts(v)) Say(session, mode, text);
}

}  // namespace corvane
