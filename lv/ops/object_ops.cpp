// Objects: building, changing, deleting and inspecting them, clicks, bumps
// and selections, property queries and cell iteration.
#include <cstring>

#include "api/random.h"
#include "rules/cells.h"
#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// Upper bound in bytes on LV_OBJECT_DATA for every non-zero object type; 1 to 4093 bytes are
// accepted.
constexpr uint32_t kMaxObjectData = 4093;

// Type, then what the type carries; 301 for a payload the world cannot hold.
int AddPayload(CLVPacket &p, const CLVSDK &instance) {
  const CAttributeStore &a = instance.attributes;
  const int type = a.Int(LV_OBJECT_TYPE);
  // Accepted types are 0 and 2 to 6. Each check below runs before the first field is added, so a
  // refused payload leaves the packet as the caller built it.
  if (type < 0 || type == 1 || type > 6) return LV_RC_OBJECT_TYPE_INVALID;
  const char *model = a.String(LV_OBJECT_MODEL);
  const bool hasModel = model != nullptr && *model != '\0';
  // Type 0 is model-based: it needs a non-empty model and sends action, model and description,
  // never data.
  if (type == 0) {
    if (!hasModel) return LV_RC_OBJECT_TYPE_INVALID;
    p.AddInt(var::kObjectType, 0);
    AddStringAttribute(p, var::kObjectAction, instance, LV_OBJECT_ACTION);
    p.AddString(var::kObjectModel, model);
    AddStringAttribute(p, var::kObjectDescription, instance, LV_OBJECT_DESCRIPTION);
    return 0;
  }
  uint32_t length = 0;
  const uint8_t *data = a.Data(LV_OBJECT_DATA, &length);
  // Every other type needs data; an empty buffer or one of 4094 bytes is refused.
  if (data == nullptr || length == 0 || length > kMaxObjectData) return LV_RC_OBJECT_TYPE_INVALID;
  if (type == 4 && !hasModel) return LV_RC_OBJECT_TYPE_INVALID;
  p.AddInt(var::kObjectType, type);
  // For types 3 to 5 the action goes out only when it contains "link"; otherwise the field is left
  // out.
  if (type >= 3 && type <= 5) {
    const char *action = a.String(LV_OBJECT_ACTION);
    if (action != nullptr && std::strstr(action, "link") != nullptr) p.AddString(var::kObjectAction, action);
  }
  // Type 4 is the only data-carrying type that also sends the model.
  if (type == 4) p.AddString(var::kObjectModel, model);
  p.AddData(var::kObjectData, data, length);
  return 0;
}

void AddPosition(CLVPacket &p, const CLVSDK &instance) {
  AddIntAttribute(p, var::kObjectX, instance, LV_OBJECT_X);
  AddIntAttribute(p, var::kObjectY, instance, LV_OBJECT_Y);
  AddIntAttribute(p, var::kObjectZ, instance, LV_OBJECT_Z);
  AddIntAttribute(p, var::kObjectYaw, instance, LV_OBJECT_YAW);
  AddIntAttribute(p, var::kObjectTilt, instance, LV_OBJECT_TILT);
  AddIntAttribute(p, var::kObjectRoll, instance, LV_OBJECT_ROLL);
}

// The order must match kTypes in ObjectWrite, which is indexed by the enumerator's value.
enum class Write { kAdd, kAddSession, kLoad, kChange };

