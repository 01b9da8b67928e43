// The one helper every part of the store uses for SQLite statements: a
// prepared statement finalized on every path, with binding and reading of
// texts and blobs.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lvs {

struct Statement {
  sqlite3_stmt *s = nullptr;
  Statement() = default;
  explicit Statement(sqlite3_stmt *prepared) : s(prepared) {}
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  ~Statement() { sqlite3_finalize(s); }
  operator sqlite3_stmt *() const { return s; }
};

inline void BindText(sqlite3_stmt *s, int i, const std::string &t) {
  sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}
inline void BindBlob(sqlite3_stmt *s, int i, const std::vector<uint8_t> &b) {
  sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
inline std::string ColumnText(sqlite3_stmt *s, int i) {
  const unsigned char *t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char *>(t), static_cast<size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}
inline std::vector<uint8_t> ColumnBlob(sqlite3_stmt *s, int i) {
  const auto *b = static_cast<const uint8_t *>(sqlite3_column_blob(s, i));
  return b ? std::vector<uint8_t>(b, b + sqlite3_column_bytes(s, i)) : std::vector<uint8_t>();
}

}  // namespace lvs
