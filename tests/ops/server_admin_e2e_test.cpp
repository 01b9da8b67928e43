// World-server administration end to end: logging in to lvserver's
// administration port and running worlds through it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

#include "ops_fixture.h"

using lvtest::PumpUntil;

namespace {

// admin_port 0 is followed by a check that adminPort() is positive, so the real port is read from
// the running process.
const char *kAdminConfig = R"(
[server]
admin_port = 0
admin_password = works-secret

[citizen 2]
name = Alice
password = alice-secret

[world Beta]
caretakers = 2
)";

// -1 means the administration callback has not fired; SetUp resets it for each test.
int g_adminReason = -1;
void OnAdmin(int reason) { g_adminReason = reason; }

struct WorldInfo {
  int id = 0, state = 0, users = 0, terrainNodes = 0;
  std::string caretakers;
};
std::map<std::string, WorldInfo> g_worlds;  // by name
// operator[] creates the entry the first time a name is seen, and later events for the same world
// overwrite its fields.
void OnWorldInfo() {
  WorldInfo &w = g_worlds[lv_string(LV_SERVER_NAME)];
  w.id = lv_int(LV_SERVER_ID);
  w.state = lv_int(LV_SERVER_STATE);
  w.users = lv_int(LV_SERVER_USERS);
  w.terrainNodes = lv_int(LV_SERVER_TERRAIN_NODES);
  w.caretakers = lv_string(LV_SERVER_CARETAKERS);
}

// This suite runs its own server with an administration port, separate from the shared operations
// server.
class ServerAdmin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new lvtest::LvServerProcess(kAdminConfig);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
    ASSERT_GT(server_->adminPort(), 0) << server_->startLine();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
    g_adminReason = -1;
  }
  void TearDown() override { lv_term(); }

  static int Admin(const char *password, lv_handle *h) {
    return lv_server_admin("127.0.0.1", server_->adminPort(), password, h);
  }
  // Lists every world (one batch is enough here) into g_worlds; the current
  // instance must be an administration one.
  static void List() {
    // g_worlds is emptied first so only this listing's events count. A false "more" flag confirms
    // that one batch held every world.
    g_worlds.clear();
    lv_int_set(LV_SERVER_ID, 0);
    ASSERT_EQ(lv_server_world_list(), 0);
    EXPECT_EQ(lv_bool(LV_SERVER_MORE), 0);
  }

  static lvtest::LvServerProcess *server_;
};
lvtest::LvServerProcess *ServerAdmin::server_ = nullptr;

}  // namespace

TEST_F(ServerAdmin, SynchronousLoginRefusedThenAccepted) {
  lv_handle universe = nullptr;
  // A universe instance is made first so the test can check which instance is current after the
  // refused login.
  ASSERT_EQ(lvtest::CreateAndLogin(server_->port(), 2, "alice-secret", "Watcher", &universe), 0);

  lv_handle refused = nullptr;
  // With no callback set, the refusal comes back as the return value and no handle is given out.
  EXPECT_EQ(Admin("not-the-password", &refused), 13);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(lv_instance(), universe);  // the refused instance is gone, the previous one current
  EXPECT_EQ(lv_instance_set(universe), 0);

  // An empty host name is refused before any connection is attempted.
  EXPECT_EQ(lv_server_admin("", server_->adminPort(), "works-secret", &refused), LV_RC_CANT_RESOLVE_UNIVERSE_HOST);

  lv_handle admin = nullptr;
  ASSERT_EQ(Admin("works-secret", &admin), 0);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(lv_instance(), admin);
  // The build number reported by this lvserver is read from the administration instance.
  EXPECT_EQ(lv_int(LV_SERVER_BUILD), 132);
  // An administration instance has no universe.
  EXPECT_EQ(lv_world_list(), LV_RC_NO_CONNECTION);
  // The administration password must never appear in the server log.
  EXPECT_EQ(server_->Log().find("works-secret"), std::string::npos);
}

// With the callback set, the call returns 0 and the new instance is current before the login
// result arrives.
TEST_F(ServerAdmin, CallbackLoginRegistersTheInstanceAtOnce) {
  lv_event_set(LV_EVENT_ADMIN_WORLD_INFO, OnWorldInfo);
  ASSERT_EQ(lv_callback_set(LV_CALLBACK_ADMIN, OnAdmin), 0);
  lv_handle admin = nullptr;
  ASSERT_EQ(Admin("works-secret", &admin), 0);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(lv_instance(), admin);
  ASSERT_TRUE(PumpUntil([] { return g_adminReason != -1; }));
  EXPECT_EQ(g_adminReason, 0);
  EXPECT_EQ(lv_instance(), admin);
  List();
  EXPECT_EQ(g_worlds.count("Beta"), 1u);

  g_adminReason = -1;
  lv_handle refused = nullptr;
  // A wrong password also returns 0 at first; the refusal arrives as reason 13, and the instance
  // is then unusable for listing.
  ASSERT_EQ(Admin("wrong", &refused), 0);
  EXPECT_EQ(lv_instance(), refused);
  ASSERT_TRUE(PumpUntil([] { return g_adminReason != -1; }));
  EXPECT_EQ(g_adminReason, 13);
  EXPECT_EQ(lv_server_world_list(), LV_RC_NO_CONNECTION);
}

