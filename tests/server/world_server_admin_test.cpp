// The world-server administration port: login, the world list, adding,
// changing, starting, stopping and deleting worlds, refusals, and added
// worlds across a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// This must match admin_password in kConfig below.
const char *kPassword = "s3cret-admin";

// admin_port = 0 still opens an administration port, on a port the server picks; Boot checks it is
// nonzero. The 1ms retry delay lets the login test refuse several passwords quickly. Beta's
// capacity shows up as max_users, and Bob keeps one user in Beta.
const char *kConfig = R"(
[server]
admin_port = 0
admin_password = s3cret-admin
# several wrong passwords in a row, answered without a wait
admin_retry_delay = 1ms

[citizen 5]
name = Keeper
password = keeperpw

[citizen 6]
name = Plain
password = plainpw

[world Beta]
capacity = 7

[visitor Bob]
world = Beta
citizen = 9
at 0s arrive
)";

// The login reply's reason and server build; -1 when no reply came.
int AdminLogin(TestClient &c, const std::string &password, int *build = nullptr) {
  lv::CLVPacket p(MSG_ADMIN_LOGIN);
  p.AddString(var::kAdminPassword, password);
  // The login test expects the reply's server build to be this same 132, even for a refused
  // password.
  p.AddInt(var::kBuildNumber, 132);
  p.AddInt(var::kLoginConstant3, 3);
  c.Send(p);
  auto r = c.Wait(MSG_ADMIN_LOGIN);
  // A missing reply reads as -1, which no expected reason equals.
  if (!r) return -1;
  if (build) *build = r->GetInt(var::kServerBuild);
  return r->GetInt(var::kReason);
}

// A reason of -1 is left when no MSG_ADMIN_WORLD_RESULT arrived within Wait's default time.
struct Result {
  int reason = -1;
  int32_t id = 0, instance = 0;
  std::string name;
};

Result Ask(TestClient &c, lv::CLVPacket &p) {
  c.Send(p);
  Result out;
  // Only the result type is waited for. Other packets, such as delete notices, stay in the inbox.
  if (auto r = c.Wait(MSG_ADMIN_WORLD_RESULT)) {
    out.reason = r->GetInt(var::kReason);
    out.id = r->GetInt(var::kServerId);
    out.instance = r->GetInt(var::kServerInstance);
    out.name = r->GetString(var::kServerName);
  }
  return out;
}

lv::CLVPacket WorldFields(uint16_t type, int32_t id, const std::string &name, bool enabled = true,
                          const std::string &password = "", const std::string &registry = "",
                          const std::string &caretakers = "") {
  lv::CLVPacket p(type);
  // An add carries no id, because the server assigns one; every other type names the world by id.
  if (type != MSG_ADMIN_WORLD_ADD) p.AddInt(var::kServerId, id);
  p.AddByte(var::kServerEnabled, enabled ? 1 : 0);
  p.AddString(var::kServerName, name);
  p.AddString(var::kServerPassword, password);
  p.AddString(var::kServerRegistry, registry);
  p.AddString(var::kServerCaretakers, caretakers);
  return p;
}

lv::CLVPacket ById(uint16_t type, int32_t id, int32_t instance = 0) {
  lv::CLVPacket p(type);
  p.AddInt(var::kServerId, id);
  // Only delete and add carry an instance. An add with an existing id adds an instance of that
  // world, and a delete with an instance removes just that instance.
  if (type == MSG_ADMIN_WORLD_DELETE || type == MSG_ADMIN_WORLD_ADD) p.AddInt(var::kServerInstance, instance);
  return p;
}

// A get names the world either by name or, when the name is empty, by id.
lv::CLVPacket ByName(const std::string &name, int32_t id) {
  lv::CLVPacket p(MSG_ADMIN_WORLD_GET);
  p.AddString(var::kServerName, name);
  p.AddInt(var::kServerId, id);
  return p;
}

