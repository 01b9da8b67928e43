// Objects and property queries end to end against lvserver.
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ops_fixture.h"

using namespace lvops;
using lvtest::PumpUntil;

namespace {

struct ObjectEvent {
  lv_handle instance;
  int event;
  int id, number, x, z;
};
std::vector<ObjectEvent> g_events;

void Note(int event) {
  g_events.push_back({lv_instance(), event, lv_int(LV_OBJECT_ID), lv_int(LV_OBJECT_NUMBER), lv_int(LV_OBJECT_X),
                      lv_int(LV_OBJECT_Z)});
}
void OnAdd() { Note(LV_EVENT_OBJECT_ADD); }
void OnDelete() { Note(LV_EVENT_OBJECT_DELETE); }
void OnCellObject() { Note(LV_EVENT_CELL_OBJECT); }
int g_queryCallbacks = 0;
void OnQuery(int) { ++g_queryCallbacks; }

// A chat line another avatar says while a synchronous query is being
// answered, so that the world relays it right behind the answer.
const lvtest::LvServerProcess *g_server = nullptr;
lv_handle g_asker = nullptr, g_chatter = nullptr;
const char *g_line = nullptr;
bool g_spoken = false;
std::vector<std::string> g_heard;  // what the asker heard

// Whether the server has passed `text` on as chat to anyone.
bool Relayed(const std::string &text) {
  std::istringstream log(g_server->Log());
  const std::string said = " W MSG_SAY(48) 102=\"" + text + "\"";
  for (std::string line; std::getline(log, line);)
    if (line.find(" out c") != std::string::npos && line.find(said) != std::string::npos) return true;
  return false;
}

// At the first cell of the asker's answer, the rest of the answer is
// already on its way; the chatter speaks, and the cell is left to go on
// only once the world has passed the line on to the asker.
void SpeakAtFirstCell() {
  if (g_spoken || lv_instance() != g_asker) return;
  g_spoken = true;
  lv_instance_set(g_chatter);
  EXPECT_EQ(lv_say(g_line), 0);
  lv_instance_set(g_asker);
  for (int i = 0; i < 1000 && !Relayed(g_line); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The server logs a message just before writing it to the socket.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}
void HeardChat() {
  if (lv_instance() == g_asker) g_heard.push_back(lv_string(LV_CHAT_MESSAGE));
}

bool Saw(lv_handle who, int event, int id) {
  for (const auto &e : g_events)
    if (e.instance == who && e.event == event && e.id == id) return true;
  return false;
}

class Objects : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    g_events.clear();
    g_queryCallbacks = 0;
    lv_event_set(LV_EVENT_OBJECT_ADD, OnAdd);
    lv_event_set(LV_EVENT_OBJECT_DELETE, OnDelete);
    lv_event_set(LV_EVENT_CELL_OBJECT, OnCellObject);
  }
  // Builds a classic object at (x, z); its world identifier.
  int Build(int x, int z, const char *model = "box.rwx") {
    lv_int_set(LV_OBJECT_TYPE, 0);
    lv_string_set(LV_OBJECT_MODEL, model);
    lv_string_set(LV_OBJECT_ACTION, "");
    lv_string_set(LV_OBJECT_DESCRIPTION, "");
    lv_int_set(LV_OBJECT_X, x);
    lv_int_set(LV_OBJECT_Y, 0);
    lv_int_set(LV_OBJECT_Z, z);
    EXPECT_EQ(lv_object_add(), 0) << x << "," << z;
    return lv_int(LV_OBJECT_ID);
  }
};

}  // namespace

TEST_F(Objects, BuildChangeAndDeleteReachAnotherInstance) {
  lv_handle watcher = Enter(3, "Watcher");
  lv_handle builder = Enter(5, "Builder");
  lv_instance_set(builder);
  const int id = Build(-2500, 1500);
  ASSERT_NE(id, 0);
  const int number = lv_int(LV_OBJECT_NUMBER);
  EXPECT_EQ(lv_int(LV_CELL_X), -3);
  EXPECT_EQ(lv_int(LV_CELL_Z), 1);
  ASSERT_TRUE(PumpUntil([&] { return Saw(watcher, LV_EVENT_OBJECT_ADD, id); })) << "add seen";
  for (const auto &e : g_events)
    if (e.instance == watcher && e.id == id) {
      EXPECT_EQ(std::make_pair(e.x, e.z), std::make_pair(-2500, 1500));
    }

  // Change by the old number and position: the world answers with a new object.
  lv_instance_set(builder);
  lv_int_set(LV_OBJECT_OLD_NUMBER, number);
  lv_int_set(LV_OBJECT_OLD_X, -2500);
  lv_int_set(LV_OBJECT_OLD_Z, 1500);
  lv_int_set(LV_OBJECT_X, -2600);
  lv_string_set(LV_OBJECT_MODEL, "box2.rwx");
  ASSERT_EQ(lv_object_change(), 0);
  const int changed = lv_int(LV_OBJECT_ID);
  EXPECT_NE(lv_int(LV_OBJECT_NUMBER), number);
  ASSERT_TRUE(PumpUntil([&] { return Saw(watcher, LV_EVENT_OBJECT_DELETE, id) && Saw(watcher, LV_EVENT_OBJECT_ADD, changed); }));

  // Someone else may neither change nor delete it.
  lv_handle other = Enter(6, "Other");
  lv_instance_set(other);
  lv_int_set(LV_OBJECT_OLD_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, changed);
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, "mine.rwx");
  EXPECT_EQ(lv_object_change(), 203);
  lv_int_set(LV_OBJECT_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, changed);
  EXPECT_EQ(lv_object_delete(), 102);

  // The owner deletes it by identifier (number 0).
  lv_instance_set(builder);
  lv_int_set(LV_OBJECT_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, changed);
  ASSERT_EQ(lv_object_delete(), 0);
  EXPECT_TRUE(PumpUntil([&] { return Saw(watcher, LV_EVENT_OBJECT_DELETE, changed); }));
  lv_int_set(LV_OBJECT_ID, changed);
  EXPECT_EQ(lv_object_query(), LV_RC_NO_SUCH_OBJECT);
}

