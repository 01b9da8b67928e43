/*
 * Stores the world settings schedule in its own settings section and keeps it ordered by time.
 * Save and Load both walk each entry's fields through VisitWorldSetFields and pick the string,
 * float or integer accessor by the field's type, so reading and writing share one key list. The
 * entry count is stored under "n", and each field key takes the entry's index. A working copy with
 * no section neither loads nor saves.
 */
#include "config/world_set_list.h"

#include <type_traits>

CWorldSetList::CWorldSetList(std::string section) : CIniBase(std::move(section)) {}

CWorldSetList::CWorldSetList(const CWorldSetList& other) : CIniBase(Detached{}) { CopyFrom(other); }

CWorldSetList& CWorldSetList::operator=(const CWorldSetList& other) {
  CopyFrom(other);
  return *this;
}

CWorldSetMember* CWorldSetList::Add(const CWorldSetMember& entry) {
  return list_.Append(std::make_unique<CWorldSetMember>(entry));
}

void CWorldSetList::CopyFrom(const CWorldSetList& other) {
  list_.CopyFrom(other.list_);
  // Sort also nulls lastApplied, which matters here because list_.CopyFrom has just destroyed the
  // members it could point to.
  Sort();
}

void CWorldSetList::Sort() {
  list_.Sort([](const CWorldSetMember& a, const CWorldSetMember& b) { return a.time < b.time; });
  lastApplied = nullptr;
}

void CWorldSetList::Save() {
  if (Section().empty()) return;
  ClearSection();
  WriteInt("n", list_.Count());
  int i = 0;
  for (const CWorldSetMember& m : list_) {
    VisitWorldSetFields(m, [&](const char* key, const auto& field) {
      using T = std::decay_t<decltype(field)>;
      if constexpr (std::is_same_v<T, std::string>) WriteString(key, i, field);
      else if constexpr (std::is_same_v<T, float>) WriteFloat(key, i, field);
      else WriteInt(key, i, field);
    });
    ++i;
  }
}

void CWorldSetList::Load() {
  if (Section().empty()) return;  // a working copy
  list_.Clear();
  lastApplied = nullptr;
  const int count = ClampCount(ReadInt("n", 0));
  for (int i = 0; i < count; ++i) {
    auto m = std::make_unique<CWorldSetMember>();
    VisitWorldSetFields(*m, [&](const char* key, auto& field) {
      using T = std::decay_t<decltype(field)>;
      if constexpr (std::is_same_v<T, std::string>) field = ReadString(key, i, "");
      else if constexpr (std::is_same_v<T, float>) field = static_cast<float>(ReadFloat(key, i));
      else field = ReadInt(key, i, 0);
    });
    list_.Append(std::move(m));
  }
  Sort();
}
