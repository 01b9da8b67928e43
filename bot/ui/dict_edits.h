// The changes the Dictionary page makes to its working copy of the
// dictionary, as plain functions of the list: storing an edited entry,
// deleting, and moving sequence steps within their chain.
//
// A chain is a root (parentId 0) followed by steps (event "Sequence"), each
// step naming the id of the entry it follows. Every function here keeps
// chains whole: no step is left pointing at an entry that no longer exists
// because of it, and no new entry takes an id an old step still points to.
#pragma once

#include "config/dict_list.h"

namespace dictui {

// The head of the chain the entry belongs to: follows parent ids until an
// entry without a parent (or whose parent is missing) is reached.
const CDictMember* RootOf(const CIniDictList& dict, const CDictMember& entry);

enum class StoreResult {
  kStored,
  kReadOnly,  // a built-in entry has that event and phrase: nothing stored
};

// Stores a new entry (Add, Copy, Add Sequence here). With a selected row
// (its id, else 0) a "Sequence" entry is appended to the end of that row's
// chain and any other entry is added beside the existing ones; without a
// selection the roots with the new event and phrase are replaced, their
// steps included.
StoreResult StoreNew(CIniDictList& dict, CDictMember entry, int selectedId);

// Stores an edited entry in place of the entry with the same id, keeping
// id and parent id, so that its steps stay attached.
StoreResult StoreEdited(CIniDictList& dict, CDictMember entry);

enum class DeleteResult {
  kGone,      // no entry has that id (removed with an earlier one)
  kReadOnly,  // built in: never deleted
  kAskFirst,  // a root with steps: needs the owner's consent
  kDeleted,
};

// Deletes one entry. A step's follower takes the step's place in the chain;
// a root with steps goes together with all of them, but only when
// `removeChain` is set.
DeleteResult DeleteEntry(CIniDictList& dict, int id, bool removeChain);

// A step whose predecessor is a step too can change places with it; a step
// with a follower can change places with that.
bool CanMoveUp(CIniDictList& dict, int id);
bool CanMoveDown(CIniDictList& dict, int id);
bool MoveUp(CIniDictList& dict, int id);
bool MoveDown(CIniDictList& dict, int id);

}  // namespace dictui
