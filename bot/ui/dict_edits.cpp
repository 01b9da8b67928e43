#include "ui/dict_edits.h"

#include <set>
#include <vector>

#include "config/dict_event.h"
#include "config/nocase.h"

namespace dictui {

namespace {

using corvane::ini::EqualsNoCase;

bool IsStep(const CDictMember* m) { return m && m->event == corvane::kEventSequence; }

bool IsBuiltIn(const CIniDictList& dict, int event, const std::string& phrase) {
  for (const CDictMember& m : dict.List()) {
    if (m.readOnly && m.event == event && EqualsNoCase(m.phrase, phrase)) return true;
  }
  return false;
}

// Every entry that hangs below the root, at any depth.
std::vector<CDictMember*> StepsBelow(CIniDictList& dict, int rootId) {
  std::vector<CDictMember*> steps;
  std::set<int> ids{rootId};
  std::set<const CDictMember*> seen;
  // Repeat until no new step turns up; a loop of parents ends it as well.
  for (bool grew = true; grew;) {
    grew = false;
    for (CDictMember& m : dict.List()) {
      if (m.parentId != 0 && ids.count(m.parentId) && !seen.count(&m)) {
        seen.insert(&m);
        steps.push_back(&m);
        ids.insert(m.id);
        grew = true;
      }
    }
  }
  return steps;
}

void RemoveWithSteps(CIniDictList& dict, CDictMember* root) {
  for (CDictMember* step : StepsBelow(dict, root->id)) dict.List().Remove(step);
  dict.List().Remove(root);
}

// Removes the roots with this event and phrase together with their steps;
// stops at a built-in entry, which stays with everything after it.
void ReplaceRoots(CIniDictList& dict, int event, const std::string& phrase) {
  std::vector<CDictMember*> roots;
  for (CDictMember& m : dict.List()) {
    if (m.event != event || m.parentId != 0 || !EqualsNoCase(m.phrase, phrase)) continue;
    if (m.readOnly) break;
    roots.push_back(&m);
  }
  // Only steps go along with a root, never another root.
  for (CDictMember* root : roots) RemoveWithSteps(dict, root);
}

// The smallest id that no entry has and no entry names as its parent. A
// step whose root was removed elsewhere (a hand-edited file, an old
// version) still names that id; giving it to a new entry would silently
// make such stale steps run after it.
int FreshId(const CIniDictList& dict) {
  std::set<int> taken;
  for (const CDictMember& m : dict.List()) {
    taken.insert(m.id);
    taken.insert(m.parentId);
  }
  int id = 1;
  while (taken.count(id)) ++id;
  return id;
}

CDictMember* LastOfChain(CIniDictList& dict, CDictMember* from) {
  // A chain holds at most Count() entries; more steps mean a loop.
  for (int guard = dict.Count(); guard > 0; --guard) {
    CDictMember* next = dict.FindFollower(from->id);
    if (!next) break;
    from = next;
  }
  return from;
}

void SwapWithPredecessor(CIniDictList& dict, CDictMember* step, CDictMember* predecessor) {
  // Before: ... -> predecessor -> step -> follower; after: ... -> step ->
  // predecessor -> follower. The follower is found before any link changes.
  CDictMember* follower = dict.FindFollower(step->id);
  step->parentId = predecessor->parentId;
  predecessor->parentId = step->id;
  if (follower && follower != predecessor) follower->parentId = predecessor->id;
}

}  // namespace

const CDictMember* RootOf(const CIniDictList& dict, const CDictMember& entry) {
  const CDictMember* at = &entry;
  for (int guard = dict.Count(); guard > 0 && at->parentId != 0; --guard) {
    const CDictMember* parent = dict.FindById(at->parentId);
    if (!parent) break;
    at = parent;
  }
  return at;
}

StoreResult StoreNew(CIniDictList& dict, CDictMember entry, int selectedId) {
  if (entry.event == corvane::kEventSequence) entry.phrase.clear();
  if (IsBuiltIn(dict, entry.event, entry.phrase)) return StoreResult::kReadOnly;

  CDictMember* selected = selectedId != 0 ? dict.FindById(selectedId) : nullptr;
  int anchor = 0;
  if (selected) {
    anchor = LastOfChain(dict, selected)->id;
  } else {
    // Replacing a root takes its steps along, so that none of them is left
    // behind to be picked up by whatever entry gets the root's id next.
    ReplaceRoots(dict, entry.event, entry.phrase);
  }

  entry.readOnly = 0;
  entry.parentId = entry.event == corvane::kEventSequence ? anchor : 0;
  entry.id = FreshId(dict);
  dict.Add(entry);
  return StoreResult::kStored;
}

StoreResult StoreEdited(CIniDictList& dict, CDictMember entry) {
  CDictMember* old = dict.FindById(entry.id);
  if (!old || old->readOnly) return StoreResult::kReadOnly;
  if (entry.event == corvane::kEventSequence) entry.phrase.clear();
  // An entry that took a built-in's event and phrase would be dropped at
  // the next start, and its steps with it.
  if (IsBuiltIn(dict, entry.event, entry.phrase)) return StoreResult::kReadOnly;

  const int oldEvent = old->event;
  const std::string oldPhrase = old->phrase;
  const bool wasStep = old->parentId != 0;
  dict.List().Remove(old);
  if (!wasStep) ReplaceRoots(dict, oldEvent, oldPhrase);

  entry.readOnly = 0;
  dict.Add(entry);  // id and parent id as they were
  return StoreResult::kStored;
}

DeleteResult DeleteEntry(CIniDictList& dict, int id, bool removeChain) {
  CDictMember* entry = dict.FindById(id);
  if (!entry) return DeleteResult::kGone;
  if (entry->readOnly) return DeleteResult::kReadOnly;
  if (CDictMember* follower = dict.FindFollower(id)) {
    if (entry->parentId == 0) {
      if (!removeChain) return DeleteResult::kAskFirst;
      RemoveWithSteps(dict, entry);
      return DeleteResult::kDeleted;
    }
    follower->parentId = entry->parentId;  // the chain closes over the gap
  }
  dict.List().Remove(entry);
  return DeleteResult::kDeleted;
}

bool CanMoveUp(CIniDictList& dict, int id) {
  CDictMember* step = dict.FindById(id);
  return IsStep(step) && IsStep(dict.FindById(step->parentId));
}

bool CanMoveDown(CIniDictList& dict, int id) {
  CDictMember* step = dict.FindById(id);
  return IsStep(step) && dict.FindFollower(id) != nullptr;
}

bool MoveUp(CIniDictList& dict, int id) {
  if (!CanMoveUp(dict, id)) return false;
  CDictMember* step = dict.FindById(id);
  SwapWithPredecessor(dict, step, dict.FindById(step->parentId));
  return true;
}

bool MoveDown(CIniDictList& dict, int id) {
  if (!CanMoveDown(dict, id)) return false;
  CDictMember* step = dict.FindById(id);
  SwapWithPredecessor(dict, dict.FindFollower(id), step);
  return true;
}

}  // namespace dictui
