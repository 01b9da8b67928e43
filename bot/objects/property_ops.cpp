// What the cache does to the world: change, add and delete objects through
// the current instance, and the location text of an object.
#include <cinttypes>
#include <cstdio>

#include "lv.h"
#include "objects/property.h"

namespace corvane {

namespace {

std::int64_t Abs(std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : v; }

int SetTexts(const CLVObject& values) {
  if (int rc = lv_string_set(LV_OBJECT_MODEL, values.model.c_str())) return rc;
  if (int rc = lv_string_set(LV_OBJECT_DESCRIPTION, values.description.c_str())) return rc;
  return lv_string_set(LV_OBJECT_ACTION, values.action.c_str());
}

// Where an object goes and how it is turned.
void SetPlacement(const CLVObject& values) {
  lv_int_set(LV_OBJECT_X, values.x);
  lv_int_set(LV_OBJECT_Y, values.y);
  lv_int_set(LV_OBJECT_Z, values.z);
  lv_int_set(LV_OBJECT_YAW, values.yaw);
  lv_int_set(LV_OBJECT_TILT, values.tilt);
  lv_int_set(LV_OBJECT_ROLL, values.roll);
}

}  // namespace

int CLVProperty::ChangeObject(const CLVObject& cached, const CLVObject& values,
                              std::int32_t* sentNumber) {
  lv_int_set(LV_OBJECT_OLD_NUMBER, cached.number);
  lv_int_set(LV_OBJECT_OLD_X, cached.x);
  lv_int_set(LV_OBJECT_OLD_Z, cached.z);
  SetPlacement(values);
  lv_int_set(LV_OBJECT_OWNER, cached.owner);
  lv_int_set(LV_OBJECT_TYPE, 0);
  if (int rc = SetTexts(values)) return rc;
  int rc = lv_object_change();
  // The library numbers the new version of the object before sending it.
  if (sentNumber) *sentNumber = lv_int(LV_OBJECT_NUMBER);
  return rc;
}

int CLVProperty::ChangeObjectAction(CLVObject& cached, std::string action,
                                    std::int32_t* sentNumber) {
  cached.action = std::move(action);
  return ChangeObject(cached, cached, sentNumber);
}

int CLVProperty::DeleteObject(const CLVObject& cached) {
  lv_int_set(LV_OBJECT_X, cached.x);
  lv_int_set(LV_OBJECT_Z, cached.z);
  lv_int_set(LV_OBJECT_NUMBER, cached.number);
  return lv_object_delete();
}

int CLVProperty::AddObject(const CLVObject& object) {
  SetPlacement(object);
  lv_int_set(LV_OBJECT_TYPE, object.type);
  if (int rc = SetTexts(object)) return rc;
  return lv_object_add();
}

std::string CLVProperty::LocationText(const CLVObject& o, bool shortForm) {
  const char* ns = o.z > 0 ? "N" : "S";
  const char* we = o.x > 0 ? "W" : "E";
  char text[128];
  if (shortForm) {
    std::snprintf(text, sizeof text, "%" PRId64 "%s %" PRId64 "%s", Abs(o.z) / 1000, ns,
                  Abs(o.x) / 1000, we);
  } else {
    // The altitude keeps its sign in front: -0.500a, not 0.-500a.
    std::snprintf(text, sizeof text,
                  "%" PRId64 ".%03" PRId64 "%s %" PRId64 ".%03" PRId64 "%s %s%" PRId64
                  ".%03" PRId64 "a %d",
                  Abs(o.z) / 1000, Abs(o.z) % 1000, ns, Abs(o.x) / 1000, Abs(o.x) % 1000, we,
                  o.y < 0 ? "-" : "", Abs(o.y) / 1000, Abs(o.y) % 1000, o.yaw / 10);
  }
  return text;
}

}  // namespace corvane
