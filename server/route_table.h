// Finding a request's route in a table of routes: the world's and the
// universe's tables are looked up the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace lvs {

// The route for a message type in `table` (rows with a `type` field), or
// nullptr; the index is built on first use.
template <typename Route, size_t N>
const Route *FindRouteIn(const Route (&table)[N], uint16_t type) {
  static const std::unordered_map<uint16_t, const Route *> by_type = [&table] {
    std::unordered_map<uint16_t, const Route *> m;
    for (const Route &r : table) m.emplace(r.type, &r);
    return m;
  }();
  auto it = by_type.find(type);
  return it == by_type.end() ? nullptr : it->second;
}

}  // namespace lvs