// This carries no world id; it acts on the world chosen earlier by MSG_ADMIN_WORLD_SET.
lv::CLVPacket InstanceSet(int32_t instance) {
  lv::CLVPacket p(MSG_ADMIN_WORLD_INSTANCE_SET);
  p.AddInt(var::kServerInstance, instance);
  return p;
}

struct ListEntry {
  // The -1 defaults let a missing state, objects or enabled value show as a mismatch.
  int32_t id = 0, instance = 0, max_users = 0, state = -1, users = 0, objects = -1;
  int enabled = -1;
  std::string name, password, registry, caretakers;
};

// One list request: the entries after `after` and the end's "more" flag.
std::vector<ListEntry> List(TestClient &c, int32_t after = 0, int *more = nullptr) {
  lv::CLVPacket p(MSG_ADMIN_WORLD_LIST);
  p.AddInt(var::kServerId, after);
  c.Send(p);
  // The entries are sent before the end, so once the end has arrived they are all queued. A 0 ms
  // Wait then takes them in order without blocking.
  auto end = c.Wait(MSG_ADMIN_WORLD_LIST_END);
  std::vector<ListEntry> out;
  if (!end) return out;
  if (more) *more = end->GetInt(var::kServerMore);
  EXPECT_EQ(end->GetInt(var::kReason), 0);
  while (auto r = c.Wait(MSG_ADMIN_WORLD_LIST, 0)) {
    ListEntry e;
    e.id = r->GetInt(var::kServerId);
    e.instance = r->GetInt(var::kServerInstance);
    e.max_users = r->GetInt(var::kServerMaxUsers);
    e.state = r->GetInt(var::kServerState);
    e.users = r->GetInt(var::kServerUsers);
    e.objects = r->GetInt(var::kServerObjects);
    e.enabled = r->GetByte(var::kServerEnabled);
    e.name = r->GetString(var::kServerName);
    e.password = r->GetString(var::kServerPassword);
    e.registry = r->GetString(var::kServerRegistry);
    e.caretakers = r->GetString(var::kServerCaretakers);
    out.push_back(e);
  }
  return out;
}

// This matches the name exactly and returns nullopt when no entry has it.
std::optional<ListEntry> Entry(const std::vector<ListEntry> &list, const std::string &name) {
  for (const auto &e : list)
    if (e.name == name) return e;
  return std::nullopt;
}

class WorldServerAdminTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(); }
  void Boot(const std::string &config = kConfig) {
    // The old server is destroyed before the new one is made on the same data directory and
    // message log. Restart tests depend on that directory's contents.
    server_.reset();
    server_ = std::make_unique<TestServer>(config, dir_.path() + "/data", dir_.path() + "/messages.log");
    ASSERT_TRUE(server_->started()) << server_->error();
    ASSERT_NE(server_->admin_port(), 0);
  }
  // A logged-in administration connection.
  void Admin(TestClient &c) {
    // This asserts both the connection and a successful login, so callers can go straight to
    // requests.
    ASSERT_TRUE(c.ConnectSecured(server_->admin_port()));
    ASSERT_EQ(AdminLogin(c, kPassword), 0);
  }
  TempDir dir_;
  std::unique_ptr<TestServer> server_;
};

