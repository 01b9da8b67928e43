// Hands arrivals, departures, chat lines and avatar clicks to the
// dictionary; the best entry runs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace corvane {

class CDictionaryResponder : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "dictionary"; }

  void OnAvatarWelcome(CUserEntry& avatar) override;
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;
  bool OnChat(CChatLine& chat) override;
  void OnAvatarClick(std::int32_t session, const std::string& clickedName) override;
};

}  // namespace corvane