TEST_F(Objects, QueryOverNegativeCellsDeliversEveryObjectOnceWithAbsoluteCoordinates) {
  Enter(2, "Keeper");
  // Caretaker: start from an empty world so only these objects come back.
  ASSERT_EQ(lv_delete_all_objects(), 0);
  const std::pair<int, int> spots[] = {{-1, -1},       {-1000, -999},  {-1001, 500},  {-4001, -4001},
                                       {3999, -12000}, {-12000, 11999}, {11999, 0},   {0, 0},
                                       {-5500, -5500}, {-5400, -5500}};
  std::map<int, std::pair<int, int>> built;
  for (const auto &[x, z] : spots) built[Build(x, z)] = {x, z};
  ASSERT_EQ(built.size(), std::size(spots));

  lv_handle reader = Enter(3, "Reader");
  lv_instance_set(reader);
  g_events.clear();
  int sequence[3][3] = {};
  ASSERT_EQ(lv_query(0, 0, sequence), 0);
  EXPECT_EQ(lv_bool(LV_QUERY_COMPLETE), 1);
  std::map<int, int> seen;
  for (const auto &e : g_events) {
    if (e.instance != reader || e.event != LV_EVENT_CELL_OBJECT) continue;
    ++seen[e.id];
    auto it = built.find(e.id);
    ASSERT_NE(it, built.end()) << e.id;
    EXPECT_EQ(std::make_pair(e.x, e.z), it->second) << e.id;
  }
  for (const auto &[id, where] : built) EXPECT_EQ(seen[id], 1) << where.first << "," << where.second;
}

TEST_F(Objects, SecondQueryWhileOneRunsIsRefused) {
  lv_handle h = Enter(3, "Asker");
  lv_instance_callback_set(LV_CALLBACK_QUERY, OnQuery);
  int sequence[5][5] = {};
  ASSERT_EQ(lv_query_5x5(0, 0, sequence), 0);
  int small[3][3] = {};
  EXPECT_EQ(lv_query(0, 0, small), LV_RC_QUERY_IN_PROGRESS);
  EXPECT_EQ(lv_query_5x5(0, 0, sequence), LV_RC_QUERY_IN_PROGRESS);
  ASSERT_TRUE(PumpUntil([&] { return g_queryCallbacks == 1; }));
  lv_instance_set(h);
  EXPECT_EQ(lv_query(0, 0, small), 0);
}

// The answer's last message and chat that follows it can come in one read;
// the synchronous query still ends with the answer, and the chat is
// delivered with it.
TEST_F(Objects, SynchronousQueryEndsWhenChatFollowsTheAnswerInTheSameRead) {
  g_server = server_;
  g_chatter = Enter(5, "Chatter");
  Build(100, 100);
  g_asker = Enter(3, "Asker");
  g_spoken = false;
  g_heard.clear();
  g_line = "right behind the answer";
  lv_event_set(LV_EVENT_CELL_BEGIN, SpeakAtFirstCell);
  lv_event_set(LV_EVENT_CHAT, HeardChat);
  lv_instance_set(g_asker);
  int sequence[5][5] = {};
  EXPECT_EQ(lv_query_5x5(0, 0, sequence), 0);
  EXPECT_TRUE(g_spoken);
  EXPECT_EQ(lv_bool(LV_QUERY_COMPLETE), 1);
  EXPECT_EQ(g_heard, std::vector<std::string>{g_line});
  // The flag was cleared by the answer: the next query goes out.
  lv_event_set(LV_EVENT_CELL_BEGIN, nullptr);
  EXPECT_EQ(lv_query_5x5(0, 0, sequence), 0);
}

