// Sequence steps waiting for their time, soonest first.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>

namespace corvane {

struct CWaitEntry {
  std::int32_t remaining = 0;  // seconds until due
  std::int32_t entryId = 0;    // the waiting step; its follower resumes
  std::string parameter;       // %r when the wait began
  std::string speaker;         // %a when the wait began
  std::string trigger;
  std::int32_t mode = 0;
  std::int32_t session = 0;
};

class CWaitList {
 public:
  // Inserted before the first step due at the same time or later. A zero or
  // negative duration is due at the next tick.
  void Insert(CWaitEntry entry);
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
