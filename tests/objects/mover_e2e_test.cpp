// The object mover against a real lvserver: what another client sees of an
// object moved along a list, the short way round, legs of no time, and an
// object that loses its name.
#include <cmath>
#include <map>
#include <vector>

#include "objects/obj_move.h"
#include "objects_world.h"
#include "regex_text.h"

using namespace objectstest;
using corvane::CLVObject;
using corvane::CMovePosition;
using corvane::CObjMoveList;

namespace {

// Places by name; names compare exactly ("*" matches all).
class Places : public corvane::CObjMoveEnvironment {
 public:
  // An unknown place name leaves position as the mover passed it in.
  void ResolvePosition(std::string_view location, CMovePosition& position) override {
    auto it = places.find(std::string(location));
    if (it != places.end()) position = it->second;
  }
  bool NameMatches(std::string_view pattern, std::string_view name) override {
    return pattern == "*" || pattern == name;
  }
  // Errors and change failures are kept so the tests can assert on their exact text and count.
  void LogError(const std::string& line) override { errors.push_back(line); }
  void ChangeFailed(int reason) override { failures.push_back(reason); }

  std::map<std::string, CMovePosition> places;
  std::vector<std::string> errors;
  std::vector<int> failures;
};

// What the watcher saw of objects of model "cart.rwx", in order.
struct Sighting {
  std::string action;
  int x, z, yaw;
};
std::vector<Sighting> g_seen;
lv_handle g_watcher = nullptr;
// Events of other instances and of other models are ignored, so g_seen holds only what the watcher
// saw of carts, in arrival order.
void Watch() {
  if (lv_instance() != g_watcher) return;
  const char* model = lv_string(LV_OBJECT_MODEL);
  if (!model || std::string(model) != "cart.rwx") return;
  g_seen.push_back({lv_string(LV_OBJECT_ACTION), lv_int(LV_OBJECT_X), lv_int(LV_OBJECT_Z), lv_int(LV_OBJECT_YAW)});
}

class Mover : public ObjectsWorld {
 protected:
  // The watcher enters first, with its add handler, before anything is built. The cache then loads
  // the sectors around the origin. The cart starts at (-1000, -1000) with yaw 3500, and its first
  // sighting is cleared. Places hold x, z and yaw as their first, second and fourth fields.
  void SetUp() override {
    ObjectsWorld::SetUp();
    g_seen.clear();
    g_watcher = Enter(3, "Watcher");
    lv_instance_event_set(LV_EVENT_OBJECT_ADD, Watch);
    EnterCache(2);
    ASSERT_EQ(cache_->StartQuery(0, 0, false, true), 0);
    ASSERT_TRUE(Pump([&] { return cache_->Complete(); }));
    UseCache();
    ASSERT_NE(Build(-1000, -1000, "cart.rwx", "create name cart", "", 3500), 0);
    ASSERT_TRUE(Pump([&] { return g_seen.size() == 1 && cache_->FindByName("cart"); }));
    g_seen.clear();
    env_.places["A"] = {-3000, -3000, 0, 3500};
    env_.places["B"] = {-5000, -1000, 0, 100};
  }
  void TearDown() override {
    g_watcher = nullptr;
    ObjectsWorld::TearDown();
  }
  // This counts every change the server has received so far in the test, not only those of the
  // last step.
  int ChangesSent() const {
    return lvtest::RegexCount(Log(), R"(in c\d+ W MSG_OBJECT_CHANGE)");
  }
  // One second of the mover, then until the world and the cache caught up.
  void Step() {
    UseCache();
    moves_.StepAll(*cache_, env_);
    const int sent = ChangesSent();
    ASSERT_TRUE(Pump([&] {
      if (static_cast<int>(g_seen.size()) != sent) return false;
      const CLVObject* cart = cache_->FindFirst([](const CLVObject& o) { return o.model == "cart.rwx"; });
      if (g_seen.empty()) return cart != nullptr;
      return cart && cart->action == g_seen.back().action && cart->x == g_seen.back().x;
    }));
  }

  Places env_;
  CObjMoveList moves_;
};

}  // namespace

// Move offsets are coordinate differences over 100: -5000 - (-3000) = -2000 gives -20.000. Rotate
// is the short-way turn in revolutions per minute over the travel time, with yaw in tenths of a
// degree. For 3500 to 100 that is +20 degrees in 1 s, and 20 / 360 * 60 = 3.33; for 0 to 1801 it
// is -179.9 degrees, giving -29.98. A turn of whole circles (0 to 7200) or none adds no rotate.
// Wait is 5 plus twice the rest in every row.
TEST(MotionCommand, TurnsTheShortWayRound) {
  CLVObject from;
  from.x = -3000;
  from.z = -3000;
  struct Case {
    int fromYaw, toYaw, travel, rest;
    const char* command;
  } cases[] = {
      {3500, 100, 1, 1, "move -20.000 0.000 20.000 time=1 wait=7, rotate 3.33 time=1"},
      {100, 3500, 1, 1, "move -20.000 0.000 20.000 time=1 wait=7, rotate -3.33 time=1"},
      {0, 1800, 2, 0, "move -20.000 0.000 20.000 time=2 wait=5, rotate 15.00 time=2"},
      {0, 1801, 1, 1, "move -20.000 0.000 20.000 time=1 wait=7, rotate -29.98 time=1"},
      {900, 900, 3, 2, "move -20.000 0.000 20.000 time=3 wait=9"},
      {0, 7200, 1, 1, "move -20.000 0.000 20.000 time=1 wait=7"},
      {-3550, 3550, 1, 1, "move -20.000 0.000 20.000 time=1 wait=7, rotate -1.67 time=1"},
      // No time to turn in: the turn takes one second rather than dividing by zero.
      {3500, 100, 0, 0, "move -20.000 0.000 20.000 time=0 wait=5, rotate 3.33 time=1"},
  };
  for (const Case& c : cases) {
    from.yaw = c.fromYaw;
    EXPECT_EQ(corvane::MotionCommand(from, {-5000, -1000, 0, c.toYaw}, c.travel, c.rest), c.command)
        << c.fromYaw << " -> " << c.toYaw;
  }
}

