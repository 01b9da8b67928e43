// The everyday actions: reply, whisper, quit, status, the user log, seen,
// random answers, the avatar list, coloured announcements and remembered
// data.
#pragma once

#include "engine/component.h"

namespace corvane {

class CMiscActions : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "misc actions"; }
  void RegisterActions(CActionTable& table) override;

 private:
  void Reply(const CActionCall& call, std::int32_t mode);
  void Quit(const CActionCall& call);
  void Status(const CActionCall& call);
  void Log(const CActionCall& call);
  void Seen(const CActionCall& call);
  void Random(const CActionCall& call);
  void ListAvatars(const CActionCall& call);
  void Announce(const CActionCall& call);
  void Remember(const CActionCall& call);
};

}  // namespace corvane
