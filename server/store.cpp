/*
 * Keeps the server's persistent state in one SQLite database. Open creates the directory, the file
 * and every table; the loaders read one world's rows back into records; the writers change them.
 * Each object change runs in one BEGIN IMMEDIATE transaction that writes the object rows and
 * stamps the touched cells with the caller's sequence number, and any failure after BEGIN goes
 * through Fail, which rolls back so objects and cells move together. A failure leaves its message
 * in error_, which last_error() returns, while a loader that cannot prepare its query returns an
 * empty result.
 */
#include "store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "store_statement.h"

namespace lvs {

// sqlite3_open can hand back a handle even when it fails, so a failed Open still has that handle
// closed here.
Store::~Store() {
  if (db_) sqlite3_close(db_);
}

// The -1 length makes SQLite read the text up to its terminating NUL. A null result is still safe
// to wrap in a Statement, because finalizing a null statement does nothing.
sqlite3_stmt *Store::Prepare(const char *sql) {
  sqlite3_stmt *s = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    return nullptr;
  }
  return s;
}

// sqlite3_exec runs every semicolon-separated statement in the text, which is how Open's whole
// schema goes through in one call. The message SQLite allocates is copied and then freed.
bool Store::Exec(const char *sql) {
  char *msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    error_ = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Keeps a message recorded earlier by Prepare, Done or Exec, and otherwise takes SQLite's current
// one. It then rolls back the open transaction and always returns false, so callers can end with
// `return Fail();` or `Commit() || Fail()`.
bool Store::Fail() {
  if (error_.empty()) error_ = sqlite3_errmsg(db_);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Any result other than SQLITE_DONE counts as a failure here, including SQLITE_ROW.
bool Store::Done(sqlite3_stmt *s) {
  if (sqlite3_step(s) == SQLITE_DONE) return true;
  error_ = sqlite3_errmsg(db_);
  return false;
}

bool Store::Open(const std::string &dir, std::string *error) {
  // Mode 0700 limits the directory to its owner. An existing directory is accepted as it is.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  const std::string path = dir + "/lvserver.db";
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  // When another connection holds the lock, calls wait up to 2000 ms before they fail as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The settings_saved table records that a world's settings were saved at all, so a saved empty
  // set can be told apart from a world that never saved any.
  const char *schema =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS objects(world TEXT NOT NULL, id INTEGER NOT NULL, number INTEGER, x INTEGER, y INTEGER,"
      " z INTEGER, yaw INTEGER, tilt INTEGER, roll INTEGER, owner INTEGER, stamp INTEGER, type INTEGER, model TEXT,"
      " description TEXT, action TEXT, data BLOB, PRIMARY KEY(world, id));"
      "CREATE TABLE IF NOT EXISTS cells(world TEXT NOT NULL, cx INTEGER, cz INTEGER, seq INTEGER, PRIMARY KEY(world, cx, cz));"
      "CREATE TABLE IF NOT EXISTS settings(world TEXT NOT NULL, idx INTEGER, value TEXT, PRIMARY KEY(world, idx));"
      "CREATE TABLE IF NOT EXISTS settings_saved(world TEXT PRIMARY KEY);"
      "CREATE TABLE IF NOT EXISTS ejections(world TEXT NOT NULL, type INTEGER, key INTEGER, created INTEGER,"
      " expires INTEGER, comment TEXT, PRIMARY KEY(world, type, key));";
  if (!Exec(schema)) {
    *error = "cannot set up " + path + ": " + error_;
    return false;
  }
  if (!CreateTerrainTable(error)) return false;
  if (!CreateServerWorldsTable(error)) return false;
  if (!CreateCitizenTables(error)) return false;
  return true;
}

// The first 11 columns land in `ints` in the same order in which InsertObject binds them, so the
// two lists must change together. A NULL column reads as 0.
std::vector<ObjectRecord> Store::LoadObjects(const std::string &world) {
  std::vector<ObjectRecord> out;
  Statement s{Prepare("SELECT id, number, x, y, z, yaw, tilt, roll, owner, stamp, type, model, description, action, data"
                 " FROM objects WHERE world = ? ORDER BY id")};
  if (!s) return out;
  BindText(s, 1, world);
  // The loop stops at the first result that is not a row, so a step error returns the rows read up
  // to that point.
  while (sqlite3_step(s) == SQLITE_ROW) {
    ObjectRecord o;
    int32_t *ints[] = {&o.id, &o.number, &o.x, &o.y, &o.z, &o.yaw, &o.tilt, &o.roll, &o.owner, &o.timestamp, &o.type};
    for (int i = 0; i < 11; ++i) *ints[i] = sqlite3_column_int(s, i);
    o.model = ColumnText(s, 11);
    o.description = ColumnText(s, 12);
    o.action = ColumnText(s, 13);
    // Data that InsertObject stored as NULL comes back as an empty vector.
    o.data = ColumnBlob(s, 14);
    out.push_back(std::move(o));
  }
  return out;
}

std::map<CellKey, int32_t> Store::LoadCells(const std::string &world) {
  std::map<CellKey, int32_t> out;
  Statement s{Prepare("SELECT cx, cz, seq FROM cells WHERE world = ?")};
  if (!s) return out;
  BindText(s, 1, world);
  while (sqlite3_step(s) == SQLITE_ROW)
    out[{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)}] = sqlite3_column_int(s, 2);
  return out;
}

// Answers true even for a saved empty set, because SaveSettings always writes the marker row. It
// answers false when the query cannot be prepared.
bool Store::HasSettings(const std::string &world) {
  Statement s{Prepare("SELECT 1 FROM settings_saved WHERE world = ?")};
  if (!s) return false;
  BindText(s, 1, world);
  return sqlite3_step(s) == SQLITE_ROW;
}

std::map<int, std::string> Store::LoadSettings(const std::string &world) {
  std::map<int, std::string> out;
  Statement s{Prepare("SELECT idx, value FROM settings WHERE world = ?")};
  if (!s) return out;
  BindText(s, 1, world);
  while (sqlite3_step(s) == SQLITE_ROW) out[sqlite3_column_int(s, 0)] = ColumnText(s, 1);
  return out;
}

std::vector<EjectionRecord> Store::LoadEjections(const std::string &world) {
  std::vector<EjectionRecord> out;
  Statement s{Prepare("SELECT type, key, created, expires, comment FROM ejections WHERE world = ?")};
  if (!s) return out;
  BindText(s, 1, world);
  while (sqlite3_step(s) == SQLITE_ROW) {
    EjectionRecord e;
    e.type = sqlite3_column_int(s, 0);
    e.key = sqlite3_column_int(s, 1);
    e.created = sqlite3_column_int(s, 2);
    e.expires = sqlite3_column_int(s, 3);
    e.comment = ColumnText(s, 4);
    out.push_back(std::move(e));
  }
  return out;
}

// The VALUES list is positional and follows Open's column order: world, id, number, x, y, z, yaw,
// tilt, roll, owner, stamp, type, model, description, action, data. The (world, id) key makes a
// repeated id overwrite its row. A failure sets no error_, so the caller's Fail supplies the
// message.
bool Store::InsertObject(const std::string &world, const ObjectRecord &o) {
  Statement s{Prepare("INSERT OR REPLACE INTO objects VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")};
  if (!s) return false;
  BindText(s, 1, world);
  const int32_t ints[] = {o.id, o.number, o.x, o.y, o.z, o.yaw, o.tilt, o.roll, o.owner, o.timestamp, o.type};
  for (int i = 0; i < 11; ++i) sqlite3_bind_int(s, 2 + i, ints[i]);
  BindText(s, 13, o.model);
  BindText(s, 14, o.description);
  BindText(s, 15, o.action);
  if (o.data.empty()) sqlite3_bind_null(s, 16);
  else BindBlob(s, 16, o.data);
  return sqlite3_step(s) == SQLITE_DONE;
}

// Creates the cell's row or overwrites its seq. It runs inside the caller's transaction.
bool Store::StampCell(const std::string &world, CellKey cell, int32_t seq) {
  Statement s{Prepare("INSERT OR REPLACE INTO cells VALUES(?,?,?,?)")};
  if (!s) return false;
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, cell.first);
  sqlite3_bind_int(s, 3, cell.second);
  sqlite3_bind_int(s, 4, seq);
  return sqlite3_step(s) == SQLITE_DONE;
}

bool Store::AddObject(const std::string &world, const ObjectRecord &o, CellKey cell, int32_t seq) {
  // error_ is cleared so that Fail reports this call's failure. If Begin itself fails, there is no
  // transaction to roll back.
  error_.clear();
  if (!Begin()) return false;
  if (!InsertObject(world, o) || !StampCell(world, cell, seq)) return Fail();
  return Commit() || Fail();
}

bool Store::DeleteObject(const std::string &world, int32_t id, CellKey cell, int32_t seq) {
  error_.clear();
  if (!Begin()) return false;
  Statement s{Prepare("DELETE FROM objects WHERE world = ? AND id = ?")};
  if (!s) return Fail();
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, id);
  // Deleting an id that has no row still ends in SQLITE_DONE, so the cell is stamped anyway.
  if (sqlite3_step(s) != SQLITE_DONE || !StampCell(world, cell, seq)) return Fail();
  return Commit() || Fail();
}

