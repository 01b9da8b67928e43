#include "config/dict_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "config/default_dictionary.h"
#include "config/nocase.h"

using corvane::ini::EqualsNoCase;

namespace {

// Entries by event and phrase (without regard to case), to find duplicates
// while loading without a search through the list per entry.
class CPhraseSet {
 public:
  explicit CPhraseSet(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, nullptr);
  }
  // Adds the entry unless one with its event and phrase is there already.
  bool Insert(const CDictMember* m) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    return Place(m);
  }

 private:
  static std::size_t Hash(const CDictMember* m) {
    return corvane::ini::NoCaseHash{}(m->phrase) ^ (static_cast<std::size_t>(m->event) * 0x9E3779B97F4A7C15ull);
  }
  bool Place(const CDictMember* m) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(m) & mask;; i = (i + 1) & mask) {
      const CDictMember*& slot = slots_[i];
      if (!slot) {
        slot = m;
        ++used_;
        return true;
      }
      if (slot->event == m->event && EqualsNoCase(slot->phrase, m->phrase)) return false;
    }
  }
  void Grow() {
    std::vector<const CDictMember*> old(slots_.size() * 2, nullptr);
    old.swap(slots_);
    used_ = 0;
    for (const CDictMember* m : old) {
      if (m) Place(m);
    }
  }
  std::vector<const CDictMember*> slots_;
  std::size_t used_ = 0;
};

// Positions in list order by id, each id with the first entry that has
// it. Ids are small in practice and go to an array, others to a map.
class CIdPositions {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  explicit CIdPositions(std::size_t entries) : direct_(2 * entries + 16, kNone) {}
  std::uint32_t Find(std::int32_t id) const {
    if (id > 0 && static_cast<std::size_t>(id) < direct_.size()) return direct_[id];
    auto it = others_.find(id);
    return it == others_.end() ? kNone : it->second;
  }
  // False when the id has a position already.
  bool Insert(std::int32_t id, std::uint32_t position) {
    if (id > 0 && static_cast<std::size_t>(id) < direct_.size()) {
      if (direct_[id] != kNone) return false;
      direct_[id] = position;
      return true;
    }
    return others_.emplace(id, position).second;
  }

 private:
  std::vector<std::uint32_t> direct_;
  std::unordered_map<std::int32_t, std::uint32_t> others_;
};

// A hand-edited file may repeat ids or let an entry follow itself, directly
// or around a loop, and the executor would then run such a chain forever.
// Ids become unique: the first entry with an id keeps it, later ones and
// those without one get the smallest id no entry uses, stored ones included,
// so that no stored chain is taken over. A loop of parents is cut by
// clearing one parent id: of its first entry that is no sequence step (such
// an entry starts a chain anyway), else of its first entry. Every entry
// keeps its place. Linear in the number of entries.
void RepairIdsAndParents(CWList<CDictMember>& list) {
  constexpr std::uint32_t kNone = CIdPositions::kNone;
  std::vector<CDictMember*> members;
  members.reserve(static_cast<std::size_t>(list.Count()));
  for (CDictMember& m : list) members.push_back(&m);
  const auto count = static_cast<std::uint32_t>(members.size());

  CIdPositions positions(count);
  std::vector<std::uint32_t> renumber;
  for (std::uint32_t p = 0; p < count; ++p) {
    if (members[p]->id == 0 || !positions.Insert(members[p]->id, p)) renumber.push_back(p);
  }
  std::int32_t candidate = 1;
  for (std::uint32_t p : renumber) {
    while (positions.Find(candidate) != kNone) ++candidate;
    members[p]->id = candidate;
    positions.Insert(candidate, p);
  }

  auto parentOf = [&](std::uint32_t p) {
    const std::int32_t parentId = members[p]->parentId;
    return parentId == 0 ? kNone : positions.Find(parentId);
  };
  auto isStep = [&](std::uint32_t p) {
    return members[p]->event == corvane::kEventSequence;
  };
  std::vector<std::uint32_t> walkOf(count, 0);  // the walk that passed an entry
  std::uint32_t walk = 0;
  for (std::uint32_t start = 0; start < count; ++start) {
    if (walkOf[start] != 0) continue;
    ++walk;
    std::uint32_t at = start;
    while (at != kNone && walkOf[at] == 0) {
      walkOf[at] = walk;
      at = parentOf(at);
    }
    if (at == kNone || walkOf[at] != walk) continue;  // a root, or an earlier walk's
    // `at` lies on a loop that this walk found. Cut it at an entry that is
    // no step if there is one, else at the earliest.
    std::uint32_t cut = at;
    for (std::uint32_t p = parentOf(at); p != at; p = parentOf(p)) {
      const bool better = isStep(p) == isStep(cut) ? p < cut : isStep(cut);
      if (better) cut = p;
    }
    members[cut]->parentId = 0;
  }
}

}  // namespace

