#include "engine/wait_list.h"

namespace corvane {

void CWaitList::Insert(CWaitEntry entry) {
  if (entry.remaining < 0) entry.remaining = 0;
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
