// The roster: one entry per avatar session the bot has seen, in arrival
// order. Entries of avatars who left stay (not present) when "remembernames"
// is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct CUserEntry {
  std::int32_t secureWarned = 0;
  std::int32_t secureEjected = 0;
  std::int64_t lastWarningTime = 0;
  std::int32_t citizen = 0;
  std::int32_t citizenState = 0;  // 0 not looked up, 1 resolved, -1 none
  std::int32_t warnings = 0;
  std::int32_t yaw = 0, z = 0, y = 0, x = 0;
  std::string lastLine;
  std::int32_t floodLines = 0;
  std::int64_t floodStart = 0;
  std::int32_t repeats = 0;
  std::int32_t capsLines = 0;
  std::int64_t lastActivity = 0;
  std::int32_t present = 0;
  std::int64_t arrivalTime = 0;
  std::int64_t departureTime = 0;
  std::int32_t session = 0;
  std::string name;

  bool IsBot() const { return !name.empty() && name.front() == '['; }
  bool IsTourist() const { return !name.empty() && name.front() == '"'; }
};

class CUserList {
 public:
  template <class E>
  class Iter {
   public:
    using Base = typename std::vector<std::unique_ptr<CUserEntry>>::const_iterator;
    explicit Iter(Base it) : it_(it) {}
    E& operator*() const { return **it_; }
    E* operator->() const { return it_->get(); }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iter& o) const { return it_ == o.it_; }

   private:
    Base it_;
  };

  Iter<CUserEntry> begin() { return Iter<CUserEntry>(entries_.cbegin()); }
  Iter<CUserEntry> end() { return Iter<CUserEntry>(entries_.cend()); }
  Iter<const CUserEntry> begin() const { return Iter<const CUserEntry>(entries_.cbegin()); }
  Iter<const CUserEntry> end() const { return Iter<const CUserEntry>(entries_.cend()); }
  int Count() const { return static_cast<int>(entries_.size()); }

  CUserEntry* FindSession(std::int32_t session);
  // Appends an entry with that session, an empty name and all else 0 when
  // none exists.
  CUserEntry& GetOrCreate(std::int32_t session);
  // First entry whose name equals without regard to case.
  CUserEntry* FindName(std::string_view name);
  // The same among present avatars only.
  CUserEntry* FindPresent(std::string_view name);
  void RemoveSession(std::int32_t session);
  void RemoveName(std::string_view name);

  // Nobody is in sight any more (stop, change of world, world reconnection):
  // present entries go, or with `keepAbsent` stay as departed avatars.
  void ClearPresent(bool keepAbsent, std::int64_t now);

  // Goes up whenever entries are removed: a pointer to an entry taken at an
  // earlier generation may be stale.
  std::uint64_t Generation() const { return generation_; }

  // Set at every arrival; cleared when citizen resolution runs out of work.
  bool citizensPending = false;
  // Set while a blocking citizen lookup runs.
  bool lookupInProgress = false;

 private:
  std::vector<std::unique_ptr<CUserEntry>> entries_;
  std::uint64_t generation_ = 0;
};

// One avatar's entry across several steps that may remove entries: looked
// up again only when the roster has removed something since.
class CUserRef {
 public:
  CUserRef(CUserList& roster, std::int32_t session)
      : roster_(roster), session_(session), generation_(roster.Generation()),
        entry_(roster.FindSession(session)) {}
  // Found again after a removal, and while missing (the entry may have been
  // made since).
  CUserEntry* Get() {
    if (!entry_ || generation_ != roster_.Generation()) {
      generation_ = roster_.Generation();
      entry_ = roster_.FindSession(session_);
    }
    return entry_;
  }

 private:
  CUserList& roster_;
  std::int32_t session_;
  std::uint64_t generation_;
  CUserEntry* entry_;
};

}  // namespace corvane
