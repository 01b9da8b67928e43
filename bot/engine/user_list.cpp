#include "engine/user_list.h"

#include <algorithm>

#include "engine/text.h"

namespace corvane {

CUserEntry* CUserList::FindSession(std::int32_t session) {
  for (auto& e : entries_) {
    if (e->session == session) return e.get();
  }
  return nullptr;
}

CUserEntry& CUserList::GetOrCreate(std::int32_t session) {
  if (CUserEntry* e = FindSession(session)) return *e;
  entries_.push_back(std::make_unique<CUserEntry>());
  entries_.back()->session = session;
  return *entries_.back();
}

CUserEntry* CUserList::FindName(std::string_view name) {
  for (auto& e : entries_) {
    if (EqualsNoCase(e->name, name)) return e.get();
  }
  return nullptr;
}

CUserEntry* CUserList::FindPresent(std::string_view name) {
  for (auto& e : entries_) {
    if (e->present && EqualsNoCase(e->name, name)) return e.get();
  }
  return nullptr;
}

void CUserList::RemoveSession(std::int32_t session) {
  if (std::erase_if(entries_, [&](const auto& e) { return e->session == session; })) ++generation_;
}

void CUserList::RemoveName(std::string_view name) {
  if (std::erase_if(entries_, [&](const auto& e) { return EqualsNoCase(e->name, name); })) ++generation_;
}

void CUserList::ClearPresent(bool keepAbsent, std::int64_t now) {
  if (!keepAbsent) {
    if (std::erase_if(entries_, [](const auto& e) { return e->present != 0; })) ++generation_;
    return;
  }
  for (auto& e : entries_) {
    if (!e->present) continue;
    e->present = 0;
    e->departureTime = now;
  }
}

}  // namespace corvane
