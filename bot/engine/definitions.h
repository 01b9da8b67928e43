// Visitors teaching and unteaching the bot phrases: "define" asks for an
// answer and takes the asker's next line as it; "forget" removes a phrase.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace corvane {

class CDefinitions : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "definitions"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override { pending_ = false; session_ = 0; }
  void OnStopped() override { pending_ = false; }
  void OnPresenceLost() override { pending_ = false; }
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;
  // The asker's next line completes a pending definition.
  bool OnChat(CChatLine& chat) override;

 private:
  void Define(const CActionCall& call);
  void Complete(const std::string& line);
  bool Forget(const CActionCall& call);

  bool pending_ = false;
  std::int32_t session_ = 0;
  std::string phrase_;
  std::string success_;
  std::int32_t mode_ = 0;
};

}  // namespace corvane
