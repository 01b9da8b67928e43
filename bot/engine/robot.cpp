#include "engine/robot.h"

#include <chrono>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "config/status_text.h"
#include "engine/announcer.h"
#include "engine/avatar_control.h"
#include "engine/bot_motion.h"
#include "engine/citizen_actions.h"
#include "engine/definitions.h"
#include "engine/dictionary_responder.h"
#include "engine/engine_stats.h"
#include "engine/keeper.h"
#include "engine/keeper_names.h"
#include "engine/log_file.h"
#include "engine/midi_rotation.h"
#include "engine/misc_actions.h"
#include "engine/object_actions.h"
#include "engine/object_cache.h"
#include "engine/proxy_setting.h"
#include "engine/raid_guard.h"
#include "engine/rights_lookup.h"
#include "engine/secure_area.h"
#include "engine/sequences.h"
#include "engine/settings_reload.h"
#include "engine/start_failure.h"
#include "engine/text.h"
#include "engine/time_stamp.h"
#include "engine/timed_events.h"
#include "engine/world_schedule.h"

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
void OnUniverseDisconnectEvent() { if (CRobot* r = Target()) r->OnUniverseDisconnect(); }
void OnObjectResultCallback(int reason) { if (CRobot* r = Target()) r->OnObjectResult(reason); }
void OnAddressCallback(int reason) { if (CRobot* r = Target()) r->OnAddress(reason); }
void OnCellBeginEvent() { if (CRobot* r = Target()) r->ObjectCache().OnCellBegin(); }
void OnCellObjectEvent() { if (CRobot* r = Target()) r->ObjectCache().OnCellObject(); }
void OnCellEndEvent() { if (CRobot* r = Target()) r->ObjectCache().OnCellEnd(); }
void OnObjectAddEvent() { if (CRobot* r = Target()) r->ObjectCache().OnObjectAdd(); }
void OnObjectDeleteEvent() { if (CRobot* r = Target()) r->ObjectCache().OnObjectDelete(); }
void OnQueryCallback(int reason) { if (CRobot* r = Target()) r->ObjectCache().OnQueryResult(reason); }
void OnCellResultCallback(int reason) { if (CRobot* r = Target()) r->ObjectCache().OnCellResult(reason); }

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CRobot::CRobot(std::string directory, CRobotHost& host)
    : directory_(std::move(directory)),
      host_(host),
      ini_(directory_, [this](const std::string& message) { LogError("%s", {message}); }),
      chatOut_(
          [this](const CChatOutLine& line) {
            // No instance any more: the line has nowhere to go.
            if (!Select()) return 0;
            return line.to != 0 ? lv_whisper(line.to, line.text.c_str()) : lv_say(line.text.c_str());
          },
          [this](int reason) { LogError("Unable to talk (reason: %s)", {ReasonText(reason)}); },
          [this](int full, int left) {
            LogInfo("Chat rate limit: %d lines were not sent (the oldest first), %d were about avatars who had left.",
                    {std::to_string(full), std::to_string(left)});
          },
          [] { return lv_tick(); }) {
  lv_init(kLibraryBuild);
  chatOut_.SetLineSinks(
      [this](const CChatOutLine& line) {
        if (line.kind == ChatKind::kReply) stats_->ReplySent(line.heardUs);
      },
      [this](const CChatOutLine&) { stats_->LineDropped(); });
  // Texts stay UTF-8 end to end.
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);

  // Event order: the bot turns to whoever acts, the keeper judges a line
  // or an arrival before anybody answers it, definitions take their
  // answer before anything else sees it, greetings come before the
  // dictionary's own answer to an arrival.
  // The statistics see every line before anybody may swallow it.
  auto stats = std::make_unique<CEngineStats>(*this);
  stats_ = stats.get();
  auto motion = std::make_unique<CBotMotion>(*this);
  motion_ = motion.get();
  auto keeper = std::make_unique<CKeeper>(*this);
  auto names = std::make_unique<CKeeperNames>(*this, *keeper);
  auto secure = std::make_unique<CSecureArea>(*this);
  auto raid = std::make_unique<CRaidGuard>(*this, *keeper);
  keeper_ = keeper.get();
  names_ = names.get();
  secure_ = secure.get();
  raid_ = raid.get();
  // The keeper's tick step also ends a raid.
  keeper_->SetRaidGuard(raid_);
  auto sequences = std::make_unique<CSequences>(*this);
  auto statusLine = std::make_unique<CStatusLine>(*this);
  auto timed = std::make_unique<CTimedEvents>(*this);
  auto schedule = std::make_unique<CWorldSchedule>(*this);
  schedule_ = schedule.get();
  auto rights = std::make_unique<CRightsLookup>(*this);
  rights_ = rights.get();
  auto objects = std::make_unique<CObjectCache>(*this);
  objects_ = objects.get();
  auto midi = std::make_unique<CMidiRotation>(*this, *objects_);
  midi_ = midi.get();
  auto mover = std::make_unique<CObjectMover>(*this, *objects_, *motion_);
  CEngineComponent* midiStep = midi.get();
  CEngineComponent* moverStep = mover.get();
  CEngineComponent* motionStep = motion.get();
  CEngineComponent* sequencesStep = sequences.get();
  CEngineComponent* statusStep = statusLine.get();
  CEngineComponent* timedStep = timed.get();
  CEngineComponent* rightsStep = rights.get();
  components_.push_back(std::move(stats));
  components_.push_back(std::move(motion));
  components_.push_back(std::move(keeper));
  components_.push_back(std::move(names));
  components_.push_back(std::move(secure));
  // After the per-avatar checks: an arrival or a line they dealt with is
  // not judged a second time.
  components_.push_back(std::move(raid));
  components_.push_back(std::make_unique<CDefinitions>(*this));
  components_.push_back(std::make_unique<CAnnouncer>(*this));
  components_.push_back(std::make_unique<CDictionaryResponder>(*this));
  components_.push_back(std::move(timed));
  components_.push_back(std::move(schedule));
  components_.push_back(std::move(sequences));
  components_.push_back(std::move(statusLine));
  components_.push_back(std::make_unique<CMiscActions>(*this));
  components_.push_back(std::make_unique<CAvatarControl>(*this, *motion_));
  components_.push_back(std::make_unique<CCitizenActions>(*this));
  components_.push_back(std::move(rights));
  components_.push_back(std::move(objects));
  components_.push_back(std::move(midi));
  components_.push_back(std::make_unique<CObjectActions>(*this, *objects_, *motion_));
  components_.push_back(std::move(mover));
  // Tick order: gesture reset, the midi countdown, waiting steps, the
  // object mover, the status line, the idle check, the world settings
  // schedule before the timed events, then the lookups (a citizen number
  // only while no rights lookup is under way) and the delayed secure area.
  tickOrder_ = {motionStep, midiStep, sequencesStep, moverStep, statusStep, keeper_,
                schedule_, timedStep, names_, rightsStep, secure_};
  for (auto& c : components_) c->RegisterActions(actions_);

  ResetState();
  keeper_->Audit().SetSizeLimit(ini_.logMaxBytes);
  // An owner's edit kept over the bot's change is told where the owner looks.
  CIniBase::SetNoticeSink([this](const std::string& text) { SettingsNotice(*this, text); });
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
  lv_event_set(LV_EVENT_UNIVERSE_DISCONNECT, OnUniverseDisconnectEvent);
  lv_callback_set(LV_CALLBACK_OBJECT_RESULT, OnObjectResultCallback);
  lv_callback_set(LV_CALLBACK_ADDRESS, OnAddressCallback);
  lv_event_set(LV_EVENT_CELL_BEGIN, OnCellBeginEvent);
  lv_event_set(LV_EVENT_CELL_OBJECT, OnCellObjectEvent);
  lv_event_set(LV_EVENT_CELL_END, OnCellEndEvent);
  lv_event_set(LV_EVENT_OBJECT_ADD, OnObjectAddEvent);
  lv_event_set(LV_EVENT_OBJECT_DELETE, OnObjectDeleteEvent);
  lv_callback_set(LV_CALLBACK_QUERY, OnQueryCallback);
  lv_callback_set(LV_CALLBACK_CELL_RESULT, OnCellResultCallback);
}

