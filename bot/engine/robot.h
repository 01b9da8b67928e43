// CRobot: the bot engine's coordinator. One object lives as long as the
// program; it owns the settings, the roster, the pending sequence steps and
// the library instance, and hands every event and tick to its components
// (component.h) in a fixed order. It talks to the library through lv.h and
// to the program around it through CRobotHost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/ini_data.h"
#include "engine/chat_out.h"
#include "engine/component.h"
#include "engine/engine_inbox.h"
#include "engine/host.h"
#include "engine/location.h"
#include "engine/placeholders.h"
#include "engine/user_list.h"
#include "engine/wait_list.h"
#include "engine/world_attributes.h"
#include "lv.h"

struct CDictMember;

namespace corvane {

class CBotMotion;
class CEngineStats;
class CKeeper;
class CKeeperNames;
class CRaidGuard;
class CSecureArea;
class CRightsLookup;
class CObjectCache;
class CMidiRotation;
class CWorldSchedule;

// Reply modes carried with every execution.
enum ReplyMode : int {
  kModeSay = 0,
  kModeWhisperIfSet = 2,
  kModeWhisper = -1,
  kModeReport = 128,
};

class CRobot {
 public:
  // Loads the settings of `directory` (empty: the current directory),
  // initialises the library and registers the event handlers. Only one
  // CRobot may exist at a time.
  CRobot(std::string directory, CRobotHost& host);
  ~CRobot();
  CRobot(const CRobot&) = delete;
  CRobot& operator=(const CRobot&) = delete;

  CIniData& Ini() { return ini_; }
  const CIniData& Ini() const { return ini_; }
  CUserList& Roster() { return roster_; }
  const CUserList& Roster() const { return roster_; }
  CWaitList& Waits() { return waits_; }
  // The world's settings as last read.
  const CWorldAttributes& WorldAttributes() const { return worldAttributes_; }
  CRobotHost& Host() { return host_; }
  const std::string& Directory() const { return directory_; }

  // Connects, logs in and enters the home world; true on a successful login.
  bool Start();
  void Stop();
  // Enters the world and position of the "location" setting.
  void EnterHome();
  // The one-second work.
  void Tick();
  // After the ejection settings changed: the keeper's checks on everybody
  // present (names, idle, citizen numbers, then the secure area afresh).
  void RunEjectionChecks();
  // After the Midi page applied its settings while the bot runs: stops the
  // rotation when it is now off, or changes the music at once when the
  // recognition changed or the rotation was off before.
  void MidiSettingsApplied(bool recognitionChanged, bool wasActive);
  // Where other threads post work for the engine; it runs in RunPosted(),
  // which the runner calls between pumps (and every tick calls too).
  const std::shared_ptr<CEngineInbox>& Inbox() const { return inbox_; }
  // Runs the posted work, then sends what waits for the chat rate limit
  // and the latest facing.
  void RunPosted();
  // The components' names in the order each tick runs them.
  std::vector<std::string> TickOrder() const;

  // printf-like error log line ("%s" and "%d" take the values in turn).
  void LogError(std::string_view format, const std::vector<std::string>& values = {});
  // An information line in the error log: time-stamped like an error, but
  // never shown in a message window and never the status reply's last error.
  void LogInfo(std::string_view format, const std::vector<std::string>& values = {});

  bool Running() const { return running_; }
  lv_handle Instance() const { return instance_; }
  // Makes this engine's instance the library's current one; false if none.
  bool Select();
  const std::string& LastErrorLine() const { return lastErrorLine_; }
  // What the owner must look at in the settings (a refused reload), empty
  // when nothing; shown with the status.
  const std::string& SettingsNote() const { return settingsNote_; }
  void SetSettingsNote(std::string note) { settingsNote_ = std::move(note); }
  const std::string& BotName() const { return botName_; }
  const std::string& CurrentWorld() const { return world_; }
  const CLocation& Position() const { return position_; }
  std::int64_t StartTime() const { return startTime_; }
  bool Following() const;
  // The warn-or-eject step through which every keeper decision goes.
  CKeeper& Keeper() { return *keeper_; }
  const CKeeper& Keeper() const { return *keeper_; }
  // Lines heard, replies, reconnections and reply times.
  const CEngineStats& Stats() const { return *stats_; }
  // A rights lookup holds the tick's lookup step.
  bool RightsLookupPending() const;
  // The world's objects around the bot (or in the whole world).
  CObjectCache& ObjectCache() { return *objects_; }
  const CWorldSchedule& Schedule() const { return *schedule_; }
  // Applies the world settings entry due now, if it is not the one applied
  // last (after the owner changed the schedule).
  void CheckWorldSchedule();