TEST_F(WorldServerAdminTest, StartLineEndsWithTheAdministrationPort) {
  const std::string line = server_->start_line();
  // The start line must end with the administration address.
  const std::string tail = ", admin on 127.0.0.1:" + std::to_string(server_->admin_port());
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

TEST_F(WorldServerAdminTest, LoginTakesOnlyTheConfiguredPassword) {
  struct Case {
    const char *password;
    int reason;
  } cases[] = {{"wrong", LV_RC_INVALID_PASSWORD},
               {"", LV_RC_INVALID_PASSWORD},
               {"s3cret-admi", LV_RC_INVALID_PASSWORD},   // a prefix
               {"s3cret-admin!", LV_RC_INVALID_PASSWORD},  // longer
               {"S3CRET-ADMIN", LV_RC_INVALID_PASSWORD},
               {kPassword, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.password);
    // Each password gets a fresh connection, because a refused login ends its connection.
    TestClient admin;
    ASSERT_TRUE(admin.ConnectSecured(server_->admin_port()));
    int build = 0;
    EXPECT_EQ(AdminLogin(admin, c.password, &build), c.reason);
    EXPECT_EQ(build, 132);
    if (c.reason != 0) {
      EXPECT_TRUE(admin.WaitClosed());
    } else {
      // Logged in: requests are answered.
      EXPECT_EQ(List(admin).size(), 1u);
      EXPECT_FALSE(admin.closed());
    }
  }
  // The password never reaches the message log.
  std::ifstream in(dir_.path() + "/messages.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("119=***"), std::string::npos);
  EXPECT_EQ(log.str().find("s3cret"), std::string::npos);
}

TEST_F(WorldServerAdminTest, RequestsBeforeLoginDropTheConnection) {
  // An add, a list, a stop and a delete all end the connection when sent before login.
  lv::CLVPacket requests[] = {ById(MSG_ADMIN_WORLD_LIST, 0), WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Sneaky"),
                              ById(MSG_ADMIN_WORLD_STOP, 1), ById(MSG_ADMIN_WORLD_DELETE, 1)};
  for (lv::CLVPacket &p : requests) {
    SCOPED_TRACE(p.type());
    TestClient c;
    ASSERT_TRUE(c.ConnectSecured(server_->admin_port()));
    c.Send(p);
    EXPECT_TRUE(c.WaitClosed());
  }
  // Nothing of it took effect.
  TestClient admin;
  Admin(admin);
  const auto list = List(admin);
  ASSERT_EQ(list.size(), 1u);
  // Beta is still the only world and still running; 1 is a running world's state, 0 a stopped
  // one's.
  EXPECT_EQ(list[0].state, 1);
}

TEST_F(WorldServerAdminTest, AddedWorldRunsTakesVisitorsStopsAndGoes) {
  TestClient admin, other;
  Admin(admin);
  Admin(other);

  auto add = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Gamma", true, "gpw", "reg.dat", "5, 12~20");
  const Result added = Ask(admin, add);
  ASSERT_EQ(added.reason, 0);
  // Beta, the configured world, has id 1, so the first added world gets 2.
  EXPECT_EQ(added.id, 2);  // after the configured Beta
  EXPECT_EQ(added.name, "Gamma");

  auto list = List(admin);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 1);
  EXPECT_EQ(list[0].name, "Beta");
  EXPECT_EQ(list[0].state, 1);
  EXPECT_EQ(list[0].max_users, 7);
  EXPECT_EQ(list[0].users, 1);  // the scripted visitor
  auto g = Entry(list, "Gamma");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->id, 2);
  // An added world starts stopped, even when enabled.
  EXPECT_EQ(g->state, 0);
  EXPECT_EQ(g->enabled, 1);
  EXPECT_EQ(g->password, "gpw");
  EXPECT_EQ(g->registry, "reg.dat");
  EXPECT_EQ(g->caretakers, "5, 12~20");

  // Stopped: the universe does not know it yet.
  Visitor early;
  // While it is stopped, the universe cannot find the world by name.
  EXPECT_EQ(early.Join(*server_, 5, "Early", "keeperpw", "Gamma"), LV_RC_NO_SUCH_WORLD);

  auto start = ById(MSG_ADMIN_WORLD_START, 2);
  ASSERT_EQ(Ask(admin, start).reason, 0);
  Visitor v;
  ASSERT_EQ(v.Join(*server_, 5, "Keeper", "keeperpw", "Gamma"), 0);
  list = List(admin);
  g = Entry(list, "Gamma");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->state, 1);
  EXPECT_EQ(g->users, 1);

  // Running: it may not be renamed or deleted.
  auto rename = WorldFields(MSG_ADMIN_WORLD_CHANGE, 2, "Delta");
  EXPECT_EQ(Ask(admin, rename).reason, LV_RC_WORLD_RUNNING);
  auto del = ById(MSG_ADMIN_WORLD_DELETE, 2);
  EXPECT_EQ(Ask(admin, del).reason, LV_RC_WORLD_RUNNING);

  auto stop = ById(MSG_ADMIN_WORLD_STOP, 2);
  ASSERT_EQ(Ask(admin, stop).reason, 0);
  // Stopping a world closes the connections inside it.
  EXPECT_TRUE(v.world.WaitClosed());
  uint16_t port = 0;
  std::string ticket;
  EXPECT_EQ(v.universe.Lookup("Gamma", &port, &ticket), LV_RC_NO_SUCH_WORLD);
  g = Entry(List(admin), "Gamma");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->state, 0);

  // Deleted: every administrator hears of it before the reply.
  admin.Send(del);
  auto end = ById(MSG_ADMIN_WORLD_LIST, 0);
  admin.Send(end);
  ASSERT_TRUE(admin.Wait(MSG_ADMIN_WORLD_LIST_END));
  std::vector<uint16_t> order;
  for (const auto &p : admin.inbox())
    if (p.type() == MSG_ADMIN_WORLD_DELETE || p.type() == MSG_ADMIN_WORLD_RESULT) order.push_back(p.type());
  EXPECT_EQ(order, (std::vector<uint16_t>{MSG_ADMIN_WORLD_DELETE, MSG_ADMIN_WORLD_RESULT}));
  auto result = admin.Wait(MSG_ADMIN_WORLD_RESULT);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetInt(var::kReason), 0);
  EXPECT_EQ(result->GetInt(var::kServerId), 2);
  // Both administrators get the notice. The first one's notice is still queued, because the Wait
  // above took only the result.
  for (TestClient *c : {&admin, &other}) {
    auto notice = c->Wait(MSG_ADMIN_WORLD_DELETE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->GetInt(var::kServerId), 2);
    EXPECT_EQ(notice->GetInt(var::kServerInstance), 0);
  }
  EXPECT_FALSE(Entry(List(admin), "Gamma"));
  EXPECT_EQ(v.universe.Lookup("Gamma", &port, &ticket), LV_RC_NO_SUCH_WORLD);
}

