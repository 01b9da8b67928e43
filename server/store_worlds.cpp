// Worlds added over the administration port. A world's objects, cells,
// settings and the rest are keyed by its name in their own tables, so a
// rename or a delete touches every table with a `world` column, whichever
// part of the server made it.
#include <sqlite3.h>

#include <sstream>

#include "store.h"
#include "store_statement.h"

namespace lvs {
namespace {

// Writes the numbers separated by spaces, so {3, 7, 12} becomes "3 7 12" and an empty vector
// becomes "".
std::string JoinInstances(const std::vector<int32_t> &v) {
  std::string s;
  for (int32_t n : v) s += (s.empty() ? "" : " ") + std::to_string(n);
  return s;
}

// Reads integers until the end or the first token that fails to parse, keeping at most 100000 of
// them. For example, "3 7 x 12" gives {3, 7}.
std::vector<int32_t> SplitInstances(const std::string &s) {
  std::vector<int32_t> out;
  std::istringstream in(s);
  int32_t n = 0;
  while (out.size() < 100000 && in >> n) out.push_back(n);
  return out;
}

// Every table that keys rows by world name (ours names its column `name`).
constexpr const char *kWorldTablesSql =
    "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' AND c.name = 'world'"
    " ORDER BY m.name";

// Collects the first column of every row.
std::vector<std::string> Column(sqlite3_stmt *s) {
  std::vector<std::string> out;
  while (sqlite3_step(s) == SQLITE_ROW) out.push_back(ColumnText(s, 0));
  return out;
}

}  // namespace

bool Store::CreateServerWorldsTable(std::string *error) {
  if (Exec("CREATE TABLE IF NOT EXISTS server_worlds(id INTEGER PRIMARY KEY, name TEXT NOT NULL, password TEXT,"
           " registry TEXT, caretakers TEXT, enabled INTEGER, started INTEGER, instance INTEGER, instances TEXT)"))
    return true;
  *error = "cannot set up the world table: " + error_;
  return false;
}

std::vector<Store::ServerWorldRecord> Store::LoadServerWorlds() {
  std::vector<ServerWorldRecord> out;
  Statement s{Prepare("SELECT id, name, password, registry, caretakers, enabled, started, instance, instances"
                      " FROM server_worlds ORDER BY id")};
  if (!s) return out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ServerWorldRecord w;
    w.id = sqlite3_column_int(s, 0);
    w.name = ColumnText(s, 1);
    w.password = ColumnText(s, 2);
    w.registry = ColumnText(s, 3);
    w.caretakers = ColumnText(s, 4);
    w.enabled = sqlite3_column_int(s, 5) != 0;
    w.started = sqlite3_column_int(s, 6) != 0;
    w.instance = sqlite3_column_int(s, 7);
    w.instances = SplitInstances(ColumnText(s, 8));
    out.push_back(std::move(w));
  }
  return out;
}

// The old id's row, the new record and a rename all happen in one transaction, so a failed step
// leaves everything as it was. error_ is not cleared here.
bool Store::PutServerWorld(const ServerWorldRecord &w, const std::string &old_name, int32_t old_id) {
  if (!Begin()) return false;
  if (old_id != 0 && old_id != w.id) {
    Statement d{Prepare("DELETE FROM server_worlds WHERE id = ?")};
    if (!d) return Fail();
    sqlite3_bind_int(d, 1, old_id);
    if (sqlite3_step(d) != SQLITE_DONE) return Fail();
  }
  {
    Statement s{Prepare("INSERT OR REPLACE INTO server_worlds(id, name, password, registry, caretakers, enabled, started,"
                        " instance, instances) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")};
    if (!s) return Fail();
    sqlite3_bind_int(s, 1, w.id);
    BindText(s, 2, w.name);
    BindText(s, 3, w.password);
    BindText(s, 4, w.registry);
    BindText(s, 5, w.caretakers);
    sqlite3_bind_int(s, 6, w.enabled ? 1 : 0);
    sqlite3_bind_int(s, 7, w.started ? 1 : 0);
    sqlite3_bind_int(s, 8, w.instance);
    BindText(s, 9, JoinInstances(w.instances));
    if (sqlite3_step(s) != SQLITE_DONE) return Fail();
  }
  // Example: renaming "alpha" to "beta" first deletes every row filed under "beta" in each
  // world-keyed table, then moves the "alpha" rows to "beta". server_worlds is left out of this
  // because its column is `name`.
  if (!old_name.empty() && old_name != w.name) {
    std::vector<std::string> tables;
    {
      // The table list is read and its statement finalized in its own scope before any table
      // changes.
      Statement t{Prepare(kWorldTablesSql)};
      if (!t) return Fail();
      tables = Column(t);
    }
    for (const std::string &table : tables) {
      // Rows left under the new name by an earlier world would clash with the keys.
      char *sql[2] = {sqlite3_mprintf("DELETE FROM \"%w\" WHERE world = ?2", table.c_str()),
                      sqlite3_mprintf("UPDATE \"%w\" SET world = ?2 WHERE world = ?1", table.c_str())};
      bool ok = true;
      for (char *q : sql) {
        // Once one statement fails, the next is not prepared; both strings are still freed below.
        Statement u{ok ? Prepare(q) : nullptr};
        if (!u) { ok = false; continue; }
        BindText(u, 1, old_name);
        BindText(u, 2, w.name);
        ok = sqlite3_step(u) == SQLITE_DONE;
      }
      for (char *q : sql) sqlite3_free(q);
      if (!ok) return Fail();
    }
  }
  return Commit() || Fail();
}

// Rows under the name go first, then the record by id, all in one transaction. A name or id that
// matches nothing is not a failure.
bool Store::DeleteServerWorld(int32_t id, const std::string &name) {
  if (!Begin()) return false;
  std::vector<std::string> tables;
  {
    Statement t{Prepare(kWorldTablesSql)};
    if (!t) return Fail();
    tables = Column(t);
  }
  for (const std::string &table : tables) {
    char *q = sqlite3_mprintf("DELETE FROM \"%w\" WHERE world = ?", table.c_str());
    Statement d{Prepare(q)};
    // Prepare has already compiled the text, so it can be freed at once.
    sqlite3_free(q);
    if (!d) return Fail();
    BindText(d, 1, name);
    if (sqlite3_step(d) != SQLITE_DONE) return Fail();
  }
  Statement s{Prepare("DELETE FROM server_worlds WHERE id = ?")};
  if (!s) return Fail();
  sqlite3_bind_int(s, 1, id);
  if (sqlite3_step(s) != SQLITE_DONE) return Fail();
  return Commit() || Fail();
}

}  // namespace lvs
