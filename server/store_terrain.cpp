// Terrain nodes in their own table, one row per stored node.
#include <sqlite3.h>

#include "store.h"
#include "store_statement.h"

namespace lvs {

// Nodes are keyed by world and corner point, so writing a node at the same corner replaces it.
bool Store::CreateTerrainTable(std::string *error) {
  if (Exec("CREATE TABLE IF NOT EXISTS terrain(world TEXT NOT NULL, x INTEGER, z INTEGER, heights BLOB,"
           " textures BLOB, PRIMARY KEY(world, x, z));"))
    return true;
  *error = "cannot set up the terrain table: " + error_;
  return false;
}

// The blobs come back as they were stored; their sizes are not checked here.
std::vector<Store::TerrainNode> Store::LoadTerrain(const std::string &world) {
  std::vector<TerrainNode> out;
  Statement s{Prepare("SELECT x, z, heights, textures FROM terrain WHERE world = ?")};
  if (!s) return out;
  BindText(s, 1, world);
  while (sqlite3_step(s) == SQLITE_ROW) {
    TerrainNode n;
    n.x = sqlite3_column_int(s, 0);
    n.z = sqlite3_column_int(s, 1);
    n.heights = ColumnBlob(s, 2);
    n.textures = ColumnBlob(s, 3);
    out.push_back(std::move(n));
  }
  return out;
}

// All nodes go in one transaction, so one failing node rolls back the whole batch. An empty list
// commits an empty transaction and returns true.
bool Store::PutTerrainNodes(const std::string &world, const std::vector<TerrainNode> &nodes) {
  error_.clear();
  if (!Begin()) return false;
  Statement s{Prepare("INSERT OR REPLACE INTO terrain VALUES(?,?,?,?,?)")};
  if (!s) return Fail();
  for (const TerrainNode &n : nodes) {
    // One prepared statement is reused: it is reset and every parameter is bound again for each
    // node.
    sqlite3_reset(s);
    BindText(s, 1, world);
    sqlite3_bind_int(s, 2, n.x);
    sqlite3_bind_int(s, 3, n.z);
    BindBlob(s, 4, n.heights);
    BindBlob(s, 5, n.textures);
    if (sqlite3_step(s) != SQLITE_DONE) return Fail();
  }
  return Commit() || Fail();
}

// Removes every node of the world in one statement, outside any transaction.
bool Store::DeleteTerrain(const std::string &world) {
  error_.clear();
  Statement s{Prepare("DELETE FROM terrain WHERE world = ?")};
  if (!s) return false;
  BindText(s, 1, world);
  return Done(s);
}

}  // namespace lvs
