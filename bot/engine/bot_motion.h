// Where the bot stands and looks: facing whoever acts, following an avatar,
// gestures that reset themselves, and the bot control actions (goto,
// follow, stop following, home, avatar, gesture, teleport).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/location.h"

namespace corvane {

class CBotMotion : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "motion"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override;
  void OnPresenceLost() override;
  void OnAvatarAdd(CUserEntry& avatar) override;
  void OnAvatarChange(CUserEntry& avatar) override;
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;
  bool OnChat(CChatLine& chat) override;
  // Counts the gesture down; at 0 the bot stands plainly again.
  void Tick(CTick& tick) override;

  bool Following() const { return following_; }
  // Sends the facing that waited for its turn, when its turn has come.
  void SendFacing();
  static constexpr std::uint64_t kFacingGapMs = 100;
  // "@name": a present avatar's or the bot's own position.
  bool PositionFromName(std::string_view text, CLocation& location) const;

 private:
  void Face(std::int32_t ax, std::int32_t az);
  void MoveNextTo(const CUserEntry& avatar);
  void Goto(const CActionCall& call, bool follow);
  void StopFollowing(const CActionCall& call);
  void Home(const CActionCall& call);
  void StateNumber(const CActionCall& call, bool gesture);
  void Teleport(const CActionCall& call);

  bool following_ = false;
  std::int32_t followSession_ = 0;
  std::int32_t gestureCountdown_ = 0;
  bool facingDue_ = false;
  std::uint64_t facingSent_ = 0;  // lv_tick of the last facing sent; 0 none
};

}  // namespace corvane
