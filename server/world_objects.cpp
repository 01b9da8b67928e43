// Objects and cells: add, change, delete, load and query, cell sequence
// numbers, property queries by sector and the walk over all cells.
#include <algorithm>
#include <ctime>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Model and description strings longer than this many bytes make ReadPayload answer
// LV_RC_STRING_TOO_LONG.
constexpr size_t kMaxObjectText = 255;
// Action strings longer than this many bytes are refused with the same LV_RC_STRING_TOO_LONG.
constexpr size_t kMaxObjectAction = 1000;
// Byte data longer than this is refused with LV_RC_TOO_MANY_BYTES. Empty data is refused
// separately for every type but 0.
constexpr size_t kMaxObjectData = 4093;
// An answer to a query or cell walk stops growing here (the client asks for
// the rest): large objects reach the connection's output limit long before
// the object budget.
constexpr size_t kMaxAnswerBytes = kMaxQueuedOutput / 4;

// The cell an object stands in.
CellKey CellOfObject(const ObjectRecord &o) { return {lv::CellOfCoordinate(o.x), lv::CellOfCoordinate(o.z)}; }

// Number, position and orientation, as an add or a change gives them.
void ReadPlacement(const lv::CLVPacket &p, ObjectRecord *o) {
  // Coordinates are absolute world values. CellOfObject derives the cell from x and z, so these
  // must be set before Place, Unplace or any cell lookup uses the record.
  o->number = p.GetInt(var::kObjectNumber);
  o->x = p.GetInt(var::kObjectX);
  o->y = p.GetInt(var::kObjectY);
  o->z = p.GetInt(var::kObjectZ);
  o->yaw = p.GetInt(var::kObjectYaw);
  o->tilt = p.GetInt(var::kObjectTilt);
  o->roll = p.GetInt(var::kObjectRoll);
}

}  // namespace

