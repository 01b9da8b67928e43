// Who may not stay at all: avatars with a name or citizen number on the
// bad-name list, and tourists when "alltourists" is set. Names are checked
// when an avatar arrives; citizen numbers are looked up one avatar per tick
// (each lookup blocks until the universe answers) and checked after every
// lookup.
//
// While the list holds a number, an arriving citizen is welcomed only once
// its number is known, so that a banned one is ejected without a welcome.
// Held arrivals are looked up before anybody else, and a hold lasts at most
// kMaxHoldSeconds: then the avatar is welcomed without its number (the
// number check still ejects a banned one once its lookup comes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace corvane {

class CKeeper;

// How many welcomes may wait for a citizen number. Lookups go one a tick,
// held arrivals first, so in a flood of citizens a held welcome waits about
// a second for each held avatar ahead of it; arrivals beyond this bound are
// welcomed at once, as without numbers on the list (the number check
// still ejects a banned one when its lookup comes).
inline constexpr std::size_t kMaxHeldWelcomes = 100;
// The longest a welcome waits for its citizen number.
inline constexpr std::int64_t kMaxHoldSeconds = 10;

class CKeeperNames : public CEngineComponent {
 public:
  CKeeperNames(CRobot& robot, CKeeper& keeper) : CEngineComponent(robot), keeper_(keeper) {}
  const char* Name() const override { return "names and numbers"; }

  void Reset() override { held_.clear(); }
  void OnPresenceLost() override { held_.clear(); }
  void OnAvatarAdd(CUserEntry& avatar) override;
  // A held welcome is dropped with its avatar.
  void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) override;
  // Holds that lasted too long end; one citizen number, then the number
  // check.
  void Tick(CTick& tick) override;

  // True when the welcome of this arrival waits for its citizen number:
  // the list holds a number and the avatar is a citizen not looked up yet.
  bool HoldWelcome(const CUserEntry& avatar);

  // The name check of one avatar, or of everybody present for session 0.
  void CheckNames(std::int32_t session = 0);
  // Ejects every present citizen whose resolved number is listed as "#N",
  // then welcomes the held arrivals whose number is now known, unless it
  // took them out of the world.
  void CheckNumbers();
  // Resolves the citizen number of the next avatar that needs one; true
  // when a lookup was made.
  bool ResolveNextCitizen();

 private:
  void CheckName(std::int32_t session);
  void Forget(std::int32_t session);
  void ReleaseResolved(const std::vector<std::int32_t>& ejected);
  // Welcomes the held arrivals that waited kMaxHoldSeconds.
  void EndLongHolds();
  // The first held arrival whose number is still to be looked up.
  CUserEntry* NextHeld();

  CKeeper& keeper_;
  // Welcomes that wait, in arrival order: present avatars (one whose entry
  // went without a departure is dropped at the next check).
  struct Held {
    std::int32_t session = 0;
    std::int64_t since = 0;  // seconds since 1970
  };
  std::vector<Held> held_;
};

}  // namespace corvane
