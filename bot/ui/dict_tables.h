// What the dictionary's numbers mean to the owner: the event types with
// their kinds and relation words, the match modes, and the actions with
// their menu paths, field labels and descriptions. The numbers themselves
// are the engine's (DictEvent, ActionKind); these tables only name them.
#pragma once

#include <array>
#include <span>
#include <string>

namespace dictui {

// How an event is raised, which decides what the editor lets the owner set.
enum EventKind : int {
  kKindChat = 0,    // chat: match mode, every protection, both reply options
  kKindClick = 1,   // a person's doing, but no chat: no match mode, no "PS only"
  kKindClock = 2,   // the bot's own doing: no match mode, no protection, no reply options
};

struct CDictEventInfo {
  int id;
  const char* name;
  int kind;
  const char* relation;  // the word between the event and the phrase
};

// The event types in the order the editor lists them.
std::span<const CDictEventInfo> DictEvents();
const CDictEventInfo* FindDictEvent(int id);

// An action whose fields depend on the match mode forces one (for example
// "beginning", to work on the words after the phrase, %r); the others take
// any.
inline constexpr int kAnyMatch = -1;

struct CDictActionInfo {
  int id;
  const char* path;  // group "/" name
  int forcedMatch;   // the engine's match mode, or kAnyMatch
  std::array<const char*, 6> labels;  // empty: the field is unused
  const char* description;
};

// The actions the editor offers, by number.
std::span<const CDictActionInfo> DictActions();
const CDictActionInfo* FindDictAction(int id);
// The part of the path after the first "/", or "none" for an unknown action.
std::string DictActionName(int id);

// Match mode names, 0 to 5; empty for an unknown mode.
inline constexpr int kMatchModeCount = 6;
const char* MatchModeName(int mode);

// "public", "ps only" or "owner" as the entry list shows a protection.
const char* ProtectionText(int protection);

}  // namespace dictui