  // Where the bot is, as the engine last set it.
  void SetPosition(const CLocation& position) { position_ = position; }
  void SetCurrentWorld(std::string world) { world_ = std::move(world); }
  void SetAvatarType(std::int32_t type) { avatarType_ = type; }
  // Sets LV_MY_* (and enters a world when it differs); 0 or the failing
  // reason, with `enterFailed` telling which step failed.
  int MoveBot(const CLocation& target, bool& enterFailed);
  // The bot now stands where Position() says, in a world it has just
  // entered or in the same one: the components follow.
  void BotMoved(bool enteredWorld);

  // Seconds since 1970; replaceable for tests.
  using Clock = std::function<std::int64_t()>;
  void SetClock(Clock clock);
  std::int64_t Now() const;
  // The current VRT in seconds since 1970 (only hour and minute matter).
  std::int64_t VrtNow() const;

  // Runs an entry and the steps that follow it.
  void Execute(const std::string& trigger, CDictMember* entry, std::int32_t session,
               std::int32_t mode);
  // Expands the text and sends it in the mode; an empty result sends nothing.
  void Reply(std::int32_t session, std::int32_t mode, std::string_view text);
  // As Reply, with the template's "%s"/"%d" filled with the values.
  void ReplyFormatted(std::int32_t session, std::int32_t mode, std::string_view format,
                      const std::vector<std::string>& values);
  // Sends a finished text: report, whisper or say by the mode, as a line of
  // the current chat kind.
  void Say(std::int32_t session, std::int32_t mode, const std::string& text);
  // As Say, as a line of `kind`. `done` (for a whisper or a said line) is
  // told whether the library took the line; with no instance nothing can go
  // out and nobody is in sight, and it is told true so that the keeper's
  // rules work the same without a world. `reportFailure` false keeps a
  // refused line out of the error log.
  void SayAs(ChatKind kind, std::int32_t session, std::int32_t mode, const std::string& text,
             std::function<void(bool sent)> done = {}, bool reportFailure = true);
  // Arrival and departure texts that are said aloud; `about` is the
  // arriving avatar (its greeting is dropped if it leaves before the rate
  // limit lets the greeting out).
  void AnnounceAloud(std::string_view text, std::int32_t about = 0);
  // The kind of the lines Say sends now: replies while the engine answers
  // what somebody said, whispered or did, announcements otherwise (the bot
  // speaking of its own accord). Set for a while with CChatKindScope.
  ChatKind CurrentChatKind() const { return chatKind_; }
  ChatKind SetChatKind(ChatKind kind) { return std::exchange(chatKind_, kind); }
  // What waits for the chat rate limit.
  const CChatOut& ChatOut() const { return chatOut_; }
  // Whispers a finished text to every present bot owner (except the one
  // of `exceptSession`, when given).
  void ReportToOwners(const std::string& text, std::int32_t exceptSession = 0);
  // Finds the entry for an event and runs it; `paramText` becomes %r when
  // `setParam`, otherwise the match's rest of line does.
  void HandToDictionary(int event, std::string_view text, const std::string& trigger,
                        std::int32_t session, std::int32_t chatMode, bool setParam,
                        std::string_view paramText, int chatType = -1);

  // The expansion context of this moment.
  CExpandContext Context() const;
  std::string ExpandText(std::string_view text, std::string_view fallback = {},
                         bool lookUp = true) const;
  // The status reply's values, from the engine and its components.
  StatusValues Status() const;