std::string& CDictMember::Data(int n) {
  switch (n) {
    case 1: return data1;
    case 2: return data2;
    case 3: return data3;
    case 4: return data4;
    case 5: return data5;
    default: return data6;
  }
}

const std::string& CDictMember::Data(int n) const {
  return const_cast<CDictMember*>(this)->Data(n);
}

CIniDictList::CIniDictList(std::string section) : CIniBase(std::move(section)) {}

CIniDictList::CIniDictList(const CIniDictList& other) : CIniBase(Detached{}) { CopyFrom(other); }

CIniDictList& CIniDictList::operator=(const CIniDictList& other) {
  CopyFrom(other);
  return *this;
}

void CIniDictList::CopyFrom(const CIniDictList& other) { list_.CopyFrom(other.list_); }

int CIniDictList::SmallestUnusedId() const {
  // With n entries the answer is at most n + 1, so larger ids do not matter.
  std::vector<bool> used(static_cast<std::size_t>(list_.Count()) + 2, false);
  for (const CDictMember& m : list_) {
    if (m.id > 0 && static_cast<std::size_t>(m.id) < used.size()) used[m.id] = true;
  }
  int candidate = 1;
  while (used[candidate]) ++candidate;
  return candidate;
}

CDictMember* CIniDictList::Add(const CDictMember& fields) {
  auto member = std::make_unique<CDictMember>(fields);
  // Ids are unique within the list, and no entry follows itself.
  if (member->id == 0 || FindById(member->id)) member->id = SmallestUnusedId();
  if (member->parentId == member->id) member->parentId = 0;
  return list_.Append(std::move(member));
}

CDictMember* CIniDictList::Add(std::string phrase, int action, std::string data1,
                               std::string data2, std::string data3, std::string data4,
                               std::string data5, std::string data6, int protection, int match,
                               int readOnly, int event, int whisperReply, int reportToOwner,
                               int id, int parentId) {
  CDictMember m;
  m.phrase = std::move(phrase);
  m.action = action;
  m.data1 = std::move(data1);
  m.data2 = std::move(data2);
  m.data3 = std::move(data3);
  m.data4 = std::move(data4);
  m.data5 = std::move(data5);
  m.data6 = std::move(data6);
  m.protection = protection;
  m.match = match;
  m.readOnly = readOnly;
  m.event = event;
  m.whisperReply = whisperReply;
  m.reportToOwner = reportToOwner;
  m.id = id;
  m.parentId = parentId;
  return Add(m);
}

CDictMember* CIniDictList::Find(int event, std::string_view phrase) {
  for (CDictMember& m : list_) {
    if (m.event == event && EqualsNoCase(m.phrase, phrase)) return &m;
  }
  return nullptr;
}

