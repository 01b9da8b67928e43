/*
 * Owns the object cache (a CLVProperty filling a CLVMap) and decides when it is rebuilt: on start,
 * on entering a world, on crossing into another sector with a local cache, and after the first
 * world-attributes message that follows a lost connection. The library's cell and object messages
 * are forwarded only while objects are active. Clicks and selects are turned into dictionary
 * events, and the property's reports reach the host and the OnComplete listeners. reconnecting_ is
 * the only state carried between calls, set on disconnect and cleared when acted on or on start
 * and stop.
 */
#include "engine/object_cache.h"

#include "config/reason_texts.h"
#include "engine/dictionary_match.h"
#include "engine/midi_rotation.h"
#include "engine/robot.h"
#include "objects/cell_math.h"

namespace corvane {

namespace {

std::string AttrText(int attribute) {
  // A null string from the library becomes empty.
  const char* s = lv_string(attribute);
  return s ? s : "";
}

constexpr int kFiveByFiveBuild = 33;

}  // namespace

CObjectCache::CObjectCache(CRobot& robot) : CEngineComponent(robot) {
  // map_ is declared before property_, so it already exists when handed over here.
  property_.SetObserver(this);
  property_.SetMap(&map_);
}

bool CObjectCache::Active() const { return robot_.Ini().objectsActive != 0; }

bool CObjectCache::Ready() const { return Active() && property_.Complete(); }

void CObjectCache::Reset() { reconnecting_ = false; }

void CObjectCache::OnStarted() {
  reconnecting_ = false;
  StartQuery();
}

void CObjectCache::OnStopped() {
  reconnecting_ = false;
  property_.Clear();
}

void CObjectCache::OnWorldDisconnect() { reconnecting_ = true; }

void CObjectCache::OnWorldAttributes() {
  // After every entry and every change of the world's settings; only the
  // first after a lost connection asks for the objects again.
  if (!reconnecting_) return;
  reconnecting_ = false;
  // No requery when the world was entered globally.
  if (robot_.Running() && Active() && !lv_bool(LV_ENTER_GLOBAL)) StartQuery();
}

void CObjectCache::OnBotMoved(bool enteredWorld) {
  // Start queries itself once the bot is in its world.
  if (!robot_.Running()) return;
  if (enteredWorld) {
    StartQuery();
    return;
  }
  // A global cache covers the whole world and never follows the bot.
  if (property_.Global()) return;
  // A local cache follows the bot into another sector.
  const CLocation& p = robot_.Position();
  // Coordinates are compared by sector of their cell, so moves inside a sector don't requery. An
  // empty cache is always queried again.
  auto sector = [](std::int32_t c) { return SectorOfCell(CellOfCoordinate(c)); };
  if (sector(p.x) != sector(property_.CenterX()) || sector(p.z) != sector(property_.CenterZ()) ||
      property_.State() == PropertyState::kEmpty) {
    StartQuery();
  }
}

void CObjectCache::StartQuery() {
  if (!Active()) return;
  // Cleared before any check, so a failed Select or an empty world leaves the cache empty.
  property_.Clear();
  if (!robot_.Select() || robot_.CurrentWorld().empty()) return;
  const CIniData& ini = robot_.Ini();
  int rc = 0;
  // A global query needs all three: the setting, a global entry and caretaker capability.
  // Otherwise the query is local, around the bot's x and z.
  if (ini.queryGlobally && lv_bool(LV_ENTER_GLOBAL) && lv_bool(LV_WORLD_CARETAKER_CAPABILITY)) {
    rc = property_.StartGlobalQuery();
  } else {
    const CLocation& p = robot_.Position();
    rc = property_.StartQuery(p.x, p.z, lv_int(LV_WORLD_BUILD_NUMBER) >= kFiveByFiveBuild, true);
  }
  // A non-zero rc is only logged, and the cache stays empty.
  if (rc != 0) robot_.LogError("Unable to query objects (reason: %s)", {ReasonText(rc)});
}

int CObjectCache::SendChanges(const std::vector<std::pair<CLVObject, CLVObject>>& changes) {
  // Nothing is sent and 0 is returned when Select fails. Otherwise the count is the number of
  // changes accepted before the first refusal.
  if (!robot_.Select()) return 0;
  int sent = 0;
  for (const auto& [cached, values] : changes) {
    int rc = property_.ChangeObject(cached, values);
    if (rc != 0) {
      Refused(rc);
      break;
    }
    ++sent;
  }
  return sent;
}

void CObjectCache::Refused(int reason) { robot_.OnObjectResult(reason); }

// ---- the library's messages

void CObjectCache::OnCellBegin() {
  if (Active()) property_.OnCellBegin();
}

void CObjectCache::OnCellObject() {
  if (Active()) property_.OnCellObject();
}

void CObjectCache::OnCellEnd() {
  if (Active()) property_.OnCellEnd();
}

void CObjectCache::OnObjectAdd() {
  if (Active()) property_.OnObjectAdd();
}

void CObjectCache::OnObjectDelete() {
  if (Active()) property_.OnObjectDelete();
}

// Results are forwarded even while objects are inactive, unlike the messages above.
void CObjectCache::OnQueryResult(int reason) { property_.OnQueryResult(reason); }

void CObjectCache::OnCellResult(int reason) { property_.OnCellResult(reason); }

void CObjectCache::OnObjectClick(bool select) {
  if (!Ready()) return;
  CLVObject* clicked = property_.FindClickedObject();
  // The clicker's name and activity time are updated even when the bot is ignored or no cached
  // object was hit.
  robot_.avatarName = AttrText(LV_AVATAR_NAME);
  const std::int32_t session = lv_int(LV_AVATAR_SESSION);
  if (CUserEntry* u = robot_.Roster().FindSession(session)) u->lastActivity = robot_.Now();
  if (robot_.IgnoredBot() || !clicked) return;
  // What the entries run may change the cache: they get a copy.
  const CLVObject object = *clicked;
  // A click on a MIDI object adds its own event before the ordinary one; a select never does.
  if (!select && IsMidiObject(robot_.Ini(), object)) {
    std::string clicker = robot_.avatarName;
    robot_.HandToDictionary(kEventMidiClick, clicker, "Midi Click", session, 0, true, "");
  }
  std::string name = CLVProperty::ObjectName(object).value_or("");
  robot_.HandToDictionary(select ? kEventObjectSelect : kEventObjectClick, name,
                          select ? "Object Select" : "Object Click", session, 0, true,
                          object.description);
}

// ---- what the cache reports

void CObjectCache::PropertyStatus(const std::string& text) { robot_.Host().PropertyStatusText(text); }

void CObjectCache::PropertyComplete() {
  robot_.Host().PropertyChanged();
  // The host is notified first, then the listeners in the order they were added.
  for (auto& listener : listeners_) listener();
}

void CObjectCache::PropertyUpdated() { robot_.Host().PropertyChanged(); }

}  // namespace corvane