CRobot::~CRobot() {
  inbox_->Close();
  if (Select()) lv_exit();
  lv_term();
  if (g_robot == this) g_robot = nullptr;
}

std::vector<std::string> CRobot::TickOrder() const {
  std::vector<std::string> names;
  for (const CEngineComponent* c : tickOrder_) names.emplace_back(c->Name());
  return names;
}

bool CRobot::Following() const { return motion_->Following(); }

bool CRobot::RightsLookupPending() const { return rights_->Pending(); }

void CRobot::CheckWorldSchedule() { schedule_->Check(); }

void CRobot::RunEjectionChecks() {
  names_->CheckNames();
  keeper_->CheckIdle();
  names_->CheckNumbers();
  secure_->Check(0, true);
}

void CRobot::MidiSettingsApplied(bool recognitionChanged, bool wasActive) {
  midi_->SettingsApplied(recognitionChanged, wasActive);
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
  running_ = false;
  for (auto& c : components_) c->Reset();
}

namespace {

// An error log line: the values (names and lines from the world among
// them) follow the text rule; line breaks of the template itself stay.
std::string ErrorLogLine(std::string_view format, const std::vector<std::string>& values) {
  std::vector<std::string> safe;
  safe.reserve(values.size());
  for (const std::string& v : values) safe.push_back(LogText(v));
  return LocalTimeStamp("%c: ") + FormatText(format, safe) + "\r\n";
}

}  // namespace

void CRobot::LogError(std::string_view format, const std::vector<std::string>& values) {
  std::string line = ErrorLogLine(format, values);
  lastErrorLine_ = line;
  host_.ErrorLine(line);
  if (ini_.showMsgBox) host_.ErrorMessageBox(line);
}

void CRobot::LogInfo(std::string_view format, const std::vector<std::string>& values) {
  host_.ErrorLine(ErrorLogLine(format, values));
}

