// World-server administration: a port of its own, guarded by the configured
// password, where an operator lists, adds, changes, deletes, starts and stops
// worlds. Configured worlds get ids 1..N in file order and stay as the file
// says (they may be stopped and started); worlds added here are stored and
// come back at the next start, running if they were.
#include <strings.h>

#include <algorithm>
#include <climits>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Limits applied by WorldFields::Read: name, password, registry and caretakers are measured in
// bytes.
constexpr size_t kMaxWorldName = 255;      // as for [world] sections
constexpr size_t kMaxWorldPassword = 255;
constexpr size_t kMaxWorldText = 1000;     // registry and caretakers
// Counts only worlds not taken from the configuration, as AdminWorldAdd counts them.
constexpr size_t kMaxAddedWorlds = 1000;
// Instance numbers kept for one world, instance 0 not counted.
constexpr size_t kMaxInstances = 1000;     // per world
// Worlds per MSG_ADMIN_WORLD_LIST reply; a longer registry is paged by id.
constexpr int kListBatch = 50;
// Sent back on a successful admin login.
constexpr int32_t kServerBuild = 132;

// Compares in time that depends on the expected password's length only.
bool SamePassword(const std::string &given, const std::string &expected) {
  // A length mismatch fails the comparison by itself, but the loop still runs over every expected
  // byte. For example, "ab" against "abc" starts with diff 1 and reads a 0 for the missing third
  // byte.
  unsigned diff = given.size() != expected.size() ? 1u : 0u;
  for (size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(i < given.size() ? given[i] : 0);
  return diff == 0;
}

// Tells an absent variable from one that is present but empty, which GetString alone cannot do.
bool Carries(const lv::CLVPacket &p, uint16_t id) {
  // Linear scan of the packet's variables; the first match is enough.
  for (const lv::CLVPacketVar &v : p.vars())
    if (v.id == id) return true;
  return false;
}

// The world fields of an add or change; 0 when they are acceptable.
struct WorldFields {
  // Taken as sent; only the checks in Read limit them.
  std::string name, password, registry, caretakers;
  bool enabled = true;
  int Read(const lv::CLVPacket &p) {
    name = p.GetString(var::kServerName);
    password = p.GetString(var::kServerPassword);
    registry = p.GetString(var::kServerRegistry);
    caretakers = p.GetString(var::kServerCaretakers);
    // The flag may come as a byte or as an int; nonzero in either turns the world on.
    enabled = p.GetByte(var::kServerEnabled) != 0 || p.GetInt(var::kServerEnabled) != 0;
    // A name variable that is present but empty ends here, so an empty name never reaches the
    // registry.
    if (name.empty()) return LV_RC_WORLD_NAME_IS_REQUIRED;
    if (name.size() > kMaxWorldName || password.size() > kMaxWorldPassword || registry.size() > kMaxWorldText ||
        caretakers.size() > kMaxWorldText)
      return LV_RC_STRING_TOO_LONG;
    // Control bytes 0x00 to 0x1f and DEL make the name invalid; bytes of 0x80 and above are
    // allowed.
    for (unsigned char ch : name)
      if (ch < 0x20 || ch == 0x7f) return LV_RC_INVALID_WORLD;
    return 0;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Registry of worlds

bool Server::LoadServerWorlds(std::string *) {
  // Configured worlds take ids 1..N before any stored world is placed, so a stored world always
  // yields to them. The code indexes worlds_ with the configured position, so worlds_ must already
  // hold one entry per configured world in file order.
  for (size_t i = 0; i < cfg_.worlds.size(); ++i) {
    ServerWorld &w = server_worlds_[static_cast<int32_t>(i + 1)];
    w.id = static_cast<int32_t>(i + 1);
    w.configured = true;
    w.config_index = i;
    w.name = cfg_.worlds[i].name;
    w.caretakers = cfg_.worlds[i].caretakers;
    w.running = worlds_[i].get();
  }
  // Stored worlds go in after the configured ones, so the name check below also sees every
  // configured name.
  for (Store::ServerWorldRecord &r : store_.LoadServerWorlds()) {
    // Names are compared without regard to case, so "Alpha" in the store is dropped when "alpha"
    // is configured.
    if (FindServerWorld(r.name)) {
      log_.Note(0, "stored world " + r.name + " has the name of a configured one: left out");
      continue;
    }
    // The configuration may have grown into the stored ids.
    const int32_t old_id = r.id;
    // A clashing or non-positive id takes one past the highest id placed so far. For example, with
    // three configured worlds and a stored world with id 2, the stored world becomes id 4, unless
    // an earlier stored world already took 4.
    if (r.id <= 0 || server_worlds_.count(r.id))
      r.id = server_worlds_.empty() ? 1 : server_worlds_.rbegin()->first + 1;
    ServerWorld &w = server_worlds_[r.id];
    w.id = r.id;
    w.name = r.name;
    w.password = r.password;
    w.registry = r.registry;
    w.caretakers = r.caretakers;
    w.enabled = r.enabled;
    w.instance = r.instance;
    w.instances.insert(r.instances.begin(), r.instances.end());
    // Starts the world before any re-save. The re-save below then records whether it really runs
    // now.
    if (r.started) {
      if (const int rc = StartServerWorld(w)) log_.Note(0, "world " + w.name + " not started: " + std::to_string(rc));
    }
    // old_id lets the store replace the row kept under the former id.
    if (w.id != old_id) SaveServerWorld(w, "", old_id);
  }
  return true;
}

// Lookup by id; the pointer stays valid until that entry is erased from server_worlds_.
Server::ServerWorld *Server::FindServerWorld(int32_t id) {
  auto it = server_worlds_.find(id);
  return it == server_worlds_.end() ? nullptr : &it->second;
}

// Case-insensitive linear search, so two worlds can never differ only by case.
Server::ServerWorld *Server::FindServerWorld(const std::string &name) {
  for (auto &[id, w] : server_worlds_)
    if (strcasecmp(w.name.c_str(), name.c_str()) == 0) return &w;
  return nullptr;
}

bool Server::SaveServerWorld(const ServerWorld &w, const std::string &old_name, int32_t old_id) {
  // Configured worlds report success without touching the store, so their instance changes last
  // only until restart.
  if (w.configured) return true;  // the file is their record
  Store::ServerWorldRecord r;
  r.id = w.id;
  r.name = w.name;
  r.password = w.password;
  r.registry = w.registry;
  r.caretakers = w.caretakers;
  r.enabled = w.enabled;
  // A world that is running now is recorded as started, and LoadServerWorlds starts it again at
  // the next launch.
  r.started = w.running != nullptr;
  r.instance = w.instance;
  r.instances.assign(w.instances.begin(), w.instances.end());
  // old_name and old_id let the store find the row when a rename or renumbering changed its key.
  if (store_.PutServerWorld(r, old_name, old_id)) return true;
  log_.Note(0, "cannot store world " + w.name + ": " + store_.last_error());
  return false;
}

// A stopped configured world keeps its World object in e.idle, and that object is reused here. An
// added world gets a fresh object on every start.
int Server::StartServerWorld(ServerWorld &e) {
  if (e.running) return LV_RC_WORLD_ALREADY_STARTED;
  if (!e.enabled) return LV_RC_WORLD_DISABLED;
  std::unique_ptr<World> w;
  uint16_t port = 0;
  if (e.configured) {
    w = std::move(e.idle);
    // Added worlds pass port 0; the port actually bound comes back through w->port and is the one
    // logged.
    port = cfg_.worlds[e.config_index].port;
  } else {
    WorldConfig wc;
    wc.name = e.name;
    wc.caretakers = e.caretakers;
    w = std::make_unique<World>(*this, wc);
  }
  std::string error;
  if (!Listen(port, &w->listen_fd, &w->port, &error)) {
    log_.Note(0, "world " + e.name + ": " + error);
    // A configured world gets its object back so that a later start can try again. An added
    // world's object is discarded.
    if (e.configured) e.idle = std::move(w);
    return LV_RC_INVALID_PORT;
  }
  // Only added worlds call Load here; a configured world's object is reused as it is.
  if (!e.configured) w->Load();
  // Makes the server rebuild its listener set with the new socket.
  listeners_dirty_ = true;
  log_.Note(0, "world " + e.name + " started on port " + std::to_string(w->port));
  // e.running must be taken before the move, because the unique_ptr is empty afterwards.
  e.running = w.get();
  worlds_.push_back(std::move(w));
  return 0;
}

void Server::StopServerWorld(ServerWorld &e) {
  // Does nothing when the world is not running; callers that must reply check running themselves.
  World *w = e.running;
  if (!w) return;
  // The connections go at the next reap, which still calls
  // w->ConnectionClosed: the World outlives them (see ReapRetiredWorlds).
  for (auto &[fd, c] : conns_)
    if (c->world == w) Drop(c.get(), "world stopped");
  // Closed before the World leaves worlds_, so no new connection reaches it.
  CloseListener(&w->listen_fd);
  w->port = 0;
  // A running world is always in worlds_, because StartServerWorld pushes it there as it sets
  // e.running. So it is the only place the find needs to look.
  auto it = std::find_if(worlds_.begin(), worlds_.end(), [w](const auto &p) { return p.get() == w; });
  // Ownership moves out before the erase, so the World outlives its removal from worlds_.
  std::unique_ptr<World> owned = std::move(*it);
  worlds_.erase(it);
  e.running = nullptr;
  log_.Note(0, "world " + e.name + " stopped");
  // Scripted visitors hold on to configured worlds: those stay alive, idle.
  if (e.configured) e.idle = std::move(owned);
  else retired_worlds_.push_back(std::move(owned));
}

// Frees a retired World only once no connection still points at it. A world whose dropped
// connections have not yet been reaped stays for a later call.
void Server::ReapRetiredWorlds() {
  if (retired_worlds_.empty()) return;
  std::erase_if(retired_worlds_, [this](const std::unique_ptr<World> &w) {
    for (const auto &[fd, c] : conns_)
      if (c->world == w.get()) return false;
    return true;
  });
}

// ---------------------------------------------------------------------------
// Requests

namespace {
constexpr ConnKind A = ConnKind::kAdmin;
}  // namespace

// clang-format off
const Server::AdminRoute Server::kAdminRoutes[] = {
    {MSG_ADMIN_LOGIN,             A, &Server::AdminLogin, false},
    {MSG_ADMIN_WORLD_LIST,        A, &Server::AdminWorldList},
    {MSG_ADMIN_WORLD_ADD,         A, &Server::AdminWorldAdd},
    {MSG_ADMIN_WORLD_CHANGE,      A, &Server::AdminWorldChange},
    {MSG_ADMIN_WORLD_DELETE,      A, &Server::AdminWorldDelete},
    {MSG_ADMIN_WORLD_START,       A, &Server::AdminWorldStartStop},
    {MSG_ADMIN_WORLD_STOP,        A, &Server::AdminWorldStartStop},
    {MSG_ADMIN_WORLD_SET,         A, &Server::AdminWorldSelect},
    {MSG_ADMIN_WORLD_GET,         A, &Server::AdminWorldSelect},
    {MSG_ADMIN_WORLD_INSTANCE_SET, A, &Server::AdminWorldSelect},
};
// clang-format on

bool Server::HandleAdmin(Conn *c, const lv::CLVPacket &p) {
  // Every entry is scanned without a break, so a later match would win over an earlier one.
  const AdminRoute *route = nullptr;
  for (const AdminRoute &r : kAdminRoutes)
    if (r.type == p.type() && r.kind == c->kind) route = &r;
  // The login route runs before the admin_in check, so a connection can log in at all.
  if (route && !route->needs_login) {
    (this->*route->handle)(c, p);
    return true;
  }
  // Returning false hands the message back to the caller, which decides what happens next.
  if (!c->admin_in) return false;  // nothing but a login before a login
  // A logged-in administrator's unknown message is accepted and ignored.
  if (route) (this->*route->handle)(c, p);
  return true;
}

void Server::AdminLogin(Conn *c, const lv::CLVPacket &p) {
  // The comparison time depends only on the length of the configured password.
  const bool ok = SamePassword(p.GetString(var::kAdminPassword), cfg_.admin_password);
  lv::CLVPacket r(MSG_ADMIN_LOGIN);
  r.AddInt(var::kReason, ok ? 0 : LV_RC_INVALID_PASSWORD);
  r.AddInt(var::kServerBuild, kServerBuild);
  // A wrong password gets a reply carrying the reason and the build, and then the connection is
  // closed.
  if (!ok) return RefuseWrongPassword(c, r, "the administration");  // closes after the refusal
  Send(c, r);
  // Set after the reply is sent, so every later route on this connection is open to it.
  c->admin_in = true;
  // A good login clears the wait that failed attempts from the peer's network built up.
  admin_guard_.EndWait(LoginGuard::NetworkOf(c->peer), now_ms_);
}

// The one reply shape for every world request: name, id, instance and a reason, with 0 for
// success.
void Server::AdminResult(Conn *c, const std::string &name, int32_t id, int32_t instance, int rc) {
  lv::CLVPacket r(MSG_ADMIN_WORLD_RESULT);
  r.AddString(var::kServerName, name);
  r.AddInt(var::kServerId, id);
  r.AddInt(var::kServerInstance, instance);
  r.AddInt(var::kReason, rc);
  Send(c, r);
}

void Server::AdminWorldList(Conn *c, const lv::CLVPacket &p) {
  int sent = 0;
  bool more = false;
  // Paging: the client sends the last id it saw and gets the worlds above it. With 120 worlds, id
  // 0 gives ids 1..50 with more=1, id 50 gives 51..100 with more=1, and id 100 gives 101..120 with
  // more=0.
  for (auto it = server_worlds_.upper_bound(p.GetInt(var::kServerId)); it != server_worlds_.end(); ++it) {
    // The 51st world is only looked at, never sent, and it sets the more flag.
    if (sent == kListBatch) {
      more = true;
      break;
    }
    ++sent;
    const ServerWorld &e = it->second;
    // Counts come from the running world, or from the idle object a stopped configured world
    // keeps. A stopped added world has neither, so it reports zeros.
    const World *w = e.running ? e.running : e.idle.get();
    lv::CLVPacket r(MSG_ADMIN_WORLD_LIST);
    r.AddInt(var::kServerId, e.id);
    r.AddInt(var::kServerInstance, e.instance);
    r.AddInt(var::kServerExpiration, 0);
    r.AddInt(var::kServerMaxUsers, e.configured ? cfg_.worlds[e.config_index].capacity : 0);
    r.AddInt(var::kServerObjects, w ? static_cast<int32_t>(w->object_count()) : 0);
    r.AddInt(var::kServerSize, 0);
    r.AddInt(var::kServerStartRc, 0);
    r.AddInt(var::kServerState, e.running ? 1 : 0);
    r.AddInt(var::kServerTerrainNodes, w ? w->terrain_nodes() : 0);
    // Users and bots are summed for a running world; any other state reports 0.
    r.AddInt(var::kServerUsers, e.running ? e.running->users() + e.running->bots() : 0);
    r.AddByte(var::kServerEnabled, e.enabled ? 1 : 0);
    r.AddString(var::kServerName, e.name);
    r.AddString(var::kServerPassword, e.password);
    r.AddString(var::kServerRegistry, e.registry);
    r.AddString(var::kServerCaretakers, e.caretakers);
    Send(c, r);
  }
  // Sent even when no world was listed, so the client always learns where the page ends.
  lv::CLVPacket end(MSG_ADMIN_WORLD_LIST_END);
  end.AddInt(var::kServerMore, more ? 1 : 0);
  end.AddInt(var::kReason, 0);
  Send(c, end);
}

void Server::AdminWorldAdd(Conn *c, const lv::CLVPacket &p) {
  // A request without any name variable adds an instance to an existing world. An empty name
  // variable falls through to the world-add path and is refused there.
  if (!Carries(p, var::kServerName)) {
    // An instance of an existing world.
    const int32_t id = p.GetInt(var::kServerId), instance = p.GetInt(var::kServerInstance);
    ServerWorld *e = FindServerWorld(id);
    if (!e) return AdminResult(c, "", id, instance, LV_RC_NO_SUCH_WORLD);
    // Instance 0 is every world's own; it is never listed or deleted.
    if (instance != 0 && !e->instances.count(instance)) {
      if (e->instances.size() >= kMaxInstances) return AdminResult(c, e->name, id, instance, LV_RC_TOO_MANY_ELEMENTS);
      e->instances.insert(instance);
      // Rolled back when storing fails, so memory and store keep the same set.
      if (!SaveServerWorld(*e)) {
        e->instances.erase(instance);
        return AdminResult(c, e->name, id, instance, LV_RC_DATABASE_UPDATE_FAILED);
      }
    }
    return AdminResult(c, e->name, id, instance, 0);
  }
  WorldFields f;
  // Checked for validity first, then for the name being taken, then for the limits. The first
  // failure is the one reported.
  if (const int rc = f.Read(p)) return AdminResult(c, f.name, 0, 0, rc);
  if (FindServerWorld(f.name)) return AdminResult(c, f.name, 0, 0, LV_RC_WORLD_ALREADY_EXISTS);
  const size_t added = std::count_if(server_worlds_.begin(), server_worlds_.end(),
                                     [](const auto &kv) { return !kv.second.configured; });
  // The new id is one past the highest existing id. The INT32_MAX check keeps last + 1 from
  // overflowing.
  const int32_t last = server_worlds_.empty() ? 0 : server_worlds_.rbegin()->first;
  if (added >= kMaxAddedWorlds || last == INT32_MAX) return AdminResult(c, f.name, 0, 0, LV_RC_TOO_MANY_WORLDS);
  ServerWorld w;
  w.id = last + 1;
  w.name = f.name;
  w.password = f.password;
  w.registry = f.registry;
  w.caretakers = f.caretakers;
  w.enabled = f.enabled;
  // Stored before it enters the registry, so a store failure leaves nothing behind. The new world
  // is not started.
  if (!SaveServerWorld(w)) return AdminResult(c, f.name, 0, 0, LV_RC_DATABASE_UPDATE_FAILED);
  const int32_t id = w.id;
  // The id is copied first, because w is moved into the map.
  server_worlds_.emplace(id, std::move(w));
  AdminResult(c, f.name, id, 0, 0);
}

void Server::AdminWorldChange(Conn *c, const lv::CLVPacket &p) {
  const int32_t id = p.GetInt(var::kServerId);
  ServerWorld *e = FindServerWorld(id);
  WorldFields f;
  // The fields are read before the world is checked, so a missing world's reply can still echo the
  // requested name.
  const int bad = f.Read(p);
  if (!e) return AdminResult(c, f.name, id, 0, LV_RC_NO_SUCH_WORLD);
  // Configured worlds are changed only through the file, so they are refused before the fields are
  // judged.
  if (e->configured) return AdminResult(c, e->name, id, e->instance, LV_RC_UNAUTHORIZED);
  if (bad) return AdminResult(c, e->name, id, e->instance, bad);
  const ServerWorld *clash = FindServerWorld(f.name);
  // Finding the world itself allows a rename that changes only the letter case.
  if (clash && clash != e) return AdminResult(c, e->name, id, e->instance, LV_RC_WORLD_ALREADY_EXISTS);
  const bool rename = f.name != e->name;
  // A running world's name is in its tickets, avatars' sessions and stored rows.
  if (rename && e->running) return AdminResult(c, e->name, id, e->instance, LV_RC_WORLD_RUNNING);
  // Only the five fields the change may touch are kept for the rollback.
  ServerWorld before;
  before.name = e->name, before.password = e->password, before.registry = e->registry;
  before.caretakers = e->caretakers, before.enabled = e->enabled;
  e->name = f.name, e->password = f.password, e->registry = f.registry;
  e->caretakers = f.caretakers, e->enabled = f.enabled;
  // The old name lets the store locate the existing row when the name changes.
  if (!SaveServerWorld(*e, before.name)) {
    e->name = before.name, e->password = before.password, e->registry = before.registry;
    e->caretakers = before.caretakers, e->enabled = before.enabled;
    return AdminResult(c, e->name, id, e->instance, LV_RC_DATABASE_UPDATE_FAILED);
  }
  // A running world receives new caretakers at once. A change to enabled does not stop it, and
  // StartServerWorld only checks that flag at the next start.
  if (e->running && e->caretakers != before.caretakers) e->running->SetCaretakers(e->caretakers);
  AdminResult(c, e->name, id, e->instance, 0);
}

void Server::AdminWorldDelete(Conn *c, const lv::CLVPacket &p) {
  const int32_t id = p.GetInt(var::kServerId), instance = p.GetInt(var::kServerInstance);
  ServerWorld *e = FindServerWorld(id);
  if (!e) return AdminResult(c, "", id, instance, LV_RC_NO_SUCH_WORLD);
  // A nonzero instance removes only that instance number; the world itself stays.
  if (instance != 0) {
    if (!e->instances.erase(instance)) return AdminResult(c, e->name, id, instance, LV_RC_NO_SUCH_WORLD);
    const int32_t current = e->instance;
    // Removing the current instance falls back to instance 0. Both values are restored if storing
    // fails.
    if (current == instance) e->instance = 0;
    if (!SaveServerWorld(*e)) {
      e->instances.insert(instance);
      e->instance = current;
      return AdminResult(c, e->name, id, instance, LV_RC_DATABASE_UPDATE_FAILED);
    }
    return AdminResult(c, e->name, id, instance, 0);
  }
  // Configured worlds cannot be deleted, and neither can a running one; it must be stopped first.
  if (e->configured) return AdminResult(c, e->name, id, 0, LV_RC_UNAUTHORIZED);
  if (e->running) return AdminResult(c, e->name, id, 0, LV_RC_WORLD_RUNNING);
  if (!store_.DeleteServerWorld(id, e->name)) {
    log_.Note(c->id, "cannot delete world " + e->name + ": " + store_.last_error());
    return AdminResult(c, e->name, id, 0, LV_RC_DATABASE_UPDATE_FAILED);
  }
  // The name is copied first, because the erase leaves e dangling.
  const std::string name = e->name;
  server_worlds_.erase(id);
  // Every administrator hears of it, the one who asked included, before the reply.
  for (auto &[fd, a] : conns_) {
    if (a->kind != ConnKind::kAdmin || !a->admin_in || a->dead) continue;
    // Any administrator who had this world selected is cleared, so a later instance set gets
    // LV_RC_WORLD_NOT_SET.
    if (a->admin_world == id) a->admin_world = 0;
    lv::CLVPacket notice(MSG_ADMIN_WORLD_DELETE);
    notice.AddInt(var::kServerId, id);
    notice.AddInt(var::kServerInstance, 0);
    Send(a.get(), notice);
  }
  AdminResult(c, name, id, 0, 0);
}

void Server::AdminWorldStartStop(Conn *c, const lv::CLVPacket &p) {
  const int32_t id = p.GetInt(var::kServerId);
  ServerWorld *e = FindServerWorld(id);
  if (!e) return AdminResult(c, "", id, 0, LV_RC_NO_SUCH_WORLD);
  int rc = 0;
  // A start error comes straight from StartServerWorld. Stopping a world that is not running gives
  // LV_RC_WORLD_NOT_STARTED.
  if (p.type() == MSG_ADMIN_WORLD_START) {
    rc = StartServerWorld(*e);
  } else if (!e->running) {
    rc = LV_RC_WORLD_NOT_STARTED;
  } else {
    StopServerWorld(*e);
  }
  // The world runs or not whatever the store says; it matters at the next start only.
  if (rc == 0) SaveServerWorld(*e);
  AdminResult(c, e->name, id, e->instance, rc);
}

void Server::AdminWorldSelect(Conn *c, const lv::CLVPacket &p) {
  // Sets the current instance of the world this connection selected with MSG_ADMIN_WORLD_SET, not
  // of an id in the packet.
  if (p.type() == MSG_ADMIN_WORLD_INSTANCE_SET) {
    const int32_t instance = p.GetInt(var::kServerInstance);
    ServerWorld *e = FindServerWorld(c->admin_world);
    if (!e) return AdminResult(c, "", 0, instance, LV_RC_WORLD_NOT_SET);
    const int32_t before = e->instance;
    e->instance = instance;
    if (!SaveServerWorld(*e)) {
      e->instance = before;
      return AdminResult(c, e->name, e->id, before, LV_RC_DATABASE_UPDATE_FAILED);
    }
    return AdminResult(c, e->name, e->id, instance, 0);
  }
  const int32_t id = p.GetInt(var::kServerId);
  // Only a get may look a world up by name; a set always goes by id.
  const std::string name = p.type() == MSG_ADMIN_WORLD_GET ? p.GetString(var::kServerName) : std::string();
  // A non-empty name takes precedence over the id.
  ServerWorld *e = name.empty() ? FindServerWorld(id) : FindServerWorld(name);
  if (!e) return AdminResult(c, name, id, 0, LV_RC_NO_SUCH_WORLD);
  // The selection belongs to this connection alone and lasts until it changes or the world is
  // deleted.
  if (p.type() == MSG_ADMIN_WORLD_SET) c->admin_world = e->id;
  AdminResult(c, e->name, e->id, e->instance, 0);
}

}  // namespace lvs