bool Store::ReplaceObject(const std::string &world, int32_t old_id, CellKey old_cell, const ObjectRecord &o, CellKey cell,
                          int32_t seq) {
  error_.clear();
  if (!Begin()) return false;
  Statement s{Prepare("DELETE FROM objects WHERE world = ? AND id = ?")};
  if (!s) return Fail();
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, old_id);
  // The old row and cell are handled before the new ones. When old_id equals o.id, one row
  // remains; when old_cell equals cell, the same row is stamped twice with the same seq.
  if (sqlite3_step(s) != SQLITE_DONE || !StampCell(world, old_cell, seq) || !InsertObject(world, o) ||
      !StampCell(world, cell, seq))
    return Fail();
  return Commit() || Fail();
}

bool Store::DeleteAllObjects(const std::string &world, int32_t seq) {
  error_.clear();
  if (!Begin()) return false;
  Statement a{Prepare("DELETE FROM objects WHERE world = ?")};
  // Cell rows are kept and only get the new seq, so every cell the world has recorded shows a
  // change.
  Statement b{Prepare("UPDATE cells SET seq = ? WHERE world = ?")};
  if (!a || !b) return Fail();
  BindText(a, 1, world);
  sqlite3_bind_int(b, 1, seq);
  BindText(b, 2, world);
  if (sqlite3_step(a) != SQLITE_DONE || sqlite3_step(b) != SQLITE_DONE) return Fail();
  return Commit() || Fail();
}

