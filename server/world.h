// One world: its settings and rights, the avatars present (connected clients
// and scripted visitors), the objects by cell with their sequence numbers,
// ejections and entry tickets. Everything runs on the server's one thread.
// The class is spread over world_*.cpp by concern: requests, roster and
// sight, objects and cells, ejections, settings and rights, terrain and the
// extensions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config.h"
#include "lv.h"
#include "rules/cells.h"
#include "rules/rights.h"
#include "store.h"

namespace lv {
class CLVPacket;
}

namespace lvs {

class Server;
struct Conn;
enum class ConnKind : uint8_t;

struct Avatar {
  int32_t session = 0;
  std::string name;        // as others see it: "Name", "\"Name\"" or "[Name]"
  int32_t citizen = 0;     // 0 for tourists; a bot's owner
  int32_t privilege = 0;
  bool bot = false;
  bool tourist = false;
  int32_t x = 0, y = 0, z = 0, yaw = 0, pitch = 0, type = 0, gesture = 0, zone = 0, state = 0;
  uint32_t address = 0;    // IPv4, network order
  Conn *conn = nullptr;    // null for scripted visitors
  // Sorted sessions this avatar has been told about; kept only for avatars
  // with a connection (a scripted visitor is told nothing, and a crowd of
  // them would otherwise hold every pair).
  std::vector<int32_t> sees;
  bool Sees(int32_t s) const;
  void See(int32_t s);
  void Unsee(int32_t s);
};

// What the universe hands the world with a ticket.
struct EntryPass {
  int32_t session = 0;
  int32_t citizen = 0;     // the citizen whose rights apply (a bot's owner)
  std::string name;
  bool bot = false;
  int64_t expires_ms = 0;
};

class World {
 public:
  World(Server &server, const WorldConfig &cfg);

  // Loads objects, cells, settings and ejections from the store.
  void Load();
  const std::string &name() const { return cfg_.name; }
  int listen_fd = -1;
  uint16_t port = 0;

  // Universe side: a fresh single-use ticket for one session.
  std::string IssueTicket(const EntryPass &pass);
  int users() const;
  int bots() const;

  // A packet from a secured world connection. False: drop the connection.
  bool HandlePacket(Conn *c, const lv::CLVPacket &p);
  void ConnectionClosed(Conn *c);

  // Scripted visitors and tests.
  Avatar *Arrive(const std::string &name, int32_t citizen, bool bot, bool tourist, int32_t x, int32_t y, int32_t z,
                 int32_t yaw, Conn *conn);
  void Leave(int32_t session);
  void Move(Avatar &a, int32_t x, int32_t y, int32_t z, int32_t yaw);
  void Say(Avatar &speaker, const std::string &text);
  void Whisper(Avatar &speaker, int32_t target, const std::string &text);
  Avatar *FindByName(const std::string &name);
  Avatar *FindBySession(int32_t session);

  void Tick(int64_t now_ms);

  // The slot of a world attribute: its variable id in MSG_ATTRIBUTES and its
  // key among the stored settings (world_settings.cpp).
  static int Slot(lv_attribute attribute);

 private:
  struct Cell {
    int32_t seq = 0;
    std::vector<int32_t> objects;  // object ids
  };
  enum Right { kBotsR, kBuildR, kEjectR, kEminentR, kEnterR, kSpeakerR, kSpeakR, kTerrainR, kRightCount };

