// CLVProperty: the bot's cache of the world's objects, sector by sector and
// cell by cell, filled by property queries (3 x 3 or 5 x 5 sectors around a
// centre, or a walk over every cell of the world) and kept current by the
// world's live adds and deletes.
//
// Invariants: every cell lies in the sector of its cell number, every object
// in the cell of its coordinates; the index maps hold exactly the listed
// sectors and cells; the counters equal the list counts. A sector's sequence
// is the newest cell sequence the cache holds everything up to; a sector
// that a running query has not delivered yet keeps 0, so that the query
// still asks for it after a live update.
//
// The handlers read the library's attributes of the current instance; the
// operations act on it. Nothing here pumps the library: sending needs no
// pump, and a pump could run handlers that change the cache under a caller
// that walks it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/wlist.h"
#include "objects/lv_object.h"

namespace corvane {

class CLVMap;

struct PropertyCell : CWListLink<PropertyCell> {
  CWList<CLVObject> objects;
  std::int32_t x = 0, z = 0;
  std::int32_t sequence = 0;
};

struct CLVSector : CWListLink<CLVSector> {
  CWList<PropertyCell> cells;
  std::int32_t x = 0, z = 0;
  std::int32_t sequence = 0;
};

enum class PropertyState : int { kEmpty = 0, kQuerying = 1, kComplete = 2 };

// What the cache tells whoever shows it.
class CLVPropertyObserver {
 public:
  virtual ~CLVPropertyObserver() = default;
  // The status line of the Property page.
  virtual void PropertyStatus(const std::string& text) {}
  // A query or the world walk completed (state 2).
  virtual void PropertyComplete() {}
  // A live add or delete changed the cache.
  virtual void PropertyUpdated() {}
};

class CLVProperty {
 public:
  CLVProperty();
  virtual ~CLVProperty();
  CLVProperty(const CLVProperty&) = delete;
  CLVProperty& operator=(const CLVProperty&) = delete;

  void SetObserver(CLVPropertyObserver* observer) { observer_ = observer; }
  // The map to fill (may be null); it refills itself from the cache.
  void SetMap(CLVMap* map);

  // Empties the cache and the map.
  void Clear();
  // A local query of 3 x 3 (or 5 x 5) sectors around a point; `fresh`
  // creates the square's sectors. The library's result (0: sent).
  int StartQuery(std::int32_t centerX, std::int32_t centerZ, bool fiveByFive, bool fresh);
  // The walk over every cell of the world.
  int StartGlobalQuery();

  // Handlers of the library's events and callbacks.
  void OnCellBegin();
  void OnCellObject();
  void OnCellEnd();
  // True when the object was stored (add) or removed (delete).
  bool OnObjectAdd();
  bool OnObjectDelete();
  void OnQueryResult(int reason);
  void OnCellResult(int reason);

  PropertyState State() const { return state_; }
  bool Complete() const { return state_ == PropertyState::kComplete; }
  bool Global() const { return global_; }
  std::int32_t CenterX() const { return centerX_; }
  std::int32_t CenterZ() const { return centerZ_; }

  int SectorCount() const { return sectors_.Count(); }
  int CellCount() const { return cellCount_; }
  int ObjectCount() const { return objectCount_; }
  const CWList<CLVSector>& Sectors() const { return sectors_; }
  const CLVSector* FindSector(std::int32_t x, std::int32_t z) const;
  const PropertyCell* FindCell(std::int32_t x, std::int32_t z) const;

  // Every object, sector by sector, cell by cell; one walk at a time.
  CLVObject* FirstObject();
  CLVObject* NextObject();
  // The first object for which `match` holds, and all of them.
  CLVObject* FindFirst(const std::function<bool(const CLVObject&)>& match);
  std::vector<CLVObject*> FindAll(const std::function<bool(const CLVObject&)>& match);
  // By the name its action gives it (without regard to case).
  CLVObject* FindByName(std::string_view name);
  // By model, and by description unless `anyDescription` (both without
  // regard to case).
  std::vector<CLVObject*> FindByModel(std::string_view model, std::string_view description,
                                      bool anyDescription);
  // The object of LV_CELL_X, LV_CELL_Z and LV_OBJECT_NUMBER, or null.
  CLVObject* FindClickedObject();

  static std::optional<std::string> ObjectName(const CLVObject& object);
  // "40N 50E" (short) or "40.000N 50.000E 0.500a 180".
  static std::string LocationText(const CLVObject& object, bool shortForm);

  // Operations on the world through the current instance; each returns the
  // library's immediate result (the world's answer comes through the
  // object result callback). `sentNumber`, when given, receives the number
  // the changed object has from now on.
  int ChangeObject(const CLVObject& cached, const CLVObject& values,
                   std::int32_t* sentNumber = nullptr);
  // Puts a new action on the cached object and sends all its values.
  int ChangeObjectAction(CLVObject& cached, std::string action, std::int32_t* sentNumber = nullptr);
  int DeleteObject(const CLVObject& cached);
  int AddObject(const CLVObject& object);

 protected:
  // Builds an object from the current object attributes and stores it;
  // the object's cell, or null when it was left out.
  virtual PropertyCell* AddFromAttributes();
  // Stores an object in the cell of its coordinates; null (and the object
  // dropped) when its sector is not cached.
  virtual PropertyCell* Insert(std::unique_ptr<CLVObject> object);
  // The map no longer shows the cache.
  virtual void Redraw(bool erase);
  // Adds the mark of one object to the map.
  virtual void DrawObject(CLVMap& map, const CLVObject& object);

 private:
  static std::uint64_t Key(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(z);
  }
  CLVSector* Sector(std::int32_t x, std::int32_t z);
  CLVSector* CreateSector(std::int32_t x, std::int32_t z);
  PropertyCell* Cell(std::int32_t x, std::int32_t z);
  PropertyCell* CreateCell(CLVSector& sector, std::int32_t x, std::int32_t z);
  void RemoveCell(PropertyCell* cell);
  // A live update's sequence for a sector: see the invariants above.
  void UpdateSequence(CLVSector* sector, PropertyCell* cell, std::int32_t sequence);
  int SendQuery(bool fresh);
  void Status(const char* format);
  void FillMap(CLVMap& map);

  CWList<CLVSector> sectors_;
  std::unordered_map<std::uint64_t, CLVSector*> sectorIndex_;
  std::unordered_map<std::uint64_t, PropertyCell*> cellIndex_;
  int cellCount_ = 0;
  int objectCount_ = 0;
  PropertyCell* lastCell_ = nullptr;  // where the previous object went

  PropertyState state_ = PropertyState::kEmpty;
  bool fiveByFive_ = false;
  bool global_ = false;
  bool restartPending_ = false;  // a new query waits for the running one
  std::int32_t centerX_ = 0, centerZ_ = 0;

  CLVSector* iterSector_ = nullptr;
  PropertyCell* iterCell_ = nullptr;
  CLVObject* iterObject_ = nullptr;

  CLVMap* map_ = nullptr;
  CLVPropertyObserver* observer_ = nullptr;
};

}  // namespace corvane
