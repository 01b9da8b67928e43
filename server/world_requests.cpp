// Requests on a world connection: entry first, then one route per message,
// with the right it needs and how a refusal is answered. The small requests
// (state, chat, console, teleport, clicks, address) are handled here.
#include <unordered_map>

#include "lv.h"
#include "route_table.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"
#include "world_detail.h"

namespace lvs {

using namespace lv::wire;
using world_detail::kMaxChat;

namespace {
// Every route names this kind, and HandlePacket treats a route whose kind differs from the
// connection's as unhandled.
constexpr ConnKind W = ConnKind::kWorld;
}  // namespace

// clang-format off
const World::Route World::kRoutes[] = {
    {MSG_STATE_CHANGE,          W, &World::StateChange},
    {MSG_SAY,                   W, &World::SayRequest},
    {MSG_WHISPER,               W, &World::WhisperRequest},
    {MSG_CONSOLE_MESSAGE,       W, &World::ConsoleMessage},
    {MSG_TELEPORT,              W, &World::Teleport},
    {MSG_AVATAR_CLICK,          W, &World::AvatarClick},
    {MSG_OBJECT_CLICK,          W, &World::ObjectClick},
    {MSG_OBJECT_SELECT,         W, &World::ObjectClick},
    {MSG_OBJECT_BUMP,           W, &World::ObjectClick},
    {MSG_OBJECT_ADD,            W, &World::ObjectAdd},
    {MSG_OBJECT_LOAD,           W, &World::ObjectAdd},
    {MSG_OBJECT_ADD_SESSION,    W, &World::ObjectAdd},
    {MSG_OBJECT_CHANGE,         W, &World::ObjectChange},
    {MSG_OBJECT_DELETE,         W, &World::ObjectDelete},
    {MSG_OBJECT_DELETE_SESSION, W, &World::ObjectDelete},
    {MSG_OBJECT_QUERY,          W, &World::ObjectQuery},
    {MSG_DELETE_ALL_OBJECTS,    W, &World::DeleteAll, Need::kCaretaker, Refusal::kReply},
    {MSG_QUERY,                 W, &World::Query3x3},
    {MSG_QUERY_5X5,             W, &World::Query5x5},
    {MSG_CELL_NEXT,             W, &World::CellNext},
    {MSG_EJECTION,              W, &World::Eject, Need::kEjectRight, Refusal::kNote, "eject refused: no eject right"},
    {MSG_ATTRIBUTES_CHANGE,     W, &World::AttributesChange, Need::kCaretaker, Refusal::kNote,
     "world attributes change refused: not a caretaker"},
    {MSG_ATTRIBUTES_RESET,      W, &World::AttributesReset, Need::kCaretaker, Refusal::kReply},
    {MSG_ADDRESS,               W, &World::AddressRequest},
    // The ejection database answers a refusal in the form of each request.
    {MSG_EJECTION_ADD,          W, &World::EjectionRequest},
    {MSG_EJECTION_DELETE,       W, &World::EjectionRequest},
    {MSG_EJECTION_LOOKUP,       W, &World::EjectionRequest},
    {MSG_EJECTION_NEXT,         W, &World::EjectionRequest},
    {MSG_EJECTION_PREVIOUS,     W, &World::EjectionRequest},
    {MSG_WORLD_ATTRIBUTES_SEND, W, &World::AttributesSend, Need::kCaretaker, Refusal::kNote,
     "world attributes send refused: not a caretaker"},
    {MSG_AVATAR_SET,            W, &World::AvatarSet, Need::kCaretaker, Refusal::kNote,
     "avatar set refused: not a caretaker"},
    {MSG_RELOAD_REGISTRY,       W, &World::ReloadRegistry, Need::kCaretaker, Refusal::kReply},
    // Refused with the citizen's instance left out: the reply has its own form.
    {MSG_WORLD_INSTANCE_SET,    W, &World::WorldInstance},
    {MSG_WORLD_INSTANCE_GET,    W, &World::WorldInstance},
    // Terrain (world_terrain.cpp): setting also takes the terrain right.
    {MSG_TERRAIN_SET,           W, &World::TerrainSet},
    {MSG_TERRAIN_LOAD_NODE,     W, &World::TerrainLoadNode},
    {MSG_TERRAIN_QUERY,         W, &World::TerrainQuery},
    {MSG_TERRAIN_NEXT,          W, &World::TerrainNext},
    {MSG_TERRAIN_DELETE_ALL,    W, &World::TerrainDeleteAll, Need::kCaretaker, Refusal::kReply},
    // Extensions (world_extensions.cpp).
    {MSG_HUD_CREATE,            W, &World::HudCreate},
    {MSG_HUD_CLICK,             W, &World::HudClick},
    {MSG_HUD_DESTROY,           W, &World::HudDestroy},
    {MSG_HUD_CLEAR,             W, &World::HudClear},
    {MSG_MOVER_SET_POSITION,    W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_MOVER_SET_STATE,       W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_MOVER_RIDER_ADD,       W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_MOVER_RIDER_DELETE,    W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_MOVER_RIDER_CHANGE,    W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_MOVER_LINKS,           W, &World::MoverRequest, Need::kCaretaker, Refusal::kNote, "mover refused: not a caretaker"},
    {MSG_LASER_BEAM,            W, &World::LaserBeam, Need::kCaretaker, Refusal::kNote, "laser beam refused: not a caretaker"},
    {MSG_CAV,                   W, &World::CavRequest},
    {MSG_CAV_CHANGE,            W, &World::CavRequest},
    {MSG_CAV_DELETE,            W, &World::CavRequest},
    {MSG_BOTMENU,               W, &World::BotMenu},
    // Accepted before entry; nothing more to do after it.
    {MSG_ENTER,                 W, &World::Ignore},
    {MSG_LISTEN,                W, &World::Ignore},
    {MSG_EVENT_MASK,            W, &World::EventMask},
};
// clang-format on

const World::Route *World::FindRoute(uint16_t type) { return FindRouteIn(kRoutes, type); }

// kNothing always passes, kCaretaker asks Caretaker, and any other need is checked as the eject
// right. A refusal either goes to the log, with the route's text or a generic one, or comes back
// as LV_RC_UNAUTHORIZED. The handler then does not run.
bool World::Allowed(const Route &route, Avatar &a) {
  const bool granted = route.need == Need::kNothing     ? true
                       : route.need == Need::kCaretaker ? Caretaker(a.citizen)
                                                        : Has(kEjectR, a.citizen);
  if (granted) return true;
  if (route.refusal == Refusal::kNote) {
    server_.log().Note(a.conn ? a.conn->id : 0, route.refused ? route.refused : "request refused");
  } else {
    // The reply takes the request's own type so the client can match it.
    lv::CLVPacket r(route.type);
    r.AddInt(var::kReason, LV_RC_UNAUTHORIZED);
    server_.Send(a.conn, r);
  }
  return false;
}

// Before entry, only MSG_ENTER is handled, MSG_EVENT_MASK records interest, and only those two and
// MSG_LISTEN return true. After entry, every message returns true: unknown or wrong-kind types are
// logged, and known ones are checked by Allowed and then dispatched.
bool World::HandlePacket(Conn *c, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  // c->avatar is set only by a successful HandleEnter and cleared by Remove.
  if (!c->avatar) {
    if (type == MSG_ENTER) {
      HandleEnter(c, p);
      return true;
    }
    // Allowed before entry: channel and event interest.
    if (type == MSG_EVENT_MASK) TakeInterest(*c, p);
    return type == MSG_LISTEN || type == MSG_EVENT_MASK;
  }
  const Route *route = FindRoute(type);
  if (!route || route->kind != c->kind) {
    server_.log().Note(c->id, "unhandled world message " + std::to_string(type));
    return true;
  }
  Avatar &a = *c->avatar;
  // Calls the route's handler as a member of this World.
  if (Allowed(*route, a)) (this->*route->handle)(a, p);
  return true;
}

// ---------------------------------------------------------------------------
// The small requests

void World::StateChange(Avatar &a, const lv::CLVPacket &p) {
  // The state fields are stored before Move, so the change notices Move sends carry them.
  a.pitch = p.GetInt(var::kAvatarPitch);
  a.type = p.GetInt(var::kAvatarType);
  a.gesture = p.GetInt(var::kAvatarGesture);
  a.zone = p.GetInt(var::kAvatarZone);
  a.state = p.GetInt(var::kAvatarState);
  Move(a, p.GetInt(var::kX), p.GetInt(var::kY), p.GetInt(var::kZ), p.GetInt(var::kYaw));
}

void World::SayRequest(Avatar &a, const lv::CLVPacket &p) { Say(a, p.GetString(var::kChatMessage)); }

void World::WhisperRequest(Avatar &a, const lv::CLVPacket &p) {
  Whisper(a, p.GetInt(var::kAvatarSession), p.GetString(var::kChatMessage));
}

// Caretakers and public speakers; everybody present, or one avatar.
void World::ConsoleMessage(Avatar &a, const lv::CLVPacket &p) {
  // Refusal here is silent; no reply is sent.
  if (!Caretaker(a.citizen) && !Has(kSpeakerR, a.citizen)) return;
  const std::string text = p.GetString(var::kChatMessage);
  // Empty text and text longer than kMaxChat are dropped without a reply.
  if (text.empty() || text.size() > kMaxChat) return;
  lv::CLVPacket m(MSG_CONSOLE_MESSAGE);
  m.AddString(var::kChatMessage, text);
  // Colour and style values are copied as the sender gave them.
  for (uint16_t id : {var::kConsoleRed, var::kConsoleGreen, var::kConsoleBlue, var::kConsoleBold, var::kConsoleItalics})
    m.AddInt(id, p.GetInt(id));
  const int32_t target = p.GetInt(var::kAvatarSession);
  // Session 0 means everybody. An unknown session drops the message.
  if (target == 0) Broadcast(m);
  else if (Avatar *t = FindBySession(target)) SendTo(*t, m);
}

// Oneself, or another avatar by a caretaker; a scripted visitor just moves.
void World::Teleport(Avatar &a, const lv::CLVPacket &p) {
  // Session 0 means oneself, and only caretakers may move another avatar. An unknown target is
  // dropped silently.
  const int32_t target = p.GetInt(var::kAvatarSession);
  Avatar *t = target == 0 ? &a : FindBySession(target);
  if (!t || (t != &a && !Caretaker(a.citizen))) return;
  // An avatar without a connection is moved here directly. A connected one is sent the teleport,
  // and its position is not changed here.
  if (!t->conn) {
    Move(*t, p.GetInt(var::kTeleportX), p.GetInt(var::kTeleportY), p.GetInt(var::kTeleportZ), p.GetInt(var::kTeleportYaw));
    return;
  }
  lv::CLVPacket m(MSG_TELEPORT);
  m.AddInt(var::kTeleportX, p.GetInt(var::kTeleportX));
  m.AddInt(var::kTeleportY, p.GetInt(var::kTeleportY));
  m.AddInt(var::kTeleportZ, p.GetInt(var::kTeleportZ));
  m.AddInt(var::kTeleportYaw, p.GetInt(var::kTeleportYaw));
  m.AddByte(var::kTeleportWarp, p.GetByte(var::kTeleportWarp));
  m.AddString(var::kTeleportWorld, p.GetString(var::kTeleportWorld));
  SendTo(*t, m);
}

// To the clicked avatar and everybody in sight of the clicker.
void World::AvatarClick(Avatar &a, const lv::CLVPacket &p) {
  // Recipients are the clicked avatar at any distance and every other avatar in the clicker's
  // sight; the clicker gets nothing.
  Avatar *t = FindBySession(p.GetInt(var::kAvatarSession));
  if (!t) return;
  lv::CLVPacket m(MSG_AVATAR_CLICK);
  m.AddInt(var::kAvatarSession, a.session);
  m.AddInt(var::kClickedSession, t->session);
  m.AddString(var::kAvatarName, a.name);
  m.AddString(var::kClickedName, t->name);
  for (auto &[s, b] : avatars_)
    if (b.get() != &a && (b.get() == t || InSight(a, *b))) SendTo(*b, m);
}

// Object clicks, selects and bumps: to everybody in sight.
void World::ObjectClick(Avatar &a, const lv::CLVPacket &p) {
  const ObjectRecord *o = nullptr;
  const int32_t number = p.GetInt(var::kObjectNumber);
  // The cell values are used as the cell key directly, whereas ObjectDelete converts coordinates.
  if (number != 0) o = FindByNumber({p.GetInt(var::kCellX), p.GetInt(var::kCellZ)}, number);
  else o = FindObject(p.GetInt(var::kObjectId));
  if (!o) return;
  // The request's own type is reused, so clicks, selects and bumps go out as they came in.
  lv::CLVPacket m(p.type());
  m.AddString(var::kAvatarName, a.name);
  m.AddInt(var::kAvatarSession, a.session);
  m.AddInt(var::kObjectId, o->id);
  m.AddInt(var::kObjectNumber, o->number);
  m.AddInt(var::kCellX, lv::CellOfCoordinate(o->x));
  m.AddInt(var::kCellZ, lv::CellOfCoordinate(o->z));
  m.AddInt(var::kObjectType, o->type);
  for (auto &[s, b] : avatars_)
    if (b.get() != &a && InSight(a, *b)) SendTo(*b, m);
}

// An avatar's address, for holders of the eject right.
void World::AddressRequest(Avatar &a, const lv::CLVPacket &p) {
  const int32_t target = p.GetInt(var::kAvatarSession);
  lv::CLVPacket r(MSG_ADDRESS);
  r.AddInt(var::kAvatarSession, target);
  const Avatar *t = FindBySession(target);
  // Lack of the right is reported before an unknown session. The address is read only when rc is
  // 0, and only then is t known to be non-null.
  const int rc = !Has(kEjectR, a.citizen) ? LV_RC_UNAUTHORIZED : !t ? LV_RC_NO_SUCH_SESSION : 0;
  r.AddInt(var::kAddress, rc == 0 ? static_cast<int32_t>(t->address) : 0);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

// Nothing to reload: caretakers are told it worked.
void World::ReloadRegistry(Avatar &a, const lv::CLVPacket &) {
  // The route lets only caretakers reach this, and the answer is always 0.
  lv::CLVPacket r(MSG_RELOAD_REGISTRY);
  r.AddInt(var::kReason, 0);
  server_.Send(a.conn, r);
}

}  // namespace lvs