TEST_F(WorldServerAdminTest, ConfiguredWorldStopsAndStartsAgain) {
  TestClient admin;
  Admin(admin);
  Visitor v;
  ASSERT_EQ(v.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  auto stop = ById(MSG_ADMIN_WORLD_STOP, 1);
  ASSERT_EQ(Ask(admin, stop).reason, 0);
  EXPECT_TRUE(v.world.WaitClosed());
  uint16_t port = 0;
  std::string ticket;
  EXPECT_EQ(v.universe.Lookup("Beta", &port, &ticket), LV_RC_NO_SUCH_WORLD);
  auto start = ById(MSG_ADMIN_WORLD_START, 1);
  ASSERT_EQ(Ask(admin, start).reason, 0);
  Visitor again;
  EXPECT_EQ(again.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  const auto list = List(admin);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].state, 1);
  // Bob and the new visitor; v's connection was closed by the stop.
  EXPECT_EQ(list[0].users, 2);  // the scripted visitor stayed with the world
}

TEST_F(WorldServerAdminTest, RefusalsCarryTheirReasons) {
  TestClient admin;
  Admin(admin);
  // Before any world is selected.
  auto early = InstanceSet(3);
  EXPECT_EQ(Ask(admin, early).reason, LV_RC_WORLD_NOT_SET);

  auto run = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Run");
  auto off = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Off", false);
  auto idle = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Idle");
  // Added worlds are numbered in order after Beta: 2, 3 and 4.
  ASSERT_EQ(Ask(admin, run).reason, 0);   // id 2
  ASSERT_EQ(Ask(admin, off).reason, 0);   // id 3
  ASSERT_EQ(Ask(admin, idle).reason, 0);  // id 4
  auto start_run = ById(MSG_ADMIN_WORLD_START, 2);
  ASSERT_EQ(Ask(admin, start_run).reason, 0);

  struct Case {
    const char *what;
    lv::CLVPacket request;
    int reason;
  } cases[] = {
      {"add without a name", WorldFields(MSG_ADMIN_WORLD_ADD, 0, ""), LV_RC_WORLD_NAME_IS_REQUIRED},
      {"add a configured name", WorldFields(MSG_ADMIN_WORLD_ADD, 0, "bETA"), LV_RC_WORLD_ALREADY_EXISTS},
      {"add an added name", WorldFields(MSG_ADMIN_WORLD_ADD, 0, "IDLE"), LV_RC_WORLD_ALREADY_EXISTS},
      {"add a name too long", WorldFields(MSG_ADMIN_WORLD_ADD, 0, std::string(256, 'x')), LV_RC_STRING_TOO_LONG},
      {"add an instance of nothing", ById(MSG_ADMIN_WORLD_ADD, 99, 5), LV_RC_NO_SUCH_WORLD},
      {"change nothing", WorldFields(MSG_ADMIN_WORLD_CHANGE, 99, "X"), LV_RC_NO_SUCH_WORLD},
      {"change a configured world", WorldFields(MSG_ADMIN_WORLD_CHANGE, 1, "Beta"), LV_RC_UNAUTHORIZED},
      {"change to a taken name", WorldFields(MSG_ADMIN_WORLD_CHANGE, 4, "off"), LV_RC_WORLD_ALREADY_EXISTS},
      {"change to no name", WorldFields(MSG_ADMIN_WORLD_CHANGE, 4, ""), LV_RC_WORLD_NAME_IS_REQUIRED},
      {"rename a running world", WorldFields(MSG_ADMIN_WORLD_CHANGE, 2, "Walk"), LV_RC_WORLD_RUNNING},
      {"delete nothing", ById(MSG_ADMIN_WORLD_DELETE, 99), LV_RC_NO_SUCH_WORLD},
      {"delete a configured world", ById(MSG_ADMIN_WORLD_DELETE, 1), LV_RC_UNAUTHORIZED},
      {"delete a running world", ById(MSG_ADMIN_WORLD_DELETE, 2), LV_RC_WORLD_RUNNING},
      {"delete an unknown instance", ById(MSG_ADMIN_WORLD_DELETE, 4, 8), LV_RC_NO_SUCH_WORLD},
      {"start nothing", ById(MSG_ADMIN_WORLD_START, 99), LV_RC_NO_SUCH_WORLD},
      {"start a running world", ById(MSG_ADMIN_WORLD_START, 2), LV_RC_WORLD_ALREADY_STARTED},
      {"start a configured running world", ById(MSG_ADMIN_WORLD_START, 1), LV_RC_WORLD_ALREADY_STARTED},
      {"start a disabled world", ById(MSG_ADMIN_WORLD_START, 3), LV_RC_WORLD_DISABLED},
      {"stop nothing", ById(MSG_ADMIN_WORLD_STOP, 99), LV_RC_NO_SUCH_WORLD},
      {"stop a stopped world", ById(MSG_ADMIN_WORLD_STOP, 4), LV_RC_WORLD_NOT_STARTED},
      {"select nothing", ById(MSG_ADMIN_WORLD_SET, 99), LV_RC_NO_SUCH_WORLD},
      {"get an unknown name", ByName("Nowhere", 1), LV_RC_NO_SUCH_WORLD},
      {"get an unknown id", ByName("", 99), LV_RC_NO_SUCH_WORLD},
  };
  // Every case must be refused, so the world state the cases rely on stays the same throughout the
  // loop.
  for (Case &c : cases) EXPECT_EQ(Ask(admin, c.request).reason, c.reason) << c.what;

  // None of the refusals changed anything.
  const auto list = List(admin);
  // The list comes in id order: Beta, then the three added worlds.
  ASSERT_EQ(list.size(), 4u);
  const char *names[] = {"Beta", "Run", "Off", "Idle"};
  const int states[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].id, i + 1);
    EXPECT_EQ(list[i].name, names[i]);
    EXPECT_EQ(list[i].state, states[i]) << names[i];
  }
}