  bool IsOwner(std::string_view name) const;
  // The current avatar is a bot and "ignorebots" is set.
  bool IgnoredBot() const;
  // The current avatar is a bot and "bots" (announce bots) is not set: its
  // coming and going is neither announced nor handed to the dictionary.
  bool UnannouncedBot() const;
  // Everybody in sight is gone (stop, world change, lost world).
  void ForgetPresent();
  // Greets the present avatar of `session` and runs its arrival entries,
  // with %a its name for the while.
  void Welcome(std::int32_t session);

  // Handlers of the library's events, called for this engine's instance.
  void OnAvatarAdd();
  void OnAvatarChange();
  void OnAvatarDelete();
  void OnChat();
  void OnAvatarClick();
  void OnObjectClick();
  void OnObjectSelect();
  void OnUniverseAttributes();
  void OnUniverseDisconnect();
  void OnWorldAttributes();
  void OnWorldDisconnect();
  void OnObjectResult(int reason);
  void OnAddress(int reason);

  // Set while an event is handled, and restored by resumed steps.
  std::string avatarName;  // %a
  std::string param;       // %r

 private:
  void ResetState();
  // True (after stopping) when the host asked to stop during a start.
  bool StartAbandoned();

  std::string directory_;
  CRobotHost& host_;
  // The settings' load and final save may log errors: everything the error
  // path touches is declared before the settings, so it outlives them.
  std::string lastErrorLine_;
  std::string settingsNote_;
  CIniData ini_;
  CUserList roster_;
  CWaitList waits_;
  CWorldAttributes worldAttributes_;
  Clock clock_;

  lv_handle instance_ = nullptr;
  bool running_ = false;
  std::int64_t startTime_ = 0;
  std::string botName_;
  std::string world_;
  CLocation position_;
  std::int32_t avatarType_ = 0;
  std::int32_t tick31_ = 0;
  std::int64_t vrtOffset_ = 0;

  CChatOut chatOut_;
  ChatKind chatKind_ = ChatKind::kAnnouncement;

  std::shared_ptr<CEngineInbox> inbox_ = std::make_shared<CEngineInbox>();
  // In event order; they fill the action table. The tick runs some of
  // them in an order of its own.
  std::vector<std::unique_ptr<CEngineComponent>> components_;
  CActionTable actions_;
  std::vector<CEngineComponent*> tickOrder_;
  CBotMotion* motion_ = nullptr;
  CEngineStats* stats_ = nullptr;
  CKeeper* keeper_ = nullptr;
  CKeeperNames* names_ = nullptr;
  CSecureArea* secure_ = nullptr;
  CRaidGuard* raid_ = nullptr;
  CRightsLookup* rights_ = nullptr;
  CObjectCache* objects_ = nullptr;
  CMidiRotation* midi_ = nullptr;
  CWorldSchedule* schedule_ = nullptr;
};

// Lines said meanwhile are of `kind`; the kind before comes back after.
class CChatKindScope {
 public:
  CChatKindScope(CRobot& robot, ChatKind kind) : robot_(robot), saved_(robot.SetChatKind(kind)) {}
  ~CChatKindScope() { robot_.SetChatKind(saved_); }
  CChatKindScope(const CChatKindScope&) = delete;
  CChatKindScope& operator=(const CChatKindScope&) = delete;

 private:
  CRobot& robot_;
  ChatKind saved_;
};

// Sets %a for the duration of one step and puts the old name back (a
// warning or a late answer speaks of somebody else than the event did).
class CCurrentAvatar {
 public:
  CCurrentAvatar(CRobot& robot, std::string name)
      : robot_(robot), saved_(std::exchange(robot.avatarName, std::move(name))) {}
  ~CCurrentAvatar() { robot_.avatarName = std::move(saved_); }
  CCurrentAvatar(const CCurrentAvatar&) = delete;
  CCurrentAvatar& operator=(const CCurrentAvatar&) = delete;

 private:
  CRobot& robot_;
  std::string saved_;
};

}  // namespace corvane
