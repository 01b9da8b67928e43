/*
 * Keeps the roster of avatar entries in a std::list whose nodes never move, so the session map,
 * the name index and the two bounded lists can all hold iterators or pointers into it. The name
 * index hashes with SipHash-1-3 over case-folded bytes under a per-roster random key. Entries join
 * the unseen list when made and move to the departed list on departure; Trim caps both lists.
 * Every removal goes through Erase, which bumps the generation so CUserRef knows to look its entry
 * up again.
 */
#include "engine/user_list.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/text.h"

namespace corvane {

namespace {

// b is only ever 13, 16, 17, 21 or 32 here, so neither shift is by 0 or 64.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
  }
  // One SipHash compression round per 64-bit word: the word goes into v3 before the round and into
  // v0 after it.
  void Absorb(std::uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

// Eight folded bytes, little-endian.
std::uint64_t FoldedWord(const char* p, std::size_t n) {
  // Folding each byte before packing makes "Bob" and "BOB" give the same words, so they share a
  // bucket as ini::NoCaseEqual requires.
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    w |= static_cast<std::uint64_t>(static_cast<unsigned char>(ini::FoldAscii(p[i]))) << (8 * i);
  }
  return w;
}

}  // namespace

SeededNoCaseHash SeededNoCaseHash::Random() {
  std::random_device source;
  auto draw = [&] {
    // Each 64-bit key word takes two draws, the first shifted into the high half.
    return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
  };
  SeededNoCaseHash h;
  h.k0 = draw();
  h.k1 = draw();
  return h;
}

std::size_t SeededNoCaseHash::operator()(std::string_view s) const noexcept {
  // The two key words are mixed with fixed constants into the four state words.
  SipState st{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull,
              k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull};
  const std::size_t whole = s.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) st.Absorb(FoldedWord(s.data() + i, 8));
  // The tail holds the 0 to 7 bytes left, with the low byte of the length in the top byte: for 11
  // bytes, one whole word is absorbed and the tail is three folded bytes plus 11 << 56.
  std::uint64_t last = FoldedWord(s.data() + whole, s.size() - whole) |
                       (static_cast<std::uint64_t>(s.size() & 0xff) << 56);
  st.Absorb(last);
  // Finalisation: three rounds after v2 is marked, then all four words are folded into the result.
  st.v2 ^= 0xff;
  st.Round();
  st.Round();
  st.Round();
  return static_cast<std::size_t>(st.v0 ^ st.v1 ^ st.v2 ^ st.v3);
}

CUserName& CUserName::operator=(std::string_view text) {
  // A name inside a roster must be re-indexed under its new text; a name in a copied entry has no
  // roster and just takes the text.
  if (roster_) {
    roster_->Renamed(*entry_, text);
  } else {
    text_.assign(text);
  }
  return *this;
}

CUserList& CUserList::operator=(CUserList&& other) noexcept {
  if (this == &other) return *this;
  // A list's nodes, and so every iterator and pointer to them, survive a move.
  nodes_ = std::move(other.nodes_);
  bySession_ = std::move(other.bySession_);
  byName_ = std::move(other.byName_);
  departed_ = std::move(other.departed_);
  unseen_ = std::move(other.unseen_);
  nextOrder_ = other.nextOrder_;
  // Both generations go up, so a CUserRef on either roster looks its entry up again.
  generation_ = other.generation_ + 1;
  citizensPending = other.citizensPending;
  lookupInProgress = other.lookupInProgress;
  for (Node& n : nodes_) {
    // Each name must point at the roster that now owns its node, or a later rename would update
    // the old roster's index.
    n.entry.name.roster_ = this;
    // The lists' nodes moved along; the lists themselves are this roster's.
    if (n.listedIn == &other.departed_) n.listedIn = &departed_;
    if (n.listedIn == &other.unseen_) n.listedIn = &unseen_;
  }
  other.nodes_.clear();
  other.bySession_.clear();
  other.byName_.clear();
  other.departed_.clear();
  other.unseen_.clear();
  ++other.generation_;
  return *this;
}

CUserEntry* CUserList::FindSession(std::int32_t session) {
  auto it = bySession_.find(session);
  return it == bySession_.end() ? nullptr : &it->second->entry;
}

CUserEntry& CUserList::GetOrCreate(std::int32_t session) {
  if (CUserEntry* e = FindSession(session)) return *e;
  // Creation order stands in for arrival order: FindName and FindPresent prefer the lowest order.
  Node& node = nodes_.emplace_back();
  node.order = nextOrder_++;
  node.entry.session = session;
  node.entry.name.roster_ = this;
  node.entry.name.entry_ = &node.entry;
  bySession_.emplace(session, std::prev(nodes_.end()));
  // Until it is seen arriving, an entry is one of a bounded number.
  List(node, unseen_);
  // Trim can erase other unseen entries, bumping the generation, but never this one: it is newest
  // and the bound is far above one.
  Trim(unseen_, kUnseenEntries);
  return node.entry;
}

