// CRobot: the bot engine. One object lives as long as the program; it owns
// the settings, the roster and the pending sequence steps, talks to the
// library through lv.h and to the program around it through CRobotHost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_data.h"
#include "engine/host.h"
#include "engine/location.h"
#include "engine/placeholders.h"
#include "engine/user_list.h"
#include "engine/wait_list.h"
#include "lv.h"

struct CDictMember;

namespace corvane {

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
  CUserList& Roster() { return roster_; }
  CWaitList& Waits() { return waits_; }

  // Connects, logs in and enters the home world; true on a successful login.
  bool Start();
  void Stop();
  // Enters the world and position of the "location" setting.
  void EnterHome();
  // The one-second work.
  void Tick();

  // printf-like error log line ("%s" and "%d" take the values in turn).
  void LogError(std::string_view format, const std::vector<std::string>& values = {});

  bool Running() const { return running_; }
  lv_handle Instance() const { return instance_; }
  const std::string& LastErrorLine() const { return lastErrorLine_; }
  const std::string& BotName() const { return botName_; }
  const std::string& CurrentWorld() const { return world_; }
  const CLocation& Position() const { return position_; }
  bool Following() const { return following_; }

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
  // Sends a finished text: report, whisper or say by the mode.
  void Say(std::int32_t session, std::int32_t mode, const std::string& text);
  // Arrival and departure texts that are said aloud.
  void AnnounceAloud(std::string_view text);
  // Whispers a finished text to every present bot owner.
  void ReportToOwners(const std::string& text);

  // The expansion context of this moment.
  CExpandContext Context() const;
  std::string ExpandText(std::string_view text, std::string_view fallback = {},
                         bool lookUp = true) const;

  // Handlers of the library's events, called for this engine's instance.
  void OnAvatarAdd();
  void OnAvatarChange();
  void OnAvatarDelete();
  void OnChat();
  void OnAvatarClick();
  void OnObjectClick();
  void OnObjectSelect();
  void OnUniverseAttributes();
  void OnWorldAttributes();
  void OnWorldDisconnect();
  void OnObjectResult(int reason);

  // Set while an event is handled, and restored by resumed steps.
  std::string avatarName;  // %a
  std::string param;       // %r

 private:
  // Makes this engine's instance the library's current one; false if none.
  bool Select();
  void ResetState();
  void StartTimerEvents();
  void CheckTimerEvents();
  void CheckVrtEvents();
  void HandToDictionary(int event, std::string_view text, const std::string& trigger,
                        std::int32_t session, std::int32_t chatMode, bool setParam,
                        std::string_view paramText, int chatType = -1);
  void Announce(std::string_view text, std::int32_t session, bool mayWhisper);
  void Face(std::int32_t ax, std::int32_t az);
  bool IsOwner(std::string_view name) const;
  bool IgnoredBot() const;
  // Everybody in sight is gone (stop, world change, lost world).
  void ForgetPresent();

  // Keeper checks of other parts of the engine; nothing to do yet.
  bool KeeperChatChecks(CUserEntry& speaker, const std::string& line) { return false; }

  // Actions. Each returns false when the whole execution must stop.
  bool PerformAction(const CDictMember& step, const std::string& trigger, std::int32_t session,
                     std::int32_t mode, std::int32_t modeIn);
  void ActionReply(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionDefine(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void CompleteDefinition(const std::string& line);
  bool ActionForget(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionLog(const CDictMember& step, const std::string& trigger, std::int32_t session,
                 std::int32_t mode);
  void ActionSeen(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionRandom(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionWait(const CDictMember& step, const std::string& trigger, std::int32_t session,
                  std::int32_t mode);
  void ActionAnnounce(const CDictMember& step);
  void ActionRemember(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionListAvatars(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void ActionStatus(std::int32_t session, std::int32_t mode);
  void ActionGoto(const CDictMember& step, std::int32_t session, std::int32_t mode, bool follow);
  void ActionStateNumber(const CDictMember& step, std::int32_t session, std::int32_t mode,
                         bool gesture);
  void ActionTeleport(const CDictMember& step, std::int32_t session, std::int32_t mode);
  void MoveNextTo(const CUserEntry& avatar);
  // "@name": a present avatar's or the bot's own position.
  bool PositionFromName(std::string_view text, CLocation& location);
  // Sets LV_MY_* (and enters a world when it differs); 0 or the failing
  // reason, with `enterFailed` telling which step failed.
  int MoveBot(const CLocation& target, bool& enterFailed);
  void ResumeDue();

  std::string directory_;
  CRobotHost& host_;  // before the settings: their load may report errors
  CIniData ini_;
  CUserList roster_;
  CWaitList waits_;
  Clock clock_;

  lv_handle instance_ = nullptr;
  bool running_ = false;
  std::int64_t startTime_ = 0;
  std::int64_t scheduleStart_ = 0;
  std::string botName_;
  std::string world_;
  CLocation position_;
  std::int32_t avatarType_ = 0;
  std::int32_t idleCountdown_ = 0;
  std::int32_t tick31_ = 0;
  std::int32_t gestureCountdown_ = 0;
  std::int32_t secureDelay_ = 0;
  std::int32_t ejections_ = 0;
  std::int32_t midiState_ = 0;
  std::int32_t midiCountdown_ = 0;
  std::string currentMidi_;
  std::int32_t rightsPending_ = 0;
  bool reconnectMark_ = false;
  std::int64_t vrtOffset_ = 0;
  std::string lastErrorLine_;

  bool definePending_ = false;
  std::int32_t defineSession_ = 0;
  std::string definePhrase_;
  std::string defineSuccess_;
  std::int32_t defineMode_ = 0;

  bool following_ = false;
  std::int32_t followSession_ = 0;
};

}  // namespace corvane
