/*
 * Tests WorldSetRows, which turns a schedule list into one QStringList per entry for the World
 * page. There are eleven columns: name, backdrop, ground, skybox, fog colour, welcome, fog,
 * ambient, directed, light direction and the time as hh:mm. A value whose set flag is off reads
 * "(unchanged)". Colours show as RGB with red taken from the lowest byte. The last entry becomes a
 * restart mark only under the conditions checked in the third test.
 */
#include "ui/world_set_rows.h"

#include <gtest/gtest.h>

namespace {

// Builds an entry with just a time in minutes and a name, leaving every set flag at its default.
CWorldSetMember At(int minutes, const char* name) {
  CWorldSetMember e;
  e.time = minutes;
  e.name = name;
  return e;
}

TEST(WorldSetRows, UncheckedValuesReadUnchanged) {
  CWorldSetList list;
  // 25 * 60 + 90 = 1590 minutes shows as "26:30": the time is not wrapped at 24 hours.
  CWorldSetMember welcome = At(25 * 60 + 90, "late");
  welcome.setWelcome = 1;
  welcome.welcome = "Hello";
  welcome.fogColor = 0x030201;  // not flagged: not shown
  list.Add(welcome);
  auto rows = WorldSetRows(list, /*startupBase=*/false, /*active=*/true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (QStringList{"late", "(unchanged)", "(unchanged)", "(unchanged)", "(unchanged)",
                                  "Hello", "(unchanged)", "(unchanged)", "(unchanged)", "(unchanged)",
                                  "26:30"}));
}

TEST(WorldSetRows, ShowsEveryFlaggedValue) {
  CWorldSetList list;
  CWorldSetMember e = At(6 * 60 + 5, "morning");
  // Chained assignment sets every one of these flags to 1 in a single statement.
  e.setBackdrop = e.setGround = e.setSkybox = e.setFogColor = e.setWelcome = e.setFog = 1;
  e.setAmbient = e.setDirected = e.setLightDir = 1;
  e.backdrop = "sky", e.ground = "ground", e.skybox = "box", e.welcome = "Hi";
  e.fogColor = 0x0000ff, e.ambientColor = 0x00ff00, e.directedColor = 0x123456;
  e.fogEnabled = 1, e.fogMin = 5, e.fogMax = 700;
  e.lightX = 1.5f, e.lightY = -0.25f, e.lightZ = 0;
  list.Add(e);
  auto rows = WorldSetRows(list, false, true);
  // Colours take red from the lowest byte: 0x0000ff is RGB(255, 0, 0) and 0x123456 is RGB(86, 52,
  // 18). Fog reads "on, min, max", and the light direction has two decimals.
  EXPECT_EQ(rows[0], (QStringList{"morning", "sky", "ground", "box", "RGB(255, 0, 0)", "Hi",
                                  "on, 5, 700", "RGB(0, 255, 0)", "RGB(86, 52, 18)",
                                  "1.50, -0.25, 0.00", "06:05"}));
}

// The last entry becomes the restart mark only on the start-time base with
// the schedule active and two or more entries.
TEST(WorldSetRows, RestartRowOnlyOnTheStartTimeBase) {
  CWorldSetList list;
  list.Add(At(18 * 60, "evening"));
  list.Add(At(6 * 60, "morning"));
  list.Add(At(12 * 60, "noon"));
  // Sort orders by time, so entries added at 18, 6 and 12 become morning, noon, evening.
  list.Sort();
  struct Case {
    bool startup, active;
    bool restart;
  };
  // Only the start-time base with the schedule active turns the last row into "(restart)"; its
  // time stays 18:00, column 8 reads "(restart)" and column 9 is empty.
  for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.startup << c.active);
    auto rows = WorldSetRows(list, c.startup, c.active);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "morning");
    EXPECT_EQ(rows[1][0], "noon");
    EXPECT_EQ(rows[2][10], "18:00");
    EXPECT_EQ(rows[2][0], c.restart ? "(restart)" : "evening");
    EXPECT_EQ(rows[2][8], c.restart ? "(restart)" : "(unchanged)");
    EXPECT_EQ(rows[2][9], c.restart ? "" : "(unchanged)");
  }
  // A one-entry list keeps its name even on the start-time base with the schedule active.
  CWorldSetList one;
  one.Add(At(60, "only"));
  EXPECT_EQ(WorldSetRows(one, true, true)[0][0], "only");
}

}  // namespace
