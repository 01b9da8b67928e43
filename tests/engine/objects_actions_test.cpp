// The object cache in the engine and the object actions, end to end: the
// cache follows the world and comes back after a lost world connection;
// change, add and delete find objects by wildcard names; the mover moves,
// stops, and stops altogether when the world refuses a change; clicks and
// selects reach the dictionary; "@name" finds objects.
#include <signal.h>

#include <algorithm>

#include "engine/engine_stats.h"
#include "engine/object_actions.h"
#include "object_world.h"

using namespace enginetest;
using corvane::ActionKind;
using corvane::CLVObject;

namespace {

// The dictionary list takes the action kind as a plain int, so each entry casts the enum here.
int Action(ActionKind kind) { return static_cast<int>(kind); }

// Wraps CIniDictList::Add so a test gives only the phrase, action, up to six data strings, an
// event and a match value. Every other numeric argument of Add is passed as zero.
void Phrase(CIniDictList& d, const std::string& phrase, ActionKind action, std::string data1,
            std::string data2 = "", std::string data3 = "", std::string data4 = "", std::string data5 = "",
            std::string data6 = "", int event = 0, int match = 0) {
  d.Add(phrase, Action(action), std::move(data1), std::move(data2), std::move(data3), std::move(data4),
        std::move(data5), std::move(data6), 0, match, 0, event, 0, 0, 0, 0);
}

// Returns a pointer into `objects`, so it is only valid while that vector lives. The tests take it
// again after each `world = Query()`.
const WorldObject* Named(const std::vector<WorldObject>& objects, const std::string& action) {
  auto it = std::find_if(objects.begin(), objects.end(), [&](const WorldObject& o) { return o.action == action; });
  return it == objects.end() ? nullptr : &*it;
}

class ObjectActions : public ObjectWorld {
 protected:
  // Five objects are built by a separate instance of the bot's citizen, which is then destroyed,
  // before the bot starts. Four carry a "create name" (lamp1, Lamp2, LampPost, door); the rock has
  // neither name nor description.
  void BootWithObjects() {
    Boot("build_right = *\n");
    lv_handle builder = Plain("Builder");
    Build(-1500, -2500, "lamp.rwx", "one", "create name lamp1");
    Build(-1600, -2500, "lamp.rwx", "two", "create name Lamp2, solid off");
    Build(-7000, 3000, "post.rwx", "", "create name LampPost");
    Build(2500, -8500, "door.rwx", "oak", "create name door", 900);
    Build(-500, -500, "rock.rwx", "", "");
    lv_instance_set(builder);
    lv_destroy();
  }
};

}  // namespace

TEST_F(ObjectActions, TheCacheFollowsTheWorldAndAsksAgainAfterAReconnection) {
  BootWithObjects();
  StartBot();
  ASSERT_TRUE(CacheComplete());
  EXPECT_EQ(Cache().Property().ObjectCount(), 5);
  EXPECT_EQ(host_.propertyStatus, "Query complete. Sectors: 25, Cells: " +
                                      std::to_string(Cache().Property().CellCount()) + ", Objects 5");
  // Live: another client's add reaches the cache.
  lv_handle other = Plain("Other");
  Build(-3300, -3300, "new.rwx", "", "create name fresh");
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.model == "new.rwx"; }));
  EXPECT_EQ(host_.propertyStatus, "Live update: Object updated");
  (void)other;

  // The server goes away and comes back; while the bot is still out of the
  // world, another client deletes and builds. Only a new query can tell.
  server_->Stop(SIGKILL);
  ASSERT_TRUE(server_->Start()) << server_->startLine();
  lv_handle late = Plain("Late");
  Build(4000, 4000, "late.rwx", "", "create name late");
  // A copy, not a pointer into the cache, so the rock's number and position stay at hand while the
  // cache changes.
  const CLVObject rock = *Cache().Property().FindFirst([](const CLVObject& o) { return o.model == "rock.rwx"; });
  lv_instance_set(late);
  lv_int_set(LV_OBJECT_NUMBER, rock.number);
  lv_int_set(LV_OBJECT_X, rock.x);
  lv_int_set(LV_OBJECT_Z, rock.z);
  // The delete is sent through the late instance while the bot is still out of the world.
  EXPECT_EQ(lv_object_delete(), 0) << "the world keeps its objects over a restart";
  // The bot must reconnect and query again before it can see `late.rwx`, so the wait is longer
  // than the default.
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.model == "late.rwx"; }, 60))
      << "no query after the world came back";
  EXPECT_TRUE(lvtest::PumpUntil([&] {
    return Cache().Property().Complete() &&
           !Cache().Property().FindFirst([](const CLVObject& o) { return o.model == "rock.rwx"; });
  }));
  // 5 built objects, plus fresh and late, minus the deleted rock, gives 6.
  EXPECT_EQ(Cache().Property().ObjectCount(), 6);
  // The status counts the world's return, and the bot is in it since then.
  EXPECT_EQ(Bot().Stats().Reconnects(), 1);
  EXPECT_GT(Bot().Stats().ConnectedSince(), 0);
}

