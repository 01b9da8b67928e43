// Persistent state in one SQLite database in the data directory: objects,
// the sequence number of every cell that ever held one, world settings,
// ejections, terrain, added worlds, citizens and custom avatars. Every change is one transaction, so a killed
// server loses at most the request it was handling.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lvs {

struct ObjectRecord {
  int32_t id = 0;
  int32_t number = 0;
  int32_t x = 0, y = 0, z = 0;
  int32_t yaw = 0, tilt = 0, roll = 0;
  int32_t owner = 0;
  int32_t timestamp = 0;
  int32_t type = 0;
  std::string model, description, action;
  std::vector<uint8_t> data;
};

struct EjectionRecord {
  int32_t type = 0;     // 1: citizen number, 2: IPv4 address
  int32_t key = 0;
  int32_t created = 0;
  int32_t expires = 0;  // seconds since 1970; 0 never
  std::string comment;
};

using CellKey = std::pair<int32_t, int32_t>;

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;

  // Creates the directory and database when needed.
  bool Open(const std::string &dir, std::string *error);

  std::vector<ObjectRecord> LoadObjects(const std::string &world);
  std::map<CellKey, int32_t> LoadCells(const std::string &world);
  std::map<int, std::string> LoadSettings(const std::string &world);
  bool HasSettings(const std::string &world);
  std::vector<EjectionRecord> LoadEjections(const std::string &world);

  // Object changes; each stamps the cells it touches with `seq`.
  bool AddObject(const std::string &world, const ObjectRecord &o, CellKey cell, int32_t seq);
  bool DeleteObject(const std::string &world, int32_t id, CellKey cell, int32_t seq);
  bool ReplaceObject(const std::string &world, int32_t old_id, CellKey old_cell, const ObjectRecord &o, CellKey cell,
                     int32_t seq);
  bool DeleteAllObjects(const std::string &world, int32_t seq);

  bool SaveSettings(const std::string &world, const std::map<int, std::string> &settings);
  bool PutEjection(const std::string &world, const EjectionRecord &e);
  bool DeleteEjection(const std::string &world, int32_t type, int32_t key);

  // Terrain nodes (store_terrain.cpp): 8 x 8 points each, keyed by the corner
  // point; heights are 64 int32 and textures 64 uint16, little endian.
  struct TerrainNode {
    int32_t x = 0, z = 0;
    std::vector<uint8_t> heights, textures;
  };
  bool CreateTerrainTable(std::string *error);
  std::vector<TerrainNode> LoadTerrain(const std::string &world);
  bool PutTerrainNodes(const std::string &world, const std::vector<TerrainNode> &nodes);
  bool DeleteTerrain(const std::string &world);

  // Worlds added over the administration port (store_worlds.cpp); their
  // objects and settings live in the tables above under their name.
  struct ServerWorldRecord {
    int32_t id = 0;
    std::string name, password, registry, caretakers;
    bool enabled = true;
    bool started = false;
    int32_t instance = 0;
    std::vector<int32_t> instances;
  };
  bool CreateServerWorldsTable(std::string *error);
  std::vector<ServerWorldRecord> LoadServerWorlds();
  // Inserts or replaces by id; a changed name carries the world's data along,
  // a changed id (nonzero `old_id`) drops the old record.
  bool PutServerWorld(const ServerWorldRecord &w, const std::string &old_name, int32_t old_id = 0);
  // Removes the record and everything stored under the world's name.
  bool DeleteServerWorld(int32_t id, const std::string &name);

  // Citizens and worlds' custom avatars by (citizen, session)
  // (store_citizens.cpp).
  bool CreateCitizenTables(std::string *error);
  std::vector<CitizenConfig> LoadCitizens();
  bool PutCitizen(const CitizenConfig &c);
  bool DeleteCitizen(int32_t number);
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> LoadCavs(const std::string &world);
  bool PutCav(const std::string &world, int32_t citizen, int32_t session, const std::vector<uint8_t> &definition);
  bool DeleteCav(const std::string &world, int32_t citizen, int32_t session);

  const std::string &last_error() const { return error_; }

 private:
  bool Exec(const char *sql);
  bool Begin() { return Exec("BEGIN IMMEDIATE"); }
  bool Commit() { return Exec("COMMIT"); }
  bool Fail();
  // Steps a statement that returns no rows; on failure notes why.
  bool Done(sqlite3_stmt *s);
  bool InsertObject(const std::string &world, const ObjectRecord &o);
  bool StampCell(const std::string &world, CellKey cell, int32_t seq);
  sqlite3_stmt *Prepare(const char *sql);

  sqlite3 *db_ = nullptr;
  std::string error_;
};

}  // namespace lvs