TEST_F(ServerAdmin, CallbackComesEvenWhenNothingAnswers) {
  // A port that was free a moment ago: nobody listens there.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(probe, reinterpret_cast<sockaddr *>(&a), &len);
  ::close(probe);

  ASSERT_EQ(lv_callback_set(LV_CALLBACK_ADMIN, OnAdmin), 0);
  lv_handle h = nullptr;
  const int rc = lv_server_admin("127.0.0.1", ntohs(a.sin_port), "works-secret", &h);
  // Either outcome is accepted: a deferred failure reported through the callback, or an immediate
  // one that leaves no instance.
  if (rc == 0) {
    ASSERT_TRUE(PumpUntil([] { return g_adminReason != -1; }));
    EXPECT_NE(g_adminReason, 0);
  } else {
    EXPECT_EQ(h, nullptr);  // refused at once: nothing is left behind
    EXPECT_EQ(lv_instance(), nullptr);
  }
}

// The world goes through its whole life: add (a duplicate gives 33), list, start (a second start
// gives 22), a visit, a delete refused while running (72), stop, delete, and a second delete (27).
TEST_F(ServerAdmin, WorldAddedStartedListedStoppedAndDeleted) {
  lv_event_set(LV_EVENT_ADMIN_WORLD_INFO, OnWorldInfo);
  lv_handle admin = nullptr;
  ASSERT_EQ(Admin("works-secret", &admin), 0);

  lv_bool_set(LV_SERVER_ENABLED, 1);
  lv_string_set(LV_SERVER_NAME, "Gamma");
  lv_string_set(LV_SERVER_PASSWORD, "");
  lv_string_set(LV_SERVER_REGISTRY, "");
  lv_string_set(LV_SERVER_CARETAKERS, "2");
  ASSERT_EQ(lv_server_world_add(), 0);
  const int id = lv_int(LV_SERVER_ID);
  EXPECT_GT(id, 0);
  EXPECT_STREQ(lv_string(LV_SERVER_NAME), "Gamma");
  EXPECT_EQ(lv_server_world_add(), 33);  // already exists

  List();
  ASSERT_EQ(g_worlds.count("Gamma"), 1u);
  EXPECT_EQ(g_worlds["Gamma"].state, 0);
  EXPECT_EQ(g_worlds["Gamma"].caretakers, "2");
  // Beta is expected to be running from the server's start, while a newly added world is listed as
  // stopped.
  EXPECT_EQ(g_worlds["Beta"].state, 1);

  ASSERT_EQ(lv_server_world_start(id), 0);
  EXPECT_EQ(lv_server_world_start(id), 22);  // already started

  // A visitor can enter the new world through the universe.
  lv_handle visitor = nullptr;
  ASSERT_EQ(lvtest::CreateAndLogin(server_->port(), 2, "alice-secret", "Tourer", &visitor), 0);
  ASSERT_EQ(lv_enter("Gamma"), 0);
  ASSERT_EQ(lv_state_change(), 0);
  // A single height value for one terrain node, at 0,0.
  const int32_t height[] = {5};
  // The version has to be set before lv_terrain_set, which fills the node count that the next
  // listing reports.
  ASSERT_EQ(lv_int_set(LV_TERRAIN_VERSION_NEEDED, 2), 0);
  ASSERT_EQ(lv_terrain_set(0, 0, 1, 0, height), 0);  // citizen 2 takes care of Gamma

  lv_instance_set(admin);
  List();
  EXPECT_EQ(g_worlds["Gamma"].state, 1);
  // The visitor's instance stays in Gamma, so the listing counts one user and one terrain node.
  EXPECT_EQ(g_worlds["Gamma"].users, 1);
  EXPECT_EQ(g_worlds["Gamma"].terrainNodes, 1);

  EXPECT_EQ(lv_server_world_delete(id), 72);  // still running
  ASSERT_EQ(lv_server_world_stop(id), 0);
  ASSERT_EQ(lv_server_world_delete(id), 0);
  EXPECT_EQ(lv_server_world_delete(id), 27);  // no such world
  List();
  EXPECT_EQ(g_worlds.count("Gamma"), 0u);
}