const std::vector<CUserList::Node*>* CUserList::Named(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

CUserEntry* CUserList::FindName(std::string_view name) {
  if (name.empty()) {
    // Nameless entries are not indexed; none is looked for in practice.
    for (Node& n : nodes_) {
      if (n.entry.name.empty()) return &n.entry;
    }
    return nullptr;
  }
  const std::vector<Node*>* named = Named(name);
  if (!named) return nullptr;
  Node* first = nullptr;
  for (Node* n : *named) {
    // Among names equal without regard to case, the earliest-made wins: with "Ann" at order 3 and
    // "ANN" at order 7, the order 3 entry is returned.
    if (!first || n->order < first->order) first = n;
  }
  return first ? &first->entry : nullptr;
}

CUserEntry* CUserList::FindPresent(std::string_view name) {
  if (name.empty()) {
    for (Node& n : nodes_) {
      if (n.entry.present && n.entry.name.empty()) return &n.entry;
    }
    return nullptr;
  }
  const std::vector<Node*>* named = Named(name);
  if (!named) return nullptr;
  Node* first = nullptr;
  for (Node* n : *named) {
    // Absent entries are skipped even when earlier, so this may return a later node than FindName.
    if (n->entry.present && (!first || n->order < first->order)) first = n;
  }
  return first ? &first->entry : nullptr;
}

void CUserList::RemoveSession(std::int32_t session) {
  auto it = bySession_.find(session);
  if (it != bySession_.end()) Erase(it->second);
}

void CUserList::RemoveName(std::string_view name) {
  if (name.empty()) {
    // The next iterator is taken first because Erase invalidates the current one.
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      auto next = std::next(it);
      if (it->entry.name.empty()) Erase(it);
      it = next;
    }
    return;
  }
  const std::vector<Node*>* named = Named(name);
  if (!named) return;
  // Erasing changes the index entry: work on a copy.
  std::vector<Node*> doomed = *named;
  for (Node* n : doomed) {
    auto it = bySession_.find(n->entry.session);
    // Only a node the session index still maps to is erased.
    if (it != bySession_.end() && &*it->second == n) Erase(it->second);
  }
}

void CUserList::MarkDeparted(CUserEntry& entry, std::int64_t now) {
  // A copied entry outside the roster only gets its fields set; it is listed nowhere.
  entry.present = 0;
  entry.departureTime = now;
  auto it = bySession_.find(entry.session);
  if (it == bySession_.end() || &it->second->entry != &entry) return;
  Node& node = *it->second;
  // List takes the node out of the unseen list first, so a node sits in at most one of the two
  // lists.
  List(node, departed_);
  Trim(departed_, kRememberedDeparted);
}

void CUserList::MarkArrived(CUserEntry& entry) {
  entry.present = 1;
  auto it = bySession_.find(entry.session);
  if (it == bySession_.end() || &it->second->entry != &entry) return;
  // Takes the node out of whichever list holds it.
  Unlist(*it->second);
}

void CUserList::List(Node& node, std::list<Node*>& list) {
  Unlist(node);
  list.push_back(&node);
  // The stored iterator lets Unlist erase the node from its list in constant time.
  node.listedAt = std::prev(list.end());
  node.listedIn = &list;
}

void CUserList::Trim(std::list<Node*>& list, std::size_t bound) {
  while (list.size() > bound) {
    Node* oldest = list.front();
    // Unlisting shrinks the list either way, so the loop ends even when the front entry is
    // present: with bound 10000 and 10001 listed, a present front leaves the list at 10000 and the
    // loop stops.
    Unlist(*oldest);
    // One who is in sight is not to be forgotten.
    if (oldest->entry.present) continue;
    auto at = bySession_.find(oldest->entry.session);
    if (at != bySession_.end() && &*at->second == oldest) Erase(at->second);
  }
}

void CUserList::ClearPresent(bool keepAbsent, std::int64_t now) {
  if (!keepAbsent) {
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      auto next = std::next(it);
      // Absent entries, departed or unseen, are kept; only those in sight go.
      if (it->entry.present != 0) Erase(it);
      it = next;
    }
    return;
  }
  // In arrival order, so the newest arrivals are the last to be forgotten.
  std::vector<CUserEntry*> present;
  for (Node& n : nodes_) {
    // Collected first because MarkDeparted's Trim can erase nodes while the roster would otherwise
    // be walked.
    if (n.entry.present) present.push_back(&n.entry);
  }
  // Marking may forget older departures, never one still to be marked:
  // those are present until marked.
  for (CUserEntry* e : present) MarkDeparted(*e, now);
}

void CUserList::IndexName(Node& node) {
  const std::string& name = node.entry.name.text_;
  // Nameless entries stay out of the index, which is why FindName and FindPresent scan for them.
  if (name.empty()) return;
  byName_[name].push_back(&node);
}

void CUserList::UnindexName(Node& node) {
  const std::string& name = node.entry.name.text_;
  if (name.empty()) return;
  auto it = byName_.find(name);
  if (it == byName_.end()) return;
  std::erase(it->second, &node);
  // An emptied bucket is dropped, so the index holds only names that still have nodes.
  if (it->second.empty()) byName_.erase(it);
}

void CUserList::Renamed(CUserEntry& entry, std::string_view text) {
  auto it = bySession_.find(entry.session);
  if (it == bySession_.end() || &it->second->entry != &entry) {
    entry.name.text_.assign(text);
    return;
  }
  Node& node = *it->second;
  // Unindexing must use the old text, so it comes before the assignment.
  UnindexName(node);
  node.entry.name.text_.assign(text);
  IndexName(node);
}

void CUserList::Unlist(Node& node) {
  // A null listedIn means the node is in neither list.
  if (!node.listedIn) return;
  node.listedIn->erase(node.listedAt);
  node.listedIn = nullptr;
}

void CUserList::Erase(Nodes::iterator it) {
  // Unindexing and unlisting read the node, so they come before the node is erased.
  UnindexName(*it);
  Unlist(*it);
  bySession_.erase(it->entry.session);
  nodes_.erase(it);
  // A pointer to any entry taken earlier may now dangle; CUserRef compares this counter to tell.
  ++generation_;
}

}  // namespace corvane
