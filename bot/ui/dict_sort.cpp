#include "ui/dict_sort.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace dictui {

namespace {

// Texts compare by their byte codes, case included, so that multibyte
// characters keep their order.
int CompareText(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareInt(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareRoots(const CDictMember& a, const CDictMember& b, int key) {
  switch (key) {
    case 1: {
      int c = CompareInt(a.event, b.event);
      return c != 0 ? c : CompareText(a.phrase, b.phrase);
    }
    case -1: return -CompareText(a.phrase, b.phrase);  // phrases alone
    case 2: return CompareInt(a.action, b.action);
    case 3: return CompareInt(a.protection, b.protection);
    case 4: return CompareInt(a.match, b.match);
    case 5: return CompareText(a.data1, b.data1);
    case -2:
    case -3:
    case -4:
    case -5: return -CompareRoots(a, b, -key);
    default: return 0;
  }
}

struct Row {
  const CDictMember* entry;
  const CDictMember* root;
  int position;      // of the entry in the list
  int rootPosition;  // of its root
  int depth;
};

}  // namespace

std::vector<const CDictMember*> SortedRows(const CIniDictList& dict, int key) {
  // Roots and depths come from one map of ids, so sorting stays fast for
  // long dictionaries. The first entry with an id counts, as in the list.
  std::unordered_map<int, const CDictMember*> byId;
  std::unordered_map<const CDictMember*, int> positionOf;
  int position = 0;
  for (const CDictMember& m : dict.List()) {
    byId.emplace(m.id, &m);
    positionOf.emplace(&m, position++);
  }
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(dict.Count()));
  for (const CDictMember& m : dict.List()) {
    const CDictMember* at = &m;
    int depth = 0;
    for (int guard = dict.Count(); guard > 0 && at->parentId != 0; --guard) {
      auto parent = byId.find(at->parentId);
      if (parent == byId.end()) break;
      at = parent->second;
      ++depth;
    }
    rows.push_back({&m, at, positionOf[&m], positionOf[at], depth});
  }
  std::sort(rows.begin(), rows.end(), [key](const Row& a, const Row& b) {
    if (a.root != b.root) {
      int c = CompareRoots(*a.root, *b.root, key);
      if (c != 0) return c < 0;
      return a.rootPosition < b.rootPosition;  // equal keys: chains stay apart
    }
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.position < b.position;
  });
  std::vector<const CDictMember*> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back(r.entry);
  return out;
}

int NextSortKey(int key, int column) {
  const int clicked = column + 1;
  return key == clicked ? -clicked : clicked;
}

}  // namespace dictui
