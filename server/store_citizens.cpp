// Citizens and worlds' custom avatar definitions. Citizens are kept whole,
// one row each, whoever changed them; at start the configuration's citizens
// override stored ones with the same number or name (Server::Start). Custom
// avatars are keyed by world, citizen and session.
#include <sqlite3.h>

#include "store.h"
#include "store_statement.h"

namespace lvs {

// Both tables are created in one Exec. On failure the message comes from the error_ that Exec
// recorded.
bool Store::CreateCitizenTables(std::string *error) {
  if (Exec("CREATE TABLE IF NOT EXISTS citizens(number INTEGER PRIMARY KEY, name TEXT NOT NULL, password TEXT,"
           " citizen_password TEXT, email TEXT, enabled INTEGER, bot_limit INTEGER, admin INTEGER);"
           "CREATE TABLE IF NOT EXISTS cavs(world TEXT NOT NULL, citizen INTEGER, session INTEGER, definition BLOB,"
           " PRIMARY KEY(world, citizen, session));"))
    return true;
  *error = "cannot set up the citizen tables: " + error_;
  return false;
}

// Rows come back ordered by number. The integer flags read as true when they are nonzero, and a
// prepare failure gives an empty list.
std::vector<CitizenConfig> Store::LoadCitizens() {
  std::vector<CitizenConfig> out;
  Statement s{Prepare("SELECT number, name, password, citizen_password, email, enabled, bot_limit, admin"
                      " FROM citizens ORDER BY number")};
  if (!s) return out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    CitizenConfig c;
    c.number = sqlite3_column_int(s, 0);
    c.name = ColumnText(s, 1);
    c.password = ColumnText(s, 2);
    c.citizen_password = ColumnText(s, 3);
    c.email = ColumnText(s, 4);
    c.enabled = sqlite3_column_int(s, 5) != 0;
    c.bot_limit = sqlite3_column_int(s, 6);
    c.admin = sqlite3_column_int(s, 7) != 0;
    out.push_back(std::move(c));
  }
  return out;
}

// The number is the primary key, so the whole row is replaced. The schema does not make names
// unique, so two numbers can share one. The positional binds follow the column order of
// CreateCitizenTables.
bool Store::PutCitizen(const CitizenConfig &c) {
  error_.clear();
  Statement s{Prepare("INSERT OR REPLACE INTO citizens VALUES(?,?,?,?,?,?,?,?)")};
  if (!s) return false;
  sqlite3_bind_int(s, 1, c.number);
  BindText(s, 2, c.name);
  BindText(s, 3, c.password);
  BindText(s, 4, c.citizen_password);
  BindText(s, 5, c.email);
  sqlite3_bind_int(s, 6, c.enabled ? 1 : 0);
  sqlite3_bind_int(s, 7, c.bot_limit);
  sqlite3_bind_int(s, 8, c.admin ? 1 : 0);
  return Done(s);
}

// Deleting a number that has no row still succeeds.
bool Store::DeleteCitizen(int32_t number) {
  error_.clear();
  Statement s{Prepare("DELETE FROM citizens WHERE number = ?")};
  if (!s) return false;
  sqlite3_bind_int(s, 1, number);
  return Done(s);
}

// The definitions of one world are keyed by (citizen, session).
std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> Store::LoadCavs(const std::string &world) {
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> out;
  Statement s{Prepare("SELECT citizen, session, definition FROM cavs WHERE world = ?")};
  if (!s) return out;
  BindText(s, 1, world);
  while (sqlite3_step(s) == SQLITE_ROW)
    out[{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)}] = ColumnBlob(s, 2);
  return out;
}

// A second definition for the same world, citizen and session replaces the first.
bool Store::PutCav(const std::string &world, int32_t citizen, int32_t session, const std::vector<uint8_t> &definition) {
  error_.clear();
  Statement s{Prepare("INSERT OR REPLACE INTO cavs VALUES(?,?,?,?)")};
  if (!s) return false;
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, citizen);
  sqlite3_bind_int(s, 3, session);
  BindBlob(s, 4, definition);
  return Done(s);
}

// Succeeds even when no definition matched.
bool Store::DeleteCav(const std::string &world, int32_t citizen, int32_t session) {
  error_.clear();
  Statement s{Prepare("DELETE FROM cavs WHERE world = ? AND citizen = ? AND session = ?")};
  if (!s) return false;
  BindText(s, 1, world);
  sqlite3_bind_int(s, 2, citizen);
  sqlite3_bind_int(s, 3, session);
  return Done(s);
}

}  // namespace lvs
