// The attribute get and set exports.
#include <cstring>

#include "api/instance.h"
#include "api/library.h"
#include "api/string_rings.h"
#include "lv.h"

namespace lv {
namespace {

// The current instance when the library is initialised, else nullptr.
CLVSDK *Ready() {
  // A caller gets the instance only when the library is initialised and has a current instance, so
  // one null check covers both cases.
  const LibraryState &s = State();
  return s.initialised ? s.current : nullptr;
}

// The checks every setter shares: 444, 445, then 451 for a number out of
// range or a read-only attribute.
int SetterRc(int attribute, CLVSDK *&instance) {
  // The instance is written only when the result is 0, so callers must not read it after a
  // non-zero return.
  const LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (!s.current) return LV_RC_NO_INSTANCE;
  if (!AttribInRange(attribute) || CAttributeStore::ReadOnly(attribute)) return LV_RC_READ_ONLY;
  instance = s.current;
  return 0;
}

// Both string kinds live in the store's s cell, so the getters and setters treat them alike.
bool IsStringType(int type) { return type == LV_TYPE_STRING || type == LV_TYPE_TEXT; }
// Anything other than LV_TYPE_STRING gets LV_MAX_TEXT, so this is called only after IsStringType
// has passed.
size_t CallerLimit(int type) { return type == LV_TYPE_STRING ? LV_MAX_STRING : LV_MAX_TEXT; }

}  // namespace
}  // namespace lv

using namespace lv;