bool Store::SaveSettings(const std::string &world, const std::map<int, std::string> &settings) {
  error_.clear();
  if (!Begin()) return false;
  // The whole set is replaced: old rows are deleted, the marker is written, and then each entry is
  // inserted. An empty map leaves only the marker.
  Statement del{Prepare("DELETE FROM settings WHERE world = ?")};
  Statement mark{Prepare("INSERT OR REPLACE INTO settings_saved VALUES(?)")};
  if (!del || !mark) return Fail();
  BindText(del, 1, world);
  BindText(mark, 1, world);
  if (sqlite3_step(del) != SQLITE_DONE || sqlite3_step(mark) != SQLITE_DONE) return Fail();
  for (const auto &[idx, value] : settings) {
    Statement ins{Prepare("INSERT INTO settings VALUES(?,?,?)")};
    if (!ins) return Fail();
    BindText(ins, 1, world);
    sqlite3_bind_int(ins, 2, idx);
    BindText(ins, 3, value);
    if (sqlite3_step(ins) != SQLITE_DONE) return Fail();
  }
  return Commit() || Fail();
}

// No transaction is used here; the (world, type, key) key replaces an earlier ejection.
bool Store::PutEjection(const std::string &world, const EjectionRecord &e) {
  error_.clear();
  Statement s{Prepare("INSERT OR REPLACE INTO ejections VALUES(?,?,?,?,?,?)")};
  if (!s) return false;
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, e.type);
  sqlite3_bind_int(s, 3, e.key);
  sqlite3_bind_int(s, 4, e.created);
  sqlite3_bind_int(s, 5, e.expires);
  BindText(s, 6, e.comment);
  return Done(s);
}

bool Store::DeleteEjection(const std::string &world, int32_t type, int32_t key) {
  Statement s{Prepare("DELETE FROM ejections WHERE world = ? AND type = ? AND key = ?")};
  if (!s) return false;
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, type);
  sqlite3_bind_int(s, 3, key);
  // sqlite3_changes counts the rows of this DELETE, so false also means that no ejection matched.
  return sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

}  // namespace lvs
