// The dictionary: entries that tie an event to an action, and their store in
// section "dictionary".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/dict_event.h"
#include "config/ini_base.h"
#include "config/wlist.h"

// Engine-side state of an entry; never stored, reset on every copy.
struct CDictRunState {
  std::int32_t timerCountdown = -1;  // countdown of a Timer entry
  std::uint8_t vrtFired = 0;         // a VRT entry ran in the current minute

  CDictRunState() = default;
  CDictRunState(const CDictRunState&) {}
  CDictRunState& operator=(const CDictRunState&) {
    timerCountdown = -1;
    vrtFired = 0;
    return *this;
  }
};

// Engine-side: the phrase as last expanded for matching, then its words
// lower-cased and joined by single blanks. The expansion is the key, so a
// copy stays valid and any change of the phrase or of a placeholder's value
// is seen; the empty default fits an empty expansion.
struct CDictMatchCache {
  std::string text;  // the expansion, then the joined words
  std::uint32_t expandedSize = 0;
  std::uint32_t words = 0;
  bool hasPercent = false;  // in the expansion

  std::string_view Expanded() const { return std::string_view(text).substr(0, expandedSize); }
  std::string_view Joined() const { return std::string_view(text).substr(expandedSize); }
};

struct CDictMember : CWListLink<CDictMember> {
  CDictRunState run;
  std::string phrase;
  CDictMatchCache matchCache;
  std::int32_t action = 0;
  std::string data1, data2, data3, data4, data5, data6;
  std::int32_t readOnly = 0;  // built-in entry, never written
  std::int32_t protection = 0;
  std::int32_t match = 0;
  std::int32_t event = 0;
  std::int32_t whisperReply = 0;
  std::int32_t reportToOwner = 0;
  std::int32_t id = 0;
  std::int32_t parentId = 0;

  // Action field n, 1 to 6.
  std::string& Data(int n);
  const std::string& Data(int n) const;
};

class CIniDictList : public CIniBase {
 public:
  static constexpr std::int32_t kVersion = 49;

  explicit CIniDictList(std::string section = "dictionary");
  // A working copy: same entries, empty section, never loaded or saved.
  CIniDictList(const CIniDictList& other);
  CIniDictList& operator=(const CIniDictList& other);

  void Save() override;
  // Besides the stored entries: repeated ids are replaced and loops of
  // parents cut (see dict_list.cpp).
  void Load() override;
  std::string GetName() const override { return "dictlist"; }

  CWList<CDictMember>& List() { return list_; }
  const CWList<CDictMember>& List() const { return list_; }
  int Count() const { return list_.Count(); }

  // Appends a copy of the given fields; an id of 0, or one in use already,
  // becomes the smallest unused one, and a parent id equal to the entry's
  // own id becomes 0.
  CDictMember* Add(const CDictMember& fields);
  CDictMember* Add(std::string phrase, int action, std::string data1, std::string data2,
                   std::string data3, std::string data4, std::string data5, std::string data6,
                   int protection, int match, int readOnly, int event, int whisperReply,
                   int reportToOwner, int id, int parentId);

  CDictMember* Find(int event, std::string_view phrase);
  CDictMember* FindById(int id);
  const CDictMember* FindById(int id) const;
  // The first entry whose parent id is `id`. A chain holds at most Count()
  // entries; a walk that takes more steps has met a loop of parents (Load
  // cuts those of a file).
  CDictMember* FindFollower(int id);
  // Removes every entry with the event, phrase and parent and returns how many.
  // With readOnlyProtection it stops at the first matching read-only entry
  // and returns 0.
  int Remove(int event, std::string_view phrase, int parentId, bool readOnlyProtection);
  void CopyFrom(const CIniDictList& other);

  // Smallest positive id no entry uses.
  int SmallestUnusedId() const;

 private:
  CWList<CDictMember> list_;
};
