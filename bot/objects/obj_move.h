// The object mover: objects travel along a list of positions by getting the
// "move" and "rotate" commands in their action, one leg at a time, and their
// stored position is rewritten when a leg ends. One CObjMoveEntry per moving
// object name; the engine steps them all once a second.
//
// A position list is "location[,travel[,rest]]" items separated by ";": a
// location text or "@" and the name of an avatar or object ("%a" and "%r"
// stand for the entry's two names there), the leg's travel time and the rest
// afterwards, in seconds (default 1 each).
//
// A step never runs away: however many legs of zero time a list has, one
// step advances at most one round of the list; the rest waits for the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/wlist.h"
#include "objects/lv_object.h"

namespace corvane {

class CLVProperty;

struct CMovePosition {
  std::int32_t x = 0, z = 0, y = 0, yaw = 0;
};

// What the mover needs of the engine around it.
class CObjMoveEnvironment {
 public:
  virtual ~CObjMoveEnvironment() = default;
  // Resolves a location ("@name" or a location text) over the defaults in
  // `position`; what cannot be resolved keeps its default.
  virtual void ResolvePosition(std::string_view location, CMovePosition& position) = 0;
  // The wildcard comparison of a lower-cased entry name and a lower-cased
  // object name.
  virtual bool NameMatches(std::string_view pattern, std::string_view name) = 0;
  // A finished line for the error log.
  virtual void LogError(const std::string& line) = 0;
  // The library refused a change at once; reported after the whole step.
  virtual void ChangeFailed(int reason) = 0;
};

struct CObjMoveEntry : CWListLink<CObjMoveEntry> {
  virtual ~CObjMoveEntry() = default;

  std::string name;            // a wildcard pattern for the object's name
  std::string avatarName;      // what "%a" stands for in the list
  std::string paramName;       // what "%r" stands for
  std::string positions;
  std::string actionTemplate;  // "%s" marks where the motion command goes
  std::int32_t countdown = 0;  // ticks until the next advance
  std::int32_t loops = 1;      // rounds left; 0: endless
  std::int32_t phase = 0;      // 0: the next leg starts; 1: travelling or resting
  std::int32_t index = 0;      // the current item of the list
  std::uint8_t finished = 0;
  std::uint8_t notFound = 0;
  std::int32_t targetX = 0, targetZ = 0, targetY = 0, targetYaw = 0;
  // The last leg ended with no rest: its end position goes out with the
  // next motion, from the working copy.
  std::int32_t pendingSet = 0;
  CLVObject working;
};

// "move dx dy dz time=s wait=w[, rotate rpm time=s]": from one place and
// yaw to another in `travel` seconds, the long way round never taken.
std::string MotionCommand(const CLVObject& from, const CMovePosition& to, std::int32_t travel,
                          std::int32_t rest);

class CObjMoveList {
 public:
  // A movement for `name` (already expanded, as are the template and the
  // two names); an empty template becomes "create name <name>, %s"; empty
  // loops text means 1. Movements of the same name end first.
  CObjMoveEntry& Start(std::string name, std::string_view actionTemplate, std::string positions,
                       std::string_view loopsText, std::string avatarName,
                       std::string paramName);
  // Ends the movements of a name (without regard to case); the objects keep
  // their actions. The number ended.
  int Stop(std::string_view name);
  // One second: every entry advances, finished ones go.
  void StepAll(CLVProperty& cache, CObjMoveEnvironment& environment);
  void Clear() { entries_.Clear(); }
  int Count() const { return entries_.Count(); }
  const CWList<CObjMoveEntry>& Entries() const { return entries_; }

 private:
  CWList<CObjMoveEntry> entries_;
};

}  // namespace corvane
