// Sequences that wait: the "wait" action parks the rest of a chain in the
// wait list, and each tick resumes at most one step that is due. Also the
// status line the dictionary page shows under its list.
#pragma once

#include "engine/component.h"

namespace corvane {

class CSequences : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "sequences"; }
  void RegisterActions(CActionTable& table) override;
  // Resumes one due step and puts the count of waiting ones on the status line.
  void Tick(CTick& tick) override;

 private:
  void Wait(const CActionCall& call);
};

// Shows the status line the steps before it built.
class CStatusLine : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "status line"; }
  void Tick(CTick& tick) override;
};

}  // namespace corvane
