// The kinds of action a dictionary entry can perform, by their stored
// numbers. 8 and 45 were never used; a stored number outside this list does
// nothing.
#pragma once

#include <cstdint>

namespace corvane {

enum class ActionKind : std::int32_t {
  kNone = 0,
  kReply = 1,
  kEject = 2,
  kPlayMidi = 3,
  kDefine = 4,
  kQuit = 5,
  kStatus = 6,
  kForget = 7,
  kLog = 9,
  kSeen = 10,
  kCitizenName = 11,
  kCitizenNumber = 12,
  kRandom = 13,
  kGoto = 14,
  kFollow = 15,
  kStopFollow = 16,
  kHome = 17,
  kAvatar = 18,
  kRemoteEject = 19,
  kListAvatars = 20,
  kTeleport = 21,
  kWhisperReply = 22,
  kNextMidi = 23,
  kCitizenAddress = 24,
  kBotRights = 25,
  kEminentDomainRights = 26,
  kEnterRights = 27,
  kBuildRights = 28,
  kSpeakRights = 29,
  kEjectRights = 30,
  kPublicSpeakerRights = 31,
  kSpecialObjectsRights = 32,
  kSecureArea = 33,
  kStopSecureArea = 34,
  kChangeObject = 35,
  kAddObject = 36,
  kDeleteObject = 37,
  kMoveAvatar = 38,
  kWait = 39,
  kChangeWorldSettings = 40,
  kGesture = 41,
  kMoveObject = 42,
  kStopMoveObject = 43,
  kRemember = 44,
  kAnnounce = 46,
};

// One past the largest stored number; the size of the action table.
inline constexpr std::int32_t kActionKindCount = 47;

}  // namespace corvane
