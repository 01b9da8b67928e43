#include "engine/user_list.h"

#include <algorithm>

#include "engine/text.h"

namespace corvane {

CUserName& CUserName::operator=(std::string_view text) {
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
  nextOrder_ = other.nextOrder_;
  generation_ = other.generation_ + 1;
  citizensPending = other.citizensPending;
  lookupInProgress = other.lookupInProgress;
  for (Node& n : nodes_) n.entry.name.roster_ = this;
  other.nodes_.clear();
  other.bySession_.clear();
  other.byName_.clear();
  other.departed_.clear();
  ++other.generation_;
  return *this;
}

CUserEntry* CUserList::FindSession(std::int32_t session) {
  auto it = bySession_.find(session);
  return it == bySession_.end() ? nullptr : &it->second->entry;
}

CUserEntry& CUserList::GetOrCreate(std::int32_t session) {
  if (CUserEntry* e = FindSession(session)) return *e;
  Node& node = nodes_.emplace_back();
  node.order = nextOrder_++;
  node.entry.session = session;
  node.entry.name.roster_ = this;
  node.entry.name.entry_ = &node.entry;
  bySession_.emplace(session, std::prev(nodes_.end()));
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
    if (it != bySession_.end() && &*it->second == n) Erase(it->second);
  }
}

void CUserList::MarkDeparted(CUserEntry& entry, std::int64_t now) {
  entry.present = 0;
  entry.departureTime = now;
  auto it = bySession_.find(entry.session);
  if (it == bySession_.end() || &it->second->entry != &entry) return;
  Node& node = *it->second;
  Unlist(node);
  departed_.push_back(&node);
  node.departed = std::prev(departed_.end());
  node.listedDeparted = true;
  while (departed_.size() > kRememberedDeparted) {
    Node* oldest = departed_.front();
    Unlist(*oldest);
    // One who is back in sight is no longer a departure to forget.
    if (oldest->entry.present) continue;
    auto at = bySession_.find(oldest->entry.session);
    if (at != bySession_.end() && &*at->second == oldest) Erase(at->second);
  }
}

void CUserList::ClearPresent(bool keepAbsent, std::int64_t now) {
  if (!keepAbsent) {
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      auto next = std::next(it);
      if (it->entry.present != 0) Erase(it);
      it = next;
    }
    return;
  }
  // In arrival order, so the newest arrivals are the last to be forgotten.
  std::vector<CUserEntry*> present;
  for (Node& n : nodes_) {
    if (n.entry.present) present.push_back(&n.entry);
  }
  // Marking may forget older departures, never one still to be marked:
  // those are present until marked.
  for (CUserEntry* e : present) MarkDeparted(*e, now);
}

void CUserList::IndexName(Node& node) {
  const std::string& name = node.entry.name.text_;
  if (name.empty()) return;
  byName_[name].push_back(&node);
}

void CUserList::UnindexName(Node& node) {
  const std::string& name = node.entry.name.text_;
  if (name.empty()) return;
  auto it = byName_.find(name);
  if (it == byName_.end()) return;
  std::erase(it->second, &node);
  if (it->second.empty()) byName_.erase(it);
}

void CUserList::Renamed(CUserEntry& entry, std::string_view text) {
  auto it = bySession_.find(entry.session);
  if (it == bySession_.end() || &it->second->entry != &entry) {
    entry.name.text_.assign(text);
    return;
  }
  Node& node = *it->second;
  UnindexName(node);
  node.entry.name.text_.assign(text);
  IndexName(node);
}

void CUserList::Unlist(Node& node) {
  if (!node.listedDeparted) return;
  departed_.erase(node.departed);
  node.listedDeparted = false;
}

void CUserList::Erase(Nodes::iterator it) {
  UnindexName(*it);
  Unlist(*it);
  bySession_.erase(it->entry.session);
  nodes_.erase(it);
  ++generation_;
}

}  // namespace corvane
