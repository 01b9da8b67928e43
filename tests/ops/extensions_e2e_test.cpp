// HUD elements, movers, laser beams, world custom avatars, bot menus and the
// traffic counters end to end.
#include <string>

#include "ops_fixture.h"

using namespace lvops;
using lvtest::PumpUntil;

namespace {

// Callbacks fill these globals, and -1 means no HUD result has arrived yet. Because they outlive
// each test, SetUp resets them.
int g_hudResult = -1;
std::string g_hudText;
int g_entityX = 0;
void OnHudResult(int reason) { g_hudResult = reason; }
// The handler reads the element text from the attributes at the moment the event fires; a
// non-empty string shows the event has arrived.
void OnHudCreate() { g_hudText = lv_string(LV_HUD_ELEMENT_TEXT); }
void OnEntityChange() { g_entityX = lv_int(LV_ENTITY_X); }

// The search resumes one past each match, so overlapping matches count: "aaa" holds "aa" twice.
int CountOf(const std::string &haystack, const std::string &needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class Extensions : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    g_hudResult = -1;
    g_hudText.clear();
    g_entityX = 0;
  }
};

}  // namespace

TEST_F(Extensions, HudElementReachesItsTargetAndReportsThroughTheCallback) {
  lv_event_set(LV_EVENT_HUD_CREATE, OnHudCreate);
  // Enter makes its new instance current, so lv_session has to be read before Maker enters; after
  // that, the HUD calls come from Maker.
  Enter(3, "Viewer");
  const int viewer = lv_session();
  lv_handle maker = Enter(2, "Maker");

  // With a result callback set on the current instance, lv_hud_create returns 0 at once. PumpUntil
  // then waits for both the callback and the create event.
  ASSERT_EQ(lv_instance_callback_set(LV_CALLBACK_HUD_RESULT, OnHudResult), 0);
  lv_int_set(LV_HUD_ELEMENT_TYPE, 0);
  lv_int_set(LV_HUD_ELEMENT_ID, 7);
  lv_int_set(LV_HUD_ELEMENT_SESSION, viewer);
  lv_string_set(LV_HUD_ELEMENT_TEXT, "Welcome aboard");
  lv_float_set(LV_HUD_ELEMENT_OPACITY, 0.5f);
  ASSERT_EQ(lv_hud_create(), 0);  // the result arrives through the callback
  ASSERT_TRUE(PumpUntil([] { return g_hudResult != -1 && !g_hudText.empty(); }));
  EXPECT_EQ(g_hudResult, 0);
  EXPECT_EQ(g_hudText, "Welcome aboard");

  // Without the callback the call waits for the result itself.
  lv_instance_set(maker);
  ASSERT_EQ(lv_instance_callback_set(LV_CALLBACK_HUD_RESULT, nullptr), 0);
  // No session carries this number, so the synchronous call reports the refusal straight away.
  lv_int_set(LV_HUD_ELEMENT_SESSION, 987654);
  EXPECT_EQ(lv_hud_create(), 67);  // no such session
  EXPECT_EQ(lv_hud_clear(viewer), 0);
}

// Passenger is citizen 5, who is not among Beta's caretakers in the shared configuration.
TEST_F(Extensions, MoversAndLaserBeamsNeedTheCaretakerCapability) {
  lv_event_set(LV_EVENT_ENTITY_CHANGE, OnEntityChange);
  Enter(5, "Passenger");
  // The message count is taken before the calls, so an unchanged count afterwards shows that no
  // refused call reached the server.
  const int before = CountOf(server_->Log(), "MSG_MOVER");
  EXPECT_EQ(lv_mover_set_position(4, 100, 0, 0, 0, 0, 0), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_mover_set_state(4, 1, 0), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_mover_rider_add(4, 1, 0, 0, 0, 0, 0), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_mover_links(4), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_laser_beam(), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(CountOf(server_->Log(), "MSG_MOVER"), before);  // nothing was sent

  Enter(2, "Driver");  // caretaker of Beta
  // The entity-change event reports the new X back, which proves the position reached the world.
  ASSERT_EQ(lv_mover_set_position(4, 1234, 0, 0, 0, 0, 0), 0);
  ASSERT_TRUE(PumpUntil([] { return g_entityX == 1234; }));
}

// The log shows the three numbers as six bytes, two per number with the low byte first (01 00, 02
// 00, 03 00). The spaces around the commas in the question are tolerated.
TEST_F(Extensions, BotMenuNumbersTravelAsSixteenBitValues) {
  Enter(3, "Asked");
  const int asked = lv_session();
  Enter(2, "Asker");
  lv_int_set(LV_BOTMENU_TO_SESSION, asked);
  lv_string_set(LV_BOTMENU_QUESTION, "1, 2 ,3");
  lv_string_set(LV_BOTMENU_ANSWER, "");
  ASSERT_EQ(lv_botmenu_send(), 0);
  // The log is read right after the send, and both fields must already appear in it.
  const std::string log = server_->Log();
  EXPECT_NE(log.find("16=x6:010002000300"), std::string::npos);
  EXPECT_NE(log.find(" 17=-"), std::string::npos);  // an empty list travels as an empty variable

  lv_int_set(LV_BOTMENU_TO_SESSION, 987654);
  EXPECT_EQ(lv_botmenu_send(), 67);
}

TEST_F(Extensions, WorldCustomAvatarsAreChangedReadAndDeleted) {
  Enter(3, "Dresser");
  const int session = lv_session();
  const unsigned char definition[] = {1, 2, 3, 4};
  lv_int_set(LV_CAV_CITIZEN, 3);
  lv_int_set(LV_CAV_SESSION, session);
  lv_data_set(LV_CAV_DEFINITION, definition, sizeof definition);
  ASSERT_EQ(lv_world_cav_change(), 0);

  // The definition is cleared first, so the length of 4 after the request must come from the
  // server's copy.
  lv_data_set(LV_CAV_DEFINITION, nullptr, 0);
  ASSERT_EQ(lv_world_cav_request(3, session), 0);
  int length = 0;
  const auto *bytes = static_cast<const unsigned char *>(lv_data(LV_CAV_DEFINITION, &length));
  ASSERT_EQ(length, 4);
  EXPECT_EQ(bytes[3], 4);

  lv_int_set(LV_CAV_CITIZEN, 2);  // somebody else's
  EXPECT_EQ(lv_world_cav_change(), LV_RC_UNAUTHORIZED);
  lv_int_set(LV_CAV_CITIZEN, 3);
  ASSERT_EQ(lv_world_cav_delete(), 0);
  // After the delete, requesting the same citizen and session fails.
  EXPECT_EQ(lv_world_cav_request(3, session), 516);  // no such cav
}

// Entering the world produces traffic in both directions, so both counters are positive and the
// return value is their sum.
TEST_F(Extensions, TrafficCountersStartAgainAfterEachReading) {
  Enter(3, "Counter");
  int received = -1, sent = -1;
  const int total = lv_traffic_count(&received, &sent);
  EXPECT_GT(received, 0);
  EXPECT_GT(sent, 0);
  EXPECT_EQ(total, received + sent);
  // Nothing was polled in between.
  EXPECT_EQ(lv_traffic_count(&received, &sent), 0);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(sent, 0);
  // Null out-pointers are accepted, and the call still returns the total.
  EXPECT_EQ(lv_traffic_count(nullptr, nullptr), 0);
}
