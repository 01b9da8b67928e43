// Table-driven handling of the messages that only copy variables into
// attributes and raise one event or callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lv.h"

namespace lv {

enum class ConnKind : uint8_t { kUniverse = 1, kWorld = 2, kTransfer = 3, kVoice = 4 };

struct VarAttr {
  uint16_t var;
  int attribute;
};

struct PlainRow {
  uint16_t type;
  ConnKind kind;
  bool reason;         // variable 121 becomes the connection's reason first
  bool objectPayload;  // the object fields follow (cell, position, model...)
  std::span<const VarAttr> vars;
  int event;     // -1: none
  int callback;  // -1: none
};

extern const PlainRow kPlainRows[];
extern const size_t kPlainRowCount;

}  // namespace lv
