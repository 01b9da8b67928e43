#include "engine/wait_list.h"

#include <cstdint>

namespace corvane {

void CWaitList::Insert(CWaitEntry entry, std::int32_t seconds) {
  // The tick to come ends the second under way, which counts for nothing:
  // one tick more than whole seconds.
  entry.remaining = seconds < 0 ? 1 : seconds == INT32_MAX ? seconds : seconds + 1;
  auto pos = entries_.begin();
  while (pos != entries_.end() && pos->remaining < entry.remaining) ++pos;
  entries_.insert(pos, std::move(entry));
}

std::optional<CWaitEntry> CWaitList::Tick() {
  for (CWaitEntry& e : entries_) {
    if (e.remaining > 0) --e.remaining;
  }
  if (entries_.empty() || entries_.front().remaining > 0) return std::nullopt;
  CWaitEntry due = std::move(entries_.front());
  entries_.pop_front();
  return due;
}

}  // namespace corvane