  // Requests (world_requests.cpp): one route per message an entered avatar
  // may send, with the right it needs and how a refusal is answered.
  using Handler = void (World::*)(Avatar &, const lv::CLVPacket &);
  enum class Need : uint8_t { kNothing, kCaretaker, kEjectRight };
  enum class Refusal : uint8_t { kNote, kReply };  // a log note, or the message back with LV_RC_UNAUTHORIZED
  struct Route {
    uint16_t type;
    ConnKind kind;
    Handler handle;
    Need need = Need::kNothing;
    Refusal refusal = Refusal::kNote;
    const char *refused = nullptr;  // the note when refused
  };
  static const Route kRoutes[];
  static const Route *FindRoute(uint16_t type);
  bool Allowed(const Route &route, Avatar &a);
  void Ignore(Avatar &, const lv::CLVPacket &) {}
  // A new interest mask: a client that starts caring about avatars hears of
  // those in sight at once.
  void EventMask(Avatar &a, const lv::CLVPacket &p);
  void StateChange(Avatar &a, const lv::CLVPacket &p);
  void SayRequest(Avatar &a, const lv::CLVPacket &p);
  void WhisperRequest(Avatar &a, const lv::CLVPacket &p);
  void ConsoleMessage(Avatar &a, const lv::CLVPacket &p);
  void Teleport(Avatar &a, const lv::CLVPacket &p);
  void AvatarClick(Avatar &a, const lv::CLVPacket &p);
  void ObjectClick(Avatar &a, const lv::CLVPacket &p);
  void AddressRequest(Avatar &a, const lv::CLVPacket &p);
  void ReloadRegistry(Avatar &a, const lv::CLVPacket &p);

  // Settings and rights (world_settings.cpp).
  std::string Setting(lv_attribute attribute) const;
  bool SettingBool(lv_attribute attribute) const;
  std::string SettingAt(int slot) const;
  void ResetSettings();
  void RebuildRights();
  bool Has(Right r, int32_t citizen) const;
  bool Caretaker(int32_t citizen) const;
  void SendAttributes(Conn *c);
  void SendCapabilities(Conn *c, const Avatar &a);
  void SendSettingsToAll();
  void AttributesChange(Avatar &a, const lv::CLVPacket &p);
  void AttributesReset(Avatar &a, const lv::CLVPacket &p);
  void AttributesSend(Avatar &a, const lv::CLVPacket &p);
  void WorldInstance(Avatar &a, const lv::CLVPacket &p);

  // Avatars in and out of sight, chat (world_roster.cpp).
  void HandleEnter(Conn *c, const lv::CLVPacket &p);
  void UpdateSight(Avatar &a, bool moved);
  void SendAvatar(Avatar &to, const Avatar &about, uint16_t type);
  static void TakeInterest(Conn &c, const lv::CLVPacket &p);
  static bool WantsAvatarNotice(const Conn &c, uint16_t type);
  void SendChat(Avatar &to, const Avatar &from, const std::string &text, int32_t chat_type);
  bool InSight(const Avatar &a, const Avatar &b) const;
  void Remove(std::unordered_map<int32_t, std::unique_ptr<Avatar>>::iterator it);
  void AvatarSet(Avatar &a, const lv::CLVPacket &p);

  // Ejections (world_ejections.cpp).
  void Eject(Avatar &by, const lv::CLVPacket &p);
  bool Ejected(int32_t citizen, uint32_t address, int64_t now_s);
  void EjectionRequest(Avatar &a, const lv::CLVPacket &p);

  // Objects and cells (world_objects.cpp).
  void ObjectAdd(Avatar &a, const lv::CLVPacket &p);
  void ObjectChange(Avatar &a, const lv::CLVPacket &p);
  void ObjectDelete(Avatar &a, const lv::CLVPacket &p);
  void ObjectQuery(Avatar &a, const lv::CLVPacket &p);
  void Query3x3(Avatar &a, const lv::CLVPacket &p) { Query(a, p, 3); }
  void Query5x5(Avatar &a, const lv::CLVPacket &p) { Query(a, p, 5); }
  void Query(Avatar &a, const lv::CLVPacket &p, int width);
  void CellNext(Avatar &a, const lv::CLVPacket &p);
  void DeleteAll(Avatar &a, const lv::CLVPacket &p);
  int ReadPayload(const lv::CLVPacket &p, ObjectRecord *o) const;
  ObjectRecord *FindObject(int32_t id);
  ObjectRecord *FindByNumber(CellKey cell, int32_t number);
  // A change in `cell`: it and its sector take sequence number `seq`.
  void MarkChanged(CellKey cell, int32_t seq);
  void Place(const ObjectRecord &o);
  void Unplace(const ObjectRecord &o);
  void AddObjectVars(lv::CLVPacket &p, const ObjectRecord &o) const;
  // The bytes the cell's packets take.
  size_t AddCell(std::vector<lv::CLVPacket> &out, CellKey key, int32_t seq);
  void BroadcastObject(uint16_t type, int32_t session, const ObjectRecord &o, int32_t seq);
  void ObjectResult(Conn *c, const lv::CLVPacket &req, int rc, const ObjectRecord *o);
  int32_t SectorSeq(int32_t sx, int32_t sz) const;

