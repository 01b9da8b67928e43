// Terrain nodes in their own table, one row per stored node.
#include <sqlite3.h>

#include "store.h"

namespace lvs {
namespace {

struct Stmt {
  sqlite3_stmt *s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
  operator sqlite3_stmt *() const { return s; }
};

void BindWorld(sqlite3_stmt *s, const std::string &world) {
  sqlite3_bind_text(s, 1, world.data(), static_cast<int>(world.size()), SQLITE_TRANSIENT);
}

std::vector<uint8_t> ColBlob(sqlite3_stmt *s, int i) {
  const auto *b = static_cast<const uint8_t *>(sqlite3_column_blob(s, i));
  return b ? std::vector<uint8_t>(b, b + sqlite3_column_bytes(s, i)) : std::vector<uint8_t>();
}

}  // namespace

bool Store::CreateTerrainTable(std::string *error) {
  if (Exec("CREATE TABLE IF NOT EXISTS terrain(world TEXT NOT NULL, x INTEGER, z INTEGER, heights BLOB,"
           " textures BLOB, PRIMARY KEY(world, x, z));"))
    return true;
  *error = "cannot set up the terrain table: " + error_;
  return false;
}

std::vector<Store::TerrainNode> Store::LoadTerrain(const std::string &world) {
  std::vector<TerrainNode> out;
  Stmt s{Prepare("SELECT x, z, heights, textures FROM terrain WHERE world = ?")};
  if (!s) return out;
  BindWorld(s, world);
  while (sqlite3_step(s) == SQLITE_ROW) {
    TerrainNode n;
    n.x = sqlite3_column_int(s, 0);
    n.z = sqlite3_column_int(s, 1);
    n.heights = ColBlob(s, 2);
    n.textures = ColBlob(s, 3);
    out.push_back(std::move(n));
  }
  return out;
}

bool Store::PutTerrainNodes(const std::string &world, const std::vector<TerrainNode> &nodes) {
  error_.clear();
  if (!Begin()) return false;
  Stmt s{Prepare("INSERT OR REPLACE INTO terrain VALUES(?,?,?,?,?)")};
  if (!s) return Fail();
  for (const TerrainNode &n : nodes) {
    sqlite3_reset(s);
    BindWorld(s, world);
    sqlite3_bind_int(s, 2, n.x);
    sqlite3_bind_int(s, 3, n.z);
    sqlite3_bind_blob(s, 4, n.heights.data(), static_cast<int>(n.heights.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 5, n.textures.data(), static_cast<int>(n.textures.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) return Fail();
  }
  return Commit() || Fail();
}

bool Store::DeleteTerrain(const std::string &world) {
  error_.clear();
  Stmt s{Prepare("DELETE FROM terrain WHERE world = ?")};
  if (!s) return false;
  BindWorld(s, world);
  return sqlite3_step(s) == SQLITE_DONE;
}

}  // namespace lvs