TEST_F(WorldServerAdminTest, ChangeSelectAndInstances) {
  TestClient admin;
  Admin(admin);
  auto add = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Gamma");
  ASSERT_EQ(Ask(admin, add).reason, 0);
  // A stopped world can be renamed and have all its fields changed, including being disabled.
  auto change = WorldFields(MSG_ADMIN_WORLD_CHANGE, 2, "Delta", false, "pw2", "r2", "6");
  const Result changed = Ask(admin, change);
  EXPECT_EQ(changed.reason, 0);
  EXPECT_EQ(changed.name, "Delta");
  auto d = Entry(List(admin), "Delta");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->enabled, 0);
  EXPECT_EQ(d->password, "pw2");
  EXPECT_EQ(d->registry, "r2");
  EXPECT_EQ(d->caretakers, "6");

  auto add_instance = ById(MSG_ADMIN_WORLD_ADD, 2, 7);
  const Result inst = Ask(admin, add_instance);
  EXPECT_EQ(inst.reason, 0);
  // The new instance number comes back in the result.
  EXPECT_EQ(inst.instance, 7);
  auto select = ById(MSG_ADMIN_WORLD_SET, 2);
  const Result selected = Ask(admin, select);
  EXPECT_EQ(selected.reason, 0);
  EXPECT_EQ(selected.name, "Delta");
  auto set = InstanceSet(7);
  const Result current = Ask(admin, set);
  EXPECT_EQ(current.reason, 0);
  EXPECT_EQ(current.id, 2);
  EXPECT_EQ(current.instance, 7);

  struct Lookup {
    lv::CLVPacket request;
    int32_t instance;
  } lookups[] = {{ByName("delta", 0), 7}, {ByName("", 2), 7}};
  for (Lookup &l : lookups) {
    const Result r = Ask(admin, l.request);
    EXPECT_EQ(r.reason, 0);
    EXPECT_EQ(r.name, "Delta");
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.instance, l.instance);
  }
  auto drop_instance = ById(MSG_ADMIN_WORLD_DELETE, 2, 7);
  EXPECT_EQ(Ask(admin, drop_instance).reason, 0);
  // The instance is gone, so the second delete finds nothing.
  EXPECT_EQ(Ask(admin, drop_instance).reason, LV_RC_NO_SUCH_WORLD);
  auto get = ByName("", 2);
  EXPECT_EQ(Ask(admin, get).instance, 0);  // the current instance went with it

  // Deleting the selected world leaves nothing selected.
  auto del = ById(MSG_ADMIN_WORLD_DELETE, 2);
  ASSERT_EQ(Ask(admin, del).reason, 0);
  // The earlier instance request is sent again, now with no world selected.
  EXPECT_EQ(Ask(admin, set).reason, LV_RC_WORLD_NOT_SET);
}