// Looks up by the server-assigned id and returns null when the id is unknown.
ObjectRecord *World::FindObject(int32_t id) {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

// Scans the cell's id list in placement order and returns the first match. Two objects sharing a
// number in one cell leave the later one unreachable this way. Ids without a record are skipped,
// and an unknown cell gives null.
ObjectRecord *World::FindByNumber(CellKey cell, int32_t number) {
  auto it = cells_.find(cell);
  if (it == cells_.end()) return nullptr;
  for (int32_t id : it->second.objects) {
    ObjectRecord *o = FindObject(id);
    if (o && o->number == number) return o;
  }
  return nullptr;
}

// Stamps both the cell and its sector. operator[] creates an empty cell entry when none exists, so
// a cell can stay in cells_ with no objects. Query compares clients' numbers against sector_seq_,
// not against the cell.
void World::MarkChanged(CellKey cell, int32_t seq) {
  cells_[cell].seq = seq;
  sector_seq_[{lv::SectorOfCell(cell.first), lv::SectorOfCell(cell.second)}] = seq;
}

// Appending keeps placement order, and that is the order AddCell later lists the cell's objects.
void World::Place(const ObjectRecord &o) {
  const CellKey key = CellOfObject(o);
  cells_[key].objects.push_back(o.id);
}

// Removes every occurrence of the id. The cell entry stays even when it ends up empty.
void World::Unplace(const ObjectRecord &o) {
  auto it = cells_.find(CellOfObject(o));
  if (it != cells_.end()) std::erase(it->second.objects, o.id);
}

// A sector never stamped by MarkChanged reads as 0, which Query treats as having nothing to send.
int32_t World::SectorSeq(int32_t sx, int32_t sz) const {
  auto it = sector_seq_.find({sx, sz});
  return it == sector_seq_.end() ? 0 : it->second;
}

// Returns 0 or a reason code. Strings are read and length-checked before the type rules. Type 0
// needs a model and carries no data, type 4 needs a model and data, and types 2, 3, 5 and 6 need
// data. Example: type 3 with a model but empty data gives LV_RC_OBJECT_TYPE_INVALID.
int World::ReadPayload(const lv::CLVPacket &p, ObjectRecord *o) const {
  o->type = p.GetInt(var::kObjectType);
  // Only 0 and 2 through 6 pass; 1, negatives and values above 6 are refused.
  if (o->type < 0 || o->type == 1 || o->type > 6) return LV_RC_OBJECT_TYPE_INVALID;
  o->action = p.GetString(var::kObjectAction);
  o->model = p.GetString(var::kObjectModel);
  o->description = p.GetString(var::kObjectDescription);
  // Cleared first so that a type 0 record, which returns before the data is read, never keeps
  // bytes from an earlier use.
  o->data.clear();
  if (o->model.size() > kMaxObjectText || o->description.size() > kMaxObjectText || o->action.size() > kMaxObjectAction)
    return LV_RC_STRING_TOO_LONG;
  // Type 0 returns here, before the data variable is read.
  if (o->type == 0) return o->model.empty() ? LV_RC_OBJECT_TYPE_INVALID : 0;
  if (o->type == 4 && o->model.empty()) return LV_RC_OBJECT_TYPE_INVALID;
  p.GetData(var::kObjectData, &o->data);
  if (o->data.empty()) return LV_RC_OBJECT_TYPE_INVALID;
  if (o->data.size() > kMaxObjectData) return LV_RC_TOO_MANY_BYTES;
  return 0;
}

// Position goes out as a cell plus an offset inside it, with Y and the angles absolute. With cx =
// 12, x = 12345 goes out as 345.
void World::AddObjectVars(lv::CLVPacket &p, const ObjectRecord &o) const {
  const int32_t cx = lv::CellOfCoordinate(o.x), cz = lv::CellOfCoordinate(o.z);
  p.AddInt(var::kCellX, cx);
  p.AddInt(var::kCellZ, cz);
  // In 32-bit unsigned arithmetic, as clients add it back: near the ends of
  // the range the signed difference would overflow.
  p.AddInt(var::kObjectX, static_cast<int32_t>(static_cast<uint32_t>(o.x) - static_cast<uint32_t>(cx) * 1000u));
  p.AddInt(var::kObjectZ, static_cast<int32_t>(static_cast<uint32_t>(o.z) - static_cast<uint32_t>(cz) * 1000u));
  p.AddInt(var::kObjectId, o.id);
  p.AddInt(var::kObjectNumber, o.number);
  p.AddInt(var::kObjectOwner, o.owner);
  p.AddInt(var::kObjectBuildTimestamp, o.timestamp);
  p.AddInt(var::kObjectY, o.y);
  p.AddInt(var::kObjectYaw, o.yaw);
  p.AddInt(var::kObjectTilt, o.tilt);
  p.AddInt(var::kObjectRoll, o.roll);
  p.AddString(var::kObjectModel, o.model);
  p.AddString(var::kObjectDescription, o.description);
  p.AddString(var::kObjectAction, o.action);
  p.AddInt(var::kObjectType, o.type);
  // Data travels only for non-zero types, matching ReadPayload, which never stores data for type
  // 0.
  if (o.type != 0 && !o.data.empty()) p.AddData(var::kObjectData, o.data.data(), o.data.size());
}

// On refusal there is no record, so the number and id are echoed from the request for the client
// to match. The callback reference is always echoed. The cell is added only when a record is
// given.
void World::ObjectResult(Conn *c, const lv::CLVPacket &req, int rc, const ObjectRecord *o) {
  lv::CLVPacket r(MSG_OBJECT_RESULT);
  r.AddInt(var::kObjectNumber, o ? o->number : req.GetInt(var::kObjectNumber));
  r.AddInt(var::kObjectId, o ? o->id : req.GetInt(var::kObjectId));
  r.AddInt(var::kObjectCallbackReference, req.GetInt(var::kObjectCallbackReference));
  if (o) {
    r.AddInt(var::kCellX, lv::CellOfCoordinate(o->x));
    r.AddInt(var::kCellZ, lv::CellOfCoordinate(o->z));
  }
  r.AddInt(var::kReason, rc);
  server_.Send(c, r);
}

// A delete notice carries only identity, cell and sequence number. Every other type carries the
// sequence number and the full object.
void World::BroadcastObject(uint16_t type, int32_t session, const ObjectRecord &o, int32_t seq) {
  lv::CLVPacket m(type);
  m.AddInt(var::kSession, session);
  if (type == MSG_OBJECT_DELETE) {
    m.AddInt(var::kObjectId, o.id);
    m.AddInt(var::kObjectNumber, o.number);
    m.AddInt(var::kCellX, lv::CellOfCoordinate(o.x));
    m.AddInt(var::kCellZ, lv::CellOfCoordinate(o.z));
    m.AddInt(var::kCellSequence, seq);
  } else {
    m.AddInt(var::kCellSequence, seq);
    AddObjectVars(m, o);
  }
  Broadcast(m);
}

// Owner defaults to the builder and the time stamp to now, and the load and session variants
// replace them. The store is written before memory, so a store failure leaves seq_, the cells and
// objects_ as they were. A failed store still uses up the id taken at 164.
void World::ObjectAdd(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord o;
  ReadPlacement(p, &o);
  o.owner = a.citizen;
  o.timestamp = static_cast<int32_t>(std::time(nullptr));
  // Both caretaker checks answer before the build-right check, so a refused non-caretaker gets
  // LV_RC_UNAUTHORIZED rather than LV_RC_NO_BUILD_RIGHTS.
  if (p.type() == MSG_OBJECT_LOAD) {
    // Loading keeps owner and time stamp: caretakers only.
    if (!Caretaker(a.citizen)) return ObjectResult(a.conn, p, LV_RC_UNAUTHORIZED, nullptr);
    o.owner = p.GetInt(var::kObjectOwner);
    o.timestamp = p.GetInt(var::kObjectBuildTimestamp);
  } else if (p.type() == MSG_OBJECT_ADD_SESSION) {
    // Building in another's name: caretakers only.
    if (!Caretaker(a.citizen)) return ObjectResult(a.conn, p, LV_RC_UNAUTHORIZED, nullptr);
    o.owner = p.GetInt(var::kObjectOwner);
  }
  // The build right is checked for all three variants, caretakers included.
  if (!Has(kBuildR, a.citizen) || (a.tourist && !SettingBool(LV_WORLD_ALLOW_TOURIST_BUILD)))
    return ObjectResult(a.conn, p, LV_RC_NO_BUILD_RIGHTS, nullptr);
  if (int rc = ReadPayload(p, &o)) return ObjectResult(a.conn, p, rc, nullptr);
  o.id = next_object_id_++;
  const CellKey cell = CellOfObject(o);
  // seq_ advances only after the store accepts this number.
  const int32_t seq = seq_ + 1;
  if (!server_.store().AddObject(cfg_.name, o, cell, seq)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  }
  seq_ = seq;
  MarkChanged(cell, seq);
  Place(o);
  // The reply and the broadcast use the copy held in objects_.
  const ObjectRecord &stored = objects_[o.id] = o;
  ObjectResult(a.conn, p, 0, &stored);
  BroadcastObject(MSG_OBJECT_ADD, a.session, stored, seq);
}

// The change id serves as an object number when both old cell variables are present and as an id
// otherwise. Those old values are used as the cell key directly, without CellOfCoordinate. The
// replacement gets a new id, keeps the old owner and takes a new time stamp.
void World::ObjectChange(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord *old = nullptr;
  if (p.Find(var::kObjectOldX, lv::VAR_INT) && p.Find(var::kObjectOldZ, lv::VAR_INT))
    old = FindByNumber({p.GetInt(var::kObjectOldX), p.GetInt(var::kObjectOldZ)}, p.GetInt(var::kObjectChangeId));
  else
    old = FindObject(p.GetInt(var::kObjectChangeId));
  if (!old) return ObjectResult(a.conn, p, LV_RC_NO_SUCH_OBJECT, nullptr);
  // Owner, caretaker or holder of the eminent right may change an object.
  if (old->owner != a.citizen && !Caretaker(a.citizen) && !Has(kEminentR, a.citizen))
    return ObjectResult(a.conn, p, LV_RC_NOT_CHANGE_OWNER, nullptr);
  ObjectRecord o;
  // The id is only read here; it is consumed at 202, after the store succeeds.
  o.id = next_object_id_;
  ReadPlacement(p, &o);
  o.owner = old->owner;
  o.timestamp = static_cast<int32_t>(std::time(nullptr));
  if (int rc = ReadPayload(p, &o)) return ObjectResult(a.conn, p, rc, nullptr);
  // A copy, because old points into objects_ and that entry is erased at 205.
  const ObjectRecord before = *old;
  const CellKey old_cell = CellOfObject(before);
  const CellKey cell = CellOfObject(o);
  const int32_t seq = seq_ + 1;
  if (!server_.store().ReplaceObject(cfg_.name, before.id, old_cell, o, cell, seq)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  }
  ++next_object_id_;
  seq_ = seq;
  Unplace(before);
  objects_.erase(before.id);
  // Both the old and the new cell are stamped. When they are the same cell, the second call just
  // repeats the number.
  MarkChanged(old_cell, seq);
  MarkChanged(cell, seq);
  Place(o);
  const ObjectRecord &stored = objects_[o.id] = o;
  ObjectResult(a.conn, p, 0, &stored);
  // Others see a change as a delete followed by an add.
  BroadcastObject(MSG_OBJECT_DELETE, a.session, before, seq);
  BroadcastObject(MSG_OBJECT_ADD, a.session, stored, seq);
}

// A non-zero number is looked up in the cell computed from the request's coordinates; number 0
// means lookup by id. Rights match ObjectChange.
void World::ObjectDelete(Avatar &a, const lv::CLVPacket &p) {
  ObjectRecord *o = nullptr;
  const int32_t number = p.GetInt(var::kObjectNumber);
  if (number != 0)
    o = FindByNumber({lv::CellOfCoordinate(p.GetInt(var::kObjectX)), lv::CellOfCoordinate(p.GetInt(var::kObjectZ))},
                     number);
  else o = FindObject(p.GetInt(var::kObjectId));
  if (!o) return ObjectResult(a.conn, p, LV_RC_NO_SUCH_OBJECT, nullptr);
  if (o->owner != a.citizen && !Caretaker(a.citizen) && !Has(kEminentR, a.citizen))
    return ObjectResult(a.conn, p, LV_RC_NOT_DELETE_OWNER, nullptr);
  // Copied before the erase, so the reply and the notice can still describe the object.
  const ObjectRecord gone = *o;
  const CellKey cell = CellOfObject(gone);
  const int32_t seq = seq_ + 1;
  if (!server_.store().DeleteObject(cfg_.name, gone.id, cell, seq)) {
    server_.log().Note(a.conn ? a.conn->id : 0, "store: " + server_.store().last_error());
    return ObjectResult(a.conn, p, LV_RC_UNABLE_TO_STORE, nullptr);
  }
  seq_ = seq;
  Unplace(gone);
  objects_.erase(gone.id);
  MarkChanged(cell, seq);
  ObjectResult(a.conn, p, 0, &gone);
  BroadcastObject(MSG_OBJECT_DELETE, a.session, gone, seq);
}

// Same lookup as ObjectDelete, with no rights check. The reply holds the full object, or only
// LV_RC_NO_SUCH_OBJECT.
void World::ObjectQuery(Avatar &a, const lv::CLVPacket &p) {
  const ObjectRecord *o = nullptr;
  const int32_t number = p.GetInt(var::kObjectNumber);
  if (number != 0)
    o = FindByNumber({lv::CellOfCoordinate(p.GetInt(var::kObjectX)), lv::CellOfCoordinate(p.GetInt(var::kObjectZ))},
                     number);
  else o = FindObject(p.GetInt(var::kObjectId));
  lv::CLVPacket r(MSG_OBJECT_QUERY);
  if (o) AddObjectVars(r, *o);
  r.AddInt(var::kReason, o ? 0 : LV_RC_NO_SUCH_OBJECT);
  server_.Send(a.conn, r);
}

// Caretakers only (the route says so).
void World::DeleteAll(Avatar &a, const lv::CLVPacket &) {
  // On success every known cell and sector takes the new number, and the emptied cells stay in
  // cells_. A later Query therefore sends each of them as an empty cell, which clears what the
  // client holds.
  const int32_t seq = seq_ + 1;
  const bool ok = server_.store().DeleteAllObjects(cfg_.name, seq);
  if (ok) {
    seq_ = seq;
    for (auto &[k, cell] : cells_) {
      cell.seq = seq;
      cell.objects.clear();
    }
    for (auto &[k, s] : sector_seq_) s = seq;
    // The records are copied out before objects_ is cleared. One delete notice per object follows.
    std::vector<ObjectRecord> gone;
    for (auto &[id, o] : objects_) gone.push_back(o);
    objects_.clear();
    for (const auto &o : gone) BroadcastObject(MSG_OBJECT_DELETE, a.session, o, seq);
  }
  // The requester is answered whether or not the store succeeded.
  lv::CLVPacket r(MSG_DELETE_ALL_OBJECTS);
  r.AddInt(var::kReason, ok ? 0 : LV_RC_UNABLE_TO_STORE);
  server_.Send(a.conn, r);
}

// Writes begin, one packet per placed id that still has a record, then end, and returns the byte
// size of only these appended packets. The size variable counts ids, including any without a
// record. operator[] creates the cell if absent. seq is passed in so Query can stamp sector
// numbers.
size_t World::AddCell(std::vector<lv::CLVPacket> &out, CellKey key, int32_t seq) {
  const Cell &cell = cells_[key];
  const size_t from = out.size();
  lv::CLVPacket &b = out.emplace_back(MSG_CELL_BEGIN);
  b.AddInt(var::kCellX, key.first);
  b.AddInt(var::kCellZ, key.second);
  b.AddInt(var::kCellSequence, seq);
  b.AddInt(var::kCellSize, static_cast<int32_t>(cell.objects.size()));
  for (int32_t id : cell.objects) {
    const ObjectRecord *o = FindObject(id);
    if (!o) continue;
    AddObjectVars(out.emplace_back(MSG_CELL_OBJECT), *o);
  }
  out.emplace_back(MSG_CELL_END);
  size_t bytes = 0;
  for (size_t i = from; i < out.size(); ++i) bytes += out[i].Size();
  return bytes;
}

// Slot dx + width*dz of the request holds the client's number for each sector of a width-by-width
// square centred on (sx, sz). With width 3, half is 1 and slot 4 is the centre sector. Sectors
// unchanged or never stamped are skipped. Limits are checked before each sector, so a sector is
// never split and the first one always goes out whole.
void World::Query(Avatar &a, const lv::CLVPacket &p, int width) {
  const int32_t sx = p.GetInt(var::kQuerySectorX), sz = p.GetInt(var::kQuerySectorZ);
  const int half = width / 2;
  int sent = 0;
  size_t bytes = 0;
  bool partial = false;
  // The whole answer goes out in full compressed frames.
  std::vector<lv::CLVPacket> out;
  for (int dz = 0; dz < width && !partial; ++dz) {
    for (int dx = 0; dx < width; ++dx) {
      const int32_t x = sx - half + dx, z = sz - half + dz;
      // The slot index is itself the variable id.
      const int32_t have = p.GetInt(static_cast<uint16_t>(dx + width * dz));
      const int32_t seq = SectorSeq(x, z);
      if (seq == 0 || seq == have) continue;
      // A limit reached stops both loops through partial.
      if (sent >= cfg_.query_budget || bytes >= kMaxAnswerBytes) {
        partial = true;
        break;
      }
      // A whole sector at a time, every cell stamped with the sector's number,
      // so the client's sector number is the server's afterwards.
      for (int32_t cx = 8 * x - 4; cx <= 8 * x + 3; ++cx) {
        for (auto it = cells_.lower_bound({cx, 8 * z - 4}); it != cells_.end() && it->first.first == cx &&
                                                             it->first.second <= 8 * z + 3;
             ++it) {
          bytes += AddCell(out, it->first, seq);
          // Each cell counts 1 against the budget, plus 1 for each of its objects.
          sent += 1 + static_cast<int>(it->second.objects.size());
        }
      }
    }
  }
  // The closing packet tells the client whether to ask again.
  out.emplace_back(partial ? MSG_QUERY_PARTIAL : MSG_QUERY_COMPLETE);
  server_.SendAll(a.conn, out);
}

// The iterator is the number of non-empty cells already delivered. Each answer sends at least one
// cell, and with combine keeps adding cells until the budget or byte limit. It counts positions,
// not keys, so a cell filled or emptied between calls shifts which cell an index names. Each cell
// carries its own number.
void World::CellNext(Avatar &a, const lv::CLVPacket &p) {
  int32_t iterator = p.GetInt(var::kCellIterator);
  const bool combine = p.GetByte(var::kCellCombine) != 0;
  // The iterator counts non-empty cells in (x, z) order.
  int32_t index = 0, sent = 0;
  size_t bytes = 0;
  bool any = false;
  std::vector<lv::CLVPacket> out;
  for (const auto &[key, cell] : cells_) {
    if (cell.objects.empty()) continue;
    if (index++ < iterator) continue;
    // Without combine, exactly one cell goes out per answer.
    if (any && (!combine || sent >= cfg_.query_budget || bytes >= kMaxAnswerBytes)) break;
    bytes += AddCell(out, key, cell.seq);
    sent += static_cast<int32_t>(cell.objects.size());
    ++iterator;
    any = true;
  }
  lv::CLVPacket &r = out.emplace_back(MSG_CELL_NEXT);
  r.AddInt(var::kCellIterator, iterator);
  // LV_RC_NO_SUCH_CELL means no non-empty cell remains at or after the given iterator.
  r.AddInt(var::kReason, any ? 0 : LV_RC_NO_SUCH_CELL);
  server_.SendAll(a.conn, out);
}

}  // namespace lvs
