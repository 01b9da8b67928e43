/*
 * Carries out the keeper's warnings and ejections, along with the chat and idle checks that
 * trigger them. Chat lines reach Criteria through OnChat, the idle check runs from Tick, and the
 * dictionary's eject action reaches WarnOrEject through Eject. WarnOrEject either whispers a
 * counted warning, whose count is settled in WarningDone once the chat queue reports it, or hands
 * the ejection to CarryOutEjection. CarryOutEjection reports in a dry run, sends at once when the
 * instance lacks the eject capability, and otherwise queues the request on ejectOut_, whose
 * callback SendEjection performs, counts, records and awaits it. Tick drains the pace and records
 * requests left unanswered as ignored.
 */
#include "engine/keeper.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "config/status_text.h"
#include "engine/chat_text.h"
#include "engine/raid_guard.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// Used only when neither the action's warning nor the "ejectwarning" setting gives any text.
constexpr const char* kLastResortWarning = "You are beeing warned. You risk ejection.";

// No lower-case letter: what upper-casing the line would leave unchanged.
// Lines of digits and punctuation count too.
bool ShoutedLine(std::string_view line) {
  // An empty line counts as shouted, because none_of over no characters is true. Only ASCII a to z
  // clear it.
  return std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

// Returns LV_RC_NO_INSTANCE without touching the library when the instance cannot be selected.
// Session and duration are set before lv_world_eject is called, and a duration below 1 becomes 1
// (0 gives a 1-second ejection). A call the library accepted still becomes LV_RC_UNAUTHORIZED when
// the capability flag is off.
int EjectSession(CRobot& robot, std::int32_t session, std::int32_t seconds) {
  if (!robot.Select()) return LV_RC_NO_INSTANCE;
  lv_int_set(LV_EJECT_SESSION, session);
  lv_int_set(LV_EJECT_DURATION, EjectionSeconds(seconds));
  int rc = lv_world_eject();
  if (rc == 0 && !lv_bool(LV_WORLD_EJECT_CAPABILITY)) rc = LV_RC_UNAUTHORIZED;
  return rc;
}

int EjectOrLog(CRobot& robot, std::int32_t session, const std::string& name,
               std::int32_t seconds) {
  int rc = EjectSession(robot, session, seconds);
  if (rc != 0) robot.LogError("Unable to eject %s (reason: %s)", {name, ReasonText(rc)});
  return rc;
}

// The pace calls SendEjection for each request it lets through, logs the requests it dropped
// through LogInfo, and takes its clock from lv_tick. Its callback captures this keeper.
CKeeper::CKeeper(CRobot& robot)
    : CEngineComponent(robot),
      audit_(robot.Directory(), [&robot](const std::string& error) {
        robot.LogError("Error <%s> while saving keeper log entry.", {error});
      }),
      ejectOut_([this](const CEjectRequest& request) { SendEjection(request); },
                [&robot](int full, int left) {
                  robot.LogInfo("Ejection pace: %d ejections were not sent (the oldest first), %d were of avatars who had left.",
                                {std::to_string(full), std::to_string(left)});
                },
                [] { return lv_tick(); }) {}

void CKeeper::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kEject, [this](const CActionCall& c) { return Eject(c); });
}

// Clears what OnStopped clears, plus the per-event state behind LastEjected, LastEjectionTook and
// TurnedAway.
void CKeeper::Reset() {
  OnStopped();
  lastEjected_ = 0;
  lastTook_ = false;
  arriving_ = 0;
  arrivalEjected_ = false;
}

// Queued requests are dropped unsent, and unanswered ejections are forgotten without being
// recorded as ignored.
void CKeeper::OnStopped() {
  ejections_ = 0;
  audit_.ResetCounts();
  awaited_.clear();
  ejectOut_.Clear();
}

void CKeeper::OnPresenceLost() {
  // Nobody in sight can be seen to leave any more, nor be ejected.
  awaited_.clear();
  ejectOut_.Clear();
}

// A departure removes the awaited session without writing an audit line, so the "ejected" line
// written at send time stands. A request still waiting for the pace is also dropped.
void CKeeper::OnAvatarDelete(const CUserEntry*, std::int32_t session) {
  awaited_.erase(session);
  ejectOut_.Forget(session);
}

// Sessions are collected first and erased afterwards, so the map is never changed while it is
// being iterated. Sorting gives the audit lines session order instead of hash order. Example: a
// request made at 100 is recorded as ignored at 106 (6 > 5), but not at 105.
void CKeeper::CheckIgnoredEjections(std::int64_t now) {
  if (awaited_.empty()) return;
  std::vector<std::int32_t> stayed;
  for (const auto& [session, a] : awaited_) {
    if (now - a.requested > kEjectionAnswerSeconds) stayed.push_back(session);
  }
  std::sort(stayed.begin(), stayed.end());
  for (std::int32_t session : stayed) {
    auto it = awaited_.find(session);
    CKeeperDecision d = it->second.decision;
    awaited_.erase(it);
    d.outcome = KeeperOutcome::kIgnored;
    d.reason = 0;
    audit_.Record(d);
  }
}

