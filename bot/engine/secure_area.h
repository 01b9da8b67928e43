// The secure area around the bot: avatars inside the ejection radius are
// ejected for a second, avatars inside the wider warning zone are warned
// once, and the names of "secureaccess" may go anywhere. Either zone can be
// the whole range the bot sees. The "secure area" action switches the area
// on after a delay, "stop secure area" switches it off.
//
// Each avatar is marked when warned or ejected, so it hears each text once
// while it stays inside; leaving the zone clears the mark.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace corvane {

class CSecureArea : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "secure area"; }
  void RegisterActions(CActionTable& table) override;

  void OnAvatarAdd(CUserEntry& avatar) override;
  void OnAvatarChange(CUserEntry& avatar) override;
  // The delayed start.
  void Tick(CTick& tick) override;

  // Checks one avatar, or everybody present for session 0; `reset` forgets
  // earlier warnings and ejections first.
  void Check(std::int32_t session, bool reset);

 private:
  void CheckOne(std::int32_t session, bool reset);
  void SetActive(bool active);

  bool armed_ = false;
  std::int32_t delay_ = 0;
};

}  // namespace corvane