CDictMember* CIniDictList::FindById(int id) {
  for (CDictMember& m : list_) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

const CDictMember* CIniDictList::FindById(int id) const {
  for (const CDictMember& m : list_) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

CDictMember* CIniDictList::FindFollower(int id) {
  for (CDictMember& m : list_) {
    if (m.parentId == id) return &m;
  }
  return nullptr;
}

int CIniDictList::Remove(int event, std::string_view phrase, int parentId,
                         bool readOnlyProtection) {
  int removed = 0;
  for (CDictMember* m = list_.Head(); m;) {
    if (m->event == event && m->parentId == parentId && EqualsNoCase(m->phrase, phrase)) {
      if (readOnlyProtection && m->readOnly) return 0;
      m = list_.Remove(m);
      ++removed;
    } else {
      m = m->next;
    }
  }
  return removed;
}

void CIniDictList::Save() {
  if (Section().empty()) return;
  ClearSection();
  WriteInt("dict version", kVersion);
  int i = 0;
  for (const CDictMember& m : list_) {
    if (m.readOnly) continue;
    WriteString("p", i, m.phrase);
    WriteInt("a", i, m.action);
    WriteString("d", i, m.data1);
    WriteString("d2_", i, m.data2);
    WriteString("d3_", i, m.data3);
    WriteString("d4_", i, m.data4);
    WriteString("d5_", i, m.data5);
    WriteString("d6_", i, m.data6);
    WriteInt("ps", i, m.protection);
    WriteInt("em", i, m.match);
    WriteInt("et", i, m.event);
    WriteInt("wr", i, m.whisperReply);
    WriteInt("rp", i, m.reportToOwner);
    WriteInt("id", i, m.id);
    WriteInt("pid", i, m.parentId);
    ++i;
  }
  WriteInt("n", i);
}

void CIniDictList::Load() {
  list_.Clear();
  corvane::dict::AddBuiltInEntries(*this);
  if (Section().empty()) return;

  const int version = ReadInt("dict version", kVersion);
  const std::string countText = ReadString("n", "");
  if (countText.empty()) corvane::dict::AddFirstStartEntries(*this);
  const int count = ClampCount(corvane::ini::ParseLeadingInt(countText));

  // Duplicate phrases are tracked in a set, so that loading a large
  // dictionary stays linear.
  const std::size_t expected =
      static_cast<std::size_t>(std::clamp(count, 0, 1 << 20)) + list_.Count() + 2;
  CPhraseSet seen(expected);
  for (const CDictMember& m : list_) seen.Insert(&m);

  // The keys of one entry share their index, so its digits are made once.
  char key[32];
  std::size_t digits = 0;
  char number[12];
  auto at = [&](std::string_view prefix) {
    std::memcpy(key, prefix.data(), prefix.size());
    std::memcpy(key + prefix.size(), number, digits);
    return std::string_view(key, prefix.size() + digits);
  };
  for (int i = 0; i < count; ++i) {
    digits = static_cast<std::size_t>(std::to_chars(number, number + sizeof number, i).ptr - number);
    auto member = std::make_unique<CDictMember>();
    CDictMember& m = *member;
    m.phrase = ReadString(at("p"), "");
    m.action = ReadInt(at("a"), 0);
    m.data1 = ReadString(at("d"), "");
    m.data2 = ReadString(at("d2_"), "");
    m.data3 = ReadString(at("d3_"), "");
    m.data4 = ReadString(at("d4_"), "");
    m.data5 = ReadString(at("d5_"), "");
    m.data6 = ReadString(at("d6_"), "");
    m.protection = ReadInt(at("ps"), 0);
    m.match = ReadInt(at("em"), 0);
    m.event = ReadInt(at("et"), 0);
    m.whisperReply = ReadInt(at("wr"), 0);
    m.reportToOwner = ReadInt(at("rp"), 0);
    m.id = ReadInt(at("id"), 0);
    m.parentId = ReadInt(at("pid"), 0);
    if (version != kVersion) corvane::dict::ConvertStoredEntry(version, m);

    if (m.event != corvane::kEventSequence && !seen.Insert(&m)) continue;
    list_.Append(std::move(member));
  }
  RepairIdsAndParents(list_);

  if (version != kVersion) corvane::dict::AddConversionEntries(version, *this);
}