// A stopped world's objects follow it when renamed and go when it is deleted.
TEST_F(WorldServerAdminTest, StoredObjectsFollowTheWorld) {
  TestClient admin;
  Admin(admin);
  auto add = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Gamma");
  ASSERT_EQ(Ask(admin, add).reason, 0);
  auto start = ById(MSG_ADMIN_WORLD_START, 2);
  auto stop = ById(MSG_ADMIN_WORLD_STOP, 2);
  ASSERT_EQ(Ask(admin, start).reason, 0);
  {
    // The visitor goes out of scope at the block's end, before the world is counted and stopped.
    Visitor v;
    ASSERT_EQ(v.Join(*server_, 5, "Keeper", "keeperpw", "Gamma"), 0);
    lv::CLVPacket build(MSG_OBJECT_ADD);
    build.AddInt(var::kObjectNumber, 1);
    build.AddInt(var::kObjectX, 500);
    build.AddInt(var::kObjectZ, 500);
    build.AddInt(var::kObjectType, 0);
    build.AddString(var::kObjectModel, "sign1.rwx");
    build.AddString(var::kObjectDescription, "here");
    build.AddString(var::kObjectAction, "");
    v.world.Send(build);
    auto built = v.world.Wait(MSG_OBJECT_RESULT);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->GetInt(var::kReason), 0);
  }
  auto g = Entry(List(admin), "Gamma");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->objects, 1);
  ASSERT_EQ(Ask(admin, stop).reason, 0);

  auto rename = WorldFields(MSG_ADMIN_WORLD_CHANGE, 2, "Delta");
  // Renaming is allowed only because the world was stopped first.
  ASSERT_EQ(Ask(admin, rename).reason, 0);
  ASSERT_EQ(Ask(admin, start).reason, 0);
  auto d = Entry(List(admin), "Delta");
  ASSERT_TRUE(d);
  // The object stored under Gamma is still there under Delta.
  EXPECT_EQ(d->objects, 1);

  ASSERT_EQ(Ask(admin, stop).reason, 0);
  auto del = ById(MSG_ADMIN_WORLD_DELETE, 2);
  ASSERT_EQ(Ask(admin, del).reason, 0);
  auto again = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Delta");
  const Result readded = Ask(admin, again);
  ASSERT_EQ(readded.reason, 0);
  // The re-added world is started by the id the server reported, not by an assumed one.
  auto start_again = ById(MSG_ADMIN_WORLD_START, readded.id);
  ASSERT_EQ(Ask(admin, start_again).reason, 0);
  d = Entry(List(admin), "Delta");
  ASSERT_TRUE(d);
  // A world re-added under a deleted world's name starts with no objects.
  EXPECT_EQ(d->objects, 0);
}

