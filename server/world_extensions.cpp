// HUD elements, movers, laser beams, the world's custom avatars and bot
// menus: mostly relays between avatars, with the little state each needs.
#include <algorithm>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Caps on per-world tables and on relayed sizes; requests over them are refused rather than
// truncated.
constexpr size_t kMaxHudPerCreator = 256;
constexpr size_t kMaxHudText = 1000;
constexpr size_t kMaxMovers = 1024;
constexpr size_t kMaxLaserDefinition = 1000;
constexpr size_t kMaxWorldCavs = 1024;

// Integer fields of a HUD create that are copied unchanged from the request to the target.
constexpr uint16_t kHudInts[] = {var::kHudElementType,  var::kHudElementId,    var::kHudElementSession,
                                 var::kHudElementOrigin, var::kHudElementX,     var::kHudElementY,
                                 var::kHudElementZ,      var::kHudElementFlags, var::kHudElementColor,
                                 var::kHudElementSizeX,  var::kHudElementSizeY, var::kHudElementSizeZ,
                                 var::kHudElementTextureOffsetX, var::kHudElementTextureOffsetY};
constexpr uint16_t kRiderInts[] = {var::kAvatarDistance, var::kAvatarAngle, var::kAvatarYDelta, var::kAvatarYawDelta,
                                   var::kAvatarPitchDelta};