TEST_F(Objects, CellIterationWalksEveryNonEmptyCell) {
  Enter(2, "Walker");
  ASSERT_EQ(lv_delete_all_objects(), 0);
  const int a = Build(-1500, -1500), b = Build(2500, 2500), c = Build(2600, 2600);
  g_events.clear();
  lv_int_set(LV_CELL_ITERATOR, 0);
  lv_bool_set(LV_CELL_COMBINE, 0);
  int rc = 0, rounds = 0;
  while ((rc = lv_cell_next()) == 0 && ++rounds < 10) {
  }
  EXPECT_EQ(rc, 74);  // no more cells
  EXPECT_EQ(rounds, 2);
  for (int id : {a, b, c}) EXPECT_TRUE(Saw(lv_instance(), LV_EVENT_CELL_OBJECT, id)) << id;
}

TEST_F(Objects, WorldOperationsNeedAWorld) {
  Login(3, "Outside");
  int sequence[3][3] = {};
  EXPECT_EQ(lv_object_add(), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_object_delete(), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_query(0, 0, sequence), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_cell_next(), LV_RC_NO_CONNECTION);
  EXPECT_EQ(lv_world_ejection_lookup(), LV_RC_NO_CONNECTION);
}

namespace {
int g_clicks = 0;
void OnObjectClick() { ++g_clicks; }
}  // namespace

TEST_F(Objects, ClicksReachOthersAndTheSyncValueIsOneShot) {
  lv_handle seer = Enter(3, "Seer");
  lv_instance_event_set(LV_EVENT_OBJECT_CLICK, OnObjectClick);
  lv_handle clicker = Enter(5, "Clicker");
  lv_instance_set(clicker);
  const int id = Build(-3300, -700);
  ASSERT_NE(id, 0);
  // By number and cells of the coordinates.
  lv_int_set(LV_OBJECT_X, -3300);
  lv_int_set(LV_OBJECT_Z, -700);
  lv_int_set(LV_OBJECT_SYNC, 7);
  lv_int_set(LV_OBJECT_SESSION_TO, 1);
  ASSERT_EQ(lv_object_click(), 0);
  EXPECT_EQ(lv_int(LV_OBJECT_SYNC), 0);
  EXPECT_EQ(lv_int(LV_OBJECT_SESSION_TO), 0);
  ASSERT_TRUE(PumpUntil([] { return g_clicks == 1; }));
  lv_instance_set(seer);
  EXPECT_EQ(lv_int(LV_OBJECT_ID), id);
  // By identifier alone.
  lv_instance_set(clicker);
  lv_int_set(LV_OBJECT_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, id);
  ASSERT_EQ(lv_object_click(), 0);
  EXPECT_TRUE(PumpUntil([] { return g_clicks == 2; }));
  EXPECT_EQ(lv_object_select(), 0);
  EXPECT_EQ(lv_object_bump(), 0);
}

TEST_F(Objects, LoadAndBuildInAnothersNameAreForCaretakers) {
  lv_handle keeper = Enter(2, "Loader");
  lv_int_set(LV_OBJECT_OWNER, 9);
  lv_int_set(LV_OBJECT_BUILD_TIMESTAMP, 1000000);
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, "old.rwx");
  lv_int_set(LV_OBJECT_X, -7777);
  lv_int_set(LV_OBJECT_Z, -8888);
  ASSERT_EQ(lv_object_load(), 0);
  const int number = lv_int(LV_OBJECT_NUMBER);
  lv_int_set(LV_OBJECT_OWNER, 0);
  ASSERT_EQ(lv_object_query(), 0);  // by number and coordinates
  EXPECT_EQ(lv_int(LV_OBJECT_OWNER), 9);
  EXPECT_EQ(lv_int(LV_OBJECT_BUILD_TIMESTAMP), 1000000);
  EXPECT_EQ(lv_int(LV_OBJECT_X), -7777);
  EXPECT_EQ(lv_int(LV_OBJECT_NUMBER), number);

  lv_int_set(LV_OBJECT_OWNER, 11);
  lv_int_set(LV_OBJECT_X, 100);
  lv_int_set(LV_OBJECT_Z, 100);
  ASSERT_EQ(lv_object_add_session(lv_session()), 0);
  const int id = lv_int(LV_OBJECT_ID);
  lv_int_set(LV_OBJECT_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, id);
  ASSERT_EQ(lv_object_query(), 0);
  EXPECT_EQ(lv_int(LV_OBJECT_OWNER), 11);
  lv_int_set(LV_OBJECT_NUMBER, 0);
  lv_int_set(LV_OBJECT_ID, id);
  ASSERT_EQ(lv_object_delete_session(lv_session()), 0);

  lv_handle guest = Enter(6, "NotKeeper");
  lv_instance_set(guest);
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, "old.rwx");
  EXPECT_EQ(lv_object_load(), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_object_add_session(lv_session()), LV_RC_UNAUTHORIZED);
  (void)keeper;
}