// Add, load and change: a fresh number, the request, and the object result.
int ObjectWrite(Write kind, int session) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CAttributeStore &a = instance.attributes;
    // Stored before the packet is built, so the attribute already holds the new number even when
    // the payload is refused later.
    const int32_t number = static_cast<int32_t>(NextRandom());
    a.StoreInt(LV_OBJECT_NUMBER, number);
    const int32_t reference = a.Int(LV_OBJECT_CALLBACK_REFERENCE);
    static constexpr uint16_t kTypes[] = {MSG_OBJECT_ADD, MSG_OBJECT_ADD_SESSION, MSG_OBJECT_LOAD, MSG_OBJECT_CHANGE};
    CLVPacket p(kTypes[static_cast<int>(kind)]);
    switch (kind) {
      case Write::kAdd:
        p.AddInt(var::kObjectNumber, number);
        AddPosition(p, instance);
        // A plain add sends the callback reference only when it is non-zero; the other kinds
        // always send it.
        if (reference != 0) p.AddInt(var::kObjectCallbackReference, reference);
        break;
      case Write::kAddSession:
        p.AddInt(var::kObjectNumber, number);
        AddIntAttribute(p, var::kObjectOwner, instance, LV_OBJECT_OWNER);
        AddPosition(p, instance);
        p.AddInt(var::kSession, session);
        p.AddInt(var::kObjectCallbackReference, reference);
        break;
      case Write::kLoad:
        p.AddInt(var::kObjectNumber, number);
        AddIntAttribute(p, var::kObjectOwner, instance, LV_OBJECT_OWNER);
        AddIntAttribute(p, var::kObjectBuildTimestamp, instance, LV_OBJECT_BUILD_TIMESTAMP);
        AddPosition(p, instance);
        p.AddInt(var::kObjectCallbackReference, reference);
        break;
      case Write::kChange:
        // With an old number, the change names the object by that number and the cells of its old
        // position; an old X of -1500 gives -2499 * 0.001, so cell -2. Without one it falls back
        // to the world identifier.
        if (int old = a.Int(LV_OBJECT_OLD_NUMBER); old != 0) {
          p.AddInt(var::kObjectChangeId, old);
          p.AddInt(var::kObjectOldX, CellOfCoordinate(a.Int(LV_OBJECT_OLD_X)));
          p.AddInt(var::kObjectOldZ, CellOfCoordinate(a.Int(LV_OBJECT_OLD_Z)));
        } else {
          AddIntAttribute(p, var::kObjectChangeId, instance, LV_OBJECT_ID);
        }
        p.AddInt(var::kObjectNumber, number);
        AddPosition(p, instance);
        AddIntAttribute(p, var::kObjectOwner, instance, LV_OBJECT_OWNER);
        p.AddInt(var::kObjectCallbackReference, reference);
        break;
    }
    // A refused payload returns before sending, so nothing goes out.
    if (int rc = AddPayload(p, instance)) return rc;
    engine.SendWorld(p);
    // With the result callback set, the call returns right after sending and the reply is handled
    // there.
    if (instance.callbacks[LV_CALLBACK_OBJECT_RESULT] != nullptr) return 0;
    int rc = engine.WaitWorld(MSG_OBJECT_RESULT);
    // The reply may carry another request's values; the caller's stay.
    a.StoreInt(LV_OBJECT_NUMBER, number);
    a.StoreInt(LV_OBJECT_CALLBACK_REFERENCE, reference);
    // A transport error comes first; otherwise the world's reason code from the reply is returned.
    return rc != 0 ? rc : engine.WorldReason();
  });
}

// Reference by number and coordinates, or by the world's identifier.
void AddCoordinateReference(CLVPacket &p, const CLVSDK &instance) {
  // A non-zero number sends the number plus raw coordinates; zero sends the identifier alone.
  if (instance.attributes.Int(LV_OBJECT_NUMBER) != 0) {
    AddIntAttribute(p, var::kObjectNumber, instance, LV_OBJECT_NUMBER);
    AddIntAttribute(p, var::kObjectX, instance, LV_OBJECT_X);
    AddIntAttribute(p, var::kObjectZ, instance, LV_OBJECT_Z);
  } else {
    AddIntAttribute(p, var::kObjectId, instance, LV_OBJECT_ID);
  }
}

// Reference by number and cells, or by the world's identifier.
void AddCellReference(CLVPacket &p, const CLVSDK &instance) {
  const CAttributeStore &a = instance.attributes;
  if (a.Int(LV_OBJECT_NUMBER) != 0) {
    p.AddInt(var::kObjectNumber, a.Int(LV_OBJECT_NUMBER));
    // Coordinates become cells here: X 2500 is sent as cell 2, and X -1 as cell -1.
    p.AddInt(var::kCellX, CellOfCoordinate(a.Int(LV_OBJECT_X)));
    p.AddInt(var::kCellZ, CellOfCoordinate(a.Int(LV_OBJECT_Z)));
  } else {
    p.AddInt(var::kObjectId, a.Int(LV_OBJECT_ID));
  }
}

int ObjectDelete(bool withSession, int session) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(withSession ? MSG_OBJECT_DELETE_SESSION : MSG_OBJECT_DELETE);
    // Field order is identifier (when there is no number), session, then number and coordinates.
    // AddCoordinateReference is reached only with a number, so it always takes its number branch.
    const bool byNumber = instance.attributes.Int(LV_OBJECT_NUMBER) != 0;
    if (!byNumber) AddIntAttribute(p, var::kObjectId, instance, LV_OBJECT_ID);
    if (withSession) p.AddInt(var::kSession, session);
    if (byNumber) AddCoordinateReference(p, instance);
    AddIntAttribute(p, var::kObjectCallbackReference, instance, LV_OBJECT_CALLBACK_REFERENCE);
    engine.SendWorld(p);
    return FinishWorldReply(instance, engine, LV_CALLBACK_OBJECT_RESULT, MSG_OBJECT_RESULT);
  });
}

