#pragma once

#include "api/attrib_store.h"

namespace lv {

// Resets every world attribute that a world description may leave out.
void ApplyWorldDefaults(CAttributeStore &store);

}  // namespace lv
