// Keeping order by what people say and do: the warn-or-eject step with its
// warning counter, the chat criteria (capitals, repetition, flooding), the
// idle check, and the dictionary's "eject" action.
//
// Every warning and ejection of the keeper, whichever part decided it (the
// criteria here, names and numbers, the secure area, the raid guard), is
// carried out by this class: that is where a dry run holds back what would
// reach the offender and where the audit log sees each decision.
//
// Invariants: an avatar's warnings count only warnings the library took
// since its last arrival (a warning waits in the chat queue ahead of
// replies, and one that never goes out does not count), and go back to 0
// once "clearwarn" whole minutes pass after the last one; the ejection
// count counts every ejection this step attempted since the last start,
// whether the world carried it out or not. A dry run attempts nothing, so
// it counts nothing there.
//
// The world does not answer an ejection: one counts as taken when the
// avatar leaves within kEjectionAnswerSeconds of the request; otherwise the
// audit log and the counts say "ignored by the world".
//
// Ejection requests are paced (CEjectOut): one that waits is counted,
// logged and awaited when it actually goes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/chat_out.h"
#include "engine/component.h"
#include "engine/eject_out.h"
#include "engine/keeper_audit.h"

namespace corvane {

class CRaidGuard;

inline constexpr std::int64_t kEjectionAnswerSeconds = 5;

// How long an ejection of `seconds` lasts: at least 1 s (a length below 1,
// from a hand-edited "ejectionlength" or an action, is rounded up, as
// `corvane --check` says).
inline std::int32_t EjectionSeconds(std::int32_t seconds) { return seconds < 1 ? 1 : seconds; }

// Ejects a session for EjectionSeconds(`seconds`): 0, or the reason it failed. The world
// answers an ejection with nothing, so a bot without the eject capability
// learns of the refusal only from that capability: it counts as 32
// "unauthorized".
int EjectSession(CRobot& robot, std::int32_t session, std::int32_t seconds);

// As EjectSession, and a failure goes to the error log with the name.
int EjectOrLog(CRobot& robot, std::int32_t session, const std::string& name, std::int32_t seconds);

class CKeeper : public CEngineComponent {
 public:
  explicit CKeeper(CRobot& robot);
  const char* Name() const override { return "keeper"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override;
  void OnStopped() override;
  void OnPresenceLost() override;
  void OnAvatarAdd(CUserEntry& avatar) override;
  // An ejected avatar that leaves: the world took the ejection.
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;
  // Capitals, repetition and flooding; true (the line goes no further) when
  // one of them warned or ejected the speaker.
  bool OnChat(CChatLine& chat) override;
  // Ejections the world ignored, the end of a raid, then the idle check on
  // the first tick and every 61 ticks after it.
  void Tick(CTick& tick) override;
  void FillStatus(StatusValues& values) const override;

  // Warns the avatar of `session` or, when its warnings are used up (or not
  // used), ejects it; true when it was ejected (or, in a dry run, would have
  // been). Empty texts take the settings' texts. `rule` and `line` (what the
  // avatar said, if anything) go to the audit log.
  bool WarnOrEject(std::int32_t session, std::string_view ejectMessage, std::string_view warning,
                   bool useWarnings, bool announce, KeeperRule rule = KeeperRule::kDictionary,
                   std::string_view line = {});
  // A warning outside the warning counter: the finished `text` is sent to
  // the avatar in `mode` (whispered or said), unless this is a dry run.
  void Warn(std::int32_t session, KeeperRule rule, const std::string& text, std::int32_t mode,
            std::string_view line = {});
  // An ejection outside the warn-or-eject step and its count: the finished
  // `announcement` in `mode`, then the ejection for `seconds`. A dry run
  // does neither and tells the owners instead.
  void EjectDirectly(std::int32_t session, KeeperRule rule, const std::string& announcement,
                     std::int32_t mode, std::int32_t seconds, std::string_view line = {});
  // Ejects, without warning, every present avatar idle for more than
  // "maxidle" whole minutes.
  void CheckIdle();

  std::int32_t Ejections() const { return ejections_; }
  // Ejections requested and not yet answered by the avatar's departure.
  std::size_t EjectionsAwaited() const { return awaited_.size(); }
  // Ejection requests waiting for the pace.
  std::size_t EjectionsWaiting() const { return ejectOut_.Waiting(); }
  // Sends the ejection requests the pace lets through now.
  void FlushEjections() { ejectOut_.Flush(); }
  // Records that a rule spared `session` (it would otherwise have ejected it).
  void Spare(std::int32_t session, KeeperRule rule, std::string_view line);
  // The session of the latest ejection decision (attempted, or in a dry run
  // taken) since the current arrival or chat line began (0: none), so that a later check of the same event
  // does not eject the avatar twice. The keeper sees each event first.
  std::int32_t LastEjected() const { return lastEjected_; }
  // The arriving avatar of `session` was ejected by a check of its arrival
  // (not in a dry run, and the world took the ejection): it is neither
  // greeted nor handed to the dictionary. The keeper sees each arrival
  // first, so this holds for the current arrival only.
  bool TurnedAway(std::int32_t session) const {
    return arrivalEjected_ && session != 0 && session == arriving_;
  }
  // The latest ejection decision was about `session` and took it out of the
  // world (not a dry run, and the world carried it out).
  bool LastEjectionTook(std::int32_t session) const {
    return lastTook_ && session != 0 && session == lastEjected_;
  }
  bool DryRun() const;
  CKeeperAudit& Audit() { return audit_; }
  const CKeeperAudit& Audit() const { return audit_; }
  // The raid guard whose end of raid the tick checks.
  void SetRaidGuard(CRaidGuard* guard) { raid_ = guard; }

 private:
  bool Criteria(CUserEntry& avatar, const std::string& line, std::int64_t now);
  bool Eject(const CActionCall& call);
  // Sends `text` to the avatar in `mode` as a line of `kind`, unless this
  // is a dry run.
  void ToOffender(ChatKind kind, std::int32_t session, std::int32_t mode, const std::string& text);
  // The counted warning of WarnOrEject went out (or never did).
  void WarningDone(std::int32_t session, const CKeeperDecision& decision, bool sent);
  // Ejection requests older than kEjectionAnswerSeconds whose avatar stayed.
  void CheckIgnoredEjections(std::int64_t now);
  // A warning given, or in a dry run held back ("would warn" in the log).
  void RecordWarning(CKeeperDecision decision);
  // Ejects (or in a dry run reports that it would) and records the outcome.
  // `counted`: an ejection of the warn-or-eject step.
  void CarryOutEjection(const CKeeperDecision& who, std::int32_t seconds, bool counted);
  // The request goes to the library: counted, logged and awaited.
  void SendEjection(const CEjectRequest& request);
  CKeeperDecision Decision(std::int32_t session, KeeperRule rule, std::string_view line) const;

  CKeeperAudit audit_;
  CRaidGuard* raid_ = nullptr;
  std::int32_t ejections_ = 0;
  std::int32_t lastEjected_ = 0;
  bool lastTook_ = false;
  // The latest arrival, and whether it was ejected (TurnedAway).
  std::int32_t arriving_ = 0;
  bool arrivalEjected_ = false;
  std::int32_t idleCountdown_ = 0;
  struct Awaited {
    std::int64_t requested = 0;
    CKeeperDecision decision;
  };
  std::unordered_map<std::int32_t, Awaited> awaited_;
  CEjectOut ejectOut_;
};

}  // namespace corvane
