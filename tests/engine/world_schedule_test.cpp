// The world settings schedule: which entry is due when, the restart of a
// schedule that counts from the bot's start, and entries reaching a real
// world, by the clock and by the dictionary's "change world settings"
// action, as another avatar in the world sees them.
#include <type_traits>

#include "config/dict_list.h"
#include "config/world_set_list.h"
#include "engine/dictionary_match.h"
#include "engine/world_schedule.h"
#include "engine_world.h"
#include "regex_text.h"

using namespace enginetest;
using corvane::ScheduleBase;

namespace {

constexpr int kHour = 3600;

CWorldSetMember Entry(const std::string& name, int hour, int minute) {
  CWorldSetMember e;
  e.name = name;
  e.time = hour * 60 + minute;
  return e;
}

// A schedule of entries named after their times, sorted as a loaded one is.
void FillSchedule(CWorldSetList& list, const std::vector<std::pair<int, int>>& times) {
  CWorldSetList fresh;
  for (auto [hour, minute] : times) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d:%02d", hour, minute);
    fresh.Add(Entry(name, hour, minute));
  }
  list.CopyFrom(fresh);
}

std::string NameOf(const CWorldSetMember* e) { return e ? e->name : "-"; }

std::int32_t Rgb(int red, int green, int blue) { return red | green << 8 | blue << 16; }

// Every stored field but name and time, as text, for comparing entries.
std::vector<std::string> SettingsOf(const CWorldSetMember& m) {
  std::vector<std::string> out;
  VisitWorldSetFields(m, [&](const char* key, const auto& field) {
    using T = std::decay_t<decltype(field)>;
    std::string k(key);
    if (k == "nm" || k == "tm") return;
    if constexpr (std::is_same_v<T, std::string>) out.push_back(k + "=" + field);
    else out.push_back(k + "=" + std::to_string(field));
  });
  return out;
}

CDictMember* AddEntry(CIniDictList& dict, const std::string& phrase, int action,
                      const std::string& d1, const std::string& d2, int match = 1) {
  return dict.Add(phrase, action, d1, d2, "", "", "", "", 0, match, 0, corvane::kEventPhrase, 0,
                  0, 0, 0);
}

}  // namespace

TEST(WorldScheduleChoice, DueEntryByMinute) {
  struct Case {
    std::vector<std::pair<int, int>> times;
    int minute;
    ScheduleBase base;
    std::string due;
  };
  const ScheduleBase vrt = ScheduleBase::kVrt, startup = ScheduleBase::kStartup;
  const std::vector<Case> cases = {
      {{}, 600, vrt, "-"},
      {{}, 600, startup, "-"},
      // Before the first entry: the day before is still running on VRT; a
      // schedule counted from the start begins with its first entry.
      {{{6, 0}, {18, 0}}, 3 * 60, vrt, "18:00"},
      {{{6, 0}, {18, 0}}, 3 * 60, startup, "06:00"},
      {{{6, 0}, {18, 0}}, 6 * 60, vrt, "06:00"},
      {{{6, 0}, {18, 0}}, 18 * 60 - 1, vrt, "06:00"},
      {{{6, 0}, {18, 0}}, 18 * 60, vrt, "18:00"},
      {{{6, 0}, {18, 0}}, 23 * 60 + 59, startup, "18:00"},
      {{{0, 0}, {0, 10}, {0, 20}}, 15, startup, "00:10"},
      {{{0, 0}, {0, 10}, {0, 20}}, 0, vrt, "00:00"},
      {{{12, 0}}, 11 * 60, vrt, "12:00"},
      {{{12, 0}}, 13 * 60, startup, "12:00"},
  };
  for (const Case& c : cases) {
    CWorldSetList list;
    FillSchedule(list, c.times);
    EXPECT_EQ(NameOf(corvane::DueWorldSetEntry(list.List(), c.minute, c.base)), c.due)
        << "minute " << c.minute << ", " << c.times.size() << " entries";
  }

  // Of entries at the same time the last one is due.
  CWorldSetList same;
  same.Add(Entry("first", 1, 0));
  same.Add(Entry("second", 1, 0));
  same.Add(Entry("later", 2, 0));
  EXPECT_EQ(NameOf(corvane::DueWorldSetEntry(same.List(), 90, ScheduleBase::kVrt)), "second");
}