extern "C" {

// Failures come back as the negated code rather than the code itself, and the range check runs
// before the store is asked for the type.
LV_API int lv_attrib_type(int attribute) {
  ApiLock lock;
  if (!Ready()) return -LV_RC_NOT_INITIALIZED;
  if (!AttribInRange(attribute)) return -LV_RC_INVALID_ATTRIBUTE;
  return CAttributeStore::Type(attribute);
}

// Before initialisation this returns an empty string; after it, a number outside the catalogue
// gets a fixed placeholder name instead of an error.
LV_API const char *lv_attrib_name(int attribute) {
  ApiLock lock;
  if (!Ready()) return "";
  return AttribInRange(attribute) ? kAttribCatalog[attribute].name : "Unknown Attribute";
}

LV_API const char16_t *lv_attrib_nameW(int attribute) {
  ApiLock lock;
  // Before initialisation the wide converter receives nullptr rather than a name.
  if (!Ready()) return Utf8ToWideRing(nullptr);
  return Utf8ToWideRing(AttribInRange(attribute) ? kAttribCatalog[attribute].name : "Unknown Attribute");
}

// The name is converted from the caller's code page first; FindAttribByName then treats a null or
// empty result as not found.
LV_API int lv_attrib_find_by_name(const char *name) {
  ApiLock lock;
  if (!Ready()) return -LV_RC_NOT_INITIALIZED;
  return FindAttribByName(NarrowArgToUtf8(name));
}

// A null wide name is refused with -1 before any conversion.
LV_API int lv_attrib_find_by_nameW(const char16_t *name) {
  ApiLock lock;
  if (!Ready()) return -LV_RC_NOT_INITIALIZED;
  return name ? FindAttribByName(WideToUtf8Ring(name)) : -1;
}

// Every failure reads as 0, including a type that is neither int nor bool, so a stored 0 cannot be
// told apart from an error.
LV_API int lv_int(int attribute) {
  ApiLock lock;
  CLVSDK *instance = Ready();
  if (!instance || !AttribInRange(attribute)) return 0;
  int type = CAttributeStore::Type(attribute);
  return type == LV_TYPE_INT || type == LV_TYPE_BOOL ? instance->attributes.Int(attribute) : 0;
}

// Unlike lv_int, this returns the positive not-initialised and no-instance codes directly, while
// the remaining failures read as 0.
LV_API int lv_bool(int attribute) {
  ApiLock lock;
  const LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (!s.current) return LV_RC_NO_INSTANCE;
  if (!AttribInRange(attribute)) return 0;
  int type = CAttributeStore::Type(attribute);
  return type == LV_TYPE_INT || type == LV_TYPE_BOOL ? s.current->attributes.Int(attribute) : 0;
}

// A bool attribute accepts any int here, and StoreInt folds it: 5 is stored as 1.
LV_API int lv_int_set(int attribute, int value) {
  ApiLock lock;
  CLVSDK *instance = nullptr;
  if (int rc = SetterRc(attribute, instance)) return rc;
  int type = CAttributeStore::Type(attribute);
  if (type != LV_TYPE_INT && type != LV_TYPE_BOOL) return LV_RC_TYPE_MISMATCH;
  instance->attributes.StoreInt(attribute, value);
  return 0;
}

// This shares lv_int_set's whole path, so an int attribute is accepted as well.
LV_API int lv_bool_set(int attribute, int value) { return lv_int_set(attribute, value); }

LV_API double lv_float(int attribute) {
  ApiLock lock;
  CLVSDK *instance = Ready();
  if (!instance || !AttribInRange(attribute) || CAttributeStore::Type(attribute) != LV_TYPE_FLOAT) return 0;
  return instance->attributes.Float(attribute);
}

LV_API int lv_float_set(int attribute, float value) {
  ApiLock lock;
  CLVSDK *instance = nullptr;
  if (int rc = SetterRc(attribute, instance)) return rc;
  if (CAttributeStore::Type(attribute) != LV_TYPE_FLOAT) return LV_RC_TYPE_MISMATCH;
  instance->attributes.StoreFloat(attribute, value);
  return 0;
}

// In the UTF-8 code page the store's own copy is returned; it stays valid only until the attribute
// is stored again, because StoreString frees the old copy.
LV_API const char *lv_string(int attribute) {
  return Guarded<const char *>("", [&]() -> const char * {
    ApiLock lock;
    CLVSDK *instance = Ready();
    if (!instance || !AttribInRange(attribute)) return "";
    bool isString = IsStringType(CAttributeStore::Type(attribute));
    const char *stored = isString ? instance->attributes.String(attribute) : nullptr;
    if (g_codePage.load() == LV_CODEPAGE_UTF8) {
      // A non-string attribute gives nullptr here, while other code pages pass nullptr on to the
      // narrow converter.
      if (!isString) return nullptr;
      return stored ? stored : "";
    }
    return Utf8ToCallerNarrow(stored);
  });
}

LV_API const char16_t *lv_stringW(int attribute) {
  return Guarded<const char16_t *>(u"", [&] {
    ApiLock lock;
    CLVSDK *instance = Ready();
    const char *stored = nullptr;
    if (instance && AttribInRange(attribute) && IsStringType(CAttributeStore::Type(attribute)))
      stored = instance->attributes.String(attribute);
    return Utf8ToWideRing(stored);
  });
}

// The caller's byte length is checked before conversion, and the store checks the converted UTF-8
// length again, so it can still refuse a value. A null value is stored as an empty string.
LV_API int lv_string_set(int attribute, const char *value) {
  return Guarded(static_cast<int>(LV_RC_OUT_OF_MEMORY), [&] {
    ApiLock lock;
    CLVSDK *instance = nullptr;
    if (int rc = SetterRc(attribute, instance)) return rc;
    int type = CAttributeStore::Type(attribute);
    if (!IsStringType(type)) return static_cast<int>(LV_RC_TYPE_MISMATCH);
    if (value && std::strlen(value) > CallerLimit(type)) return static_cast<int>(LV_RC_STRING_TOO_LONG);
    return instance->attributes.StoreString(attribute, NarrowArgToUtf8(value));
  });
}

LV_API int lv_string_setW(int attribute, const char16_t *value) {
  return Guarded(static_cast<int>(LV_RC_OUT_OF_MEMORY), [&] {
    ApiLock lock;
    CLVSDK *instance = nullptr;
    if (int rc = SetterRc(attribute, instance)) return rc;
    int type = CAttributeStore::Type(attribute);
    if (!IsStringType(type)) return static_cast<int>(LV_RC_TYPE_MISMATCH);
    // This length is counted in char16_t units against the same caller limit.
    if (value && WideLength(value) > CallerLimit(type)) return static_cast<int>(LV_RC_STRING_TOO_LONG);
    return instance->attributes.StoreString(attribute, value ? WideToUtf8Ring(value) : nullptr);
  });
}

// On success this returns the store's own block and sets *length; on every failure *length is left
// untouched.
LV_API const void *lv_data(int attribute, int *length) {
  ApiLock lock;
  CLVSDK *instance = Ready();
  if (!instance || !length || !AttribInRange(attribute)) return nullptr;
  int type = CAttributeStore::Type(attribute);
  if (type != LV_TYPE_SHORT_DATA && type != LV_TYPE_DATA) return nullptr;
  uint32_t stored = 0;
  const uint8_t *block = instance->attributes.Data(attribute, &stored);
  *length = static_cast<int>(stored);
  return block;
}

// There is no type or length check here, because StoreData itself answers with a type-mismatch or
// too-long code.
LV_API int lv_data_set(int attribute, const void *data, unsigned length) {
  return Guarded(static_cast<int>(LV_RC_OUT_OF_MEMORY), [&] {
    ApiLock lock;
    CLVSDK *instance = nullptr;
    if (int rc = SetterRc(attribute, instance)) return rc;
    return instance->attributes.StoreData(attribute, data, length);
  });
}

}  // extern "C"
