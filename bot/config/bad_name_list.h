// Names and citizen numbers ("#" and the number) that are ejected on sight.
#pragma once

#include <string>
#include <string_view>

#include "config/ini_base.h"
#include "config/wlist.h"

struct CBadNameMember : CWListLink<CBadNameMember> {
  std::string name;
};

class CBadNameList : public CIniBase {
 public:
  explicit CBadNameList(std::string section = "badnames");
  CBadNameList(const CBadNameList& other);  // working copy, empty section
  CBadNameList& operator=(const CBadNameList& other);

  // Double quotes (which start tourist names) are stored as "~".
  void Save() override;
  void Load() override;
  std::string GetName() const override { return "badnamelist"; }

  CWList<CBadNameMember>& List() { return list_; }
  const CWList<CBadNameMember>& List() const { return list_; }
  int Count() const { return list_.Count(); }

  CBadNameMember* Add(std::string name);
  void CopyFrom(const CBadNameList& other) { list_.CopyFrom(other.list_); }

  bool IsBadName(std::string_view avatarName) const;
  // True for a citizen number other than 0 listed as "#number".
  bool IsBadCitizen(int citizen) const;
  // True when some entry is a citizen number that IsBadCitizen can match.
  bool HasCitizens() const;

 private:
  CWList<CBadNameMember> list_;
};