TEST(WorldScheduleChoice, MinutesOfTheScheduleClocks) {
  const std::int64_t start = 1'700'000'000;
  struct Case {
    std::int64_t sinceStart;
    std::int32_t minute;
  };
  for (const Case& c : std::vector<Case>{{0, 0},
                                         {59, 0},
                                         {60, 1},
                                         {86399, 1439},
                                         {86400, 0},
                                         {86400 + 600, 10},
                                         {3 * 86400 + 5 * kHour + 61, 301}}) {
    EXPECT_EQ(corvane::MinuteSinceStart(start + c.sinceStart, start), c.minute) << c.sinceStart;
  }
  EXPECT_EQ(corvane::VrtMinute(3 * kHour), 180);
  EXPECT_EQ(corvane::VrtMinute(20 * 86400 + 23 * kHour + 59 * 60 + 59), 1439);
  EXPECT_EQ(corvane::VrtMinute(-60), 1439);
}

// Checks 31 seconds or more apart, as the tick makes them: the entry each
// check applies ("-" for none).
TEST(WorldScheduleChoice, EachDueEntryIsAppliedOnceAndStartTimeSchedulesRestart) {
  struct Check {
    std::int64_t at;  // seconds since the start, or the VRT of the day
    std::string applied;
  };
  struct Scenario {
    const char* what;
    ScheduleBase base;
    std::vector<std::pair<int, int>> times;
    std::vector<Check> checks;
  };
  const std::vector<Scenario> scenarios = {
      {"VRT, 06:00 and 18:00",
       ScheduleBase::kVrt,
       {{6, 0}, {18, 0}},
       {{3 * kHour, "18:00"},
        {3 * kHour + 31, "-"},
        {6 * kHour - 60, "-"},
        {6 * kHour, "06:00"},
        {12 * kHour, "-"},
        {18 * kHour, "18:00"},
        {86400 + 3 * kHour, "-"},
        {86400 + 6 * kHour, "06:00"}}},
      {"start time, 00:00, 00:10 and 00:20",
       ScheduleBase::kStartup,
       {{0, 0}, {0, 10}, {0, 20}},
       {{0, "00:00"},
        {31, "-"},
        {600, "00:10"},
        {1199, "-"},
        {1200, "00:00"},  // the end: the schedule starts again
        {1231, "-"},
        {1800, "00:10"},  // ten minutes after the restart
        {2399, "-"},
        {2400, "00:00"}}},
      {"start time, first entry after the start",
       ScheduleBase::kStartup,
       {{0, 5}, {0, 30}},
       {{0, "00:05"}, {300, "-"}, {1799, "-"}, {1800, "00:05"}, {1831, "-"}}},
      {"start time, one entry",
       ScheduleBase::kStartup,
       {{0, 5}},
       {{0, "-"}, {31, "-"}, {300, "-"}, {3600, "-"}, {86400 + 300, "-"}}},
      {"start time, one entry at 00:00",
       ScheduleBase::kStartup,
       {{0, 0}},
       {{0, "-"}, {31, "-"}, {86400, "-"}}},
      {"empty", ScheduleBase::kVrt, {}, {{0, "-"}, {12 * kHour, "-"}}},
  };
  for (const Scenario& s : scenarios) {
    CWorldSetList list;
    FillSchedule(list, s.times);
    const std::int64_t started = 1'700'000'000;
    std::int64_t scheduleStart = started;
    std::vector<std::string> applied, expected;
    for (const Check& c : s.checks) {
      std::int64_t now = started + c.at;
      std::int64_t vrt = 20 * 86400 + c.at;
      applied.push_back(
          NameOf(corvane::NextScheduledEntry(list, s.base, now, vrt, scheduleStart)));
      expected.push_back(c.applied);
    }
    EXPECT_EQ(applied, expected) << s.what;
  }
}

