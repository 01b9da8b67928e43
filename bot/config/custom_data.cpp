#include "config/custom_data.h"

#include "config/nocase.h"
#include "config/stored_text.h"

namespace {

using corvane::ini::AsStored;

// Names are held in the form the settings file writes them from the start,
// so that two names the file would merge ("a\rb" and "a b") are one name
// here as well, and a save followed by a load gives back the same entries.
bool SameName(std::string_view stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (corvane::ini::FoldAscii(stored[i]) != corvane::ini::FoldAscii(AsStored(name[i]))) return false;
  }
  return true;
}

}  // namespace

CDataEntry* CDataList::Find(std::string_view name) {
  for (CDataEntry& e : list_) {
    if (SameName(e.name, name)) return &e;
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
  std::string stored(name);
  corvane::ini::MakeStored(stored);
  return list_.Append(std::make_unique<CDataEntry>(std::move(stored), std::move(value), permanent));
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
