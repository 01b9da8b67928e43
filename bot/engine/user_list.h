// The roster: one entry per avatar session the bot has seen, in arrival
// order. Entries of avatars who left stay (not present) when "remembernames"
// is set, the newest kRememberedDeparted of them.
//
// Entries made for sessions never seen arriving (a line from out of sight,
// a change notice, a click) are bounded the same way: the newest
// kUnseenEntries of them stay.
//
// Entries are indexed by session and by name (without regard to case), so
// an arrival, a departure or a chat line costs the same whether ten or a
// hundred thousand avatars are in sight. Visitors choose their names, so
// the name index hashes with a key drawn at random for each roster: nobody
// can choose names that all fall into one bucket.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/nocase.h"

namespace corvane {

class CUserList;
struct CUserEntry;

// How many departed avatars "remembernames" keeps: the newest ones.
inline constexpr std::size_t kRememberedDeparted = 10000;
// How many entries of sessions never seen arriving stay: the newest ones.
inline constexpr std::size_t kUnseenEntries = 10000;

// A keyed hash of names without regard to case (SipHash-1-3 over the
// folded bytes).
struct SeededNoCaseHash {
  using is_transparent = void;
  std::uint64_t k0 = 0, k1 = 0;
  // A hash with a key from the system's random source.
  static SeededNoCaseHash Random();
  std::size_t operator()(std::string_view s) const noexcept;
};

// An avatar's name. It reads like a string; assigning to it keeps the
// roster's name index up to date. A copy of an entry is outside the roster
// and its name is a plain value.
class CUserName {
 public:
  CUserName() = default;
  CUserName(const CUserName& other) : text_(other.text_) {}
  CUserName& operator=(const CUserName& other) { return *this = std::string_view(other.text_); }
  CUserName& operator=(std::string_view text);
  CUserName& operator=(const std::string& text) { return *this = std::string_view(text); }
  CUserName& operator=(const char* text) { return *this = std::string_view(text); }

  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  char front() const { return text_.front(); }
  friend bool operator==(const CUserName& a, std::string_view b) { return a.text_ == b; }

 private:
  friend class CUserList;
  std::string text_;
  CUserList* roster_ = nullptr;  // set while the entry is in a roster
  CUserEntry* entry_ = nullptr;
};

struct CUserEntry {
  CUserEntry() = default;
  CUserEntry(const CUserEntry&) = default;
  CUserEntry& operator=(const CUserEntry&) = default;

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
  CUserName name;
  // A warning to the avatar waits for the chat rate limit; it counts once
  // the library took it.
  std::int32_t warningPending = 0;
  // The keeper ejected the avatar as it arrived: it was never welcomed and
  // gets no farewell either.
  std::int32_t turnedAway = 0;

  bool IsBot() const { return !name.empty() && name.front() == '['; }
  bool IsTourist() const { return !name.empty() && name.front() == '"'; }
};

class CUserList {
  struct Node {
    CUserEntry entry;
    std::uint64_t order = 0;  // arrival order, for "the first entry" among several
    // Where the entry stands among the departed ones, or among the entries
    // never seen arriving, while it is listed in one of them.
    std::list<Node*>::iterator listedAt;
    std::list<Node*>* listedIn = nullptr;
  };
  using Nodes = std::list<Node>;

 public:
  CUserList() = default;
  CUserList(const CUserList&) = delete;
  CUserList& operator=(const CUserList&) = delete;
  // The entries move along (their names then tell the new roster).
  CUserList(CUserList&& other) noexcept { *this = std::move(other); }
  CUserList& operator=(CUserList&& other) noexcept;

  template <class E>
  class Iter {
   public:
    using Base = Nodes::iterator;
    explicit Iter(Base it) : it_(it) {}
    E& operator*() const { return it_->entry; }
    E* operator->() const { return &it_->entry; }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iter& o) const { return it_ == o.it_; }

   private:
    Base it_;
  };

  Iter<CUserEntry> begin() { return Iter<CUserEntry>(nodes_.begin()); }
  Iter<CUserEntry> end() { return Iter<CUserEntry>(nodes_.end()); }
  Iter<const CUserEntry> begin() const { return Iter<const CUserEntry>(Mutable().begin()); }
  Iter<const CUserEntry> end() const { return Iter<const CUserEntry>(Mutable().end()); }
  int Count() const { return static_cast<int>(nodes_.size()); }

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

  // The avatar left and is remembered: not present any more, with its
  // departure time. Beyond kRememberedDeparted, the oldest departed go.
  void MarkDeparted(CUserEntry& entry, std::int64_t now);
  // The avatar of the entry arrived (and is present): it is no longer one
  // never seen arriving.
  void MarkArrived(CUserEntry& entry);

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
  friend class CUserName;
  using NameIndex = std::unordered_map<std::string, std::vector<Node*>, SeededNoCaseHash, ini::NoCaseEqual>;

  Nodes& Mutable() const { return const_cast<Nodes&>(nodes_); }
  static Node& NodeOf(CUserEntry& entry);
  void IndexName(Node& node);
  void UnindexName(Node& node);
  void Renamed(CUserEntry& entry, std::string_view text);
  void Unlist(Node& node);
  void List(Node& node, std::list<Node*>& list);
  // The oldest listed entries go beyond `bound`; present ones only leave
  // the list.
  void Trim(std::list<Node*>& list, std::size_t bound);
  void Erase(Nodes::iterator it);
  // The nodes of that name, first in arrival order; null when none.
  const std::vector<Node*>* Named(std::string_view name) const;

  Nodes nodes_;
  std::unordered_map<std::int32_t, Nodes::iterator> bySession_;
  NameIndex byName_{16, SeededNoCaseHash::Random()};
  std::list<Node*> departed_;  // remembered departures, oldest first
  std::list<Node*> unseen_;    // never seen arriving, oldest first
  std::uint64_t nextOrder_ = 0;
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
