// The order of the Dictionary page's rows. The sort key is a column number
// plus 1 (1 "Event" ... 5 "Data"); a negative key reverses. Whatever the
// key, a chain stays together: its root first, then its steps in chain
// order; chains are ordered by comparing their roots.
#pragma once

#include <vector>

#include "config/dict_list.h"

namespace dictui {

inline constexpr int kSortColumns = 5;

// The entries of the dictionary in display order for the key.
std::vector<const CDictMember*> SortedRows(const CIniDictList& dict, int key);

// The key after a click on the header of a column (0 to 4): that column,
// or its reverse when the list is sorted by it already.
int NextSortKey(int key, int column);

}  // namespace dictui