TEST(WorldScheduleChoice, SortingTheScheduleAppliesTheDueEntryAgain) {
  CWorldSetList list;
  FillSchedule(list, {{6, 0}, {18, 0}});
  std::int64_t start = 0;
  const std::int64_t vrt = 7 * kHour;
  EXPECT_EQ(NameOf(corvane::NextScheduledEntry(list, ScheduleBase::kVrt, 0, vrt, start)), "06:00");
  EXPECT_EQ(NameOf(corvane::NextScheduledEntry(list, ScheduleBase::kVrt, 0, vrt, start)), "-");
  list.Sort();  // what every copy back from the World page does
  EXPECT_EQ(NameOf(corvane::NextScheduledEntry(list, ScheduleBase::kVrt, 0, vrt, start)), "06:00");
}

namespace {

// The bot in Beta as its caretaker (unless told otherwise), with an avatar
// that watches the world's settings.
class WorldSchedule : public EngineWorld {
 protected:
  void BootWorld(bool caretaker = true) {
    Boot(std::string(caretaker ? "caretakers = 7\n" : "") +
         "backdrop = stars\nground = grass\nwelcome_message = Hello\nfog_red = 7\n");
    Bot().SetClock([this] { return now_; });
    Ini().worldSetActive.Set(1);
  }

  void StartWatching() {
    StartBot();
    watcher_ = Actor("Watcher", 2, "alice-pw");
  }

  // A world setting as the watching avatar has it.
  std::string Seen(int attribute) {
    lv_instance_set(watcher_);
    const char* s = lv_string(attribute);
    return s ? s : "";
  }
  bool WatcherSees(int attribute, const std::string& text) {
    return lvtest::PumpUntil([&] { return Seen(attribute) == text; });
  }

  // Moves the clock so that the VRT is that time of day.
  void SetVrt(int hour, int minute) {
    std::int64_t target = hour * kHour + minute * 60;
    std::int64_t ofDay = ((Bot().VrtNow() % 86400) + 86400) % 86400;
    now_ += ((target - ofDay) % 86400 + 86400) % 86400;
  }

  // One schedule check: 31 ticks always contain one.
  void TicksOfOneCheck() {
    for (int i = 0; i < 31; ++i) Bot().Tick();
    Settle();
  }

  // Settings changes the world received since the mark.
  int ChangesSinceMark() const {
    return lvtest::RegexCount(LogSinceMark(), R"(in c\d+ W MSG_ATTRIBUTES_CHANGE\(7\))");
  }

  void SetSchedule(const std::vector<CWorldSetMember>& entries) {
    CWorldSetList fresh;
    for (const CWorldSetMember& e : entries) fresh.Add(e);
    Ini().worldSetList.CopyFrom(fresh);
  }

  static CWorldSetMember Welcome(const std::string& name, int hour, int minute,
                                 const std::string& text) {
    CWorldSetMember e = Entry(name, hour, minute);
    e.setWelcome = 1;
    e.welcome = text;
    return e;
  }

  std::int64_t now_ = 1'700'000'000;
  lv_handle watcher_ = nullptr;
};

}  // namespace

