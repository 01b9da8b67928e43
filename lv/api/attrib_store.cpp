/*
 * Keeps one value cell per catalogued attribute and reads each cell according to the attribute's
 * fixed type: ints and bools in i, floats in f, strings and texts as malloc'd NUL-terminated
 * copies in s, and data blocks as malloc'd bytes in d with their length in len. Every setter
 * checks range and type before touching a cell. The string and data setters allocate the new copy
 * before freeing the old one, so a refused or failed store keeps the previous value. TextOf and
 * StoreFromText convert between cells and text, and FindAttribByName builds its name index once,
 * on first use.
 */
#include "api/attrib_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace lv {

namespace {
bool IsStringType(int type) { return type == LV_TYPE_STRING || type == LV_TYPE_TEXT; }
bool IsDataType(int type) { return type == LV_TYPE_SHORT_DATA || type == LV_TYPE_DATA; }
}  // namespace

int FindAttribByName(const char *name) {
  if (name == nullptr || *name == '\0') return -1;
  static const auto *index = [] {
    auto *map = new std::unordered_map<std::string_view, int>();
    // Filling from the highest number down lets a lower number overwrite a shared name. If 3 and 7
    // share a name, 7 is inserted first and 3 replaces it.
    for (int i = kAttribCount - 1; i >= 0; --i) (*map)[kAttribCatalog[i].name] = i;
    return map;
  }();
  auto it = index->find(name);
  return it == index->end() ? -1 : it->second;
}

// The trailing () value-initialises the cells instead of leaving them indeterminate.
CAttributeStore::CAttributeStore() : cells_(new Cell[kAttribCount]()) {}

CAttributeStore::~CAttributeStore() {
  for (int a = 0; a < kAttribCount; ++a) FreeCell(a);
}

// Which member owns a heap block follows only from the type, so number cells are left alone.
void CAttributeStore::FreeCell(int attribute) {
  int type = Type(attribute);
  Cell &cell = cells_[attribute];
  if (IsStringType(type)) {
    std::free(cell.s);
    cell.s = nullptr;
  } else if (IsDataType(type)) {
    std::free(cell.d);
    cell.d = nullptr;
    cell.len = 0;
  }
}

// Out-of-range numbers and types that are not int or bool are ignored without a result code.
void CAttributeStore::StoreInt(int attribute, int32_t value) {
  if (!AttribInRange(attribute)) return;
  int type = Type(attribute);
  if (type == LV_TYPE_INT)
    cells_[attribute].i = value;
  else if (type == LV_TYPE_BOOL)
    cells_[attribute].i = value != 0 ? 1 : 0;
}

void CAttributeStore::StoreFloat(int attribute, float value) {
  if (AttribInRange(attribute) && Type(attribute) == LV_TYPE_FLOAT) cells_[attribute].f = value;
}

int CAttributeStore::StoreString(int attribute, const char *utf8) {
  // A null string stores the empty string, with length 0.
  return StoreString(attribute, utf8, utf8 ? std::strlen(utf8) : 0);
}

int CAttributeStore::StoreString(int attribute, const char *utf8, size_t length) {
  if (!AttribInRange(attribute)) return LV_RC_INVALID_ATTRIBUTE;
  int type = Type(attribute);
  if (!IsStringType(type)) return LV_RC_TYPE_MISMATCH;
  if (utf8 == nullptr) length = 0;
  // The limit is checked before anything is freed: a refused value keeps the old one.
  if (length > (type == LV_TYPE_STRING ? kStoredStringLimit : kStoredTextLimit))
    return LV_RC_STRING_TOO_LONG;
  // Allocating before freeing keeps the old string if malloc fails.
  char *copy = static_cast<char *>(std::malloc(length + 1));
  if (copy == nullptr) return LV_RC_OUT_OF_MEMORY;
  if (length) std::memcpy(copy, utf8, length);
  copy[length] = '\0';
  std::free(cells_[attribute].s);
  cells_[attribute].s = copy;
  return 0;
}

int CAttributeStore::StoreData(int attribute, const void *data, size_t length) {
  if (!AttribInRange(attribute)) return LV_RC_INVALID_ATTRIBUTE;
  int type = Type(attribute);
  if (!IsDataType(type)) return LV_RC_TYPE_MISMATCH;
  // A refused length returns before FreeCell, so the old block survives.
  if (type == LV_TYPE_SHORT_DATA ? length > LV_MAX_SHORT_DATA : length > LV_MAX_DATA)
    return LV_RC_STRING_TOO_LONG;
  uint8_t *copy = nullptr;
  if (data != nullptr && length > 0) {
    copy = static_cast<uint8_t *>(std::malloc(length));
    if (copy == nullptr) return LV_RC_OUT_OF_MEMORY;
    std::memcpy(copy, data, length);
  } else {
    length = 0;
  }
  FreeCell(attribute);
  cells_[attribute].d = copy;
  cells_[attribute].len = static_cast<uint32_t>(length);
  return 0;
}

// The result points into text_, which the next call overwrites. Data types give nullptr. For
// example, an int of -5 gives "-5", a float of 1.5 gives "1.500000", and a bool gives Y or N.
const char *CAttributeStore::TextOf(int attribute) {
  if (!AttribInRange(attribute)) return nullptr;
  char buffer[64];
  switch (Type(attribute)) {
    case LV_TYPE_INT:
      std::snprintf(buffer, sizeof buffer, "%d", cells_[attribute].i);
      text_ = buffer;
      break;
    case LV_TYPE_BOOL:
      text_ = cells_[attribute].i ? "Y" : "N";
      break;
    case LV_TYPE_FLOAT:
      std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(cells_[attribute].f));
      text_ = buffer;
      break;
    case LV_TYPE_STRING:
    case LV_TYPE_TEXT:
      text_ = cells_[attribute].s ? cells_[attribute].s : "";
      break;
    default:
      return nullptr;
  }
  return text_.c_str();
}

// The result is always 0, even when StoreString refuses a text. As examples, "12abc" stores 12,
// "-2147483649" saturates to -2147483648, and "+3000000000" is clamped to INT32_MAX.
int CAttributeStore::StoreFromText(int attribute, const char *text) {
  if (!AttribInRange(attribute)) return LV_RC_INVALID_ATTRIBUTE;
  switch (Type(attribute)) {
    case LV_TYPE_INT: {
      // Leading blanks, an optional sign, then decimal digits; anything else is 0.
      long long value = 0;
      if (text != nullptr) {
        const char *p = text;
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        while (*p >= '0' && *p <= '9') {
          value = value * 10 + (*p++ - '0');
          if (value > 0x80000000LL) value = 0x80000000LL;  // saturate instead of overflowing
        }
        if (negative) value = -value;
        if (value > INT32_MAX) value = INT32_MAX;
      }
      cells_[attribute].i = static_cast<int32_t>(value);
      break;
    }
    case LV_TYPE_BOOL:
      // Only the first character counts: "yes" and "Y" give 1, and anything else gives 0.
      cells_[attribute].i = (text != nullptr && (text[0] == 'Y' || text[0] == 'y')) ? 1 : 0;
      break;
    case LV_TYPE_FLOAT:
      cells_[attribute].f = text ? std::strtof(text, nullptr) : 0.0f;
      break;
    case LV_TYPE_STRING:
    case LV_TYPE_TEXT:
      StoreString(attribute, text);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace lv