// Eight sightings follow from this. The first leg goes from the start to A. Each arrival shows the
// object at its place with "move 0 0 0", and each departure shows it still at the place with a
// move toward the next one. Two rounds end at B.
TEST_F(Mover, TwoRoundsOfTwoPlacesThenStops) {
  moves_.Start("cart", "", "A;B", "2", "Ann", "");
  for (int i = 0; i < 12 && moves_.Count() > 0; ++i) Step();
  EXPECT_EQ(moves_.Count(), 0);
  EXPECT_TRUE(env_.errors.empty());
  EXPECT_TRUE(env_.failures.empty());
  const std::string stop = "create name cart, move 0 0 0";
  const std::string toB = "create name cart, move -20.000 0.000 20.000 time=1 wait=7, rotate 3.33 time=1";
  const std::string toA = "create name cart, move 20.000 0.000 -20.000 time=1 wait=7, rotate -3.33 time=1";
  struct Expected {
    std::string action;
    int x, z, yaw;
  } expected[] = {
      {"create name cart, move -20.000 0.000 -20.000 time=1 wait=7", -1000, -1000, 3500},
      {stop, -3000, -3000, 3500},
      {toB, -3000, -3000, 3500},
      {stop, -5000, -1000, 100},
      {toA, -5000, -1000, 100},
      {stop, -3000, -3000, 3500},
      {toB, -3000, -3000, 3500},
      {stop, -5000, -1000, 100},
  };
  ASSERT_EQ(g_seen.size(), std::size(expected));
  for (std::size_t i = 0; i < g_seen.size(); ++i) {
    EXPECT_EQ(g_seen[i].action, expected[i].action) << i;
    EXPECT_EQ(g_seen[i].x, expected[i].x) << i;
    EXPECT_EQ(g_seen[i].z, expected[i].z) << i;
    EXPECT_EQ(g_seen[i].yaw, expected[i].yaw) << i;
  }
}

// The loop count "0" runs forever. Legs take no time and %s in the action takes the move command.
// Each step must still finish, send at most six changes, and print no inf or nan.
TEST_F(Mover, LegsOfNoTimeAndEndlessLoopsAdvanceOneRoundPerStep) {
  moves_.Start("cart", "create name cart, solid off, %s", "A,0,0; B,0,0", "0", "", "");
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = g_seen.size();
    Step();
    // Each step ends, with a bounded number of changes, and goes on forever.
    EXPECT_GT(g_seen.size(), before);
    EXPECT_LE(g_seen.size() - before, 6u);
    EXPECT_EQ(moves_.Count(), 1);
  }
  for (const Sighting& s : g_seen) {
    EXPECT_EQ(s.action.find("inf"), std::string::npos) << s.action;
    EXPECT_EQ(s.action.find("nan"), std::string::npos) << s.action;
    EXPECT_EQ(s.action.rfind("create name cart, solid off, move ", 0), 0u) << s.action;
  }
  EXPECT_TRUE(env_.failures.empty());
  // Stopping leaves the object as it is.
  EXPECT_EQ(moves_.Stop("CART"), 1);
  EXPECT_EQ(moves_.Count(), 0);
}

// A list of blanks and separators is rejected on the first step, with one error, and the movement
// is dropped.
TEST_F(Mover, AnEmptyListOrALostNameEndsTheMovement) {
  moves_.Start("cart", "", "  ;  ", "0", "", "");
  Step();
  EXPECT_EQ(moves_.Count(), 0);
  ASSERT_EQ(env_.errors.size(), 1u);
  EXPECT_EQ(env_.errors[0], "Unable to move object 'cart' (reason: position list is invalid or empty)");

  // A second start replaces the first; then the object loses its name.
  moves_.Start("cart", "", "A,5", "1", "", "");
  // Starting "Cart" replaces the movement of "cart", and the command then names the object "Cart".
  // From (-1000, -1000) to B the move is -4000 / 100 = -40.000 in x. The 20-degree turn over 5 s
  // gives 0.67.
  moves_.Start("Cart", "", "B,5", "1", "", "");
  ASSERT_EQ(moves_.Count(), 1);
  Step();
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back().action, "create name Cart, move -40.000 0.000 0.000 time=5 wait=7, rotate 0.67 time=5");
  CLVObject cart = *cache_->FindByName("cart");
  cart.action = "create solid off";
  UseCache();
  // Only the action changes, so the object keeps its place but loses its name. The wait checks
  // that the cache still holds exactly one object.
  ASSERT_EQ(cache_->ChangeObject(*cache_->FindByName("cart"), cart), 0);
  ASSERT_TRUE(Pump([&] { return cache_->FindByName("cart") == nullptr && cache_->ObjectCount() == 1; }));
  // No pumping happens between steps. The mover fails to find 'Cart' in the cache and ends the
  // movement, logging the name it was started with.
  for (int i = 0; i < 6 && moves_.Count() > 0; ++i) {
    UseCache();
    moves_.StepAll(*cache_, env_);
  }
  EXPECT_EQ(moves_.Count(), 0);
  ASSERT_EQ(env_.errors.size(), 2u);
  EXPECT_EQ(env_.errors[1], "Unable to move object 'Cart' (reason: object not found)");
}