// 03:00 VRT: yesterday's 18:00 entry is still due. Only the entry's groups
// change; the rest of the world's settings stay as the world had them.
TEST_F(WorldSchedule, VrtScheduleAppliesTheEntryOfTheDayBefore) {
  BootWorld();
  Ini().timeBase.Set(1);
  CWorldSetMember morning = Welcome("morning", 6, 0, "Good morning");
  CWorldSetMember evening = Welcome("evening", 18, 0, "Good evening");
  evening.setGround = 1;
  evening.ground = "night-grass";
  SetSchedule({evening, morning});
  StartWatching();
  ASSERT_EQ(Seen(LV_WORLD_WELCOME_MESSAGE), "Hello");

  SetVrt(3, 0);
  Mark();
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Good evening"));
  EXPECT_EQ(Seen(LV_WORLD_GROUND), "night-grass");
  EXPECT_EQ(Seen(LV_WORLD_BACKDROP), "stars");
  lv_instance_set(watcher_);
  EXPECT_EQ(lv_int(LV_WORLD_FOG_RED), 7);
  EXPECT_EQ(ChangesSinceMark(), 1);

  // The same entry stays due: nothing more is sent.
  now_ += 31;
  TicksOfOneCheck();
  now_ += 2 * kHour;
  TicksOfOneCheck();
  EXPECT_EQ(ChangesSinceMark(), 1);

  SetVrt(6, 0);
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Good morning"));
  // The morning entry leaves the ground as the evening made it.
  EXPECT_EQ(Seen(LV_WORLD_GROUND), "night-grass");
  EXPECT_EQ(ChangesSinceMark(), 2);
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

TEST_F(WorldSchedule, InactiveScheduleChangesNothing) {
  BootWorld();
  Ini().timeBase.Set(1);
  Ini().worldSetActive.Set(0);
  SetSchedule({Welcome("any", 0, 0, "Never")});
  StartWatching();
  Mark();
  for (int i = 0; i < 3; ++i) TicksOfOneCheck();
  EXPECT_EQ(ChangesSinceMark(), 0);
  EXPECT_EQ(Seen(LV_WORLD_WELCOME_MESSAGE), "Hello");
}

// Counted from the start: 00:00 at once, 00:10 ten minutes later, and at
// 00:20 the schedule starts again, so the 00:20 entry never shows.
TEST_F(WorldSchedule, StartTimeScheduleRestartsAtItsLastEntry) {
  BootWorld();
  Ini().timeBase.Set(0);
  SetSchedule({Welcome("a", 0, 0, "First"), Welcome("b", 0, 10, "Second"),
               Welcome("end", 0, 20, "The end")});
  StartWatching();
  Mark();
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "First"));
  now_ += 600;
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Second"));
  now_ += 600;
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "First"));
  // The day of running begins again at the restart.
  now_ += 600;
  TicksOfOneCheck();
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Second"));
  EXPECT_EQ(ChangesSinceMark(), 4);
  EXPECT_FALSE(LogMatches("The end"));
}

TEST_F(WorldSchedule, SingleEntryStartTimeScheduleIsNeverApplied) {
  BootWorld();
  Ini().timeBase.Set(0);
  SetSchedule({Welcome("only", 0, 5, "Only")});
  StartWatching();
  Mark();
  for (std::int64_t step : {0, 300, 600, 86400}) {
    now_ += step;
    TicksOfOneCheck();
  }
  EXPECT_EQ(ChangesSinceMark(), 0);
  EXPECT_EQ(Seen(LV_WORLD_WELCOME_MESSAGE), "Hello");
}

