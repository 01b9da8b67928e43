// Misc and data actions: reply, quit, status, log, seen, random, the
// avatar list, announce and remember.
#include "engine/misc_actions.h"

#include <cstdlib>

#include "config/calculator.h"
#include "config/colour_names.h"
#include "config/default_dictionary.h"
#include "config/dict_list.h"
#include "config/duration_text.h"
#include "config/status_text.h"
#include "engine/chat_text.h"
#include "engine/citizen_lookup.h"
#include "engine/keeper.h"
#include "engine/log_file.h"
#include "engine/robot.h"
#include "engine/text.h"
#include "engine/time_stamp.h"

namespace corvane {

namespace {

std::string OrParam(const std::string& field) { return field.empty() ? "%r" : field; }

// At most `limit` bytes, never ending inside a UTF-8 character.
void CutUtf8(std::string& text, std::size_t limit) {
  // Texts within the limit are kept whole, so the loop below never reads past the end.
  if (text.size() <= limit) return;
  std::size_t end = limit;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

void CMiscActions::RegisterActions(CActionTable& table) {
  // Wraps a handler that takes only the call. Every handler registered this way reports true.
  auto add = [&](ActionKind kind, void (CMiscActions::*action)(const CActionCall&)) {
    table.Register(kind, [this, action](const CActionCall& c) {
      (this->*action)(c);
      return true;
    });
  };
  // Reply is registered directly because it needs a mode. kReply uses the caller's mode, while
  // kWhisperReply always forces a whisper.
  table.Register(ActionKind::kReply, [this](const CActionCall& c) {
    Reply(c, c.mode);
    return true;
  });
  table.Register(ActionKind::kWhisperReply, [this](const CActionCall& c) {
    Reply(c, kModeWhisper);
    return true;
  });
  add(ActionKind::kQuit, &CMiscActions::Quit);
  add(ActionKind::kStatus, &CMiscActions::Status);
  add(ActionKind::kLog, &CMiscActions::Log);
  add(ActionKind::kSeen, &CMiscActions::Seen);
  add(ActionKind::kRandom, &CMiscActions::Random);
  add(ActionKind::kListAvatars, &CMiscActions::ListAvatars);
  add(ActionKind::kAnnounce, &CMiscActions::Announce);
  add(ActionKind::kRemember, &CMiscActions::Remember);
}

void CMiscActions::Reply(const CActionCall& call, std::int32_t mode) {
  const std::string& text = call.step.data1;
  // Only this exact dictionary text is formatted with the login id's citizen name and the id
  // itself. Any other text goes out through the plain Reply.
  if (text == dict::kOwnerReply) {
    int id = robot_.Ini().loginId;
    robot_.ReplyFormatted(call.session, mode, text, {CitizenNameText(id), std::to_string(id)});
    return;
  }
  robot_.Reply(call.session, mode, text);
}

void CMiscActions::Quit(const CActionCall& call) {
  // The reply is sent before the host is asked to quit.
  robot_.Reply(call.session, call.mode, call.step.data1);
  robot_.Host().QuitRequested();
}

void CMiscActions::Status(const CActionCall& call) {
  // Each status text goes out as its own message, in the order StatusReplyTexts returns them.
  for (const std::string& text : StatusReplyTexts(robot_.Status())) {
    robot_.Say(call.session, call.mode, text);
  }
  // Then what the keeper did since the start, rule by rule, when anything.
  robot_.Say(call.session, call.mode, robot_.Keeper().Audit().CountsText());
}

void CMiscActions::Log(const CActionCall& call) {
  // The stamp is built before the entry is expanded, and both go into the same line.
  std::string stamp = LocalTimeStamp("%c:");
  std::string entry = robot_.ExpandText(call.step.data2);
  // One line of the user log stays one line, whatever chat or remembered
  // values put into it.
  std::string line =
      LogText(entry.empty() ? FormatText("[%s] %s:%s", {stamp, robot_.avatarName, call.trigger})
                            : FormatText("[%s] %s", {stamp, entry}));
  robot_.Host().UserLogLine(line);
  const std::string& directory = robot_.Directory();
  // With no directory set, the file name alone is used as the path.
  std::string path = directory.empty() ? "corvane.log" : directory + "/corvane.log";
  std::string error = AppendLogLine(path, line + "\n", robot_.Ini().logMaxBytes);
  // AppendLogLine returns an empty text on success and an error description otherwise; logMaxBytes
  // is handed to it unchanged. On failure the error is both replied and logged, and the step's own
  // reply is skipped.
  if (!error.empty()) {
    robot_.ReplyFormatted(call.session, call.mode, "%s: Error <%s> while saving entry",
                          {robot_.avatarName, error});
    robot_.LogError("Error <%s> while saving log entry.", {error});
    return;
  }
  robot_.Reply(call.session, call.mode, call.step.data1);
}

void CMiscActions::Seen(const CActionCall& call) {
  // An empty data1 becomes "%r", which the built-in placeholders replace with the parameter.
  // Trailing spaces are trimmed, so a name made only of spaces counts as no name.
  std::string name(TrimRight(robot_.ExpandText(OrParam(call.step.data1))));
  if (name.empty()) {
    robot_.Reply(call.session, call.mode, "%a: no name given");
    return;
  }
  CUserEntry* u = robot_.Roster().FindName(name);
  std::int64_t now = robot_.Now();
  // Three outcomes: no roster entry at all, present with time since arrival, or gone with time
  // since departure. Each duration is now minus a stored time.
  if (!u) {
    robot_.ReplyFormatted(call.session, call.mode, "%a: %s was not seen.", {name});
  } else if (u->present) {
    robot_.ReplyFormatted(call.session, call.mode, "%a: %s is here, for %s now",
                          {name, DurationText(now - u->arrivalTime)});
  } else {
    robot_.ReplyFormatted(call.session, call.mode, "%a: %s last seen %s ago",
                          {name, DurationText(now - u->departureTime)});
  }
}

void CMiscActions::Random(const CActionCall& call) {
  std::string reply = robot_.ExpandText(call.step.data1);
  std::string list = robot_.ExpandText(call.step.data2);
  // A list that still holds "%s" after expansion is replaced by a marker text, so no item can
  // carry a further "%s" into the output.
  if (list.find("%s") != std::string::npos) list = "<invalid list given>";
  // The reply is trimmed on both sides, the list only on the right.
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
    // `r % n` keeps the sign of `r`, so abs brings it into 0..n-1. Example: r = -7 and n = 3 give
    // -7 % 3 = -1, so item 1 is used.
    int i = std::abs(r % n);
    out.append(reply, pos, at - pos);
    out.append(items[static_cast<std::size_t>(i)]);
    // The search resumes after the placeholder in `reply`, never in `out`. An item containing "%s"
    // therefore can't be replaced again.
    pos = at + 2;
  }
  // The text after the last "%s", or the whole reply when it has none.
  out.append(reply, pos, std::string::npos);
  // Already expanded: sent as it is.
  robot_.Say(call.session, call.mode, out);
}

void CMiscActions::Announce(const CActionCall& call) {
  const CDictMember& step = call.step;
  // All fields are expanded before Select. If Select fails, nothing is set and no message is sent.
  std::string recipient = robot_.ExpandText(step.data1);
  std::string message = robot_.ExpandText(step.data2);
  Rgb colour = AnnounceColour(robot_.ExpandText(step.data3));
  if (!robot_.Select()) return;
  // The console attributes must be set before lv_console_message, which sends with them.
  lv_int_set(LV_CONSOLE_RED, colour.red);
  lv_int_set(LV_CONSOLE_GREEN, colour.green);
  lv_int_set(LV_CONSOLE_BLUE, colour.blue);
  lv_bool_set(LV_CONSOLE_BOLD, IsYes(robot_.ExpandText(step.data4)) ? 1 : 0);
  lv_bool_set(LV_CONSOLE_ITALICS, IsYes(robot_.ExpandText(step.data5)) ? 1 : 0);
  lv_string_set(LV_CONSOLE_MESSAGE, OneChatLine(message).c_str());
  std::int32_t to = 0;
  // An empty recipient, or one not found among present avatars, leaves session 0.
  if (!recipient.empty()) {
    if (CUserEntry* u = robot_.Roster().FindPresent(recipient)) to = u->session;
  }
  lv_console_message(to);
}

void CMiscActions::Remember(const CActionCall& call) {
  const CDictMember& step = call.step;
  std::string name = robot_.ExpandText(step.data2, {}, false);
  std::string value;
  // Only a data3 that starts with "=" is treated as a calculation. Anything else is stored as its
  // expanded text.
  if (!step.data3.empty() && step.data3.front() == '=') {
    std::string expression = robot_.ExpandText(step.data3, "0");
    // The leading "=" is removed after expansion, so Calculate gets only the expression.
    if (!expression.empty() && expression.front() == '=') expression.erase(0, 1);
    value = Calculate(expression, ParseCalcEnvList(robot_.Ini().CalculatorEnvironment())).text;
  } else {
    value = robot_.ExpandText(step.data3);
  }
  bool permanent = IsYes(robot_.ExpandText(step.data4));
  // Stored with 1 for permanent and 0 otherwise. The settings are then marked changed and the host
  // is told that the data changed, before the reply.
  robot_.Ini().rememberedData.Set(name, value, permanent ? 1 : 0);
  robot_.Ini().SetChanged();
  robot_.Host().DataChanged();
  robot_.Reply(call.session, call.mode, step.data1);
}

void CMiscActions::ListAvatars(const CActionCall& call) {
  std::string list;
  // Only present roster entries are listed, joined by ", ".
  for (const CUserEntry& u : robot_.Roster()) {
    if (!u.present) continue;
    if (!list.empty()) list += ", ";
    list += u.name;
  }
  // The template is trimmed only on the left. An empty one becomes a bare "%s", so the reply is
  // just the list.
  std::string reply(TrimLeft(call.step.data1));
  if (reply.empty()) reply = "%s";
  // Every "%s" of the template gets the list; the names are inserted as
  // they are and never expanded.
  std::size_t count = 0;
  // Counting every "%s" gives Expand one copy of the list per occurrence. Example: "%s / %s"
  // yields two values, both the same list.
  for (std::size_t at = reply.find("%s"); at != std::string::npos; at = reply.find("%s", at + 2)) {
    ++count;
  }
  std::vector<std::string> values(count, list);
  std::string out = Expand(reply, robot_.Context(), {}, true, &values);
  // The result is cut to 256 bytes at a character boundary before it is said.
  CutUtf8(out, 256);
  robot_.Say(call.session, call.mode, out);
}

}  // namespace corvane