TEST_F(WorldServerAdminTest, ListComesInBatchesOfFifty) {
  TestClient admin;
  Admin(admin);
  // 60 added worlds plus Beta make 61.
  for (int i = 0; i < 60; ++i) {
    auto add = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "W" + std::to_string(i));
    ASSERT_EQ(Ask(admin, add).reason, 0) << i;
  }
  int more = -1;
  // After id 0, the first batch is ids 1 to 50, with more set to 1.
  const auto first = List(admin, 0, &more);
  ASSERT_EQ(first.size(), 50u);
  EXPECT_EQ(more, 1);
  EXPECT_EQ(first.front().id, 1);
  EXPECT_EQ(first.back().id, 50);
  // Listing after id 50 gives the remaining 51 to 61, which is 11 entries, with more set to 0.
  const auto rest = List(admin, first.back().id, &more);
  ASSERT_EQ(rest.size(), 11u);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(rest.front().id, 51);
  EXPECT_EQ(rest.back().id, 61);
}

TEST_F(WorldServerAdminTest, AddedWorldsSurviveARestart) {
  {
    TestClient admin;
    Admin(admin);
    auto keep = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Keep", true, "kpw", "kreg", "5");
    auto cold = WorldFields(MSG_ADMIN_WORLD_ADD, 0, "Cold", true);
    ASSERT_EQ(Ask(admin, keep).reason, 0);  // id 2
    ASSERT_EQ(Ask(admin, cold).reason, 0);  // id 3
    auto instance = ById(MSG_ADMIN_WORLD_ADD, 2, 4);
    ASSERT_EQ(Ask(admin, instance).reason, 0);
    auto start = ById(MSG_ADMIN_WORLD_START, 2);
    ASSERT_EQ(Ask(admin, start).reason, 0);
    // A configured world stopped over the port starts again with the server.
    auto stop = ById(MSG_ADMIN_WORLD_STOP, 1);
    // Beta is stopped here so that after the restart it can be seen running again.
    ASSERT_EQ(Ask(admin, stop).reason, 0);
  }
  // Same data directory and same configuration: only the stored additions can bring Keep and Cold
  // back.
  Boot();
  // Keep was running before the restart, so it starts with the server and appears in the start
  // line.
  EXPECT_NE(server_->start_line().find("Keep 127.0.0.1:"), std::string::npos) << server_->start_line();
  TestClient admin;
  Admin(admin);
  auto list = List(admin);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].state, 1);  // Beta
  auto k = Entry(list, "Keep");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->id, 2);
  EXPECT_EQ(k->state, 1);
  EXPECT_EQ(k->password, "kpw");
  EXPECT_EQ(k->registry, "kreg");
  EXPECT_EQ(k->caretakers, "5");
  auto c = Entry(list, "Cold");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, 3);
  EXPECT_EQ(c->state, 0);
  auto instance = ById(MSG_ADMIN_WORLD_DELETE, 2, 4);
  // The instance can be deleted after the restart, so it must have been stored.
  EXPECT_EQ(Ask(admin, instance).reason, 0);  // the instance was kept too
  Visitor v;
  EXPECT_EQ(v.Join(*server_, 5, "Keeper", "keeperpw", "Keep"), 0);

  // A configuration that grew into the stored ids moves the added worlds on.
  v.world.Close();
  v.universe.Close();
  admin.Close();
  // Two more configured worlds are added. The test expects the stored worlds to move to ids above
  // 3 while keeping their settings and running state.
  Boot(std::string(kConfig) + "\n[world Second]\n[world Third]\n");
  TestClient later;
  Admin(later);
  list = List(later);
  ASSERT_EQ(list.size(), 5u);
  // Ids stay strictly increasing after the move.
  for (size_t i = 0; i + 1 < list.size(); ++i) EXPECT_LT(list[i].id, list[i + 1].id);
  k = Entry(list, "Keep");
  c = Entry(list, "Cold");
  ASSERT_TRUE(k && c);  // both listed
  EXPECT_GT(k->id, 3);
  EXPECT_GT(c->id, 3);
  EXPECT_EQ(k->state, 1);
  EXPECT_EQ(k->password, "kpw");
}

