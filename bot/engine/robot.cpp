#include "engine/robot.h"

#include <chrono>
#include <ctime>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/dictionary_match.h"
#include "engine/text.h"

namespace corvane {

namespace {

constexpr const char* kApplication = "R. Corvane Build 49";

// The library calls plain functions; they forward to the one engine, and
// only for its own instance (a program may run other instances too).
CRobot* g_robot = nullptr;

CRobot* Target() {
  if (!g_robot || !g_robot->Instance() || lv_instance() != g_robot->Instance()) return nullptr;
  return g_robot;
}

void OnAvatarAddEvent() { if (CRobot* r = Target()) r->OnAvatarAdd(); }
void OnAvatarChangeEvent() { if (CRobot* r = Target()) r->OnAvatarChange(); }
void OnAvatarDeleteEvent() { if (CRobot* r = Target()) r->OnAvatarDelete(); }
void OnChatEvent() { if (CRobot* r = Target()) r->OnChat(); }
void OnAvatarClickEvent() { if (CRobot* r = Target()) r->OnAvatarClick(); }
void OnObjectClickEvent() { if (CRobot* r = Target()) r->OnObjectClick(); }
void OnObjectSelectEvent() { if (CRobot* r = Target()) r->OnObjectSelect(); }
void OnUniverseAttributesEvent() { if (CRobot* r = Target()) r->OnUniverseAttributes(); }
void OnWorldAttributesEvent() { if (CRobot* r = Target()) r->OnWorldAttributes(); }
void OnWorldDisconnectEvent() { if (CRobot* r = Target()) r->OnWorldDisconnect(); }
void OnObjectResultCallback(int reason) { if (CRobot* r = Target()) r->OnObjectResult(reason); }

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string TimeStamp(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

}  // namespace

CRobot::CRobot(std::string directory, CRobotHost& host)
    : directory_(std::move(directory)),
      host_(host),
      ini_(directory_, [this](const std::string& message) { LogError("%s", {message}); }) {
  lv_init(kLibraryBuild);
  // Texts stay UTF-8 end to end.
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  ResetState();
  g_robot = this;
  lv_event_set(LV_EVENT_AVATAR_ADD, OnAvatarAddEvent);
  lv_event_set(LV_EVENT_AVATAR_CHANGE, OnAvatarChangeEvent);
  lv_event_set(LV_EVENT_AVATAR_DELETE, OnAvatarDeleteEvent);
  lv_event_set(LV_EVENT_CHAT, OnChatEvent);
  lv_event_set(LV_EVENT_AVATAR_CLICK, OnAvatarClickEvent);
  lv_event_set(LV_EVENT_OBJECT_CLICK, OnObjectClickEvent);
  lv_event_set(LV_EVENT_OBJECT_SELECT, OnObjectSelectEvent);
  lv_event_set(LV_EVENT_UNIVERSE_ATTRIBUTES, OnUniverseAttributesEvent);
  lv_event_set(LV_EVENT_WORLD_ATTRIBUTES, OnWorldAttributesEvent);
  lv_event_set(LV_EVENT_WORLD_DISCONNECT, OnWorldDisconnectEvent);
  lv_callback_set(LV_CALLBACK_OBJECT_RESULT, OnObjectResultCallback);
}

CRobot::~CRobot() {
  if (Select()) lv_exit();
  lv_term();
  if (g_robot == this) g_robot = nullptr;
}

void CRobot::SetClock(Clock clock) { clock_ = std::move(clock); }

std::int64_t CRobot::Now() const { return clock_ ? clock_() : SystemSeconds(); }

std::int64_t CRobot::VrtNow() const { return Now() - 7200 - vrtOffset_; }

bool CRobot::Select() {
  if (!instance_) return false;
  if (lv_instance() == instance_) return true;
  return lv_instance_set(instance_) == 0;
}

void CRobot::ResetState() {
  position_ = CLocation{};
  avatarType_ = 0;
  rightsPending_ = 0;
  running_ = false;
  midiCountdown_ = 0;
  definePending_ = false;
  defineSession_ = 0;
  ejections_ = 0;
  following_ = false;
  followSession_ = 0;
  midiState_ = 0;
  gestureCountdown_ = 0;
}

void CRobot::LogError(std::string_view format, const std::vector<std::string>& values) {
  std::string line = TimeStamp("%c: ") + FormatText(format, values) + "\r\n";
  lastErrorLine_ = line;
  host_.ErrorLine(line);
  if (ini_.showMsgBox) host_.ErrorMessageBox(line);
}

void CRobot::ForgetPresent() {
  roster_.ClearPresent(ini_.rememberNames != 0, Now());
  following_ = false;
  followSession_ = 0;
  if (definePending_) definePending_ = false;
}

bool CRobot::Start() {
  if (running_ || instance_) Stop();
  host_.ClearErrorLog();
  ResetState();

  std::string universe(Trim(ini_.universe.Get()));
  std::string host;
  int port = 0;
  std::size_t colon = universe.find(':');
  if (colon == std::string::npos) {
    host = universe;
  } else {
    host = universe.substr(0, colon);
    port = ParseLeadingInt(std::string_view(universe).substr(colon + 1));
  }
  lv_handle instance = nullptr;
  int rc = lv_create(host.empty() ? nullptr : host.c_str(), port, &instance);
  if (rc != 0) {
    LogError("Unable to create bot instance (reason: %s)", {ReasonText(rc)});
    return false;
  }
  instance_ = instance;
  lv_string_set(LV_LOGIN_NAME, ini_.name.Get().c_str());
  lv_int_set(LV_LOGIN_OWNER, ini_.loginId);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, ini_.LoginPrivilegePassword().c_str());
  lv_string_set(LV_LOGIN_APPLICATION, kApplication);
  rc = lv_login();
  if (rc != 0) {
    LogError("Unable to login (reason: %s)", {ReasonText(rc)});
    // A failed login leaves no connection behind, so a retry or the
    // autostart does not pile up universe connections.
    if (Select()) lv_destroy();
    instance_ = nullptr;
    return false;
  }

