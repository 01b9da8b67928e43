// The rights actions: the names behind one of the world's rights lists,
// looked up one citizen per tick (each lookup blocks until the universe
// answers) and sent back in pieces of at most 200 characters.
//
// Only the items of a list that name one citizen, plain positive numbers
// ("7", "0042"), are looked up and replaced by names. Every other item
// ("*" for everybody, "0" for tourists, a range "100~105", a denial "-103",
// anything else) means something else and is shown as written, in its
// place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// The items of a rights list: split at commas and blanks, empty ones
// dropped.
std::vector<std::string_view> RightsItems(std::string_view list);

// The citizen an item names when it is a plain positive number (digits
// only, 1 to 2147483647, leading zeros allowed); 0 for any other item.
std::int32_t PlainCitizenNumber(std::string_view item);

// The citizens a rights list names one by one, each once, in list order.
std::vector<std::int32_t> RightsCitizens(std::string_view list);

// The list as the rights answer shows it: its items joined by ", ", each
// plain citizen number replaced by `name(number)` when that gives a name
// (null: the item stays as written), every other item as written.
std::string TranslateRightsList(
    std::string_view list, const std::function<const std::string*(std::int32_t)>& name);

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
    std::string name;    // empty when the lookup failed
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
