// Per-instance attribute values: one compact cell per catalogue entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "api/attrib_catalog.h"

namespace lv {

// Stored limits (bytes of UTF-8); callers are held to the tighter caller
// limits (255/1000 characters) before conversion.
inline constexpr size_t kStoredStringLimit = 768;
inline constexpr size_t kStoredTextLimit = 3003;

class CAttributeStore {
 public:
  CAttributeStore();
  ~CAttributeStore();
  CAttributeStore(const CAttributeStore &) = delete;
  CAttributeStore &operator=(const CAttributeStore &) = delete;

  static int Type(int attribute) { return kAttribCatalog[attribute].type; }
  static bool ReadOnly(int attribute) { return kAttribCatalog[attribute].readOnly; }

  // Raw reads; the caller has checked the range and the type.
  int32_t Int(int attribute) const { return cells_[attribute].i; }
  float Float(int attribute) const { return cells_[attribute].f; }
  // The stored UTF-8 string, or nullptr when never set.
  const char *String(int attribute) const { return cells_[attribute].s; }
  const uint8_t *Data(int attribute, uint32_t *length) const {
    *length = cells_[attribute].len;
    return cells_[attribute].d;
  }

  // Library-side writes: no read-only check.
  void StoreInt(int attribute, int32_t value);
  void StoreFloat(int attribute, float value);
  int StoreString(int attribute, const char *utf8);  // 0, 448, 449 or 450
  int StoreString(int attribute, const char *utf8, size_t length);
  int StoreData(int attribute, const void *data, size_t length);  // 0, 448, 449 or 450

  // The text form used by world attribute transfer. The returned text lives
  // until the next call; data attributes give nullptr.
  const char *TextOf(int attribute);
  int StoreFromText(int attribute, const char *text);

 private:
  struct Cell {
    union {
      int32_t i;
      float f;
      char *s;
      uint8_t *d;
    };
    uint32_t len;
  };
  void FreeCell(int attribute);

  std::unique_ptr<Cell[]> cells_;
  std::string text_;
};

}  // namespace lv