  // The name is known before entering, so that arrivals seen during the
  // entry already match phrases with %b.
  botName_ = ini_.name.Get();
  EnterHome();
  running_ = true;
  startTime_ = scheduleStart_ = Now();
  host_.RunningStateChanged(true);
  StartTimerEvents();
  return true;
}

void CRobot::Stop() {
  if (Select()) lv_destroy();
  instance_ = nullptr;
  running_ = false;
  ejections_ = 0;
  definePending_ = false;
  world_.clear();
  ForgetPresent();
  host_.MidiStatusText("");
  host_.RunningStateChanged(false);
  waits_.Clear();
  ini_.rememberedData.RemoveTemporary();
}

int CRobot::MoveBot(const CLocation& target, bool& enterFailed) {
  enterFailed = false;
  lv_int_set(LV_MY_X, target.x);
  lv_int_set(LV_MY_Y, target.y);
  lv_int_set(LV_MY_Z, target.z);
  lv_int_set(LV_MY_YAW, target.yaw);
  lv_int_set(LV_MY_GESTURE, 0);
  if (!EqualsNoCase(target.world, world_)) {
    lv_int_set(LV_ENTER_GLOBAL, ini_.globalMode ? 1 : 0);
    // Whoever was in sight belongs to the world being left.
    ForgetPresent();
    int rc = lv_enter(target.world.c_str());
    if (rc != 0) {
      enterFailed = true;
      return rc;
    }
  }
  return lv_state_change();
}

void CRobot::EnterHome() {
  CLocation home;
  ParseLocation(ini_.location.Get(), home);
  if (home.world.empty()) {
    LogError("Please enter a world name.");
    return;
  }
  if (!Select()) return;
  lv_int_set(LV_MY_TYPE, ini_.avatar);
  bool enterFailed = false;
  int rc = MoveBot(home, enterFailed);
  if (rc != 0) {
    if (enterFailed) {
      LogError("Unable to enter world (reason: %s)", {ReasonText(rc)});
    } else {
      LogError("Unable to teleport into position (reason: %s)", {ReasonText(rc)});
    }
    return;
  }
  world_ = home.world;
  position_ = home;
  avatarType_ = ini_.avatar;
}

void CRobot::Tick() {
  Select();
  // 1. Gesture reset.
  if (gestureCountdown_ > 0) {
    if (--gestureCountdown_ == 0 && instance_) {
      lv_int_set(LV_MY_GESTURE, 0);
      lv_state_change();
    }
  }
  // 2. Midi countdown: the midi rotation is not part of this engine yet.
  // 3. Wait list.
  ResumeDue();
  std::string status;
  if (waits_.Count() > 0) status = std::to_string(waits_.Count()) + " waiting entries.";
  // 4. The object mover is not part of this engine yet.
  // 5. Status line.
  host_.StatusText(status);
  // 6. Idle check countdown (the check itself belongs to the keeper controls).
  if (--idleCountdown_ < 0) idleCountdown_ = 60;
  // 7. Every 31 ticks while running: world settings schedule and VRT events.
  if (running_) {
    if (++tick31_ > 30) {
      tick31_ = 0;
      CheckVrtEvents();
    }
  }
  // 8. Timer events.
  if (running_) CheckTimerEvents();
  // 9, 10: citizen numbers and the secure area belong to the keeper controls.
}

void CRobot::ResumeDue() {
  std::optional<CWaitEntry> due = waits_.Tick();
  if (!due) return;
  CDictMember* follower = ini_.dictList.FindFollower(due->entryId);
  if (!follower) return;
  avatarName = due->speaker;
  param = due->parameter;
  Execute(due->trigger, follower, due->session, due->mode);
}

void CRobot::StartTimerEvents() {
  for (CDictMember& e : ini_.dictList.List()) {
    if (e.event == kEventTimer) e.run.timerCountdown = -1;
  }
}

void CRobot::CheckTimerEvents() {
  // Running an entry may change the dictionary, so the due ones are
  // collected first and looked up again by id.
  std::vector<int> due;
  for (CDictMember& e : ini_.dictList.List()) {
    if (e.event != kEventTimer) continue;
    if (e.run.timerCountdown == -1) {
      int seconds = ParseLeadingInt(e.phrase);
      if (seconds != 0) e.run.timerCountdown = seconds;
    } else if (--e.run.timerCountdown == 0) {
      due.push_back(e.id);
    }
  }
  for (int id : due) {
    if (CDictMember* e = ini_.dictList.FindById(id)) Execute("<Timer>", e, 0, 0);
  }
}

void CRobot::CheckVrtEvents() {
  std::time_t vrt = static_cast<std::time_t>(VrtNow());
  std::tm tm{};
  gmtime_r(&vrt, &tm);
  std::vector<int> due;
  for (CDictMember& e : ini_.dictList.List()) {
    if (e.event != kEventVrt) continue;
    std::string_view phrase = e.phrase;
    std::size_t colon = phrase.find(':');
    bool now = colon != std::string_view::npos &&
               ParseLeadingInt(phrase.substr(0, colon)) == tm.tm_hour &&
               ParseLeadingInt(phrase.substr(colon + 1)) == tm.tm_min;
    if (now) {
      if (!e.run.vrtFired) due.push_back(e.id);
      e.run.vrtFired = 1;
    } else {
      e.run.vrtFired = 0;
    }
  }
  for (int id : due) {
    if (CDictMember* e = ini_.dictList.FindById(id)) Execute("<VRT>", e, 0, 0);
  }
}

CExpandContext CRobot::Context() const {
  CExpandContext c;
  c.avatar = avatarName;
  c.bot = botName_;
  c.world = world_;
  c.param = param;
  c.midi = currentMidi_;
  c.roster = &roster_;
  c.data = &ini_.rememberedData;
  c.vrtSeconds = VrtNow();
  return c;
}

std::string CRobot::ExpandText(std::string_view text, std::string_view fallback,
                               bool lookUp) const {
  return Expand(text, Context(), fallback, lookUp);
}

void CRobot::OnUniverseAttributes() { vrtOffset_ = Now() - lv_int(LV_UNIVERSE_TIME); }

void CRobot::OnWorldAttributes() {
  lv_state_change();
  // The object query after a reconnection belongs to the object cache.
  reconnectMark_ = false;
}

void CRobot::OnWorldDisconnect() {
  reconnectMark_ = true;
  // Sessions of the lost connection mean nothing after the reconnection;
  // whoever is there arrives again.
  ForgetPresent();
}

void CRobot::OnObjectResult(int reason) {
  if (reason == 0 || reason == 200 || reason == 204) return;
  LogError("Build error encountered (reason: %s)", {ReasonText(reason)});
}

}  // namespace corvane