TEST_F(ObjectActions, ChangeAddAndDeleteFindObjectsByWildcardNames) {
  BootWithObjects();
  CIniDictList& d = Ini().dictList;
  Phrase(d, "%b delete", ActionKind::kDeleteObject, "%a: deleting %r", "%r");
  // Here "do?r" is a wildcard name that matches the door. "1n 2w 0.5a 10" is the relative move
  // that the comment before the shift describes.
  Phrase(d, "%b shift", ActionKind::kChangeObject, "", "do?r", "", "1n 2w 0.5a 10", "moved", "");
  Phrase(d, "%b fetch", ActionKind::kChangeObject, "", "%r", "", "@%a", "", "create name %r, fetched");
  Phrase(d, "%b add", ActionKind::kAddObject, "%a: ok", "box.rwx", "@%a", "by %a", "create name box%r, solid off");
  StartBot();
  ASSERT_TRUE(CacheComplete());
  lv_handle ann = Actor("Ann", 2, "alice-pw", 300, -400);

  // LAMP* matches lamp1, Lamp2 and LampPost despite the case, so 5 - 3 = 2 objects remain: the
  // door and the unnamed rock.
  Say(ann, "Corvane delete LAMP*");
  ASSERT_TRUE(BotSaid("[Ann]: deleting LAMP*"));
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Cache().Property().ObjectCount() == 2; }));
  std::vector<WorldObject> world = Query();
  ASSERT_EQ(world.size(), 2u);
  EXPECT_TRUE(Named(world, "create name door"));
  EXPECT_TRUE(Named(world, ""));

  // Relative: 1 km north, 2 km west, half a metre up, ten degrees more.
  Say(ann, "Corvane shift");
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.description == "moved"; }));
  world = Query();
  const WorldObject* door = Named(world, "create name door");
  ASSERT_NE(door, nullptr);
  // The door started at (2500, -8500) with yaw 900. 2w adds 2000 to x, giving 4500. 1n adds 1000
  // to z, giving -7500. The 10 adds 100 to yaw, giving 1000.
  EXPECT_EQ(door->x, 4500);
  EXPECT_EQ(door->z, -7500);
  EXPECT_EQ(door->yaw, 1000);
  EXPECT_EQ(door->model, "door.rwx") << "an empty field keeps what the object has";

  // Absolute, to the avatar, with visitor text in the action cut short.
  Say(ann, "Corvane add 7; activate teleport far");
  ASSERT_TRUE(BotSaid("[Ann]: ok"));
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.model == "box.rwx"; }));
  world = Query();
  const WorldObject* box = Named(world, "create name box7, solid off");
  ASSERT_NE(box, nullptr) << "the action keeps one command";
  // The "@%a" position puts the box where Ann stands: (300, -400).
  EXPECT_EQ(box->x, 300);
  EXPECT_EQ(box->z, -400);
  EXPECT_EQ(box->description, "by [Ann]");

  // Names the door by %r and sends it to Ann's position with "@%a". The action is replaced by the
  // sixth data field.
  Say(ann, "Corvane fetch door");
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.action == "create name door, fetched"; }));
  world = Query();
  door = Named(world, "create name door, fetched");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->x, 300);
  EXPECT_EQ(door->z, -400);
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