// Every group of an entry reaches the world: another avatar reads each
// attribute back, and the bot's own picture of the world's settings, which
// the settings editor starts from, then equals the entry.
TEST_F(WorldSchedule, EveryGroupReachesTheWorldAndComesBackAsTheCurrentSettings) {
  BootWorld();
  CWorldSetMember e = Entry("all", 0, 0);
  e.setBackdrop = e.setGround = e.setFogColor = e.setWelcome = e.setAmbient = e.setDirected =
      e.setLightDir = e.setFog = e.setSkybox = e.setSkyColors = e.setClouds = e.setWater =
          e.setLighting = 1;
  e.backdrop = "dusk";
  e.ground = "sand";
  e.fogColor = Rgb(11, 12, 13);
  e.welcome = "Evening falls";
  e.ambientColor = Rgb(21, 22, 23);
  e.directedColor = Rgb(31, 32, 33);
  e.lightX = -0.25f;
  e.lightY = 0.5f;
  e.lightZ = 0.75f;
  e.fogEnabled = 1;
  e.fogMin = 15;
  e.fogMax = 250;
  e.skybox = "storm";
  e.skyNorth = Rgb(41, 42, 43);
  e.skySouth = Rgb(51, 52, 53);
  e.skyEast = Rgb(61, 62, 63);
  e.skyWest = Rgb(71, 72, 73);
  e.skyTop = Rgb(81, 82, 83);
  e.skyBottom = Rgb(91, 92, 93);
  for (int k = 0; k < 3; ++k) {
    CCloudLayer& c = e.clouds[k];
    c.texture = "cloud" + std::to_string(k + 1);
    c.mask = "cmask" + std::to_string(k + 1);
    c.tile = 1.5f * static_cast<float>(k + 1);
    c.speedX = 0.25f * static_cast<float>(k + 1);
    c.speedZ = -0.125f * static_cast<float>(k + 1);
    c.opacity = 100 + k;
  }
  e.waterTexture = "wtop";
  e.waterMask = "wmask";
  e.waterBottomTexture = "wbottom";
  e.waterBottomMask = "wbmask";
  e.waterOpacity = 150;
  e.waterColor = Rgb(101, 102, 103);
  e.waterLevel = -2.5f;
  e.waterSurfaceMove = 1.25f;
  e.waterWaveMove = 2.25f;
  e.waterSpeed = 3.5f;
  e.waterEnabled = 1;
  e.underwaterVisibility = 77;
  e.lightTexture = "sun";
  e.lightMask = "sunmask";
  e.lightSourceSize = 9;
  e.lightInFront = 1;
  e.lightGlow = 1;
  e.terrainAmbient = 0.375f;
  e.terrainDiffuse = 0.625f;
  SetSchedule({e});
  AddEntry(Ini().dictList, "%b everything", 40, "", "all");
  StartWatching();
  Say(watcher_, "Corvane everything");
  ASSERT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Evening falls"));

  const std::vector<std::pair<int, std::string>> texts = {
      {LV_WORLD_BACKDROP, "dusk"},
      {LV_WORLD_GROUND, "sand"},
      {LV_WORLD_SKYBOX, "storm"},
      {LV_WORLD_CLOUDS_LAYER1_TEXTURE, "cloud1"},
      {LV_WORLD_CLOUDS_LAYER1_MASK, "cmask1"},
      {LV_WORLD_CLOUDS_LAYER2_TEXTURE, "cloud2"},
      {LV_WORLD_CLOUDS_LAYER2_MASK, "cmask2"},
      {LV_WORLD_CLOUDS_LAYER3_TEXTURE, "cloud3"},
      {LV_WORLD_CLOUDS_LAYER3_MASK, "cmask3"},
      {LV_WORLD_WATER_TEXTURE, "wtop"},
      {LV_WORLD_WATER_MASK, "wmask"},
      {LV_WORLD_WATER_BOTTOM_TEXTURE, "wbottom"},
      {LV_WORLD_WATER_BOTTOM_MASK, "wbmask"},
      {LV_WORLD_LIGHT_TEXTURE, "sun"},
      {LV_WORLD_LIGHT_MASK, "sunmask"},
  };
  for (const auto& [attribute, text] : texts) EXPECT_EQ(Seen(attribute), text) << attribute;

  lv_instance_set(watcher_);
  const std::vector<std::pair<int, int>> ints = {
      {LV_WORLD_FOG_RED, 11},           {LV_WORLD_FOG_GREEN, 12},
      {LV_WORLD_FOG_BLUE, 13},          {LV_WORLD_AMBIENT_LIGHT_RED, 21},
      {LV_WORLD_AMBIENT_LIGHT_GREEN, 22}, {LV_WORLD_AMBIENT_LIGHT_BLUE, 23},
      {LV_WORLD_LIGHT_RED, 31},         {LV_WORLD_LIGHT_GREEN, 32},
      {LV_WORLD_LIGHT_BLUE, 33},        {LV_WORLD_FOG_MINUMUM, 15},
      {LV_WORLD_FOG_MAXIMUM, 250},      {LV_WORLD_SKY_NORTH_RED, 41},
      {LV_WORLD_SKY_NORTH_GREEN, 42},   {LV_WORLD_SKY_NORTH_BLUE, 43},
      {LV_WORLD_SKY_SOUTH_RED, 51},     {LV_WORLD_SKY_SOUTH_BLUE, 53},
      {LV_WORLD_SKY_EAST_RED, 61},      {LV_WORLD_SKY_EAST_BLUE, 63},
      {LV_WORLD_SKY_WEST_RED, 71},      {LV_WORLD_SKY_WEST_BLUE, 73},
      {LV_WORLD_SKY_TOP_RED, 81},       {LV_WORLD_SKY_TOP_BLUE, 83},
      {LV_WORLD_SKY_BOTTOM_RED, 91},    {LV_WORLD_SKY_BOTTOM_BLUE, 93},
      {LV_WORLD_CLOUDS_LAYER1_OPACITY, 100}, {LV_WORLD_CLOUDS_LAYER2_OPACITY, 101},
      {LV_WORLD_CLOUDS_LAYER3_OPACITY, 102}, {LV_WORLD_WATER_OPACITY, 150},
      {LV_WORLD_WATER_RED, 101},        {LV_WORLD_WATER_GREEN, 102},
      {LV_WORLD_WATER_BLUE, 103},       {LV_WORLD_WATER_VISIBILITY, 77},
      {LV_WORLD_LIGHT_DRAW_SIZE, 9},
  };
  for (const auto& [attribute, value] : ints) EXPECT_EQ(lv_int(attribute), value) << attribute;
  for (int attribute : {LV_WORLD_FOG_ENABLED, LV_WORLD_WATER_ENABLED, LV_WORLD_LIGHT_DRAW_FRONT,
                        LV_WORLD_LIGHT_DRAW_BRIGHT}) {
    EXPECT_EQ(lv_bool(attribute), 1) << attribute;
  }
  const std::vector<std::pair<int, double>> floats = {
      {LV_WORLD_LIGHT_X, -0.25},
      {LV_WORLD_LIGHT_Y, 0.5},
      {LV_WORLD_LIGHT_Z, 0.75},
      {LV_WORLD_CLOUDS_LAYER1_TILE, 1.5},
      {LV_WORLD_CLOUDS_LAYER1_SPEED_X, 0.25},
      {LV_WORLD_CLOUDS_LAYER1_SPEED_Z, -0.125},
      {LV_WORLD_CLOUDS_LAYER2_TILE, 3.0},
      {LV_WORLD_CLOUDS_LAYER3_SPEED_X, 0.75},
      {LV_WORLD_CLOUDS_LAYER3_SPEED_Z, -0.375},
      {LV_WORLD_WATER_LEVEL, -2.5},
      {LV_WORLD_WATER_SURFACE_MOVE, 1.25},
      {LV_WORLD_WATER_WAVE_MOVE, 2.25},
      {LV_WORLD_WATER_SPEED, 3.5},
      {LV_WORLD_TERRAIN_AMBIENT, 0.375},
      {LV_WORLD_TERRAIN_DIFFUSE, 0.625},
  };
  for (const auto& [attribute, value] : floats) {
    EXPECT_DOUBLE_EQ(lv_float(attribute), value) << attribute;
  }

  // The bot hears of the change in its own time, possibly over several
  // attribute messages: wait for the whole of it.
  CWorldSetMember current;
  lvtest::PumpUntil([&] {
    return Bot().WorldAttributes().CurrentSettings(current) && SettingsOf(current) == SettingsOf(e);
  });
  EXPECT_EQ(SettingsOf(current), SettingsOf(e));
}