void CKeeper::Spare(std::int32_t session, KeeperRule rule, std::string_view line) {
  CKeeperDecision d = Decision(session, rule, line);
  d.outcome = KeeperOutcome::kSpared;
  audit_.Record(d);
}

bool CKeeper::DryRun() const { return robot_.Ini().dryRun != 0; }

CKeeperDecision CKeeper::Decision(std::int32_t session, KeeperRule rule,
                                  std::string_view line) const {
  CKeeperDecision d;
  d.session = session;
  d.rule = rule;
  d.line = std::string(line);
  // The citizen number is logged only when citizenState is 1; otherwise it is 0.
  if (CUserEntry* u = robot_.Roster().FindSession(session)) {
    d.name = u->name;
    d.citizen = u->citizenState == 1 ? u->citizen : 0;
  }
  return d;
}

void CKeeper::ToOffender(ChatKind kind, std::int32_t session, std::int32_t mode,
                         const std::string& text) {
  if (DryRun() || text.empty()) return;
  robot_.SayAs(kind, session, mode, text);
}

// Runs as the chat queue's done callback, possibly after WarnOrEject has returned, so the entry is
// looked up again by session. warningPending both blocks further counted warnings meanwhile and
// ties this callback to the current visit. A warning that was never sent clears the flag but adds
// nothing to the count.
void CKeeper::WarningDone(std::int32_t session, const CKeeperDecision& decision, bool sent) {
  CUserEntry* u = robot_.Roster().FindSession(session);
  // Gone, or a warning of an earlier visit.
  if (!u || !u->present || !u->warningPending) return;
  u->warningPending = 0;
  if (!sent) return;
  ++u->warnings;
  u->lastWarningTime = robot_.Now();
  RecordWarning(decision);
  if (robot_.Ini().notifyWarn) {
    const std::string name = u->name;
    CChatKindScope kind(robot_, ChatKind::kAnnouncement);
    robot_.ReportToOwners(FormatText("%s just got an ejection warning", {name}));
  }
}

void CKeeper::RecordWarning(CKeeperDecision decision) {
  decision.outcome = DryRun() ? KeeperOutcome::kWouldWarn : KeeperOutcome::kWarned;
  audit_.Record(decision);
}

// lastEjected_ is set first, so a later check of the same event sees this decision even in a dry
// run. lastTook_ turns true only when the request is queued on the pace, and SendEjection resets
// it if the send fails.
void CKeeper::CarryOutEjection(const CKeeperDecision& who, std::int32_t seconds, bool counted) {
  CKeeperDecision d = who;
  lastEjected_ = d.session;
  lastTook_ = false;
  if (DryRun()) {
    d.outcome = KeeperOutcome::kWouldEject;
    audit_.Record(d);
    // The offender, should it be an owner, hears nothing of it.
    CChatKindScope kind(robot_, ChatKind::kAnnouncement);
    robot_.ReportToOwners(
        FormatText("Dry run: %s would be ejected (%s)", {d.name, KeeperRuleName(d.rule)}),
        d.session);
    return;
  }
  CEjectRequest request{d, seconds, counted};
  // Without the capability a request fails at once: no use holding it.
  if (robot_.Select() && !lv_bool(LV_WORLD_EJECT_CAPABILITY)) {
    SendEjection(request);
    return;
  }
  // One that waits for the pace goes out: the avatar is as good as ejected.
  lastTook_ = true;
  // Only an ejection of the current arrival turns it away. The roster flag is set ahead of the
  // send, and SendEjection clears it on failure.
  if (d.session == arriving_) {
    arrivalEjected_ = true;
    if (CUserEntry* u = robot_.Roster().FindSession(d.session)) u->turnedAway = 1;
  }
  ejectOut_.Send(std::move(request));
}

// Every counted attempt raises the ejection count, whether it failed or not. Only a successful
// call is awaited, keyed by session, so a second ejection of the same session replaces the earlier
// awaited entry.
void CKeeper::SendEjection(const CEjectRequest& request) {
  CKeeperDecision d = request.decision;
  int rc = EjectOrLog(robot_, d.session, d.name, request.seconds);
  d.outcome = rc == 0 ? KeeperOutcome::kEjected : KeeperOutcome::kEjectFailed;
  d.reason = rc;
  if (request.counted) ++ejections_;
  audit_.Record(d);
  // Whether the world carried it out shows in the avatar's departure.
  if (rc == 0) awaited_[d.session] = Awaited{robot_.Now(), d};
  if (rc != 0 && d.session == lastEjected_) lastTook_ = false;
  if (rc != 0 && d.session == arriving_ && arrivalEjected_) {
    arrivalEjected_ = false;
    if (CUserEntry* u = robot_.Roster().FindSession(d.session)) u->turnedAway = 0;
  }
}