TEST_F(ObjectActions, TheMoverMovesStopsAndEndsOnARefusedChange) {
  BootWithObjects();
  CIniDictList& d = Ini().dictList;
  // The target list puts Ann first and then the door, separated by ";". The ",2" shows up below as
  // time=2.
  Phrase(d, "%b chase", ActionKind::kMoveObject, "%a: chasing", "%r", "", "@%a,2,1;@door", "0");
  Phrase(d, "%b halt", ActionKind::kStopMoveObject, "%a: stopped", "%r");
  StartBot();
  ASSERT_TRUE(CacheComplete());
  // Somebody else's object: the world refuses the bot's changes.
  lv_handle alice = Plain("Alice", 2, "alice-pw");
  Build(-900, -900, "cart.rwx", "", "create name cart");
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.model == "cart.rwx"; }));
  lv_handle ann = Actor("Ann", 2, "alice-pw", 1000, 2000);
  (void)alice;

  Say(ann, "Corvane chase lamp1");
  ASSERT_TRUE(BotSaid("[Ann]: chasing"));
  Ticks(1);
  EXPECT_EQ(host_.status, "1 objects being moved.");
  ASSERT_TRUE(CacheHas([](const CLVObject& o) { return o.action.rfind("create name lamp1, move ", 0) == 0; }));
  const WorldObject* lamp = nullptr;
  std::vector<WorldObject> world = Query();
  for (const WorldObject& o : world) {
    if (o.action.rfind("create name lamp1, move", 0) == 0) lamp = &o;
  }
  ASSERT_NE(lamp, nullptr);
  // From (-1500, -2500) to Ann at (1000, 2000), in two seconds.
  EXPECT_EQ(lamp->action, "create name lamp1, move 25.000 0.000 45.000 time=2 wait=7");
  Say(ann, "Corvane halt LAMP1");
  ASSERT_TRUE(BotSaid("[Ann]: stopped"));
  Ticks(1);
  // Halting lamp1 leaves no movement, so the status line is empty again.
  EXPECT_EQ(host_.status, "");

  // A refused change ends every movement.
  Mark();
  Say(ann, "Corvane chase lamp2");
  ASSERT_TRUE(BotSaid("[Ann]: chasing"));
  Mark();
  // Two movements are now active, lamp2 (ours) and the cart (Alice's). Only the cart's change can
  // be refused.
  Say(ann, "Corvane chase cart");
  ASSERT_TRUE(BotSaid("[Ann]: chasing"));
  Ticks(1);
  EXPECT_EQ(host_.status, "2 objects being moved.");
  // Waits until the refused build shows up among the host's errors. Only after that does a tick
  // show that both movements were dropped, not just the cart's.
  ASSERT_TRUE(lvtest::PumpUntil([&] {
    return std::any_of(host_.errors.begin(), host_.errors.end(), [](const std::string& e) {
      return e.find("Build error encountered (reason: ") != std::string::npos;
    });
  }));
  Ticks(1);
  EXPECT_EQ(host_.status, "") << "no movement is left";
}

TEST_F(ObjectActions, ClicksSelectsAndPositionsByObjectName) {
  BootWithObjects();
  CIniDictList& d = Ini().dictList;
  // The click entry answers with the description of the clicked object, so "oak" for the door.
  Phrase(d, "door", ActionKind::kReply, "%a knocked on the %r door", "", "", "", "", "", corvane::kEventObjectClick, 1);
  Phrase(d, "lamp?", ActionKind::kReply, "%a picked %r", "", "", "", "", "", corvane::kEventObjectSelect, 5);
  Phrase(d, "%b visit", ActionKind::kTeleport, "", "@%r");
  StartBot();
  ASSERT_TRUE(CacheComplete());
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  auto touch = [&](const std::string& name, bool select) {
    // "lamp2" finds the object named Lamp2 despite the case.
    const CLVObject* o = Cache().Property().FindByName(name);
    ASSERT_NE(o, nullptr) << name;
    // The object is copied out of the cache before any call that may change it.
    const CLVObject copy = *o;
    lv_instance_set(ann);
    lv_int_set(LV_OBJECT_NUMBER, copy.number);
    lv_int_set(LV_OBJECT_X, copy.x);
    lv_int_set(LV_OBJECT_Z, copy.z);
    ASSERT_EQ(select ? lv_object_select() : lv_object_click(), 0);
  };
  touch("door", false);
  EXPECT_TRUE(BotSaid("[Ann] knocked on the oak door"));
  touch("lamp2", true);
  EXPECT_TRUE(BotSaid("[Ann] picked two"));

  Say(ann, "Corvane visit DOOR");
  // The teleport takes the door's position and yaw: (2500, -8500) and 900.
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().Position().x == 2500; }));
  EXPECT_EQ(Bot().Position().z, -8500);
  EXPECT_EQ(Bot().Position().yaw, 900);
  // The bot moved into another sector: the cache follows it there.
  ASSERT_TRUE(CacheComplete());
  // After the bot lands in another sector, the cache queries again around the new position, so its
  // centre x becomes 2500.
  EXPECT_EQ(Cache().Property().CenterX(), 2500);
}