// Click and bump: the reference, then the sync value and its target; both
// are one-shot and cleared after sending.
int ObjectTouch(uint16_t type) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CAttributeStore &a = instance.attributes;
    CLVPacket p(type);
    AddCellReference(p, instance);
    // Sync is always sent; its target session only when sync is non-zero.
    const int32_t sync = a.Int(LV_OBJECT_SYNC);
    p.AddInt(var::kObjectSync, sync);
    if (sync != 0) AddIntAttribute(p, var::kObjectSessionTo, instance, LV_OBJECT_SESSION_TO);
    engine.SendWorld(p);
    // Both are cleared even when the send fails, so the next touch starts without a sync unless
    // the caller sets one again.
    a.StoreInt(LV_OBJECT_SYNC, 0);
    a.StoreInt(LV_OBJECT_SESSION_TO, 0);
    return 0;
  });
}

int Query(uint16_t type, int sectorX, int sectorZ, const int *sequence, int count) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    // Only one query may be outstanding per session engine.
    if (engine.queryInProgress) return LV_RC_QUERY_IN_PROGRESS;
    CLVPacket p(type);
    p.AddInt(var::kQuerySectorX, sectorX);
    p.AddInt(var::kQuerySectorZ, sectorZ);
    // Field ids 0 to count-1 carry the sequence values in row order; a null array sends zeros.
    for (int i = 0; i < count; ++i) p.AddInt(static_cast<uint16_t>(i), sequence ? sequence[i] : 0);
    if (int rc = engine.SendWorld(p)) return rc;
    // Set only after a successful send, so a failed send leaves no query pending.
    engine.queryInProgress = true;
    if (instance.callbacks[LV_CALLBACK_QUERY] != nullptr) return 0;
    // Without a query callback, the call blocks until the query ends.
    return engine.WaitQueryEnd();
  });
}

}  // namespace

extern "C" {

LV_API int lv_object_add(void) { return ObjectWrite(Write::kAdd, 0); }
LV_API int lv_object_add_session(int session) { return ObjectWrite(Write::kAddSession, session); }
LV_API int lv_object_load(void) { return ObjectWrite(Write::kLoad, 0); }
LV_API int lv_object_change(void) { return ObjectWrite(Write::kChange, 0); }
LV_API int lv_object_delete(void) { return ObjectDelete(false, 0); }
LV_API int lv_object_delete_session(int session) { return ObjectDelete(true, session); }

LV_API int lv_object_query(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_OBJECT_QUERY);
    AddCoordinateReference(p, instance);
    engine.SendWorld(p);
    // Request and reply share type MSG_OBJECT_QUERY.
    return FinishWorldReply(instance, engine, LV_CALLBACK_OBJECT_QUERY, MSG_OBJECT_QUERY);
  });
}

LV_API int lv_object_click(void) { return ObjectTouch(MSG_OBJECT_CLICK); }
LV_API int lv_object_bump(void) { return ObjectTouch(MSG_OBJECT_BUMP); }

LV_API int lv_object_select(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_OBJECT_SELECT);
    AddCellReference(p, instance);
    engine.SendWorld(p);
    return 0;
  });
}

LV_API int lv_delete_all_objects(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    CLVPacket p(MSG_DELETE_ALL_OBJECTS);
    engine.SendWorld(p);
    return FinishWorldReply(instance, engine, LV_CALLBACK_DELETE_ALL_OBJECTS, MSG_DELETE_ALL_OBJECTS);
  });
}

LV_API int lv_query(int sector_x, int sector_z, int sequence[3][3]) {
  // The 3x3 array is passed flattened, row by row.
  return Query(MSG_QUERY, sector_x, sector_z, sequence ? &sequence[0][0] : nullptr, kQueryGrid3x3Count);
}

LV_API int lv_query_5x5(int sector_x, int sector_z, int sequence[5][5]) {
  return Query(MSG_QUERY_5X5, sector_x, sector_z, sequence ? &sequence[0][0] : nullptr, kQueryGrid5x5Count);
}

LV_API int lv_cell_next(void) {
  return RunOperation([](CLVSDK &instance, CSessionEngine &engine) -> int {
    if (!engine.InWorld()) return LV_RC_NO_CONNECTION;
    // The flag is set before sending and cleared here only on the synchronous path, after the
    // wait.
    if (engine.cellIterationInProgress) return LV_RC_QUERY_IN_PROGRESS;
    engine.cellIterationInProgress = true;
    CLVPacket p(MSG_CELL_NEXT);
    AddIntAttribute(p, var::kCellIterator, instance, LV_CELL_ITERATOR);
    AddByteAttribute(p, var::kCellCombine, instance, LV_CELL_COMBINE);
    engine.SendWorld(p);
    if (instance.callbacks[LV_CALLBACK_CELL_RESULT] != nullptr) return 0;
    int rc = engine.WaitWorld(MSG_CELL_NEXT);
    engine.cellIterationInProgress = false;
    return rc != 0 ? rc : engine.WorldReason();
  });
}

// Sector 0 holds cells -4 to 3. Cell 4 gives 1; cell -4 gives (-7)/8 = 0 and cell -5 gives -1,
// because integer division truncates toward zero.
LV_API int lv_sector_from_cell(int cell) { return SectorOfCell(cell); }

}  // extern "C"
