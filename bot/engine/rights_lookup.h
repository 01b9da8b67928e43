// The rights actions: the names behind one of the world's rights lists,
// looked up one citizen per tick (each lookup blocks until the universe
// answers) and sent back in pieces of at most 200 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/world_attributes.h"

namespace corvane {

// Cuts a long answer for chat: each piece at most `limit` bytes, cut after
// the last comma that keeps it short enough, else after the last blank,
// else after `limit` - 4 bytes (never inside a UTF-8 character). Pieces
// after the first lose their trailing blanks.
std::vector<std::string> SplitForChat(std::string_view text, std::size_t limit = 200);

class CRightsLookup : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "rights lookup"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override { pending_ = 0; }
  // The instance is gone: nothing may look up through it any more.
  void OnStopped() override { pending_ = 0; }
  // Advances a pending lookup by one citizen, or sends its result.
  void Tick(CTick& tick) override;

  bool Pending() const { return pending_ != 0; }

 private:
  struct Translation {
    std::int32_t number = 0;
    std::string text;
    bool done = false;
  };
  bool Start(const CActionCall& call);
  void SendResult();

  std::int32_t pending_ = 0;  // the rights action, or 0
  std::string requester_;
  std::int32_t session_ = 0;
  std::int32_t mode_ = 0;
  std::string template_;
  std::vector<Translation> translations_;
  // The translated lists of the last finished lookup.
  std::array<std::string, CWorldAttributes::kRightsCount> translated_;
};

}  // namespace corvane
