// Dictionary entries that run by the clock: "Timer" entries every so many
// seconds while the bot runs, "VRT" entries once at their time of day
// (checked every 31 ticks).
#pragma once

#include "engine/component.h"

namespace corvane {

class CTimedEvents : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "timed events"; }

  // Timer entries count from the start.
  void OnStarted() override;
  void Tick(CTick& tick) override;

 private:
  void CheckVrtEvents();
  void CheckTimerEvents();
};

}  // namespace corvane
