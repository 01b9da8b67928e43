// Initialisation, instances, the current instance and the frame utilities.
#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_session.h"

using namespace lvtest;

TEST(FrameInit, BuildBounds) {
  const struct {
    int build;
    int rc;
  } cases[] = {{64, 454}, {133, 454}, {-1, 454}, {65, 0}, {132, 0}, {100, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(lv_init(c.build), c.rc) << c.build;
    lv_term();
  }
}

TEST(FrameInit, RefusedBuildChangesNothing) {
  ASSERT_EQ(lv_init(100), 0);
  lv::SetSessionFactory([](lv::CLVSDK &i) { return std::make_unique<FakeSession>(i); });
  lv_handle h = nullptr;
  ASSERT_EQ(lv_create_resolved(0, 0, &h), 0);
  // A refused re-init keeps the running library as it was. A successful one releases every
  // instance instead.
  EXPECT_EQ(lv_init(133), LV_RC_VERSION_MISMATCH);
  EXPECT_EQ(lv_instance(), h);  // still initialised, instance untouched
  lv_term();
  lv::SetSessionFactory({});
}

// Every locking export refuses before lv_init; the lock-free ones work.
TEST(FrameInit, BeforeInit) {
  // Called first so the library is uninitialised even if an earlier test left it running.
  lv_term();
  lv_handle h = nullptr;
  const struct {
    const char *name;
    int rc;
  } cases[] = {
      {"lv_create", lv_create("localhost", 0, &h)},
      {"lv_create_resolved", lv_create_resolved(0, 0, &h)},
      {"lv_destroy", lv_destroy()},
      {"lv_instance_set", lv_instance_set(nullptr)},
      {"lv_user_data_set", lv_user_data_set(nullptr)},
      {"lv_int_set", lv_int_set(LV_LOGIN_OWNER, 1)},
      {"lv_string_set", lv_string_set(LV_LOGIN_NAME, "x")},
      {"lv_data_set", lv_data_set(LV_OBJECT_DATA, "x", 1)},
      {"lv_float_set", lv_float_set(LV_WORLD_GRAVITY, 1)},
      {"lv_event_set", lv_event_set(0, nullptr)},
      {"lv_callback_set", lv_callback_set(0, nullptr)},
      {"lv_instance_event_set", lv_instance_event_set(0, nullptr)},
      {"lv_instance_callback_set", lv_instance_callback_set(0, nullptr)},
      {"lv_wait", lv_wait(0)},
      {"lv_instance_wait", lv_instance_wait(nullptr)},
      {"lv_bool", lv_bool(0)},
      {"lv_attrib_type", -lv_attrib_type(0)},
      {"lv_attrib_find_by_name", -lv_attrib_find_by_name("LV_LOGIN_NAME")},
  };
  for (const auto &c : cases) EXPECT_EQ(c.rc, LV_RC_NOT_INITIALIZED) << c.name;
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_EQ(lv_user_data(), nullptr);
  EXPECT_EQ(lv_session(), 0);
  EXPECT_EQ(lv_int(LV_LOGIN_OWNER), 0);
  EXPECT_STREQ(lv_attrib_name(0), "");
  EXPECT_EQ(lv_event(0), nullptr);

  // The reported build is 132, the top of the range lv_init accepts.
  EXPECT_EQ(lv_sdk_build(), 132);
  uint64_t t = lv_tick();
  EXPECT_GE(lv_tick(), t);
  (void)lv_random();
  // The lock-free utilities work without lv_init. The AFK and tunnel setters return
  // LV_RC_NOT_AVAILABLE regardless.
  EXPECT_EQ(lv_ntohl(0x11223344u), 0x44332211u);
  EXPECT_EQ(lv_afk_set(1), LV_RC_NOT_AVAILABLE);
  EXPECT_EQ(lv_tunnel_set("localhost", 1), LV_RC_NOT_AVAILABLE);
}

TEST_F(FrameTest, TickRestartsAtInit) {
  // The tick counter starts again from zero at each lv_init, so it is small right after SetUp.
  EXPECT_LT(lv_tick(), 5000u);
}

TEST_F(FrameTest, CreateUsesDefaultHostAndPort) {
  const struct {
    const char *host;
    int port;
    int expectedPort;
  } cases[] = {{"", 0, 6670}, {nullptr, 70000, 6670}, {"127.0.0.1", 65535, 65535}, {"localhost", 1, 1}};
  for (const auto &c : cases) {
    World().connects.clear();
    lv_handle h = nullptr;
    ASSERT_EQ(lv_create(c.host, c.port, &h), 0);
    ASSERT_EQ(World().connects.size(), 1u);
    EXPECT_EQ(World().connects[0].port, c.expectedPort);
    EXPECT_EQ(World().connects[0].address, htonl(INADDR_LOOPBACK));
    EXPECT_FALSE(World().connects[0].async);
  }
}

TEST_F(FrameTest, CurrentInstanceFollowsCreateAndDestroy) {
  lv_handle a = Create(), b = Create();
  // A new instance becomes current. Destroying the current one makes the previous live instance
  // current, and destroying with none current fails.
  EXPECT_EQ(lv_instance(), b);
  EXPECT_EQ(lv_destroy(), 0);
  EXPECT_EQ(lv_instance(), a);
  EXPECT_EQ(lv_destroy(), 0);
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_EQ(lv_destroy(), LV_RC_NO_INSTANCE);

  // A destroyed instance stays settable until it is released.
  EXPECT_EQ(lv_instance_set(a), 0);
  EXPECT_EQ(lv_instance(), a);
  // The next pass releases both destroyed instances. Once a is released it can no longer be set.
  EXPECT_EQ(lv_wait(0), 0);  // the pass releases both
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_EQ(lv_instance_set(a), LV_RC_NO_INSTANCE);
}

TEST_F(FrameTest, DestroyPicksNewestLiveInstance) {
  lv_handle a = Create(), b = Create(), c = Create();
  ASSERT_EQ(lv_instance_set(b), 0);
  // The replacement is the newest live instance, c rather than a, whichever one was destroyed.
  ASSERT_EQ(lv_destroy(), 0);
  EXPECT_EQ(lv_instance(), c);
  ASSERT_EQ(lv_destroy(), 0);
  EXPECT_EQ(lv_instance(), a);
}

TEST_F(FrameTest, NullInstanceLeavesNoneCurrent) {
  Create();
  EXPECT_EQ(lv_instance_set(nullptr), 0);
  EXPECT_EQ(lv_instance(), nullptr);
  // Per-instance calls report LV_RC_NO_INSTANCE with no current instance. The instance handler
  // setters report LV_RC_INVALID_INSTANCE instead.
  EXPECT_EQ(lv_int_set(LV_LOGIN_OWNER, 1), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_user_data_set(nullptr), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_bool(LV_LOGIN_OWNER), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_instance_event_set(0, nullptr), LV_RC_INVALID_INSTANCE);
  EXPECT_EQ(lv_instance_callback_set(0, nullptr), LV_RC_INVALID_INSTANCE);
  int bogus = 0;
  // A pointer that is not a known instance handle is refused.
  EXPECT_EQ(lv_instance_set(reinterpret_cast<lv_handle>(&bogus)), LV_RC_NO_INSTANCE);
}

TEST_F(FrameTest, UserDataIsPerInstance) {
  int x = 0, y = 0;
  lv_handle a = Create();
  ASSERT_EQ(lv_user_data_set(&x), 0);
  Create();
  // A new instance starts with null user data and does not inherit a's.
  EXPECT_EQ(lv_user_data(), nullptr);
  ASSERT_EQ(lv_user_data_set(&y), 0);
  lv_instance_set(a);
  EXPECT_EQ(lv_user_data(), &x);
}

static int g_createRc = -1;
static void OnCreate(int rc) { g_createRc = rc; }

TEST_F(FrameTest, FailedCreateRestoresPreviousInstance) {
  lv_handle a = Create();
  World().connectResult = LV_RC_UNABLE_TO_CONNECT;
  // A sentinel handle shows that a failed create leaves the out-parameter unwritten.
  lv_handle h = reinterpret_cast<lv_handle>(0x1);
  EXPECT_EQ(lv_create_resolved(0, 0, &h), LV_RC_UNABLE_TO_CONNECT);
  EXPECT_EQ(h, reinterpret_cast<lv_handle>(0x1));  // not written
  EXPECT_EQ(lv_instance(), a);
  lv::LibraryState &s = lv::State();
  // The failed instance stays in the list marked destroyed, with LV_RC_CONNECTION_LOST as its
  // reason, and a stays current.
  ASSERT_EQ(s.instances.size(), 2u);
  EXPECT_TRUE(s.instances[1]->destroyed);
  EXPECT_EQ(s.instances[1]->universeReason, LV_RC_CONNECTION_LOST);

  // With the create callback set the attempt is asynchronous and an
  // immediate failure reaches the callback too.
  g_createRc = -1;
  ASSERT_EQ(lv_callback_set(LV_CALLBACK_CREATE, OnCreate), 0);
  // Setting the create callback turns the connect asynchronous. The immediate failure is both
  // returned and passed to the callback.
  EXPECT_EQ(lv_create_resolved(0, 0, &h), LV_RC_UNABLE_TO_CONNECT);
  EXPECT_EQ(g_createRc, LV_RC_UNABLE_TO_CONNECT);
  EXPECT_TRUE(World().connects.back().async);
  EXPECT_EQ(lv_instance(), a);
}

TEST_F(FrameTest, CreateOutsideWaitReleasesDestroyed) {
  Create();
  lv_destroy();
  ASSERT_EQ(lv::State().instances.size(), 1u);
  // A create outside a wait first releases the destroyed instance, so the list still holds one.
  Create();
  EXPECT_EQ(lv::State().instances.size(), 1u);
}

TEST_F(FrameTest, ReinitReleasesInstancesAndClearsTables) {
  Create();
  lv_event_set(LV_EVENT_CHAT, [] {});
  // Re-initialising while initialised releases every instance and clears the handler tables.
  ASSERT_EQ(lv_init(LV_BUILD), 0);
  EXPECT_TRUE(lv::State().instances.empty());
  EXPECT_EQ(lv_instance(), nullptr);
  EXPECT_EQ(lv_event(LV_EVENT_CHAT), nullptr);
}

TEST_F(FrameTest, ZipRoundTripAndErrors) {
  std::string text(10000, 'a');
  unsigned char packed[1000], unpacked[20000];
  unsigned long packedLength = sizeof packed, unpackedLength = sizeof unpacked;
  // Compression needs a current instance. Before Create it returns LV_RC_NO_INSTANCE.
  EXPECT_EQ(lv_zip(packed, &packedLength, text.data(), text.size()), LV_RC_NO_INSTANCE);
  Create();
  const struct {
    void *dest;
    unsigned long *length;
    const void *source;
    unsigned long sourceLength;
  } bad[] = {{nullptr, &packedLength, text.data(), 1},
             {packed, nullptr, text.data(), 1},
             {packed, &packedLength, nullptr, 1},
             {packed, &packedLength, text.data(), 0}};
  for (const auto &b : bad) {
    EXPECT_EQ(lv_zip(b.dest, b.length, b.source, b.sourceLength), 5505);
    EXPECT_EQ(lv_unzip(b.dest, b.length, b.source, b.sourceLength), 5505);
  }
  ASSERT_EQ(lv_zip(packed, &packedLength, text.data(), text.size()), 0);
  // 10000 repeated characters compress to under 200 bytes, and the round trip gives back every
  // byte and the original length.
  EXPECT_LT(packedLength, 200u);
  ASSERT_EQ(lv_unzip(unpacked, &unpackedLength, packed, packedLength), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(unpacked), unpackedLength), text);

  unsigned long tiny = 10;
  // A 10-byte output buffer is too small, and undecodable input fails. Both report the zlib code
  // shifted by 5000.
  EXPECT_EQ(lv_unzip(unpacked, &tiny, packed, packedLength), 4995);  // Z_BUF_ERROR + 5000
  unsigned long garbageLength = sizeof unpacked;
  EXPECT_EQ(lv_unzip(unpacked, &garbageLength, "garbage!", 8), 4997);  // Z_DATA_ERROR + 5000
}

TEST_F(FrameTest, LockFreeSettersKeepTheirValues) {
  // These setters need no instance and return the value just stored.
  EXPECT_EQ(lv_connection_set(77), 0);
  EXPECT_EQ(lv_connection(), 77);
  EXPECT_EQ(lv_string_set_MBCS_codepage(1252), 1252);
  EXPECT_EQ(lv_connection_state(), 0);
  EXPECT_EQ(lv_contact_add(1), 0);
}

TEST_F(FrameTest, SessionIsZeroUntilLoggedIn) {
  Create();
  // The session number is hidden until loggedIn is set. Until then the getter returns 0.
  lv::State().current->session = 42;
  EXPECT_EQ(lv_session(), 0);
  lv::State().current->loggedIn = true;
  EXPECT_EQ(lv_session(), 42);
}