TEST(WorldServerAdminConfigTest, AdministrationPortNeedsAPassword) {
  struct Case {
    const char *text;
    const char *error;  // null: accepted
    int port;
  } cases[] = {
      {"[server]\nadmin_port = 0", "line 2: admin_port needs a non-empty admin_password", 0},
      {"[server]\nport = 1\nadmin_port = 7000\nadmin_password =", "line 3: admin_port needs a non-empty admin_password", 0},
      {"[server]\nadmin_port = 70000\nadmin_password = x", "line 2: bad admin_port", 0},
      {"[server]\nadmin_port = 7000\nadmin_password = pw", nullptr, 7000},
      {"[server]\nadmin_password = pw", nullptr, -1},  // no port, no administration
      {"[server]\nport = 1", nullptr, -1},
  };
  for (const Case &c : cases) {
    Config cfg;
    std::string error;
    const bool ok = ParseConfig(c.text, &cfg, &error);
    if (c.error) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(error, c.error) << c.text;
    } else {
      ASSERT_TRUE(ok) << c.text << ": " << error;
      EXPECT_EQ(cfg.admin_port, c.port) << c.text;
    }
  }
}

TEST(WorldServerAdminConfigTest, NoAdministrationPortUnlessConfigured) {
  TempDir dir;
  TestServer server("[world Beta]\n", dir.path() + "/data");
  ASSERT_TRUE(server.started()) << server.error();
  // Without an administration port in the configuration, the server reports port 0 and its start
  // line has no "admin on" part.
  EXPECT_EQ(server.admin_port(), 0);
  EXPECT_EQ(server.start_line().find("admin on"), std::string::npos);
}

}  // namespace
}  // namespace lvs::test
