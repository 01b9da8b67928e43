// The fixed catalogue of instance attributes shared by every instance.
#pragma once

#include <cstdint>

#include "lv.h"

namespace lv {

inline constexpr int kAttribCount = LV_ATTRIBUTE_COUNT;

struct AttribDescriptor {
  const char *name;
  int type;  // enum lv_type
  bool readOnly;
};

extern const AttribDescriptor kAttribCatalog[kAttribCount];

inline bool AttribInRange(int attribute) { return attribute >= 0 && attribute < kAttribCount; }

// The lowest attribute number whose name equals `name` byte for byte, or -1.
int FindAttribByName(const char *name);

}  // namespace lv
