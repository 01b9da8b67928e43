/*
 * Keeps the cache of sectors, cells and objects in step with the library: queries fill it, the
 * cell and object handlers insert or drop entries, and the lookups and map filler read it. Every
 * insert and removal goes through the sector and cell index maps and the two counters together, so
 * those stay equal to the lists. Local queries repeat with the sequences learned so far until the
 * library reports completion. The world walk instead steps the cell iterator once per cell result.
 */
#include "objects/property.h"

#include <cstdio>

#include "config/nocase.h"
#include "lv.h"
#include "objects/action_text.h"
#include "objects/cell_math.h"
#include "objects/map_model.h"

namespace corvane {

namespace {

// A null attribute string becomes the empty string, so objects never hold null texts.
std::string AttrText(int attribute) {
  const char* s = lv_string(attribute);
  return s ? s : "";
}

}  // namespace

CLVProperty::CLVProperty() = default;

// The filler is detached first so the map can no longer call FillMap on a cache that is going
// away.
CLVProperty::~CLVProperty() {
  if (map_) {
    map_->SetFiller(nullptr);
    map_->ClearMarks();  // the marks point into the cache
  }
}

// The old map loses its filler before the switch; the new one gets a filler bound to this cache
// and is invalidated with erase, so it refills from the cache at once.
void CLVProperty::SetMap(CLVMap* map) {
  if (map_) map_->SetFiller(nullptr);
  map_ = map;
  if (map_) {
    map_->SetFiller([this](CLVMap& m) { FillMap(m); });
    map_->Invalidate(true);
  }
}

// ---- structure

const CLVSector* CLVProperty::FindSector(std::int32_t x, std::int32_t z) const {
  // Key puts x in the high 32 bits and z in the low 32, so negative numbers keep distinct keys: x
  // = -1, z = 2 gives 0xFFFFFFFF00000002.
  auto it = sectorIndex_.find(Key(x, z));
  return it == sectorIndex_.end() ? nullptr : it->second;
}

const PropertyCell* CLVProperty::FindCell(std::int32_t x, std::int32_t z) const {
  auto it = cellIndex_.find(Key(x, z));
  return it == cellIndex_.end() ? nullptr : it->second;
}

CLVSector* CLVProperty::Sector(std::int32_t x, std::int32_t z) {
  return const_cast<CLVSector*>(FindSector(x, z));
}

PropertyCell* CLVProperty::Cell(std::int32_t x, std::int32_t z) {
  return const_cast<PropertyCell*>(FindCell(x, z));
}

// Precondition: no sector with these numbers exists yet. A second one would replace the index
// entry and leave two in the list. SendQuery and OnCellBegin check Sector first.
CLVSector* CLVProperty::CreateSector(std::int32_t x, std::int32_t z) {
  auto sector = std::make_unique<CLVSector>();
  sector->x = x;
  sector->z = z;
  CLVSector* s = sectors_.Append(std::move(sector));
  sectorIndex_[Key(x, z)] = s;
  return s;
}

// The same precondition holds for cells. OnCellBegin removes the old cell first, and Insert only
// creates one after Cell finds none.
PropertyCell* CLVProperty::CreateCell(CLVSector& sector, std::int32_t x, std::int32_t z) {
  auto cell = std::make_unique<PropertyCell>();
  cell->x = x;
  cell->z = z;
  PropertyCell* c = sector.cells.Append(std::move(cell));
  cellIndex_[Key(x, z)] = c;
  ++cellCount_;
  return c;
}

// lastCell_ and the walk cursors are cleared while the cell still exists. A walk that was inside
// it therefore ends at its next NextObject, because iterSector_ is null.
void CLVProperty::RemoveCell(PropertyCell* cell) {
  CLVSector* sector = Sector(SectorOfCell(cell->x), SectorOfCell(cell->z));
  if (cell == lastCell_) lastCell_ = nullptr;
  if (cell == iterCell_) iterSector_ = nullptr, iterCell_ = nullptr, iterObject_ = nullptr;
  cellIndex_.erase(Key(cell->x, cell->z));
  objectCount_ -= cell->objects.Count();
  --cellCount_;
  sector->cells.Remove(cell);
}

// With the state back at kEmpty and restartPending_ cleared, late results of a query that was
// running are ignored rather than resent.
void CLVProperty::Clear() {
  sectors_.Clear();
  sectorIndex_.clear();
  cellIndex_.clear();
  cellCount_ = objectCount_ = 0;
  lastCell_ = nullptr;
  iterSector_ = nullptr;
  iterCell_ = nullptr;
  iterObject_ = nullptr;
  state_ = PropertyState::kEmpty;
  global_ = false;
  restartPending_ = false;
  if (map_) {
    map_->ClearMarks();
    map_->Invalidate(true);
  }
}

// ---- queries

int CLVProperty::StartQuery(std::int32_t centerX, std::int32_t centerZ, bool fiveByFive,
                            bool fresh) {
  // The state is set before sending, because the library's answer may refer back to it.
  state_ = PropertyState::kQuerying;
  global_ = false;
  centerX_ = centerX;
  centerZ_ = centerZ;
  fiveByFive_ = fiveByFive;
  if (fresh) Redraw(true);
  int rc = SendQuery(fresh);
  if (rc != 0) state_ = PropertyState::kEmpty;
  return rc;
}

// The centre coordinate becomes a cell number and then a sector number. With 3 x 3 around sector
// (10, 4), the grid covers x 9..11 and z 3..5, with grid3[0][0] at (9, 3). Sectors that are not
// cached send sequence 0, so they are asked for in full.
int CLVProperty::SendQuery(bool fresh) {
  const std::int32_t sx = SectorOfCell(CellOfCoordinate(centerX_));
  const std::int32_t sz = SectorOfCell(CellOfCoordinate(centerZ_));
  const int half = fiveByFive_ ? 2 : 1;
  const int width = 2 * half + 1;
  // Rows along Z, columns along X, from the west-south corner.
  int grid5[5][5] = {};
  int grid3[3][3] = {};
  for (int dz = 0; dz < width; ++dz) {
    for (int dx = 0; dx < width; ++dx) {
      const std::int32_t x = sx - half + dx, z = sz - half + dz;
      CLVSector* sector = Sector(x, z);
      if (!sector && fresh) sector = CreateSector(x, z);
      const int sequence = sector ? sector->sequence : 0;
      if (fiveByFive_) grid5[dz][dx] = sequence; else grid3[dz][dx] = sequence;
    }
  }
  // Only the grid that matches fiveByFive_ is filled and sent.
  int rc = fiveByFive_ ? lv_query_5x5(sx, sz, grid5) : lv_query(sx, sz, grid3);
  if (rc == LV_RC_QUERY_IN_PROGRESS) {
    // The answer to an earlier query is still coming: this one goes out
    // when it ends.
    restartPending_ = true;
    // A query still in progress counts as sent (0); OnQueryResult sends this one when the earlier
    // answer ends.
    return 0;
  }
  return rc;
}

// restartPending_ is cleared before the walk starts; the iterator starts again at 0 with combining
// on.
int CLVProperty::StartGlobalQuery() {
  state_ = PropertyState::kQuerying;
  global_ = true;
  restartPending_ = false;
  lv_int_set(LV_CELL_ITERATOR, 0);
  lv_bool_set(LV_CELL_COMBINE, 1);
  Status("Sectors: %d, Cells: %d, Objects %d");
  int rc = lv_cell_next();
  if (rc == LV_RC_QUERY_IN_PROGRESS) {
    // An earlier walk is still answering: this one starts when it ends.
    restartPending_ = true;
    return 0;
  }
  if (rc != 0) state_ = PropertyState::kEmpty;
  return rc;
}

void CLVProperty::OnQueryResult(int reason) {
  // A waiting restart takes precedence: this result belongs to the earlier query, so its reason is
  // not looked at, and the new query goes out without creating sectors.
  if (restartPending_ && !global_) {
    restartPending_ = false;
    if (SendQuery(false) != 0) state_ = PropertyState::kEmpty;
    return;
  }
  // Global walks also return here; their results come through OnCellResult.
  if (state_ != PropertyState::kQuerying || global_) return;  // a result after Clear
  if (reason != 0) {
    state_ = PropertyState::kEmpty;
    return;
  }
  if (lv_bool(LV_QUERY_COMPLETE)) {
    state_ = PropertyState::kComplete;
    Status("Query complete. Sectors: %d, Cells: %d, Objects %d");
    if (observer_) observer_->PropertyComplete();
    return;
  }
  Status("Sectors: %d, Cells: %d, Objects %d");
  // Again, with the sequences learned so far: the world sends the rest.
  if (SendQuery(false) != 0) state_ = PropertyState::kEmpty;
}

// When a restart is waiting, the walk starts over from iterator 0. A result of 0 waits for the
// next cell result. Any other nonzero reason, or a failing lv_cell_next, ends the walk in
// kComplete.
void CLVProperty::OnCellResult(int reason) {
  if (state_ != PropertyState::kQuerying || !global_) return;
  if (restartPending_) {
    restartPending_ = false;
    lv_int_set(LV_CELL_ITERATOR, 0);
    lv_bool_set(LV_CELL_COMBINE, 1);
    reason = lv_cell_next();
    if (reason == 0) return;
  } else if (reason == 0) {
    Status("Sectors: %d, Cells: %d, Objects %d");
    reason = lv_cell_next();
    if (reason == 0) return;
  }
  state_ = PropertyState::kComplete;
  Status("World query complete. Sectors: %d, Cells: %d, Objects %d");
  if (observer_) observer_->PropertyComplete();
}

// ---- the world's messages

void CLVProperty::OnCellBegin() {
  // The cell's coordinates and sequence come from the current attributes of the library instance.
  const std::int32_t x = lv_int(LV_CELL_X), z = lv_int(LV_CELL_Z);
  const std::int32_t sequence = lv_int(LV_CELL_SEQUENCE);
  // The cell comes whole: what was cached of it goes.
  if (PropertyCell* old = Cell(x, z)) RemoveCell(old);
  const std::int32_t sx = SectorOfCell(x), sz = SectorOfCell(z);
  CLVSector* sector = Sector(sx, sz);
  if (!sector) {
    // A local query made its square's sectors beforehand: a cell elsewhere
    // is what is left of an answer to a query the cache has given up.
    if (!global_) {
      // With lastCell_ null and no sector, Insert drops every object of this cell.
      lastCell_ = nullptr;
      return;
    }
    sector = CreateSector(sx, sz);
  }
  PropertyCell* cell = CreateCell(*sector, x, z);
  cell->sequence = sequence;
  // The sector takes the sequence of the last cell delivered.
  sector->sequence = sequence;
  lastCell_ = cell;
}

void CLVProperty::OnCellObject() { AddFromAttributes(); }

// Each finished cell makes the map redraw with erase.
void CLVProperty::OnCellEnd() { Redraw(true); }

PropertyCell* CLVProperty::AddFromAttributes() {
  // Any type other than 0 yields null; the object is neither built nor stored.
  if (lv_int(LV_OBJECT_TYPE) != 0) return nullptr;  // only classic objects are kept
  auto object = std::make_unique<CLVObject>();
  object->action = AttrText(LV_OBJECT_ACTION);
  object->description = AttrText(LV_OBJECT_DESCRIPTION);
  object->model = AttrText(LV_OBJECT_MODEL);
  object->number = lv_int(LV_OBJECT_NUMBER);
  object->x = lv_int(LV_OBJECT_X);
  object->y = lv_int(LV_OBJECT_Y);
  object->z = lv_int(LV_OBJECT_Z);
  object->yaw = lv_int(LV_OBJECT_YAW);
  object->owner = lv_int(LV_OBJECT_OWNER);
  object->timestamp = lv_int(LV_OBJECT_BUILD_TIMESTAMP);
  object->tilt = lv_int(LV_OBJECT_TILT);
  object->roll = lv_int(LV_OBJECT_ROLL);
  object->type = 0;
  return Insert(std::move(object));
}

PropertyCell* CLVProperty::Insert(std::unique_ptr<CLVObject> object) {
  const std::int32_t cx = CellOfCoordinate(object->x), cz = CellOfCoordinate(object->z);
  // Objects of a query arrive cell by cell: the previous cell is the usual one.
  PropertyCell* cell = lastCell_ && lastCell_->x == cx && lastCell_->z == cz ? lastCell_ : Cell(cx, cz);
  if (!cell) {
    // A cell is created only inside a sector already cached. Without one the object is dropped
    // when the unique_ptr goes out of scope.
    CLVSector* sector = Sector(SectorOfCell(cx), SectorOfCell(cz));
    if (!sector) return nullptr;
    cell = CreateCell(*sector, cx, cz);
  }
  cell->objects.Append(std::move(object));
  ++objectCount_;
  lastCell_ = cell;
  return cell;
}

// For example, during a query a sector still at 0 stays 0 when an update carries 57, while a
// sector at 40 becomes 57. Outside a query every sector takes the new value.
void CLVProperty::UpdateSequence(CLVSector* sector, PropertyCell* cell, std::int32_t sequence) {
  if (cell) cell->sequence = sequence;
  // A sector that a running query has not delivered yet must still be
  // asked for: its sequence stays 0 until the query's answer sets it.
  if (sector && (sector->sequence != 0 || state_ != PropertyState::kQuerying)) {
    sector->sequence = sequence;
  }
}

bool CLVProperty::OnObjectAdd() {
  const std::int32_t sequence = lv_int(LV_CELL_SEQUENCE);
  if (lv_int(LV_OBJECT_TYPE) != 0) {
    // Not kept, but its cell has changed all the same.
    const std::int32_t cx = CellOfCoordinate(lv_int(LV_OBJECT_X));
    const std::int32_t cz = CellOfCoordinate(lv_int(LV_OBJECT_Z));
    UpdateSequence(Sector(SectorOfCell(cx), SectorOfCell(cz)), Cell(cx, cz), sequence);
    return false;
  }
  PropertyCell* cell = AddFromAttributes();
  if (!cell) {
    // AddFromAttributes returns null both for non-classic types, already ruled out above, and for
    // objects outside the cached sectors; only the second case reaches here.
    if (observer_) observer_->PropertyStatus("Live update: Object change out of range, ignored");
    return false;
  }
  UpdateSequence(Sector(SectorOfCell(cell->x), SectorOfCell(cell->z)), cell, sequence);
  // An add only redraws without erase; a delete below redraws with erase.
  Redraw(false);
  if (observer_) {
    observer_->PropertyStatus("Live update: Object updated");
    observer_->PropertyUpdated();
  }
  return true;
}

// Only the first object with a matching number is removed. The sequences are updated and the
// observer notified even when no object matched.
bool CLVProperty::OnObjectDelete() {
  const std::int32_t cx = lv_int(LV_CELL_X), cz = lv_int(LV_CELL_Z);
  const std::int32_t number = lv_int(LV_OBJECT_NUMBER);
  const std::int32_t sequence = lv_int(LV_CELL_SEQUENCE);
  PropertyCell* cell = Cell(cx, cz);
  bool removed = false;
  if (cell) {
    for (CLVObject* o = cell->objects.Head(); o; o = o->next) {
      if (o->number != number) continue;
      // Removing the object the walk stands on ends that walk, as in RemoveCell.
      if (o == iterObject_) iterSector_ = nullptr, iterCell_ = nullptr, iterObject_ = nullptr;
      cell->objects.Remove(o);
      --objectCount_;
      removed = true;
      break;
    }
  }
  UpdateSequence(Sector(SectorOfCell(cx), SectorOfCell(cz)), cell, sequence);
  Redraw(true);
  if (observer_) {
    observer_->PropertyStatus("Live update: Object updated");
    observer_->PropertyUpdated();
  }
  return removed;
}

// ---- lookups

CLVObject* CLVProperty::FirstObject() {
  iterSector_ = sectors_.Head();
  iterCell_ = nullptr;
  iterObject_ = nullptr;
  return NextObject();
}

// The walk advances past the current object, then on through the cells and sectors until it finds
// a cell with objects. At the end it leaves iterSector_ null, so further calls keep returning
// null.
CLVObject* CLVProperty::NextObject() {
  if (iterObject_) iterObject_ = iterObject_->next;
  while (!iterObject_) {
    iterCell_ = iterCell_ ? iterCell_->next : (iterSector_ ? iterSector_->cells.Head() : nullptr);
    while (!iterCell_) {
      if (!iterSector_) return nullptr;
      iterSector_ = iterSector_->next;
      if (!iterSector_) return nullptr;
      iterCell_ = iterSector_->cells.Head();
    }
    iterObject_ = iterCell_->objects.Head();
  }
  return iterObject_;
}

// The lookups walk on their own, so that one may run inside another's
// FirstObject/NextObject walk.
CLVObject* CLVProperty::FindFirst(const std::function<bool(const CLVObject&)>& match) {
  for (CLVSector& s : sectors_) {
    for (PropertyCell& c : s.cells) {
      for (CLVObject& o : c.objects) {
        if (match(o)) return &o;
      }
    }
  }
  return nullptr;
}

std::vector<CLVObject*> CLVProperty::FindAll(const std::function<bool(const CLVObject&)>& match) {
  std::vector<CLVObject*> found;
  for (CLVSector& s : sectors_) {
    for (PropertyCell& c : s.cells) {
      for (CLVObject& o : c.objects) {
        if (match(o)) found.push_back(&o);
      }
    }
  }
  return found;
}

CLVObject* CLVProperty::FindByName(std::string_view name) {
  // Objects whose action gives no name never match.
  return FindFirst([&](const CLVObject& o) {
    std::optional<std::string> n = ObjectName(o);
    return n && ini::EqualsNoCase(*n, name);
  });
}

std::vector<CLVObject*> CLVProperty::FindByModel(std::string_view model,
                                                 std::string_view description,
                                                 bool anyDescription) {
  return FindAll([&](const CLVObject& o) {
    return ini::EqualsNoCase(o.model, model) &&
           (anyDescription || ini::EqualsNoCase(o.description, description));
  });
}

CLVObject* CLVProperty::FindClickedObject() {
  // The cell and the number come from the current attributes, as set by the library's click event.
  PropertyCell* cell = Cell(lv_int(LV_CELL_X), lv_int(LV_CELL_Z));
  if (!cell) return nullptr;
  const std::int32_t number = lv_int(LV_OBJECT_NUMBER);
  for (CLVObject& o : cell->objects) {
    if (o.number == number) return &o;
  }
  return nullptr;
}

std::optional<std::string> CLVProperty::ObjectName(const CLVObject& object) {
  return ObjectNameFromAction(object.action);
}

// ---- the map

void CLVProperty::Redraw(bool erase) {
  if (map_) map_->Invalidate(erase);
}

void CLVProperty::DrawObject(CLVMap& map, const CLVObject& object) {
  // Highlighted objects get an icon in the highlight colour, others a dot; each mark carries the
  // object's address.
  const bool red = object.highlighted != 0;
  map.AddPointMark(red ? MarkKind::kIcon : MarkKind::kDot, "", object.x, object.z,
                   red ? kMapHighlightColour : kMapObjectColour, &object);
}

// Marks are cleared first, so a refill never doubles them. Hidden objects get no mark, but their
// cells are still drawn. Each sector's rectangle follows its cells.
void CLVProperty::FillMap(CLVMap& map) {
  map.ClearMarks();
  for (const CLVSector& sector : sectors_) {
    for (const PropertyCell& cell : sector.cells) {
      map.AddMark(MarkKind::kRectangle, "", CellStart(cell.x), CellStart(cell.z),
                  CellStart(cell.x) + kCellSize, CellStart(cell.z) + kCellSize, kMapCellColour,
                  &cell);
      for (const CLVObject& o : cell.objects) {
        if (!o.hidden) DrawObject(map, o);
      }
    }
    const std::int64_t side = kSectorCells * kCellSize;
    map.AddMark(MarkKind::kRectangle, "", SectorStart(sector.x), SectorStart(sector.z),
                SectorStart(sector.x) + side, SectorStart(sector.z) + side, kMapSectorColour,
                &sector);
  }
}

void CLVProperty::Status(const char* format) {
  if (!observer_) return;
  char text[160];
  // The format receives the sector, cell and object counts in that order; longer text is cut to
  // 159 characters.
  std::snprintf(text, sizeof text, format, SectorCount(), CellCount(), ObjectCount());
  observer_->PropertyStatus(text);
}

}  // namespace corvane
