// CLVObject: one world object as the cache keeps it (classic objects only,
// type 0). Copies of cached objects carry new values to the world.
#pragma once

#include <cstdint>
#include <string>

#include "config/wlist.h"

namespace corvane {

struct CLVObject : CWListLink<CLVObject> {
  CLVObject() = default;
  CLVObject(const CLVObject&) = default;
  CLVObject& operator=(const CLVObject&) = default;
  virtual ~CLVObject() = default;

  std::int32_t highlighted = 0;  // drawn in red on the map
  std::int32_t hidden = 0;       // not drawn at all
  std::string action;
  std::string description;
  std::string model;
  std::int32_t owner = 0;        // citizen number
  std::int32_t timestamp = 0;    // when it was built
  std::int32_t number = 0;       // unique within its cell
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t yaw = 0, tilt = 0, roll = 0;
  std::int32_t type = 0;
};

}  // namespace corvane