// Neither reads nor changes the avatar's warning counter; the audit gets "warned", or "would warn"
// in a dry run.
void CKeeper::Warn(std::int32_t session, KeeperRule rule, const std::string& text,
                   std::int32_t mode, std::string_view line) {
  // Warnings go ahead of replies, so that they arrive before an ejection.
  ToOffender(ChatKind::kWarning, session, mode, text);
  RecordWarning(Decision(session, rule, line));
}

// counted=false keeps this ejection out of ejections_, the count FillStatus reports.
void CKeeper::EjectDirectly(std::int32_t session, KeeperRule rule,
                            const std::string& announcement, std::int32_t mode,
                            std::int32_t seconds, std::string_view line) {
  CKeeperDecision d = Decision(session, rule, line);
  ToOffender(ChatKind::kAnnouncement, session, mode, announcement);
  CarryOutEjection(d, seconds, /*counted=*/false);
}

void CKeeper::FillStatus(StatusValues& values) const { values.ejections = ejections_; }

// Returns false for a protected bot and on every warning path. It returns true only when an
// ejection was carried out, or reported in a dry run. Example with numberwarn 2: at 0 warnings the
// avatar is warned (2 >= 1), at 1 warning it is warned again (2 >= 2), and at 2 warnings the test
// 2 >= 3 fails and the avatar is ejected.
bool CKeeper::WarnOrEject(std::int32_t session, std::string_view ejectMessage,
                          std::string_view warning, bool useWarnings, bool announce,
                          KeeperRule rule, std::string_view line) {
  const CIniData& ini = robot_.Ini();
  CUserEntry& avatar = robot_.Roster().GetOrCreate(session);
  const std::string name = avatar.name;
  CCurrentAvatar current(robot_, name);
  if (avatar.IsBot() && ini.protBots) return false;
  const CKeeperDecision decision = Decision(session, rule, line);

  if (useWarnings && !ini.noWarnings) {
    std::int64_t now = robot_.Now();
    // Integer minutes: with clearwarn 10, a last warning 659 s ago gives 10 and keeps the count,
    // while 660 s gives 11 and resets it.
    if (avatar.warnings != 0 && (now - avatar.lastWarningTime) / 60 > ini.clearWarn) {
      avatar.warnings = 0;
    }
    if (ini.numberWarn >= avatar.warnings + 1) {
      // The warning on its way covers this offence too.
      if (avatar.warningPending) return false;
      // Fallback order: the action's warning text, then the "ejectwarning" setting, then the
      // built-in line. The chosen text is expanded last.
      std::string text(warning);
      if (text.empty()) text = ini.ejectWarning.Get();
      if (text.empty()) text = kLastResortWarning;
      text = robot_.ExpandText(text);
      if (DryRun()) {
        ++avatar.warnings;
        avatar.lastWarningTime = now;
        RecordWarning(decision);
        // A dry run whispered nothing, so the owners hear what it held back.
        if (ini.notifyWarn) {
          CChatKindScope kind(robot_, ChatKind::kAnnouncement);
          robot_.ReportToOwners(FormatText("Dry run: %s would get an ejection warning (%s)",
                                           {name, KeeperRuleName(rule)}),
                                session);
        }
        return false;
      }
      // It counts once the library took it.
      avatar.warningPending = 1;
      robot_.SayAs(
          ChatKind::kWarning, session, kModeWhisper, text,
          [this, session, decision](bool sent) { WarningDone(session, decision, sent); },
          /*reportFailure=*/false);
      return false;
    }
  }

  // Leading blanks are trimmed before the empty test, so a blank action message falls back to
  // "ejectmsg". The announcement goes to everyone, with session 0 and kModeSay.
  std::string text(TrimLeft(ejectMessage));
  if (text.empty()) text = ini.ejectMsg.Get();
  text = robot_.ExpandText(text);
  // A dry run ejects nobody, so nobody is announced as ejected either.
  if (!text.empty() && announce && !DryRun()) {
    robot_.SayAs(ChatKind::kAnnouncement, 0, kModeSay, text);
  }
  CarryOutEjection(decision, ini.ejectionLength, /*counted=*/true);
  return true;
}

// Starts a new event: earlier ejection decisions no longer count as LastEjected or TurnedAway.
void CKeeper::OnAvatarAdd(CUserEntry& avatar) {
  lastEjected_ = 0;
  arriving_ = avatar.session;
  arrivalEjected_ = false;
}

