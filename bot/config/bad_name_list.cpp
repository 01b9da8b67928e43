/*
 * Keeps the list of names and "#number" citizen entries ejected on sight. They are stored in an
 * ini section as a count "n" and one "it" string per entry, with double quotes written as "~".
 * Names match ignoring case; citizen entries compare the number parsed after "#". A list with an
 * empty section is a working copy that neither loads nor saves.
 */
#include "config/bad_name_list.h"

#include <algorithm>

#include "config/nocase.h"

CBadNameList::CBadNameList(std::string section) : CIniBase(std::move(section)) {}

// The copy gets a detached base and so becomes a working copy. Assignment, by contrast, copies
// only the entries and keeps the target's own section.
CBadNameList::CBadNameList(const CBadNameList& other) : CIniBase(Detached{}) { CopyFrom(other); }

CBadNameList& CBadNameList::operator=(const CBadNameList& other) {
  CopyFrom(other);
  return *this;
}

CBadNameMember* CBadNameList::Add(std::string name) {
  auto m = std::make_unique<CBadNameMember>();
  m->name = std::move(name);
  return list_.Append(std::move(m));
}

bool CBadNameList::IsBadName(std::string_view avatarName) const {
  for (const CBadNameMember& m : list_) {
    if (corvane::ini::EqualsNoCase(m.name, avatarName)) return true;
  }
  return false;
}

namespace {

// The number of a "#N" entry; 0 for any other entry.
int ListedCitizen(const CBadNameMember& m) {
  if (m.name.empty() || m.name[0] != '#') return 0;
  return corvane::ini::ParseLeadingInt(std::string_view(m.name).substr(1));
}

}  // namespace

bool CBadNameList::IsBadCitizen(int citizen) const {
  // 0 is never matched, since every entry that is not "#N" also yields 0 from ListedCitizen.
  if (citizen == 0) return false;
  for (const CBadNameMember& m : list_) {
    if (ListedCitizen(m) == citizen) return true;
  }
  return false;
}

bool CBadNameList::HasCitizens() const {
  for (const CBadNameMember& m : list_) {
    if (ListedCitizen(m) != 0) return true;
  }
  return false;
}

void CBadNameList::Save() {
  if (Section().empty()) return;
  ClearSection();
  WriteInt("n", list_.Count());
  int i = 0;
  for (const CBadNameMember& m : list_) {
    std::string stored = m.name;
    std::replace(stored.begin(), stored.end(), '"', '~');
    WriteString("it", i++, stored);
  }
}

// The stored count goes through ClampCount before the entries are read.
void CBadNameList::Load() {
  if (Section().empty()) return;  // a working copy
  list_.Clear();
  const int count = ClampCount(ReadInt("n", 0));
  for (int i = 0; i < count; ++i) {
    std::string name = ReadString("it", i, "");
    std::replace(name.begin(), name.end(), '~', '"');
    Add(std::move(name));
  }
}