TEST_F(WorldSchedule, CurrentSettingsOnlyWhileInAWorld) {
  BootWorld();
  CWorldSetMember picked = Entry("mine", 7, 30);
  EXPECT_FALSE(Bot().WorldAttributes().CurrentSettings(picked));
  EXPECT_EQ(SettingsOf(picked), SettingsOf(Entry("", 0, 0))) << "untouched";

  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return Bot().WorldAttributes().HasBeenRead(); }));
  ASSERT_TRUE(Bot().WorldAttributes().CurrentSettings(picked));
  EXPECT_EQ(picked.backdrop, "stars");
  EXPECT_EQ(picked.ground, "grass");
  EXPECT_EQ(picked.welcome, "Hello");
  EXPECT_EQ(picked.fogColor & 0xFF, 7);
  EXPECT_EQ(picked.name, "mine");
  EXPECT_EQ(picked.time, 7 * 60 + 30);
  for (std::int32_t flag :
       {picked.setBackdrop, picked.setGround, picked.setFogColor, picked.setWelcome,
        picked.setAmbient, picked.setDirected, picked.setLightDir, picked.setFog,
        picked.setSkybox, picked.setSkyColors, picked.setClouds, picked.setWater,
        picked.setLighting}) {
    EXPECT_EQ(flag, 1);
  }

  Bot().Stop();
  CWorldSetMember afterStop;
  EXPECT_FALSE(Bot().WorldAttributes().CurrentSettings(afterStop));
}

