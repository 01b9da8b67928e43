// Arrival and departure texts: said aloud, whispered to the newcomer, or
// reported to the owners, as the announcement settings say.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.h"

namespace corvane {

class CAnnouncer : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "announcer"; }

  void OnAvatarWelcome(CUserEntry& avatar) override;
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;

 private:
  void Announce(std::string_view text, std::int32_t session, bool mayWhisper);
};

}  // namespace corvane
