// Configuration parsing and rights lists.
#include <gtest/gtest.h>

#include "config.h"
#include "rules/rights.h"

namespace lvs {
namespace {

// One text covers the server, citizen, world and visitor sections. Visitor lines that start with
// "at" are script steps, each with a time and an action, rather than key = value pairs.
TEST(ConfigTest, ParsesEverySection) {
  Config c;
  std::string error;
  ASSERT_TRUE(ParseConfig(R"(
# comment
[server]
port = 0
data = /tmp/x
greeting = yes
[citizen 3]
name = Tom
password = tompass
bot_limit = 1
enabled = no
[world Beta]
caretakers = 3
title = Hello world
LV_WORLD_ENTER_RIGHT = 3, 4
[visitor Ann]
kind = bot
world = beta
at 2s say Hi Corvane
at 1500ms arrive 10 0 20
)", &c, &error)) << error;
  EXPECT_TRUE(c.greeting);
  // Limits against hostile clients: the defaults, and the threshold half of
  // whatever max_startups says.
  EXPECT_EQ(c.max_startups, 64);
  EXPECT_EQ(c.startups_drop_from, 32);
  EXPECT_EQ(c.login_retry_ms, 1000);
  Config small;
  ASSERT_TRUE(ParseConfig("[server]\nmax_startups = 10\nlogin_retry_delay = 250ms\n", &small, &error)) << error;
  // 10 halves to 5, and "250ms" is read as milliseconds.
  EXPECT_EQ(small.startups_drop_from, 5);
  EXPECT_EQ(small.login_retry_ms, 250);
  ASSERT_EQ(c.citizens.size(), 1u);
  EXPECT_FALSE(c.citizens[0].enabled);
  EXPECT_EQ(c.citizens[0].bot_limit, 1);
  ASSERT_EQ(c.worlds.size(), 1u);
  EXPECT_EQ(c.worlds[0].settings.at(112), "Hello world");
  // The key written as LV_WORLD_ENTER_RIGHT is stored under setting number 46, with the text kept
  // as written, commas included.
  EXPECT_EQ(c.worlds[0].settings.at(46), "3, 4");
  ASSERT_EQ(c.visitors.size(), 1u);
  // A visitor of kind bot shows its name in square brackets; the tourists in the next test show
  // theirs in double quotes.
  EXPECT_EQ(c.visitors[0].DisplayName(), "[Ann]");
  ASSERT_EQ(c.visitors[0].script.size(), 2u);
  // The 1500ms step comes first, although it is written second.
  EXPECT_EQ(c.visitors[0].script[0].action, "arrive");  // sorted by time
  EXPECT_EQ(c.visitors[0].script[1].args, "Hi Corvane");
}

// A crowd is its visitors, numbered, each one's script a share of the
// spread later.
TEST(ConfigTest, ACrowdBecomesNumberedVisitorsSpreadInTime) {
  Config c;
  std::string error;
  ASSERT_TRUE(ParseConfig(R"(
[world Beta]
[visitor Fan]
kind = tourist
world = Beta
count = 4
spread = 10s
at 2s arrive
at 3s leave
)", &c, &error)) << error;
  ASSERT_EQ(c.visitors.size(), 4u);
  // A 10 s spread over 4 fans puts their starts 2.5 s apart: 2000, 4500, 7000 and 9500 ms. Each
  // later step keeps its offset from the arrival, here 1000 ms.
  const int64_t arrivals[] = {2000, 4500, 7000, 9500};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c.visitors[i].DisplayName(), "\"Fan" + std::to_string(i + 1) + "\"");
    ASSERT_EQ(c.visitors[i].script.size(), 2u);
    EXPECT_EQ(c.visitors[i].script[0].at_ms, arrivals[i]);
    EXPECT_EQ(c.visitors[i].script[1].at_ms, arrivals[i] + 1000);
  }
  EXPECT_FALSE(ParseConfig("[world Beta]\n[visitor LongNameOfTheFan]\nworld = Beta\ncount = 100000", &c, &error));
  EXPECT_EQ(error, "line 0: visitor LongNameOfTheFan: name and count exceed 20 characters");
}

TEST(ConfigTest, RejectsBadInputWithTheLine) {
  struct Case {
    const char *text;
    const char *error;
  } cases[] = {
      {"port = 1", "line 1: key outside a section"},
      {"[server]\nport = 70000", "line 2: bad port"},
      {"[server]\npacket_seconds = 0", "line 2: packet_seconds must be 1 to 300 seconds"},
      {"[server]\nlogin_seconds = 301", "line 2: login_seconds must be 1 to 300 seconds"},
      {"[server]\nadmin_retry_delay = 2m", "line 2: admin_retry_delay must be 1ms to 60s"},
      {"[server]\nadmin_retry_delay = 0s", "line 2: admin_retry_delay must be 1ms to 60s"},
      {"[server]\nlogin_retry_delay = 61s", "line 2: login_retry_delay must be 1ms to 60s"},
      {"[server]\nmax_startups = 0", "line 2: bad max_startups"},
      {"[server]\nmax_startups = 8\nstartups_drop_from = 9", "line 0: startups_drop_from exceeds max_startups"},
      {"[citizen x]", "line 1: citizen section needs a number"},
      {"[world Beta]\nno_such_setting = 1", "line 2: unknown world setting no_such_setting"},
      {"[world Beta]\n[visitor Bo]\nworld = Beta\nat soon say hi", "line 4: bad time soon"},
      {"[world Beta]\n[visitor Bo]\nworld = Beta\nat 1s dance", "line 4: unknown script action dance"},
      {"[visitor Bo]\nworld = Nowhere", "line 0: visitor Bo names an unknown world"},
      {"[citizen 2]\nname = Al", "line 0: citizen Al has no password"},
      // Not numbers of the range, though strtod and atoi would take them.
      {"[world Beta]\n[visitor Bo]\nworld = Beta\nat nan say hi", "line 4: bad time nan"},
      {"[world Beta]\n4294967296 = 1", "line 2: unknown world setting 4294967296"},
      {"[world Beta]\n99999999999999999999 = 1", "line 2: unknown world setting 99999999999999999999"},
  };
  // Each case gets a fresh Config, so partial results from one case cannot carry into the next.
  for (const Case &c : cases) {
    Config cfg;
    std::string error;
    EXPECT_FALSE(ParseConfig(c.text, &cfg, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(RightsTest, GrantsAndDenialsFollowTheListOrder) {
  struct Case {
    const char *text;
    int32_t citizen;
    bool granted;
  } cases[] = {
      {"1~10", 5, true},   {"1~10, -5", 5, false}, {"*, -5", 5, true},  {"", 1, true},
      {"", 2, false},      {"0", 0, true},          {"-3~7", 5, false}, {"0~5", 3, false},
      {"4 7 9", 7, true},  {"4 7 9", 8, false},     {"abc, 6", 6, true}, {"*", 0, true},
  };
  using lv::CRightsList;
  // "-3~7" denies 5, so the minus applies to the whole range. "abc, 6" grants 6, so unreadable
  // entries are skipped rather than failing the list.
  for (const Case &c : cases)
    EXPECT_EQ(CRightsList(c.text).Grants(c.citizen, CRightsList::kScratch), c.granted) << c.text << " " << c.citizen;
  // The empty list that grants citizen 1 under kScratch grants nothing under kPublicSpeaker, so
  // what an empty list means depends on the right being asked about.
  EXPECT_FALSE(CRightsList("").Grants(1, CRightsList::kPublicSpeaker));
}

}  // namespace
}  // namespace lvs
