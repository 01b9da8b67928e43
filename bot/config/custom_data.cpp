#include "config/custom_data.h"

#include "config/nocase.h"

CDataEntry* CDataList::Find(std::string_view name) {
  for (CDataEntry& e : list_) {
    if (corvane::ini::EqualsNoCase(e.name, name)) return &e;
  }
  return nullptr;
}

const CDataEntry* CDataList::Find(std::string_view name) const {
  return const_cast<CDataList*>(this)->Find(name);
}

const std::string* CDataList::Get(std::string_view name) const {
  const CDataEntry* e = Find(name);
  return e ? &e->value : nullptr;
}

CDataEntry* CDataList::Set(std::string_view name, std::string value, std::int32_t permanent) {
  if (CDataEntry* e = Find(name)) {
    e->value = std::move(value);
    e->permanent = permanent;
    return e;
  }
  return list_.Append(std::make_unique<CDataEntry>(std::string(name), std::move(value), permanent));
}

void CDataList::RemoveTemporary() {
  for (CDataEntry* e = list_.Head(); e;) {
    e = e->permanent ? e->next : list_.Remove(e);
  }
}

void CIniCustomData::Save() {
  if (Section().empty()) return;
  ClearSection();
  int count = 0;
  for (const CDataEntry& e : data_.List()) count += e.permanent ? 1 : 0;
  WriteInt("n", count);
  int i = 0;
  for (const CDataEntry& e : data_.List()) {
    if (!e.permanent) continue;
    WriteString("n", i, e.name);
    WriteString("v", i, e.value);
    ++i;
  }
}

void CIniCustomData::Load() {
  if (Section().empty()) return;  // a working copy
  data_.Clear();
  const int count = ClampCount(ReadInt("n", 0));
  for (int i = 0; i < count; ++i) {
    data_.Set(ReadString("n", i, ""), ReadString("v", i, ""), 1);
  }
}