// The id used in log notes; 0 for an avatar without a connection.
uint32_t ConnId(const Avatar &a) { return a.conn ? a.conn->id : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// HUD elements: (target session, element id) -> the session that made it.

// Sessions are never reused, so elements of avatars that left can be
// dropped whenever the table is next touched.
void World::ForgetDepartedHud() {
  // Drops every element whose target or creator is no longer present, so every handler starts from
  // a table of live sessions only.
  std::erase_if(hud_, [&](const auto &e) { return !FindBySession(e.first.first) || !FindBySession(e.second); });
}

void World::HudCreate(Avatar &a, const lv::CLVPacket &p) {
  ForgetDepartedHud();
  const int32_t target = p.GetInt(var::kHudElementSession), id = p.GetInt(var::kHudElementId);
  const std::string text = p.GetString(var::kHudElementText);
  const Avatar *t = FindBySession(target);
  const std::pair<int32_t, int32_t> key{target, id};
  int rc = 0;
  // Only a connected target can show an element, so scripted visitors are refused.
  if (!t || !t->conn) {
    rc = LV_RC_NO_SUCH_SESSION;
  } else if (text.size() > kMaxHudText) {
    rc = LV_RC_STRING_TOO_LONG;
  } else {
    auto it = hud_.find(key);
    // The per-creator cap applies only when the key is new or belongs to another creator. A
    // creator with 256 elements can still replace one of its own, but cannot add a 257th. A key
    // held by another creator passes to this one.
    if (it == hud_.end() || it->second != a.session) {
      const auto mine = std::count_if(hud_.begin(), hud_.end(), [&](const auto &e) { return e.second == a.session; });
      if (static_cast<size_t>(mine) >= kMaxHudPerCreator) rc = LV_RC_TOO_MANY_ELEMENTS;
    }
  }
  if (rc == 0) {
    lv::CLVPacket m(MSG_HUD_CREATE);
    for (uint16_t v : kHudInts) m.AddInt(v, p.GetInt(v));
    m.AddString(var::kHudElementText, text);
    m.AddFloat(var::kHudElementOpacity, p.GetFloat(var::kHudElementOpacity));
    server_.Send(t->conn, m);
    // The element is recorded only once it has been sent. Whatever the outcome, the creator gets a
    // result below.
    hud_[key] = a.session;
  }
  lv::CLVPacket r(MSG_HUD_RESULT);
  r.AddInt(var::kHudElementId, id);
  r.AddInt(var::kHudElementSession, target);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

// From the avatar that clicked one of its elements; goes to the element's maker.
void World::HudClick(Avatar &a, const lv::CLVPacket &p) {
  ForgetDepartedHud();
  const int32_t id = p.GetInt(var::kHudElementId);
  // Elements are keyed by the session showing them, so the clicker's own session is the target
  // half of the key.
  auto it = hud_.find({a.session, id});
  if (it == hud_.end()) return server_.log().Note(ConnId(a), "hud click dropped: no such element");
  Avatar *creator = FindBySession(it->second);
  // A creator that has left gets nothing, and nothing is logged.
  if (!creator) return;
  lv::CLVPacket m(MSG_HUD_CLICK);
  m.AddInt(var::kHudElementId, id);
  m.AddInt(var::kHudElementSession, a.session);
  for (uint16_t v : {var::kHudElementClickX, var::kHudElementClickY, var::kHudElementClickZ}) m.AddInt(v, p.GetInt(v));
  SendTo(*creator, m);
}

// Only the maker of an element (or a caretaker) takes it away.
void World::HudDestroy(Avatar &a, const lv::CLVPacket &p) {
  ForgetDepartedHud();
  const int32_t target = p.GetInt(var::kHudElementSession), id = p.GetInt(var::kHudElementId);
  auto it = hud_.find({target, id});
  // A caretaker may destroy any recorded element. Anyone else may destroy only their own.
  if (it == hud_.end() || (it->second != a.session && !Caretaker(a.citizen)))
    return server_.log().Note(ConnId(a), "hud destroy refused: not an element of this session");
  hud_.erase(it);
  lv::CLVPacket m(MSG_HUD_DESTROY);
  m.AddInt(var::kHudElementId, id);
  m.AddInt(var::kHudElementSession, target);
  // The table entry is gone even if the target has left and cannot be told.
  if (Avatar *t = FindBySession(target)) SendTo(*t, m);
}

void World::HudClear(Avatar &a, const lv::CLVPacket &p) {
  ForgetDepartedHud();
  const int32_t target = p.GetInt(var::kHudElementSession);
  // Only this creator's elements on the target leave the table. A caretaker with none there is
  // still let through, and its clear reaches the target.
  const size_t gone = std::erase_if(hud_, [&](const auto &e) { return e.first.first == target && e.second == a.session; });
  if (gone == 0 && !Caretaker(a.citizen))
    return server_.log().Note(ConnId(a), "hud clear refused: no elements of this session there");
  lv::CLVPacket m(MSG_HUD_CLEAR);
  m.AddInt(var::kHudElementSession, target);
  if (Avatar *t = FindBySession(target)) SendTo(*t, m);
}

// ---------------------------------------------------------------------------
// Movers: caretakers only. Positions and states are kept per entity so a
// state change goes out with the last position.

void World::MoverRequest(Avatar &a, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  const int32_t etype = p.GetInt(var::kEntityType), id = p.GetInt(var::kEntityId);
  // Only entity type 1 is handled; anything else is logged and dropped.
  if (etype != 1) return server_.log().Note(ConnId(a), "mover refused: not a mover entity");
  if (type == MSG_MOVER_LINKS) {
    // The links reply echoes only the entity type and id.
    lv::CLVPacket r(MSG_MOVER_LINKS);
    r.AddInt(var::kEntityType, etype);
    r.AddInt(var::kEntityId, id);
    return server_.Send(a.conn, r);
  }
  if (type == MSG_MOVER_SET_POSITION || type == MSG_MOVER_SET_STATE) {
    const std::pair<int32_t, int32_t> key{etype, id};
    // The cap blocks only new movers; updating a known one is always allowed.
    if (!movers_.count(key) && movers_.size() >= kMaxMovers)
      return server_.log().Note(ConnId(a), "mover refused: too many movers");
    // A new mover starts all zero, so a first state change goes out with position 0,0,0.
    Mover &m = movers_[key];
    if (type == MSG_MOVER_SET_POSITION) {
      m.x = p.GetInt(var::kEntityX), m.y = p.GetInt(var::kEntityY), m.z = p.GetInt(var::kEntityZ);
      m.yaw = p.GetInt(var::kEntityYaw), m.pitch = p.GetInt(var::kEntityPitch), m.roll = p.GetInt(var::kEntityRoll);
    } else {
      m.state = p.GetInt(var::kEntityState);
      m.model = p.GetInt(var::kEntityModelNum);
    }
    m.owner = a.session;
    // Both setters broadcast the full record as a position message, carrying the latest position
    // and state together. The last setter is listed as owner.
    lv::CLVPacket b(MSG_MOVER_SET_POSITION);
    b.AddInt(var::kEntityType, etype);
    b.AddInt(var::kEntityId, id);
    b.AddInt(var::kEntityState, m.state);
    b.AddInt(var::kEntityX, m.x);
    b.AddInt(var::kEntityY, m.y);
    b.AddInt(var::kEntityZ, m.z);
    b.AddInt(var::kEntityYaw, m.yaw);
    b.AddInt(var::kEntityPitch, m.pitch);
    b.AddInt(var::kEntityRoll, m.roll);
    b.AddInt(var::kEntityOwnerSession, m.owner);
    b.AddInt(var::kEntityModelNum, m.model);
    return Broadcast(b, &a);
  }
  // Riders: added, changed or removed; the rider must be here.
  const int32_t rider = p.GetInt(var::kAvatarSession);
  if (!FindBySession(rider)) return server_.log().Note(ConnId(a), "mover rider refused: no such session");
  lv::CLVPacket b(type);
  b.AddInt(var::kEntityType, etype);
  b.AddInt(var::kEntityId, id);
  b.AddInt(var::kAvatarSession, rider);
  // A rider delete carries no offsets.
  if (type != MSG_MOVER_RIDER_DELETE)
    for (uint16_t v : kRiderInts) b.AddInt(v, p.GetInt(v));
  Broadcast(b, &a);
}

// ---------------------------------------------------------------------------
// Laser beams: caretakers only, to everybody else.

void World::LaserBeam(Avatar &a, const lv::CLVPacket &p) {
  const std::string definition = p.GetString(var::kLaserBeamDefinition);
  if (definition.size() > kMaxLaserDefinition)
    return server_.log().Note(ConnId(a), "laser beam refused: definition too long");
  lv::CLVPacket m(MSG_LASER_BEAM);
  // Relies on the laser integer ids running consecutively from source type to color.
  for (uint16_t v = var::kLaserBeamSourceType; v <= var::kLaserBeamColor; ++v) m.AddInt(v, p.GetInt(v));
  m.AddString(var::kLaserBeamDefinition, definition);
  Broadcast(m, &a);
}

// ---------------------------------------------------------------------------
// The world's custom avatars: (citizen, session) -> definition, stored with
// the world. Changed only by that citizen (or its bots) and caretakers.

void World::CavRequest(Avatar &a, const lv::CLVPacket &p) {
  const int32_t citizen = p.GetInt(var::kCavCitizen), session = p.GetInt(var::kCavSession);
  const std::pair<int32_t, int32_t> key{citizen, session};
  // Anyone may look up a definition. The reason field tells the asker whether the definition was
  // found.
  if (p.type() == MSG_CAV) {
    auto it = cavs_.find(key);
    lv::CLVPacket r(MSG_CAV);
    r.AddInt(var::kCavCitizen, citizen);
    r.AddInt(var::kCavSession, session);
    if (it != cavs_.end()) r.AddData(var::kCavDefinition, it->second.data(), it->second.size());
    r.AddInt(var::kReason, it == cavs_.end() ? LV_RC_NO_SUCH_CAV : 0);
    return server_.Send(a.conn, r);
  }
  int rc = 0;
  // The positive-citizen test keeps a tourist (citizen 0) from matching a definition stored under
  // citizen 0. A bot passes for its owner because its citizen is the owner.
  if (!(a.citizen > 0 && a.citizen == citizen) && !Caretaker(a.citizen)) {
    rc = LV_RC_UNAUTHORIZED;
  } else if (p.type() == MSG_CAV_CHANGE) {
    std::vector<uint8_t> definition;
    p.GetData(var::kCavDefinition, &definition);
    // Checks run in order, and the store is written before memory, so a failed write leaves cavs_
    // unchanged.
    if (definition.empty()) rc = LV_RC_INVALID_ARGUMENT;
    else if (definition.size() > kMaxVarData) rc = LV_RC_TOO_MANY_BYTES;
    else if (!cavs_.count(key) && cavs_.size() >= kMaxWorldCavs) rc = LV_RC_TOO_MANY_ELEMENTS;
    else if (!server_.store().PutCav(cfg_.name, citizen, session, definition)) rc = LV_RC_UNABLE_TO_STORE;
    else cavs_[key] = std::move(definition);
  } else if (!cavs_.count(key)) {
    rc = LV_RC_NO_SUCH_CAV;
  } else if (!server_.store().DeleteCav(cfg_.name, citizen, session)) {
    rc = LV_RC_UNABLE_TO_STORE;
  } else {
    cavs_.erase(key);
  }
  if (rc == LV_RC_UNABLE_TO_STORE) server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
  lv::CLVPacket r(MSG_CAV_RESULT);
  r.AddInt(var::kCavCitizen, citizen);
  r.AddInt(var::kCavSession, session);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
  // Others hear only that the definition changed, without its bytes, and fetch it themselves with
  // MSG_CAV.
  if (rc != 0) return;
  lv::CLVPacket n(MSG_CAV_DEFINITION_CHANGE);
  n.AddInt(var::kCavCitizen, citizen);
  n.AddInt(var::kCavSession, session);
  Broadcast(n, &a);
}

// ---------------------------------------------------------------------------
// Bot menus: a question and its answers, relayed to one avatar.

void World::BotMenu(Avatar &a, const lv::CLVPacket &p) {
  Avatar *t = FindBySession(p.GetInt(var::kBotmenuToSession));
  if (t) {
    lv::CLVPacket m(MSG_BOTMENU);
    m.AddString(var::kBotmenuFromName, a.name);
    m.AddInt(var::kBotmenuFromSession, a.session);
    std::vector<uint8_t> question, answer;
    // The question travels in the kVoipData variable. Each part is relayed only if the request
    // carried it.
    if (p.GetData(var::kVoipData, &question)) m.AddData(var::kVoipData, question.data(), question.size());
    if (p.GetData(var::kBotmenuAnswer, &answer)) m.AddData(var::kBotmenuAnswer, answer.data(), answer.size());
    SendTo(*t, m);
  }
  lv::CLVPacket r(MSG_BOTMENU_RESULT);
  // A present target with no connection receives nothing, yet the sender still gets 0.
  r.AddInt(var::kReason, t ? 0 : LV_RC_NO_SUCH_SESSION);
  server_.Send(a.conn, r);
}

}  // namespace lvs
