// The object cache against a real lvserver: local queries over negative
// cells, answers in several parts, live updates by another client, stale
// cells replaced, and the walk over the whole world.
#include <chrono>
#include <cstdlib>
#include <map>
#include <tuple>
#include <thread>
#include <vector>

#include "objects/cell_math.h"
#include "objects_world.h"
#include "regex_text.h"

using namespace objectstest;
using corvane::CellOfCoordinate;
using corvane::CLVObject;
using corvane::CLVProperty;
using corvane::SectorOfCell;

namespace {

struct Seen {
  int x, z, yaw;
  std::string model, action, description;
  bool operator==(const Seen&) const = default;
};
using Contents = std::map<int, Seen>;  // by number

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "(" << s.x << "," << s.z << " " << s.model << " '" << s.action << "')";
}

Contents Snapshot(CLVProperty& cache) {
  Contents c;
  for (CLVObject* o = cache.FirstObject(); o; o = cache.NextObject()) {
    c[o->number] = {o->x, o->z, o->yaw, o->model, o->action, o->description};
  }
  return c;
}

// Every cell in the sector of its number, every object in the cell of its
// coordinates, and the counts agree with the lists.
void CheckStructure(const CLVProperty& cache) {
  int cells = 0, objects = 0;
  for (const corvane::CLVSector& s : cache.Sectors()) {
    for (const corvane::PropertyCell& c : s.cells) {
      ++cells;
      EXPECT_EQ(SectorOfCell(c.x), s.x);
      EXPECT_EQ(SectorOfCell(c.z), s.z);
      EXPECT_EQ(cache.FindCell(c.x, c.z), &c);
      for (const CLVObject& o : c.objects) {
        ++objects;
        EXPECT_EQ(CellOfCoordinate(o.x), c.x) << o.x;
        EXPECT_EQ(CellOfCoordinate(o.z), c.z) << o.z;
      }
    }
  }
  EXPECT_EQ(cells, cache.CellCount());
  EXPECT_EQ(objects, cache.ObjectCount());
}

class Recorder : public corvane::CLVPropertyObserver {
 public:
  void PropertyStatus(const std::string& text) override { lines.push_back(text); }
  void PropertyComplete() override { ++completions; }
  void PropertyUpdated() override { ++updates; }
  std::vector<std::string> lines;
  int completions = 0, updates = 0;
};

// In the 3 x 3 (or 5 x 5) sectors around sector (0, 0): coordinates -12000
// to 11999 (or -20000 to 19999).
bool InSquare(int x, int z, int half = 1) {
  auto in = [&](int c) { return std::abs(SectorOfCell(CellOfCoordinate(c))) <= half; };
  return in(x) && in(z);
}

Contents Within(const Contents& world, int half) {
  Contents c;
  for (const auto& [number, seen] : world) {
    if (InSquare(seen.x, seen.z, half)) c[number] = seen;
  }
  return c;
}

int Count(const std::string& log, const std::string& pattern) {
  return lvtest::RegexCount(log, pattern);
}

}  // namespace

