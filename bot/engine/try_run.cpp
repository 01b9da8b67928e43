/*
 * Runs one made-up event through the robot offline: a line said or whispered, an arrival, or a
 * departure. The result is a line-by-line report of what the keeper and the dictionary would do.
 * TryEvent builds a CTry. Its Run sets up session 1 under the event's name and then hands the
 * event to Chat, Arrival or Departure. These call the keeper for real, using Mark and Verdict to
 * compare its counters before and after. They then find the dictionary entry and walk its chain
 * with Chain, and Step describes each step. Keeper counts and remember steps do change the robot's
 * state, while world actions are only described.
 */
#include "engine/try_run.h"

#include <algorithm>
#include <array>

#include "config/calculator.h"
#include "config/default_dictionary.h"
#include "config/dict_event.h"
#include "config/dict_list.h"
#include "engine/action_kind.h"
#include "engine/dictionary_match.h"
#include "engine/keeper.h"
#include "engine/location.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// The one session the tried avatar occupies; every roster and keeper call in this file uses it.
constexpr std::int32_t kSession = 1;

// Display data for one action number: its menu path and the editor labels of data1 to data6.
struct CActionInfo {
  ActionKind kind;
  const char* path;
  std::array<const char*, 6> fields;  // labels of data1 to data6; null: unused
};

