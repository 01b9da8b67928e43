/*
 * Holds the fixed descriptions of the dictionary's event types and actions that the editor shows,
 * as two static tables plus the names of the match modes and protection levels. Each event row
 * carries its event number, display name, a kind constant and a short linking word; each action
 * row carries its action number, a menu path "Group/name", a match mode, six field labels (an
 * empty label meaning the field is not used) and a help text. The lookup functions scan the tables
 * linearly and return pointers into them, which stay valid for the whole run because the tables
 * are static. Names for values outside a table fall back to fixed texts rather than null.
 */
#include "ui/dict_tables.h"

#include "config/dict_event.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"

namespace dictui {

namespace {

using corvane::ActionKind;

// Turns an ActionKind enumerator into the plain int stored as the action id, so the table rows can
// be compared with the action numbers kept in dictionary entries.
constexpr int N(ActionKind kind) { return static_cast<int>(kind); }

// DictEvents returns the rows in this order; the kind constant groups them as chat, click or clock
// events, and the last column is the short word that links the event to its phrase.
constexpr CDictEventInfo kEvents[] = {
    {corvane::kEventPhrase, "Phrase", kKindChat, "as"},
    {corvane::kEventAvatarClick, "Avatarclick", kKindClick, "on"},
    {corvane::kEventMidiClick, "Midiclick", kKindClick, "by"},
    {corvane::kEventArrival, "Arrival", kKindClick, "of"},
    {corvane::kEventDeparture, "Departure", kKindClick, "of"},
    {corvane::kEventObjectClick, "Object Click", kKindClick, "on"},
    {corvane::kEventNextMidi, "Next Midi", kKindClock, "named"},
    {corvane::kEventSequence, "Sequence", kKindClock, "to"},
    {corvane::kEventVrt, "VRT", kKindClock, "time"},
    {corvane::kEventTimer, "Timer", kKindClock, "every"},
    {corvane::kEventObjectSelect, "Object Select", kKindClock, "of"},
};

// Builds the eight rights rows, which differ only in kind, path and the rights word; `what` is
// glued into the help text by adjacent string literal concatenation, so it must be a literal, e.g.
// "bot" gives "...holds the world's bot rights and...". Only the first three field labels are set.
#define RIGHTS(kind, path, what)                                                        \
  {N(kind), path, kAnyMatch, {"Ack Reply", "Result reply", "Busy reply", "", "", ""},     \
   "Looks up who holds the world's " what " rights and answers with their names. "             \
   "\"Ack Reply\" is said when the lookup starts, \"Result reply\" carries the names as %s, "   \
   "\"Busy reply\" is said while another lookup is still running."}

// Rows whose parameter is the text after the phrase (%r) carry kMatchBeginning, the others
// kAnyMatch. The part of the path before the slash is the group, the part after it is what
// DictActionName returns.
const CDictActionInfo kActions[] = {
    {N(ActionKind::kNone), "Misc/none", kAnyMatch, {"", "", "", "", "", ""},
     "Does nothing. Useful as a step of a sequence that only waits for its followers."},
    {N(ActionKind::kReply), "Misc/reply", kAnyMatch, {"Reply", "", "", "", "", ""},
     "Says the reply (placeholders are filled in). With \"whisper reply\" it is whispered to the "
     "speaker, with \"Report reply to owner\" it goes to the bot owners."},
    {N(ActionKind::kEject), "Avatar Control/eject", kAnyMatch,
     {"Warning", "Eject Message", "", "", "", ""},
     "Warns the speaker with \"Warning\"; after the allowed number of warnings the speaker is "
     "ejected and \"Eject Message\" is announced. Bots and public speakers are spared when the "
     "ejection settings protect them."},
    {N(ActionKind::kPlayMidi), "Misc/playmidi", kAnyMatch, {"URL", "", "", "", "", ""},
     "Makes the given address the current midi of the world's midi objects."},
    {N(ActionKind::kDefine), "Misc/define", corvane::kMatchBeginning,
     {"Prompt", "Reply", "", "", "", ""},
     "Lets a visitor teach the bot: the words after the phrase (%r) become a new phrase, the "
     "\"Prompt\" asks for the answer, and the speaker's next line becomes the reply of a new "
     "entry. \"Reply\" confirms it."},
    {N(ActionKind::kQuit), "Misc/quit", kAnyMatch, {"Reply", "", "", "", "", ""},
     "Says the reply, then ends the program."},
    {N(ActionKind::kStatus), "Misc/status", kAnyMatch, {"", "", "", "", "", ""},
     "Answers with the time the bot has been running, the number of ejections, the last error "
     "and the midi state."},
    {N(ActionKind::kForget), "Misc/forget", corvane::kMatchBeginning,
     {"Positive Reponse", "Negative Response", "", "", "", ""},
     "Removes the phrase given after the command (%r) from the dictionary. Built-in phrases and "
     "phrases with sequences are kept."},
    {N(ActionKind::kLog), "Misc/log", kAnyMatch, {"Reply", "Log Entry", "", "", "", ""},
     "Writes \"Log Entry\" (or the speaker and the trigger) with the date and time to the file "
     "corvane.log and the User Log page, then says the reply."},
    {N(ActionKind::kSeen), "Misc/seen", kAnyMatch, {"Username", "", "", "", "", ""},
     "Tells whether the named avatar (or %r) is here and since when, or when it was last seen."},
    {N(ActionKind::kCitizenName), "Citizen/citname", kAnyMatch,
     {"Citizen Number", "", "", "", "", ""},
     "Answers with the name of the citizen with the given number (or %r)."},
    {N(ActionKind::kCitizenNumber), "Citizen/citnumber", kAnyMatch,
     {"Citizen Name", "", "", "", "", ""},
     "Answers with the number of the citizen with the given name (or %r)."},
    {N(ActionKind::kRandom), "Misc/random", kAnyMatch, {"Reply", "Response Set", "", "", "", ""},
     "Every %s of the reply is replaced by an item drawn at random from the comma-separated "
     "\"Response Set\"."},
    {N(ActionKind::kGoto), "Bot Control/goto", kAnyMatch, {"Reply", "Target", "", "", "", ""},
     "Says the reply and walks to the target avatar (or %r; \"me\" is the speaker), stopping "
     "one metre before it."},
    {N(ActionKind::kFollow), "Bot Control/follow", kAnyMatch, {"Reply", "Target", "", "", "", ""},
     "As goto, and the bot keeps following the avatar wherever it moves."},
    {N(ActionKind::kStopFollow), "Bot Control/stop_follow", kAnyMatch,
     {"Reply", "", "", "", "", ""}, "Says the reply and stops following."},
    {N(ActionKind::kHome), "Bot Control/home", kAnyMatch, {"Reply", "", "", "", "", ""},
     "Says the reply, stops following and returns to the login location."},
    {N(ActionKind::kAvatar), "Bot Control/avatar", kAnyMatch,
     {"Reply", "Avatar Number", "", "", "", ""},
     "Says the reply and changes the bot's avatar to the given number (or %r)."},
    {N(ActionKind::kRemoteEject), "Avatar Control/remote eject", corvane::kMatchBeginning,
     {"Reply", "", "", "", "", ""},
     "Ejects the avatar named after the phrase (%r) for the ejection length, without warnings "
     "and ignoring the protections."},
    {N(ActionKind::kListAvatars), "Obsolete/list avatars", kAnyMatch,
     {"Reply", "", "", "", "", ""},
     "Says the names of all present avatars in place of %s in the reply."},
    {N(ActionKind::kTeleport), "Bot Control/teleport", kAnyMatch,
     {"Reply", "Destination", "", "", "", ""},
     "Says the reply and moves the bot to the destination (or %r): a location, another world, "
     "or @name for an avatar or object."},
    {N(ActionKind::kNextMidi), "Misc/next midi", kAnyMatch, {"Reply", "", "", "", "", ""},
     "Says the reply and changes to the next midi at the next second."},
    {N(ActionKind::kCitizenAddress), "Citizen/citaddress", kAnyMatch,
     {"Citizen Name", "", "", "", "", ""},
     "Looks up the network address of the named avatar (or %r) and answers with its host name."},
    RIGHTS(ActionKind::kBotRights, "Rights/bot rights", "bot"),
    RIGHTS(ActionKind::kEminentDomainRights, "Rights/eminent domain rights", "eminent domain"),
    RIGHTS(ActionKind::kEnterRights, "Rights/enter rights", "enter"),
    RIGHTS(ActionKind::kBuildRights, "Rights/build rights", "build"),
    RIGHTS(ActionKind::kSpeakRights, "Rights/speak rights", "speak"),
    RIGHTS(ActionKind::kEjectRights, "Rights/eject rights", "eject"),
    RIGHTS(ActionKind::kPublicSpeakerRights, "Rights/public speaker rights", "public speaker"),
    RIGHTS(ActionKind::kSpecialObjectsRights, "Rights/special objects rights", "special objects"),
    {N(ActionKind::kSecureArea), "Avatar Control/secure area", kAnyMatch,
     {"Announcement", "Delay", "", "", "", ""},
     "Announces the text and turns the area security on after \"Delay\" seconds."},
    {N(ActionKind::kStopSecureArea), "Avatar Control/stop secure area", kAnyMatch,
     {"Reply", "", "", "", "", ""}, "Says the reply and turns the area security off."},
    {N(ActionKind::kChangeObject), "Objects/change object", kAnyMatch,
     {"Reply", "Object Name", "New Model", "Position Update", "New Description", "New Action"},
     "Says the reply and changes every object whose name matches \"Object Name\" (wildcards "
     "allowed): the non-empty model, description and action replace the old ones; the position "
     "is @name (moves there) or a location (added to each object's position)."},
    {N(ActionKind::kAddObject), "Objects/add object", kAnyMatch,
     {"Reply", "New Model", "New Position ", "New Description", "New Action", ""},
     "Says the reply and builds a new object with the model, description and action at the "
     "position (@name or a location)."},
    {N(ActionKind::kDeleteObject), "Objects/del object", kAnyMatch,
     {"Reply", "Object Name", "", "", "", ""},
     "Says the reply and deletes every object whose name matches \"Object Name\" (wildcards "
     "allowed)."},
    {N(ActionKind::kMoveAvatar), "Avatar Control/move avatar", kAnyMatch,
     {"Reply", "Avatar Name", "Destination", "Use Warp", "", ""},
     "Says the reply and teleports the named avatar to the destination (@name or a location); "
     "\"Use Warp\" yes or 1 makes it walk there."},
    {N(ActionKind::kWait), "Misc/wait", kAnyMatch, {"Duration", "", "", "", "", ""},
     "Pauses the sequence for the given number of seconds; the next step runs after it."},
    {N(ActionKind::kChangeWorldSettings), "Misc/change world settings", kAnyMatch,
     {"Reply", "Entry Name", "", "", "", ""},
     "Says the reply and applies the world settings entry of that name at once."},
    {N(ActionKind::kGesture), "Bot Control/gesture", kAnyMatch,
     {"Reply", "Gesture Number", "", "", "", ""},
     "Says the reply and shows the gesture (or %r) for three seconds."},
    {N(ActionKind::kMoveObject), "Objects/move object", kAnyMatch,
     {"Reply", "Object Name", "Action Template", "Positions", "Loops", ""},
     "Says the reply and moves the named object along the positions, \"Loops\" times (1 when "
     "empty). The template is the object's action with %s for the motion."},
    {N(ActionKind::kStopMoveObject), "Objects/stop move object", kAnyMatch,
     {"Reply", "Object Name", "", "", "", ""}, "Says the reply and stops the named object's move."},
    {N(ActionKind::kRemember), "Data/remember", kAnyMatch,
     {"Reply", "Data Name", "New Value", "Permanent", "", ""},
     "Remembers \"New Value\" under \"Data Name\" (a value starting with = is calculated); "
     "\"Permanent\" yes keeps it in the settings file. Then says the reply; %name shows a "
     "remembered value."},
    {N(ActionKind::kAnnounce), "Misc/announce", kAnyMatch,
     {"Recipient", "Message", "Color", "Bold", "Italics", ""},
     "Shows the message in the chat in colour (a name or #rrggbb), bold or italic when those "
     "fields say yes, to the recipient or, when empty, to everybody."},
};

#undef RIGHTS

// Indexed by match mode number, so the order must follow that numbering: mode 0 is "beginning",
// mode 5 is "pattern".
constexpr const char* kMatchNames[kMatchModeCount] = {"beginning", "complete", "all words",
                                                      "any word",  "substring", "pattern"};

}  // namespace

// The span views the static array, so it never dangles and needs no copy.
std::span<const CDictEventInfo> DictEvents() { return kEvents; }

// A linear scan over the event rows; the first row with the id wins.
const CDictEventInfo* FindDictEvent(int id) {
  for (const CDictEventInfo& e : kEvents) {
    if (e.id == id) return &e;
  }
  // An unknown event number gives null, so callers must check before reading the row.
  return nullptr;
}

// Same as DictEvents, over the action rows.
std::span<const CDictActionInfo> DictActions() { return kActions; }

// A linear scan over the action rows; the first row with the id wins, and an unknown id gives
// null.
const CDictActionInfo* FindDictAction(int id) {
  for (const CDictActionInfo& a : kActions) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

// Strips the group from the menu path: "Bot Control/stop_follow" gives "stop_follow", "Avatar
// Control/remote eject" gives "remote eject".
std::string DictActionName(int id) {
  const CDictActionInfo* action = FindDictAction(id);
  // An unknown action number is shown as "none" rather than an empty name.
  if (!action) return "none";
  std::string path = action->path;
  // find looks for the first slash only, so any later slash would stay in the returned name.
  std::size_t slash = path.find('/');
  // A path without a slash is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Out-of-range modes, negative or kMatchModeCount and above, give an empty string instead of null,
// so callers can print the result directly; mode 6 with six names gives "".
const char* MatchModeName(int mode) {
  return mode >= 0 && mode < kMatchModeCount ? kMatchNames[mode] : "";
}

// Only 1 and 2 have their own names; every other value, 0 and negatives included, is shown as
// "public".
const char* ProtectionText(int protection) {
  switch (protection) {
    case 1: return "ps only";
    case 2: return "owner";
    default: return "public";
  }
}

}  // namespace dictui