  void Broadcast(lv::CLVPacket &p, const Avatar *except = nullptr);
  void SendTo(const Avatar &a, lv::CLVPacket &p);

  // Extensions: terrain (world_terrain.cpp); HUD elements, movers, laser
  // beams, world custom avatars and bot menus (world_extensions.cpp).
 public:
  int32_t terrain_nodes() const;

 private:
  struct TerrainNode {
    int32_t heights[64] = {};
    uint16_t textures[64] = {};
  };
  struct Mover {
    int32_t state = 0, x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0, owner = 0, model = 0;
  };
  bool OldWorld() const;
  void LoadTerrain();
  void TerrainSet(Avatar &a, const lv::CLVPacket &p);
  void TerrainLoadNode(Avatar &a, const lv::CLVPacket &p);
  void TerrainQuery(Avatar &a, const lv::CLVPacket &p);
  void TerrainNext(Avatar &a, const lv::CLVPacket &p);
  void TerrainDeleteAll(Avatar &a, const lv::CLVPacket &p);
  int CommitTerrain(Avatar &a, const std::map<std::pair<CellKey, int>, TerrainNode> &changed);
  void SendTerrainNode(Avatar &a, CellKey page, int key, const TerrainNode &n);
  void TerrainChanged(Avatar &a, const std::vector<CellKey> &pages);
  void HudCreate(Avatar &a, const lv::CLVPacket &p);
  void HudClick(Avatar &a, const lv::CLVPacket &p);
  void HudDestroy(Avatar &a, const lv::CLVPacket &p);
  void HudClear(Avatar &a, const lv::CLVPacket &p);
  void ForgetDepartedHud();
  void MoverRequest(Avatar &a, const lv::CLVPacket &p);
  void LaserBeam(Avatar &a, const lv::CLVPacket &p);
  void CavRequest(Avatar &a, const lv::CLVPacket &p);
  void BotMenu(Avatar &a, const lv::CLVPacket &p);
  // Page -> node index in the page ((z / 8) * 16 + x / 8) -> node.
  std::map<CellKey, std::map<int, TerrainNode>> terrain_;
  int32_t terrain_node_count_ = 0;
  std::map<std::pair<int32_t, int32_t>, int32_t> hud_;      // (target, id) -> creator
  std::map<std::pair<int32_t, int32_t>, Mover> movers_;     // (entity type, id)
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> cavs_;  // (citizen, session)

  Server &server_;
  WorldConfig cfg_;
  std::map<int, std::string> settings_;
  lv::CRightsList rights_[kRightCount];
  lv::CRightsList caretakers_;
  std::unordered_map<int32_t, std::unique_ptr<Avatar>> avatars_;
  std::unordered_multimap<std::string, Avatar *> by_name_;  // lower-case names
  std::unordered_map<std::string, EntryPass> tickets_;
  std::unordered_map<int32_t, ObjectRecord> objects_;
  std::map<CellKey, Cell> cells_;
  std::map<CellKey, int32_t> sector_seq_;
  std::vector<EjectionRecord> ejections_;
  std::map<int32_t, int32_t> instances_;  // citizen -> world instance
  int32_t seq_ = 0;
  int32_t next_object_id_ = 1;

  // World-server administration: counts for its world list, and caretakers
  // changed while the world runs.
 public:
  size_t object_count() const { return objects_.size(); }
  void SetCaretakers(const std::string &rights);
};

}  // namespace lvs