// "change world settings": the reply first, then the first entry of that
// name, whatever its case; the schedule's own state is left alone.
TEST_F(WorldSchedule, ChangeWorldSettingsActionAppliesTheNamedEntry) {
  BootWorld();
  Ini().timeBase.Set(1);
  SetSchedule({Welcome("day", 6, 0, "Daylight"), Welcome("Night", 20, 0, "Moonlight"),
               Welcome("NIGHT", 21, 0, "Second night")});
  AddEntry(Ini().dictList, "%b lights", 40, "As you wish, %a", "%r", /*match=*/0);
  AddEntry(Ini().dictList, "%b unnamed", 40, "Nothing to do", "");
  StartWatching();

  SetVrt(12, 0);
  TicksOfOneCheck();
  ASSERT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Daylight"));

  Mark();
  Say(watcher_, "Corvane lights night");
  EXPECT_TRUE(BotSaid("As you wish, [Watcher]"));
  EXPECT_TRUE(WatcherSees(LV_WORLD_WELCOME_MESSAGE, "Moonlight"));
  std::string log = LogSinceMark();
  EXPECT_LT(log.find("MSG_SAY(48) 102=\"As you wish"), log.find("MSG_ATTRIBUTES_CHANGE"));

  // The schedule still counts "day" as applied: it does not undo the action.
  Mark();
  now_ += 60;
  TicksOfOneCheck();
  EXPECT_EQ(ChangesSinceMark(), 0);
  EXPECT_EQ(Seen(LV_WORLD_WELCOME_MESSAGE), "Moonlight");

  // No such entry, or no name at all: the reply only.
  Mark();
  Say(watcher_, "Corvane lights nowhere");
  EXPECT_TRUE(BotSaid("As you wish, [Watcher]"));
  Say(watcher_, "Corvane unnamed");
  EXPECT_TRUE(BotSaid("Nothing to do"));
  Settle();
  EXPECT_EQ(ChangesSinceMark(), 0);
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// A bot that is no caretaker is told so in its error log, once: the entry
// counts as applied and is not tried again.
TEST_F(WorldSchedule, RefusedChangeIsLoggedOnceAndTheWorldKeepsItsSettings) {
  BootWorld(false);
  Ini().timeBase.Set(1);
  SetSchedule({Welcome("always", 0, 0, "Changed")});
  StartWatching();
  Mark();
  TicksOfOneCheck();
  ASSERT_EQ(host_.errors.size(), 1u) << ::testing::PrintToString(host_.errors);
  EXPECT_NE(host_.errors[0].find("Unable to change world settings (reason: unauthorized)\r\n"),
            std::string::npos)
      << host_.errors[0];
  now_ += 31;
  TicksOfOneCheck();
  EXPECT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(Seen(LV_WORLD_WELCOME_MESSAGE), "Hello");
}