// Lines with session 0 are not judged. lastEjected_ is still cleared, so it reflects only the
// current line.
bool CKeeper::OnChat(CChatLine& chat) {
  lastEjected_ = 0;
  if (chat.session == 0) return false;
  CUserEntry* speaker = chat.speaker;
  if (!speaker) speaker = &robot_.Roster().GetOrCreate(chat.session);
  return Criteria(*speaker, chat.text, robot_.Now());
}

// Caps, repeat and flood are checked in that order, and the first one that fires acts and returns,
// so the later counters miss that line. act resets the firing rule's counter whether the avatar
// was warned or ejected.
bool CKeeper::Criteria(CUserEntry& avatar, const std::string& line, std::int64_t now) {
  const CIniData& ini = robot_.Ini();
  const std::int32_t session = avatar.session;
  // Acting may whisper, say and report; the entry is looked up again after it.
  auto act = [&](std::int32_t CUserEntry::*counter, KeeperRule rule) {
    WarnOrEject(session, {}, {}, true, true, rule, line);
    if (CUserEntry* u = robot_.Roster().FindSession(session)) u->*counter = 0;
    return true;
  };

  if (ini.maxCaps != 0) {
    // Counts consecutive shouted lines: with maxcaps 2, the third shouted line in a row acts.
    avatar.capsLines = ShoutedLine(line) ? avatar.capsLines + 1 : 0;
    if (avatar.capsLines > ini.maxCaps) return act(&CUserEntry::capsLines, KeeperRule::kCaps);
  }

  if (ini.maxRepeat != 0) {
    // The comparison ignores case. A new line restarts the count at 1, so with maxrepeat 2 the
    // third identical line acts.
    if (!EqualsNoCase(line, avatar.lastLine)) {
      avatar.repeats = 1;
      avatar.lastLine = line;
    } else {
      ++avatar.repeats;
    }
    if (avatar.repeats > ini.maxRepeat) return act(&CUserEntry::repeats, KeeperRule::kRepeat);
  }

  // A window needs a length: "floodseconds" below 1 leaves the criterion off.
  const std::int64_t window = ini.floodSeconds;
  if (ini.floodLines != 0 && window > 0) {
    if (avatar.floodLines == 0) avatar.floodStart = now;
    ++avatar.floodLines;
    if (avatar.floodLines <= ini.floodLines) return false;
    std::int64_t elapsed = now - avatar.floodStart;
    if (elapsed < window) return act(&CUserEntry::floodLines, KeeperRule::kFlood);
    // The window slides: the lines are scaled down to half a window. Half of
    // a one-second window is 0 seconds, so the divisor is at least 1.
    std::int64_t halfElapsed = std::max<std::int64_t>(elapsed / 2, 1);
    std::int64_t lines = (avatar.floodLines / 2) * (window / 2) / halfElapsed;
    avatar.floodLines = static_cast<std::int32_t>(std::clamp<std::int64_t>(lines, 0, INT32_MAX));
    avatar.floodStart = now - window / 2;
  }
  return false;
}

// The pace is flushed before the ignored check, so a request sent on this tick is already awaited.
void CKeeper::Tick(CTick& tick) {
  ejectOut_.Tick();
  CheckIgnoredEjections(tick.now);
  if (raid_) raid_->CheckEnd();
  if (--idleCountdown_ >= 0) return;
  idleCountdown_ = 60;
  CheckIdle();
}

// Idle sessions are collected first, because WarnOrEject can change the roster. With maxidle 5,
// 359 s idle gives 5 and is spared, while 360 s gives 6. Warnings are not used here.
void CKeeper::CheckIdle() {
  const CIniData& ini = robot_.Ini();
  if (!robot_.Running() || ini.maxIdle == 0) return;
  const std::int64_t now = robot_.Now();
  std::vector<std::int32_t> idle;
  for (const CUserEntry& u : robot_.Roster()) {
    if (u.present && (now - u.lastActivity) / 60 > ini.maxIdle) idle.push_back(u.session);
  }
  for (std::int32_t session : idle) {
    WarnOrEject(session, {}, {}, false, true, KeeperRule::kIdle);
  }
}

// Returning false ends the chain in Execute. The bot test uses the robot's current avatar name,
// where a leading '[' marks a bot. data2 is the ejection message and data1 the warning. The step
// returns true whatever WarnOrEject decided.
bool CKeeper::Eject(const CActionCall& call) {
  const CIniData& ini = robot_.Ini();
  const std::string& name = robot_.avatarName;
  bool bot = !name.empty() && name.front() == '[';
  // Protected speakers end the whole execution.
  if ((bot && ini.protBots) || (call.modeIn == 1 && ini.protPs)) return false;
  WarnOrEject(call.session, call.step.data2, call.step.data1, true, true, KeeperRule::kDictionary,
              call.trigger);
  return true;
}

}  // namespace corvane
