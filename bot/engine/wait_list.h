// Sequence steps waiting for their time, soonest first.
//
// Time is counted in ticks, one a second. A step is made between two ticks
// (or during one), so a wait of N seconds is due at the (N + 1)th tick
// after it was made: at least N seconds later and less than N + 1 (plus
// however late the ticks run). A wait of 0 is due at the next tick.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "engine/chat_out.h"

namespace corvane {

struct CWaitEntry {
  std::int32_t remaining = 0;  // ticks until due, the next one counted
  std::int32_t entryId = 0;    // the waiting step; its follower resumes
  std::string parameter;       // %r when the wait began
  std::string speaker;         // %a when the wait began
  std::string trigger;
  std::int32_t mode = 0;
  std::int32_t session = 0;
  // Replies when the chain answers somebody, announcements otherwise.
  ChatKind chatKind = ChatKind::kAnnouncement;
};

class CWaitList {
 public:
  // A step that waits `seconds` (0 when negative): due at the (seconds +
  // 1)th tick from now. Inserted before the first step due at the same
  // time or later.
  void Insert(CWaitEntry entry, std::int32_t seconds);
  // One tick: every remaining time above 0 goes down by one; then the first
  // step, if due, is taken out and returned.
  std::optional<CWaitEntry> Tick();
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::list<CWaitEntry>& Entries() const { return entries_; }

 private:
  std::list<CWaitEntry> entries_;
};

}  // namespace corvane
