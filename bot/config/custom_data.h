// Remembered data: named values that dictionary actions remember and recall.
// Permanent entries are kept in section "CustomData"; temporary ones live
// only until the bot stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_base.h"
#include "config/wlist.h"

class CDataEntry : public CWListLink<CDataEntry> {
 public:
  CDataEntry() = default;
  CDataEntry(std::string name, std::string value, std::int32_t permanent)
      : name(std::move(name)), value(std::move(value)), permanent(permanent) {}
  CDataEntry(const CDataEntry&) = default;
  CDataEntry& operator=(const CDataEntry&) = default;
  virtual ~CDataEntry() = default;

  std::string name;
  std::string value;
  std::int32_t permanent = 0;  // 1: written to the settings file
};

// Names are unique without regard to case. A line break in a name is kept
// as a space, the form the settings file writes it in.
class CDataList {
 public:
  // Replaces value and permanence of the entry of that name, or appends one.
  CDataEntry* Set(std::string_view name, std::string value, std::int32_t permanent);
  const std::string* Get(std::string_view name) const;
  CDataEntry* Find(std::string_view name);
  const CDataEntry* Find(std::string_view name) const;
  void RemoveTemporary();
  void Clear() { list_.Clear(); }

  CWList<CDataEntry>& List() { return list_; }
  const CWList<CDataEntry>& List() const { return list_; }
  int Count() const { return list_.Count(); }

 private:
  CWList<CDataEntry> list_;
};

class CIniCustomData : public CIniBase {
 public:
  CIniCustomData(CDataList& data, std::string section = "CustomData")
      : CIniBase(std::move(section)), data_(data) {}

  // Only permanent entries are written; everything loaded is permanent.
  void Save() override;
  void Load() override;
  std::string GetName() const override { return "customdata"; }

  CDataList& Data() { return data_; }

 private:
  CDataList& data_;
};