TEST_F(ObjectsWorld, LocalQueryCachesNegativeCellsAndFollowsAnotherClient) {
  lv_handle builder = Enter(3, "Builder");
  Contents world;  // every classic object of the world
  auto build = [&](int x, int z, const std::string& model, const std::string& action = "") {
    lv_instance_set(builder);
    int number = Build(x, z, model, action, "d" + std::to_string(x), (x & 0xff) * 10);
    EXPECT_NE(number, 0) << x << "," << z;
    world[number] = {x, z, (x & 0xff) * 10, model, action, "d" + std::to_string(x)};
    return number;
  };
  // About a hundred objects, most of them west and south of the origin, and
  // the edges of cells and sectors on both sides.
  for (int i = 0; i < 92; ++i) {
    build(-11900 + (i * 1237) % 14000, -11900 + (i * 2371) % 14000, "tree" + std::to_string(i % 7) + ".rwx",
          i % 5 == 0 ? "create name tree" + std::to_string(i) : "");
  }
  for (auto [x, z] : {std::pair{-1, -1}, {-1000, -999}, {-1001, 500}, {-4001, -4001}, {-5000, -12000},
                      {-12000, -1}, {11999, -12000}, {0, 0}}) {
    build(x, z, "edge.rwx");
  }
  // Outside the square: never cached.
  build(-12001, 0, "far.rwx");
  build(0, 12000, "far.rwx");
  build(-40000, -40000, "far.rwx");
  // Not a classic object: never cached.
  lv_instance_set(builder);
  ASSERT_EQ(lv_object_zone_set(10, 10, 10, 0, 0, 1, 0, 0, 0, 0, 0, "", "", "", "", "", "zone"), 0);
  lv_int_set(LV_OBJECT_X, -2500);
  lv_int_set(LV_OBJECT_Z, -2500);
  ASSERT_EQ(lv_object_add(), 0);
  ASSERT_EQ(Within(world, 1).size(), 100u);

  CLVProperty& cache = EnterCache(2, -3000, -3000);
  Recorder recorder;
  cache.SetObserver(&recorder);
  ASSERT_EQ(cache.StartQuery(-3000, -3000, false, true), 0);
  EXPECT_EQ(cache.State(), corvane::PropertyState::kQuerying);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  EXPECT_EQ(recorder.completions, 1);
  EXPECT_EQ(Snapshot(cache), Within(world, 1));
  CheckStructure(cache);
  EXPECT_EQ(cache.SectorCount(), 9);
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines.back(), "Query complete. Sectors: 9, Cells: " +
                                       std::to_string(cache.CellCount()) + ", Objects 100");
  // Lookups by name.
  ASSERT_NE(cache.FindByName("TREE5"), nullptr);
  EXPECT_EQ(CLVProperty::ObjectName(*cache.FindByName("tree5")), "tree5");
  EXPECT_EQ(cache.FindByName("tree1"), nullptr);
  EXPECT_EQ(cache.FindByModel("EDGE.rwx", "", true).size(), 8u);
  EXPECT_EQ(cache.FindByModel("edge.rwx", "d-1", false).size(), 1u);

  // Another client adds, changes and deletes.
  build(-7500, -7500, "new.rwx", "create name fresh");   // a cell nobody used
  build(-1, -1, "new.rwx");                              // a cell in use
  build(-12500, 0, "far.rwx");                           // out of range
  lv_instance_set(builder);
  auto change = [&](int number, int x, int z, const std::string& model, const std::string& action) {
    const Seen old = world.at(number);
    lv_int_set(LV_OBJECT_OLD_NUMBER, number);
    lv_int_set(LV_OBJECT_OLD_X, old.x);
    lv_int_set(LV_OBJECT_OLD_Z, old.z);
    lv_int_set(LV_OBJECT_X, x);
    lv_int_set(LV_OBJECT_Y, 0);
    lv_int_set(LV_OBJECT_Z, z);
    lv_int_set(LV_OBJECT_YAW, old.yaw);
    lv_int_set(LV_OBJECT_TYPE, 0);
    lv_string_set(LV_OBJECT_MODEL, model.c_str());
    lv_string_set(LV_OBJECT_ACTION, action.c_str());
    lv_string_set(LV_OBJECT_DESCRIPTION, old.description.c_str());
    ASSERT_EQ(lv_object_change(), 0);
    world.erase(number);
    world[lv_int(LV_OBJECT_NUMBER)] = {x, z, old.yaw, model, action, old.description};
  };
  std::vector<int> numbers;
  for (const auto& [number, seen] : Within(world, 1)) numbers.push_back(number);
  change(numbers[3], -4999, -4001, "moved.rwx", "create name moved");  // into another sector
  change(numbers[10], world.at(numbers[10]).x, world.at(numbers[10]).z, "remodel.rwx", "");
  change(numbers[20], 3000, 3000, "east.rwx", "");
  for (int i : {30, 31, 40, 50}) {
    lv_int_set(LV_OBJECT_NUMBER, numbers[i]);
    lv_int_set(LV_OBJECT_X, world.at(numbers[i]).x);
    lv_int_set(LV_OBJECT_Z, world.at(numbers[i]).z);
    ASSERT_EQ(lv_object_delete(), 0);
    world.erase(numbers[i]);
  }
  const Contents expected = Within(world, 1);
  EXPECT_TRUE(Pump([&] { return Snapshot(cache) == expected; })) << "live updates";
  EXPECT_EQ(Snapshot(cache), expected);
  CheckStructure(cache);
  EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(),
                      "Live update: Object change out of range, ignored"),
            recorder.lines.end());
  EXPECT_EQ(recorder.lines.back(), "Live update: Object updated");

  // The live updates kept every sector's sequence: asking again sends nothing.
  const std::size_t mark = Log().size();
  UseCache();
  ASSERT_EQ(cache.StartQuery(-3000, -3000, false, false), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  EXPECT_EQ(Count(Log().substr(mark), R"(out c\d+ W MSG_CELL_BEGIN)"), 0) << Log().substr(mark);
  EXPECT_EQ(Snapshot(cache), expected);

  // A fresh cache from scratch agrees.
  cache.Clear();
  EXPECT_EQ(cache.ObjectCount(), 0);
  ASSERT_EQ(cache.StartQuery(-3000, -3000, true, true), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  EXPECT_EQ(cache.SectorCount(), 25);
  EXPECT_EQ(Snapshot(cache), Within(world, 2));
  EXPECT_GT(Within(world, 2).size(), expected.size());
  CheckStructure(cache);
}

TEST_F(ObjectsWorld, StaleCellsAreReplacedWholeWhenTheirSectorComesAgain) {
  lv_handle builder = Enter(3, "Builder");
  const int keep = Build(-2500, -2500, "keep.rwx");
  const int gone = Build(-2600, -2400, "gone.rwx");
  CLVProperty& cache = EnterCache();
  ASSERT_EQ(cache.StartQuery(0, 0, false, true), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  ASSERT_EQ(cache.ObjectCount(), 2);
  // The cache misses a delete (as if it had not been listening) ...
  g_cache = nullptr;
  lv_instance_set(builder);
  lv_int_set(LV_OBJECT_NUMBER, gone);
  lv_int_set(LV_OBJECT_X, -2600);
  lv_int_set(LV_OBJECT_Z, -2400);
  ASSERT_EQ(lv_object_delete(), 0);
  const int added = Build(5000, 5000, "later.rwx");
  lvtest::PumpUntil([] { return false; }, 1);
  g_cache = cache_.get();
  ASSERT_EQ(cache.ObjectCount(), 2);
  // ... and asking with its old sequences brings the changed cells whole.
  UseCache();
  ASSERT_EQ(cache.StartQuery(0, 0, false, false), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  Contents c = Snapshot(cache);
  EXPECT_EQ(c.size(), 2u);
  EXPECT_TRUE(c.count(keep));
  EXPECT_TRUE(c.count(added));
  EXPECT_FALSE(c.count(gone));
  CheckStructure(cache);
}

TEST_F(ObjectsWorld, AQueryStartedWhileAnotherIsAnsweredFollowsItAndKeepsOnlyItsSquare) {
  Enter(3, "Builder");
  Contents east, west;
  for (int i = 0; i < 40; ++i) {
    const int x = -6000 + i * 150, z = -5000 + i * 200;
    west[Build(x, z, "west.rwx")] = {x, z, 0, "west.rwx", "", ""};
    const int ex = 60000 + i * 150;
    east[Build(ex, z, "east.rwx")] = {ex, z, 0, "east.rwx", "", ""};
  }
  CLVProperty& cache = EnterCache();
  ASSERT_EQ(cache.StartQuery(0, 0, false, true), 0);
  // The bot moves on before the answer came: the cache starts again there.
  cache.Clear();
  ASSERT_EQ(cache.StartQuery(60000, 0, false, true), 0) << "waits for the running query";
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  EXPECT_EQ(Snapshot(cache), east);
  EXPECT_EQ(cache.SectorCount(), 9);
  CheckStructure(cache);
  (void)west;
}

TEST_F(ObjectsWorld, ALiveAddToASectorNotAnsweredYetDoesNotHideItsObjects) {
  lv_handle builder = Enter(3, "Builder");
  // Two crowded sectors fill the first two parts of the answer; the
  // north-east sector comes in the third.
  int built = 0;
  for (int i = 0; i < 600; ++i) {
    built += Build(-12000 + (i * 37) % 8000, -12000 + (i * 53) % 8000, "crowd.rwx") != 0;
    built += Build(-4000 + (i * 37) % 8000, -12000 + (i * 53) % 8000, "crowd.rwx") != 0;
  }
  for (int i = 0; i < 5; ++i) built += Build(5000 + i * 100, 5000, "later.rwx") != 0;
  ASSERT_EQ(built, 1205);
  CLVProperty& cache = EnterCache();
  const std::size_t mark = Log().size();
  ASSERT_EQ(cache.StartQuery(0, 0, false, true), 0);
  // The first part is on its way to the cache, which has not read it yet,
  // when somebody builds in the sector the answer reaches last: the cache
  // reads that add between the first part and the second.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Log().find("MSG_QUERY_PARTIAL", mark) == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  lv_instance_set(builder);
  ASSERT_NE(Build(6000, 6000, "later.rwx"), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }, 30));
  EXPECT_EQ(cache.ObjectCount(), 1206);
  EXPECT_EQ(cache.FindByModel("later.rwx", "", true).size(), 6u) << "the sector was never asked for";
  CheckStructure(cache);
}

TEST_F(ObjectsWorld, AnswerInThreePartsAsksThreeTimesWithTheSequencesLearned) {
  Enter(3, "Builder");
  // 520 objects in each of three sectors along the southern row: the world
  // answers one sector at a time.
  int built = 0;
  for (int sector = -1; sector <= 1; ++sector) {
    for (int i = 0; i < 520; ++i) {
      const int x = 8000 * sector - 4000 + (i * 37) % 8000;
      const int z = -12000 + (i * 53) % 8000;
      built += Build(x, z, "crowd.rwx") != 0;
    }
  }
  ASSERT_EQ(built, 1560);
  CLVProperty& cache = EnterCache();
  const std::size_t mark = Log().size();
  ASSERT_EQ(cache.StartQuery(0, 0, false, true), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }, 30));
  EXPECT_EQ(cache.ObjectCount(), 1560);
  const std::string log = Log().substr(mark);
  std::vector<std::string> queries;
  for (const auto& m : lvtest::RegexAll(log, R"(in c\d+ W MSG_QUERY\(\d+\)[^\n]*)")) queries.push_back(m[0]);
  ASSERT_EQ(queries.size(), 3u) << log.substr(0, 4000);
  // The row's sectors are grid entries 0, 1 and 2: each later query carries
  // the sequences of the sectors answered before it.
  auto carries = [](const std::string& line, int index) {
    return lvtest::RegexSearch(line, " " + std::to_string(index) + "=[1-9]");
  };
  EXPECT_FALSE(carries(queries[0], 0));
  EXPECT_TRUE(carries(queries[1], 0));
  EXPECT_FALSE(carries(queries[1], 1));
  EXPECT_TRUE(carries(queries[2], 0));
  EXPECT_TRUE(carries(queries[2], 1));
  CheckStructure(cache);
}

TEST_F(ObjectsWorld, WorldWalkCachesEveryCellFarAndNear) {
  Enter(3, "Builder");
  Contents expected;
  for (auto [x, z] : {std::pair{-900000, 700000}, {10500000, -10500000}, {-1, -1}, {-1001, -1001},
                      {123456, -654321}, {-10000500, 5}}) {
    int number = Build(x, z, "far.rwx");
    ASSERT_NE(number, 0);
    expected[number] = {x, z, 0, "far.rwx", "", ""};
  }
  CLVProperty& cache = EnterCache();
  Recorder recorder;
  cache.SetObserver(&recorder);
  ASSERT_EQ(cache.StartGlobalQuery(), 0);
  ASSERT_TRUE(Pump([&] { return cache.Complete(); }));
  EXPECT_TRUE(cache.Global());
  EXPECT_EQ(Snapshot(cache), expected);
  CheckStructure(cache);
  EXPECT_EQ(recorder.lines.back(), "World query complete. Sectors: " + std::to_string(cache.SectorCount()) +
                                       ", Cells: 6, Objects 6");
}