// Every action with the labels its fields have in the entry editor.
constexpr CActionInfo kActions[] = {
    {ActionKind::kNone, "Misc/none", {}},
    {ActionKind::kReply, "Misc/reply", {"Reply"}},
    {ActionKind::kEject, "Avatar Control/eject", {"Warning", "Eject Message"}},
    {ActionKind::kPlayMidi, "Misc/playmidi", {"URL"}},
    {ActionKind::kDefine, "Misc/define", {"Prompt", "Reply"}},
    {ActionKind::kQuit, "Misc/quit", {"Reply"}},
    {ActionKind::kStatus, "Misc/status", {}},
    {ActionKind::kForget, "Misc/forget", {"Positive Reponse", "Negative Response"}},
    {ActionKind::kLog, "Misc/log", {"Reply", "Log Entry"}},
    {ActionKind::kSeen, "Misc/seen", {"Username"}},
    {ActionKind::kCitizenName, "Citizen/citname", {"Citizen Number"}},
    {ActionKind::kCitizenNumber, "Citizen/citnumber", {"Citizen Name"}},
    {ActionKind::kRandom, "Misc/random", {"Reply", "Response Set"}},
    {ActionKind::kGoto, "Bot Control/goto", {"Reply", "Target"}},
    {ActionKind::kFollow, "Bot Control/follow", {"Reply", "Target"}},
    {ActionKind::kStopFollow, "Bot Control/stop_follow", {"Reply"}},
    {ActionKind::kHome, "Bot Control/home", {"Reply"}},
    {ActionKind::kAvatar, "Bot Control/avatar", {"Reply", "Avatar Number"}},
    {ActionKind::kRemoteEject, "Avatar Control/remote eject", {"Reply"}},
    {ActionKind::kListAvatars, "Obsolete/list avatars", {"Reply"}},
    {ActionKind::kTeleport, "Bot Control/teleport", {"Reply", "Destination"}},
    {ActionKind::kWhisperReply, "whisper reply", {"Reply"}},
    {ActionKind::kNextMidi, "Misc/next midi", {"Reply"}},
    {ActionKind::kCitizenAddress, "Citizen/citaddress", {"Citizen Name"}},
    {ActionKind::kBotRights, "Rights/bot rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kEminentDomainRights, "Rights/eminent domain rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kEnterRights, "Rights/enter rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kBuildRights, "Rights/build rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kSpeakRights, "Rights/speak rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kEjectRights, "Rights/eject rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kPublicSpeakerRights, "Rights/public speaker rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kSpecialObjectsRights, "Rights/special objects rights", {"Ack Reply", "Result reply", "Busy reply"}},
    {ActionKind::kSecureArea, "Avatar Control/secure area", {"Announcement", "Delay"}},
    {ActionKind::kStopSecureArea, "Avatar Control/stop secure area", {"Reply"}},
    {ActionKind::kChangeObject, "Objects/change object", {"Reply", "Object Name", "New Model", "Position Update", "New Description", "New Action"}},
    {ActionKind::kAddObject, "Objects/add object", {"Reply", "New Model", "New Position ", "New Description", "New Action"}},
    {ActionKind::kDeleteObject, "Objects/del object", {"Reply", "Object Name"}},
    {ActionKind::kMoveAvatar, "Avatar Control/move avatar", {"Reply", "Avatar Name", "Destination", "Use Warp"}},
    {ActionKind::kWait, "Misc/wait", {"Duration"}},
    {ActionKind::kChangeWorldSettings, "Misc/change world settings", {"Reply", "Entry Name"}},
    {ActionKind::kGesture, "Bot Control/gesture", {"Reply", "Gesture Number"}},
    {ActionKind::kMoveObject, "Objects/move object", {"Reply", "Object Name", "Action Template", "Positions", "Loops"}},
    {ActionKind::kStopMoveObject, "Objects/stop move object", {"Reply", "Object Name"}},
    {ActionKind::kRemember, "Data/remember", {"Reply", "Data Name", "New Value", "Permanent"}},
    {ActionKind::kAnnounce, "Misc/announce", {"Recipient", "Message", "Color", "Bold", "Italics"}},
};

// A linear search of kActions. A number that is not listed gives null, which Chain prints as
// "action N" and Step reports as no known action.
const CActionInfo* Info(std::int32_t action) {
  for (const CActionInfo& a : kActions) {
    if (static_cast<std::int32_t>(a.kind) == action) return &a;
  }
  return nullptr;
}

// Indexes the names by event number, so the array must follow the order of the event constants up
// to kEventObjectSelect. Any number outside that range gives "unknown event".
const char* EventName(int event) {
  static constexpr const char* kNames[] = {"Phrase", "Avatarclick", "Midiclick", "Arrival",
                                           "Departure", "Object Click", "Next Midi", "Sequence",
                                           "VRT", "Timer", "Object Select"};
  return event >= 0 && event <= kEventObjectSelect ? kNames[event] : "unknown event";
}

// Indexes the names by match mode in the order of the mode constants up to kMatchPattern; any
// other number gives "unknown mode".
const char* MatchName(int match) {
  static constexpr const char* kNames[] = {"beginning", "complete", "all words",
                                           "any word", "substring", "pattern"};
  return match >= 0 && match <= kMatchPattern ? kNames[match] : "unknown mode";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// One try: the robot, the event, and the report being written.
class CTry {
 public:
  // The home location and bot name are read once here. Run then makes the home world the robot's
  // current world.
  CTry(CRobot& robot, const CTryEvent& event) : robot_(robot), event_(event) {
    ParseLocation(robot_.Ini().location.Get(), home_);
    botName_ = robot_.Ini().name.Get();
  }

  // Sets the robot up as if the avatar had just arrived in the home world, then describes the
  // event. The report is moved out of `out_`, which leaves it empty afterwards.
  std::vector<std::string> Run() {
    CIniData& ini = robot_.Ini();
    robot_.SetCurrentWorld(home_.world);
    // The session's entry is filled in as an arrived avatar's would be, so keeper and dictionary
    // lookups by session 1 find the tried name.
    CUserEntry& who = robot_.Roster().GetOrCreate(kSession);
    who.name = event_.name;
    who.present = 1;
    who.arrivalTime = who.lastActivity = robot_.Now();
    robot_.avatarName = event_.name;

    Out("settings: " + ini.FilePath());
    Out("bot:      " + botName_ + " in " + (home_.world.empty() ? "no world" : home_.world));
    switch (event_.kind) {
      case CTryEvent::Kind::kPhrase:
      case CTryEvent::Kind::kWhisper: Chat(); break;
      case CTryEvent::Kind::kArrival: Arrival(); break;
      case CTryEvent::Kind::kDeparture: Departure(); break;
    }
    return std::move(out_);
  }

 private:
  void Out(std::string line) { out_.push_back(std::move(line)); }

  // The robot's context, with `bot` replaced by the settings name read in the constructor.
  CExpandContext Context() const {
    CExpandContext c = robot_.Context();
    c.bot = botName_;
    return c;
  }
  std::string ExpandText(std::string_view text, std::string_view fallback = {},
                         bool lookUp = true) const {
    return Expand(text, Context(), fallback, lookUp);
  }

  // What the keeper has counted so far, to tell afterwards what it decided.
  struct CKeeperMark {
    std::vector<CKeeperRuleCounts> counts;
    std::int32_t ejections = 0;
    std::int32_t warnings = 0;  // of the avatar tried
  };
  // `counts` is indexed by rule number from 0 to kKeeperRuleCount - 1, the same order in which
  // Verdict walks the rules.
  CKeeperMark Mark() const {
    CKeeperMark mark;
    for (int r = 0; r < kKeeperRuleCount; ++r) {
      mark.counts.push_back(robot_.Keeper().Audit().Counts(static_cast<KeeperRule>(r)));
    }
    mark.ejections = robot_.Keeper().Ejections();
    const CUserEntry* u = robot_.Roster().FindSession(kSession);
    // Without a roster entry, the warnings count as 0.
    mark.warnings = u ? u->warnings : 0;
    return mark;
  }

  // What the keeper decided since `before`: "warn (caps): ...", "eject
  // (badname) for 60 s"; empty when nothing.
  std::string Verdict(const CKeeperMark& before) const {
    // The first rule in rule order whose counters moved decides the report, and a later rule that
    // also moved is not named. If no rule moved but the total of ejections did, an ejection
    // without a rule is reported.
    const CKeeperMark after = Mark();
    const CIniData& ini = robot_.Ini();
    const std::string seconds = std::to_string(EjectionSeconds(ini.ejectionLength.Get())) + " s";
    for (int r = 0; r < kKeeperRuleCount; ++r) {
      const char* rule = KeeperRuleName(static_cast<KeeperRule>(r));
      const CKeeperRuleCounts& a = after.counts[static_cast<std::size_t>(r)];
      const CKeeperRuleCounts& b = before.counts[static_cast<std::size_t>(r)];
      // A warning raises the avatar's count within what "numberwarn" allows.
      const bool warned = a.warned != b.warned ||
                          (a.dryRun != b.dryRun && after.warnings > before.warnings &&
                           after.warnings <= ini.numberWarn);
      const std::string dry = robot_.Keeper().DryRun() ? " (dry run: held back)" : "";
      if (warned) {
        return std::string("warn (") + rule + "): warning " + std::to_string(after.warnings) +
               " of " + std::to_string(ini.numberWarn.Get()) + ", whispered to " + event_.name + dry;
      }
      // Offline nothing carries an ejection out, so a tried one counts too.
      if (a.ejected != b.ejected || a.ejectFailed != b.ejectFailed || a.dryRun != b.dryRun) {
        return std::string("eject (") + rule + ") for " + seconds + dry;
      }
    }
    if (after.ejections != before.ejections) return "eject for " + seconds;
    return {};
  }

  // The keeper runs first and the dictionary after, so a line the keeper handles never reaches the
  // dictionary. Whispers carry mode 2 and phrases mode 0. No path in a try passes mode 1, so
  // entries kept for public speakers' broadcast always end at the protection check in Dictionary.
  void Chat() {
    CIniData& ini = robot_.Ini();
    const bool whisper = event_.kind == CTryEvent::Kind::kWhisper;
    const int chatType = whisper ? 2 : 0;
    Out("event:    " + std::string(whisper ? "whisper " : "phrase ") + Quoted(event_.line) +
        " from " + event_.name);
    // This is checked before the keeper, so an ignored bot is neither warned nor answered.
    if (robot_.IgnoredBot()) {
      Out("keeper:   nothing");
      Out("entry:    none: bots are ignored (\"ignorebots\")");
      return;
    }
    const CKeeperMark before = Mark();
    CChatLine chat{robot_.Roster().FindSession(kSession), event_.line, kSession, chatType};
    // The result of OnChat decides below whether the dictionary is consulted at all.
    bool handled = robot_.Keeper().OnChat(chat);
    std::string verdict = Verdict(before);
    Out("keeper:   " + (verdict.empty() ? std::string("nothing (no limit reached by this line)") : verdict));
    if (handled) {
      Out("entry:    none: the keeper dealt with the line, the dictionary does not see it");
      return;
    }
    if (whisper && !ini.respondToWhisper) {
      Out("entry:    none: whispers are not answered (\"respondtowhisper\" is off)");
      return;
    }
    // The line serves as both the text to match and the trigger. Since setParam is false, %r is
    // whatever FindEntry took from the match.
    Dictionary(kEventPhrase, event_.line, event_.line, chatType, false);
  }

  void Arrival() {
    CIniData& ini = robot_.Ini();
    Out("event:    arrival of " + event_.name);
    // The name check of an arrival: a listed name, and tourists when all
    // are to go. Both run, as on the bot.
    const CKeeperMark before = Mark();
    const CUserEntry* who = robot_.Roster().FindSession(kSession);
    const bool announce = !ini.noBadNamesAnnounce;
    if (ini.badNames.IsBadName(event_.name)) {
      robot_.Keeper().WarnOrEject(kSession, {}, {}, false, announce, KeeperRule::kBadName);
    }
    // With allTourists on and the avatar a tourist, both checks can act on one arrival, and
    // Verdict then reports the first rule in rule order.
    if (ini.allTourists && who && who->IsTourist()) {
      robot_.Keeper().WarnOrEject(kSession, {}, {}, false, announce, KeeperRule::kTourist);
    }
    std::string verdict = Verdict(before);
    Out("keeper:   " + (verdict.empty() ? std::string("nothing") : verdict));
    // The bot neither greets nor answers an avatar it ejects on arrival; a
    // dry run ejects nobody, so there both go ahead.
    if (verdict.rfind("eject", 0) == 0 && !robot_.Keeper().DryRun()) {
      Out("announce: none: the keeper ejected " + event_.name + " on arrival");
      Out("entry:    none: arrival entries do not run for an avatar ejected on arrival");
      return;
    }
    // UnannouncedBot ends the report before both the announcement and the arrival entries, whereas
    // IgnoredBot below skips only the entries.
    if (robot_.UnannouncedBot()) {
      Out("announce: none: bots are not announced (\"bots\" is off)");
      return;
    }
    // Arrival messages may be whispered because mayWhisper is true; departure messages never are.
    Announcement(ini.arrivalMsg.Get(), true);
    // setParam true makes %r the avatar's name, and "Avatar Entry" is the trigger passed on to
    // eject and log steps.
    if (!robot_.IgnoredBot()) Dictionary(kEventArrival, event_.name, "Avatar Entry", 0, true);
  }

  void Departure() {
    CIniData& ini = robot_.Ini();
    Out("event:    departure of " + event_.name);
    // Departures are never put to the keeper here.
    Out("keeper:   nothing");
    if (robot_.UnannouncedBot()) {
      Out("announce: none: bots are not announced (\"bots\" is off)");
      return;
    }
    Announcement(ini.departureMsg.Get(), false);
    if (!robot_.IgnoredBot()) Dictionary(kEventDeparture, event_.name, "Avatar Exit", 0, true);
  }

  void Announcement(std::string_view text, bool mayWhisper) {
    CIniData& ini = robot_.Ini();
    // Only leading blanks are trimmed, but that is enough to make a message of nothing but blanks
    // count as empty.
    text = TrimLeft(text);
    if (text.empty()) {
      Out("announce: none (the message is empty)");
      return;
    }
    // Reporting to the owners wins over whispering. An arrival is whispered only when whisperAnc
    // is on; otherwise the message is said.
    std::int32_t mode = ini.whisperToOwner ? kModeReport
                        : mayWhisper && ini.whisperAnc ? kModeWhisper
                                                       : kModeSay;
    Out("announce: " + Sending(mode, ExpandText(text)));
  }

  // How a finished text would go out in a reply mode.
  std::string Sending(std::int32_t mode, const std::string& text) const {
    if (text.empty()) return "nothing (the text is empty)";
    if (mode == kModeReport) {
      return "report to the owners (" + robot_.Ini().botOwner.Get() + "): " + Quoted(text);
    }
    bool whisper = mode == kModeWhisper || (mode == kModeWhisperIfSet && robot_.Ini().whisperReply);
    return whisper ? "whisper to " + event_.name + ": " + Quoted(text) : "say " + Quoted(text);
  }

  void Dictionary(int event, const std::string& text, const std::string& trigger, int modeIn,
                  bool setParam) {
    CIniData& ini = robot_.Ini();
    CExpandContext ctx = Context();
    // Entry phrases are expanded with the try's context before matching, so a phrase that holds
    // variables matches against their current values.
    CFindResult found = FindEntry(ini.dictList, event, text,
                                  [&](std::string_view phrase) { return Expand(phrase, ctx); });
    // Set before the chain runs, because Step's expansions and its forget and define descriptions
    // all read robot_.param.
    robot_.param = setParam ? text : found.param;
    if (!found.entry) {
      Out("entry:    none; the dictionary does not answer");
      return;
    }
    const CDictMember& e = *found.entry;
    std::string entry = "entry:    id " + std::to_string(e.id) + ", " + EventName(e.event) + " " +
                        Quoted(e.phrase);
    if (e.event == kEventPhrase) entry += " (" + std::string(MatchName(e.match)) + ")";
    if (e.readOnly) entry += ", built in";
    Out(entry);
    if (!robot_.param.empty()) Out("          %r = " + Quoted(robot_.param));
    // Protection 1 entries answer only broadcast lines (mode 1). Chat never passes mode 1, so a
    // phrase reaching such an entry always stops here.
    if (event == kEventPhrase && e.protection == 1 && modeIn != 1) {
      Out("          for public speakers' broadcast only: nothing happens");
      return;
    }
    Chain(e, trigger, modeIn);
  }

  // The first entry alone fixes the reply mode and the owner-only rule for the whole chain.
  // Followers come from FindFollower. `waited` adds up the wait steps so that later steps can show
  // how long after the line they would run.
  void Chain(const CDictMember& first, const std::string& trigger, std::int32_t modeIn) {
    CIniData& ini = robot_.Ini();
    // An entry with reportToOwner set sends every reply of the chain to the owners, including
    // replies from followers that do not have it set.
    const std::int32_t mode = first.reportToOwner ? kModeReport
                              : first.whisperReply ? kModeWhisperIfSet
                                                   : modeIn;
    const bool ownerOnly = first.protection == 2;
    std::vector<int> visited;
    const CDictMember* step = &first;
    int number = 0;
    int waited = 0;
    while (step) {
      if (ownerOnly && !robot_.IsOwner(event_.name)) {
        Out("  stops: the entry is for the bot owners only and " + event_.name + " is none");
        return;
      }
      // A chain that goes A, B, A prints steps 1 and 2, then stops on A's id.
      if (std::find(visited.begin(), visited.end(), step->id) != visited.end()) {
        Out("  stops: the chain comes back to id " + std::to_string(step->id));
        return;
      }
      visited.push_back(step->id);
      const CActionInfo* info = Info(step->action);
      std::string head = "  " + std::to_string(++number) + ". " +
                         (info ? info->path : "action " + std::to_string(step->action)) +
                         " (id " + std::to_string(step->id) + ")";
      if (waited > 0) head += ", " + std::to_string(waited) + " s after the line";
      Out(head);
      // When Step returns false, as for a protected eject or a quit, the chain ends without
      // looking for a follower.
      if (!Step(*step, info, trigger, mode, modeIn, waited)) return;
      step = ini.dictList.FindFollower(step->id);
    }
  }

  void Field(const char* label, const std::string& value) { Out("     " + std::string(label) + ": " + value); }

  // Describes one step; false when the chain ends with it.
  bool Step(const CDictMember& step, const CActionInfo* info, const std::string& trigger,
            std::int32_t mode, std::int32_t modeIn, int& waited) {
    CIniData& ini = robot_.Ini();
    auto data = [&](int n) -> const std::string& { return step.Data(n); };
    // A reply field of an action that does more: only when it says anything.
    auto reply = [&](int n) {
      std::string text = ExpandText(data(n));
      if (!text.empty()) Out("     " + Sending(mode, text));
    };
    switch (static_cast<ActionKind>(step.action)) {
      case ActionKind::kReply:
        // The owner reply marker is not expanded, because the real text needs a lookup in the
        // world.
        if (data(1) == dict::kOwnerReply) {
          Out("     " + Sending(mode, "the owner's citizen name and number (looked up in the world)"));
        } else {
          Out("     " + Sending(mode, ExpandText(data(1))));
        }
        return true;
      case ActionKind::kWhisperReply:
        // Always whispered, whatever the chain's mode.
        Out("     " + Sending(kModeWhisper, ExpandText(data(1))));
        return true;
      case ActionKind::kEject: {
        // A name starting with '[' is taken to be a bot. With protBots on for such a name, or
        // protPs on for a broadcast, the eject step stops the chain.
        const bool bot = !event_.name.empty() && event_.name.front() == '[';
        if ((bot && ini.protBots) || (modeIn == 1 && ini.protPs)) {
          Out("     nothing: the speaker is protected; the chain ends");
          return false;
        }
        // An empty Warning field falls back to ejectWarning, and a blank-only Eject Message falls
        // back to ejectMsg. These fallbacks are only shown; WarnOrEject receives the raw fields.
        std::string warning = data(1).empty() ? ini.ejectWarning.Get() : data(1);
        std::string message = std::string(TrimLeft(data(2)));
        if (message.empty()) message = ini.ejectMsg.Get();
        Field("Warning", Quoted(ExpandText(warning)));
        Field("Eject Message", Quoted(ExpandText(message)));
        const CKeeperMark before = Mark();
        // The keeper acts for real under rule kDictionary, and Verdict reads what it counted.
        robot_.Keeper().WarnOrEject(kSession, data(2), data(1), true, true, KeeperRule::kDictionary,
                                    trigger);
        std::string verdict = Verdict(before);
        Out("     keeper: " + (verdict.empty() ? std::string("nothing") : verdict));
        return true;
      }
      case ActionKind::kRemember: {
        std::string name = ExpandText(data(2), {}, false);
        std::string value;
        // A value starting with '=' is a calculation. It is expanded, its leading '=' is dropped,
        // and the rest goes to Calculate with the settings' calculator environment.
        if (!data(3).empty() && data(3).front() == '=') {
          std::string expression = ExpandText(data(3), "0");
          if (!expression.empty() && expression.front() == '=') expression.erase(0, 1);
          value = Calculate(expression, ParseCalcEnvList(ini.CalculatorEnvironment())).text;
        } else {
          value = ExpandText(data(3));
        }
        // A yes-like field after expansion: "yes" or "1" make the value permanent, while "no", "0"
        // or an empty field do not.
        bool permanent = IsYes(ExpandText(data(4)));
        // Later steps see the value; the settings are a copy.
        ini.rememberedData.Set(name, value, permanent ? 1 : 0);
        Out("     remember " + Quoted(name) + " = " + Quoted(value) +
            (permanent ? " (permanent)" : " (until the bot stops)"));
        reply(1);
        return true;
      }
      case ActionKind::kWait: {
        // Nothing actually waits. The seconds are only added to `waited`, which Chain prints for
        // later steps: waits of 5 and 10 put the next step at 15 s.
        int seconds = ParseLeadingInt(data(1));
        Out("     wait " + std::to_string(seconds) + " s; the steps below run after it");
        waited += seconds;
        return true;
      }
      case ActionKind::kRandom: {
        std::string set = ExpandText(data(2));
        Field("Response Set", Quoted(set));
        std::string answer = std::string(Trim(ExpandText(data(1))));
        // A blank answer template falls back to "Result: %s".
        if (answer.empty()) answer = "Result: %s";
        Out("     " + Sending(mode, answer) + ", each %s an item drawn from the set");
        return true;
      }
      case ActionKind::kForget:
        // The phrase named is %r as Dictionary set it; nothing is removed.
        Out("     would remove the phrase " + Quoted(robot_.param) +
            " from the dictionary and answer in the world");
        return true;
      case ActionKind::kDefine:
        reply(1);
        Out("     " + event_.name + "'s next line would become the answer to " + Quoted(robot_.param));
        return true;
      case ActionKind::kQuit:
        reply(1);
        Out("     then the program would end");
        // Quit ends the chain: its reply is described and no follower is looked up.
        return false;
      case ActionKind::kStatus:
        Out("     " + Sending(mode, "the status reply (time in operation, ejections, last error)"));
        return true;
      case ActionKind::kLog:
        // An empty Log Entry field gives the name and trigger unexpanded, for example "Ann:hello"
        // for a phrase "hello" from Ann.
        Out("     would write to corvane.log: " +
            Quoted(data(2).empty() ? event_.name + ":" + trigger : ExpandText(data(2))));
        reply(1);
        return true;
      case ActionKind::kNone: Out("     nothing"); return true;
      // Every other action number leaves the switch for the generic description below.
      default: break;
    }
    // Reached only for numbers that kActions does not list; the chain still goes on.
    if (!info) {
      Out("     nothing: no action has this number");
      return true;
    }
    // Everything else acts in the world: its fields as they would be sent.
    for (int n = 1; n <= 6; ++n) {
      const char* label = info->fields[static_cast<std::size_t>(n - 1)];
      if (!label || data(n).empty()) continue;
      std::string_view name = Trim(label);
      if (name == "Reply" || name == "Announcement") {
        reply(n);  // sent before the action's work
        continue;
      }
      Field(std::string(name).c_str(), Quoted(ExpandText(data(n))));
    }
    Out("     would be sent to the world (not sent: offline)");
    return true;
  }

  CRobot& robot_;
  // Held by reference, so the event must outlive the CTry; TryEvent ensures this by using the CTry
  // within one expression.
  const CTryEvent& event_;
  CLocation home_;
  std::string botName_;
  std::vector<std::string> out_;
};

}  // namespace

// Matches names without regard to case; when it returns false, `kind` is left unchanged.
bool ParseTryKind(const std::string& text, CTryEvent::Kind& kind) {
  if (EqualsNoCase(text, "phrase")) kind = CTryEvent::Kind::kPhrase;
  else if (EqualsNoCase(text, "whisper")) kind = CTryEvent::Kind::kWhisper;
  else if (EqualsNoCase(text, "arrival")) kind = CTryEvent::Kind::kArrival;
  else if (EqualsNoCase(text, "departure")) kind = CTryEvent::Kind::kDeparture;
  else return false;
  return true;
}

// Builds a fresh CTry for each call and returns its report as the lines to print.
std::vector<std::string> TryEvent(CRobot& robot, const CTryEvent& event) {
  return CTry(robot, event).Run();
}

}  // namespace corvane