void CRobot::RunPosted() {
  inbox_->Drain();
  keeper_->FlushEjections();
  chatOut_.Flush();
  motion_->SendFacing();
}

void CRobot::ForgetPresent() {
  // Whatever waits to be said is about avatars no longer in sight.
  chatOut_.Clear();
  roster_.ClearPresent(ini_.rememberNames != 0, Now());
  for (auto& c : components_) c->OnPresenceLost();
}

bool CRobot::Start() {
  struct UnderWay {
    CRobotHost& host;
    explicit UnderWay(CRobotHost& h) : host(h) { host.StartUnderWay(true); }
    ~UnderWay() { host.StartUnderWay(false); }
  } underWay(host_);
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
  // A failure says where it tried and what to check, under the message.
  const std::string address = UniverseAddress(host, port);
  // The proxy (or none) is set before every start: the library keeps it for
  // the connections it opens later, reconnections included.
  const std::string proxy = ProxyAddress(ini_);
  int rc = ApplyProxy(ini_);
  if (rc != 0) {
    LogError("Unable to set the proxy %s (reason: %s)\r\n%s", {proxy, ReasonText(rc), ProxyFailureHint(rc, proxy)});
    return false;
  }
  lv_handle instance = nullptr;
  rc = lv_create(host.empty() ? nullptr : host.c_str(), port, &instance);
  if (rc != 0) {
    std::string hint = proxy.empty() ? std::string() : ProxyFailureHint(rc, proxy);
    if (hint.empty()) {
      hint = StartFailureHint(StartStep::kCreate, rc, address, ini_.loginId);
      if (!proxy.empty()) hint = "Through the proxy " + proxy + ": " + hint;
    }
    LogError("Unable to create bot instance (reason: %s)\r\n%s", {ReasonText(rc), hint});
    return false;
  }
  instance_ = instance;
  if (StartAbandoned()) return false;
  lv_string_set(LV_LOGIN_NAME, ini_.name.Get().c_str());
  lv_int_set(LV_LOGIN_OWNER, ini_.loginId);
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, ini_.LoginPrivilegePassword().c_str());
  lv_string_set(LV_LOGIN_APPLICATION, kApplication);
  rc = lv_login();
  if (rc != 0) {
    LogError("Unable to login (reason: %s)\r\n%s",
             {ReasonText(rc), StartFailureHint(StartStep::kLogin, rc, address, ini_.loginId)});
    // A failed login leaves no connection behind, so a retry or the
    // autostart does not pile up universe connections.
    if (Select()) lv_destroy();
    instance_ = nullptr;
    return false;
  }

  if (StartAbandoned()) return false;
  // The name is known before entering, so that arrivals seen during the
  // entry already match phrases with %b.
  botName_ = ini_.name.Get();
  EnterHome();
  if (StartAbandoned()) return false;
  running_ = true;
  startTime_ = Now();
  host_.RunningStateChanged(true);
  for (auto& c : components_) c->OnStarted();
  return true;
}

// Login and entry each wait up to 10 s for the universe; a stop asked for
// meanwhile (or the window closing) takes effect as soon as one returns.
bool CRobot::StartAbandoned() {
  if (!host_.StopRequested()) return false;
  Stop();
  return true;
}

void CRobot::Stop() {
  if (Select()) lv_destroy();
  instance_ = nullptr;
  running_ = false;
  world_.clear();
  worldAttributes_.Forget();
  ForgetPresent();
  for (auto& c : components_) c->OnStopped();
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
  const bool newWorld = !EqualsNoCase(home.world, world_);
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
  BotMoved(newWorld);
}

void CRobot::BotMoved(bool enteredWorld) {
  for (auto& c : components_) c->OnBotMoved(enteredWorld);
}

void CRobot::Tick() {
  RunPosted();
  Select();
  chatOut_.Tick();
  keeper_->Audit().SetSizeLimit(ini_.logMaxBytes);
  CTick tick;
  tick.now = Now();
  tick.running = running_;
  if (running_ && ++tick31_ > 30) {
    tick31_ = 0;
    tick.every31 = true;
  }
  for (CEngineComponent* c : tickOrder_) c->Tick(tick);
}

CExpandContext CRobot::Context() const {
  CExpandContext c;
  c.avatar = avatarName;
  c.bot = botName_;
  c.world = world_;
  c.param = param;
  c.roster = &roster_;
  c.data = &ini_.rememberedData;
  c.vrtSeconds = VrtNow();
  for (const auto& component : components_) component->FillContext(c);
  return c;
}

std::string CRobot::ExpandText(std::string_view text, std::string_view fallback,
                               bool lookUp) const {
  return Expand(text, Context(), fallback, lookUp);
}

StatusValues CRobot::Status() const {
  StatusValues v;
  v.speaker = avatarName;
  v.secondsRunning = running_ ? Now() - startTime_ : 0;
  v.lastErrorLine = lastErrorLine_;
  for (const auto& component : components_) component->FillStatus(v);
  return v;
}

}  // namespace corvane
