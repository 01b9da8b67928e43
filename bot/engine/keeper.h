// Keeping order by what people say and do: the warn-or-eject step with its
// warning counter, the chat criteria (capitals, repetition, flooding), the
// idle check, and the dictionary's "eject" action.
//
// Invariants: an avatar's warnings count only warnings given since its last
// arrival, and go back to 0 once "clearwarn" whole minutes pass after the
// last one; the ejection count counts every ejection this step attempted
// since the last start, whether the world carried it out or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace corvane {

// Ejects a session for `seconds`: 0, or the reason it failed. The world
// answers an ejection with nothing, so a bot without the eject capability
// learns of the refusal only from that capability: it counts as 32
// "unauthorized".
int EjectSession(CRobot& robot, std::int32_t session, std::int32_t seconds);

// As EjectSession, and a failure goes to the error log with the name.
void EjectOrLog(CRobot& robot, std::int32_t session, const std::string& name, std::int32_t seconds);

class CKeeper : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "keeper"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override;
  void OnStopped() override { ejections_ = 0; }
  // Capitals, repetition and flooding; true (the line goes no further) when
  // one of them warned or ejected the speaker.
  bool OnChat(CChatLine& chat) override;
  // The idle check on the first tick and every 61 ticks after it.
  void Tick(CTick& tick) override;
  void FillStatus(StatusValues& values) const override;

  // Warns the avatar of `session` or, when its warnings are used up (or not
  // used), ejects it; true when it was ejected. Empty texts take the
  // settings' texts.
  bool WarnOrEject(std::int32_t session, std::string_view ejectMessage, std::string_view warning,
                   bool useWarnings, bool announce);
  // Ejects, without warning, every present avatar idle for more than
  // "maxidle" whole minutes.
  void CheckIdle();

  std::int32_t Ejections() const { return ejections_; }

 private:
  bool Criteria(CUserEntry& avatar, const std::string& line, std::int64_t now);
  bool Eject(const CActionCall& call);

  std::int32_t ejections_ = 0;
  std::int32_t idleCountdown_ = 0;
};

}  // namespace corvane
