// The roster against a plain reference (a list searched from the front, as
// the roster is specified), and the bound on remembered departures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "config/nocase.h"
#include "engine/user_list.h"

using corvane::CUserEntry;
using corvane::CUserList;

namespace {

// The specified roster, one linear search per operation.
struct Reference {
  struct Entry {
    std::int32_t session;
    std::string name;
    int present;
  };
  std::vector<Entry> entries;

  Entry* Session(std::int32_t s) {
    for (Entry& e : entries)
      if (e.session == s) return &e;
    return nullptr;
  }
  Entry& GetOrCreate(std::int32_t s) {
    if (Entry* e = Session(s)) return *e;
    entries.push_back({s, "", 0});
    return entries.back();
  }
  const Entry* Name(const std::string& n, bool presentOnly) const {
    for (const Entry& e : entries)
      if ((!presentOnly || e.present) && corvane::ini::EqualsNoCase(e.name, n)) return &e;
    return nullptr;
  }
  void RemoveSession(std::int32_t s) {
    std::erase_if(entries, [&](const Entry& e) { return e.session == s; });
  }
  void RemoveName(const std::string& n) {
    std::erase_if(entries, [&](const Entry& e) { return corvane::ini::EqualsNoCase(e.name, n); });
  }
};

std::int32_t SessionOf(const CUserEntry* e) { return e ? e->session : 0; }
std::int32_t SessionOf(const Reference::Entry* e) { return e ? e->session : 0; }

}  // namespace

// Random arrivals, renames, departures and look-ups give the same answers
// and the same order as the reference.
TEST(UserList, AgreesWithAListSearchedFromTheFront) {
  CUserList roster;
  Reference ref;
  std::mt19937 random(33);
  const char* names[] = {"Ann", "ann", "Bob", "BOB", "\"Tom\"", "[Bot]", "Eve", "Zed"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 20000; ++step) {
    const std::int32_t session = 1 + pick(40);
    const std::string name = names[pick(8)];
    switch (pick(7)) {
      case 0:
      case 1: {  // an arrival, as the engine handles it
        roster.RemoveName(name);
        ref.RemoveName(name);
        CUserEntry& u = roster.GetOrCreate(session);
        u.name = name;
        u.present = 1;
        Reference::Entry& r = ref.GetOrCreate(session);
        r.name = name;
        r.present = 1;
        break;
      }
      case 2:  // an event of an unknown session makes a nameless entry
        roster.GetOrCreate(session);
        ref.GetOrCreate(session);
        break;
      case 3:
        roster.RemoveSession(session);
        ref.RemoveSession(session);
        break;
      case 4:
        if (CUserEntry* u = roster.FindSession(session)) {
          roster.MarkDeparted(*u, step);
          ref.Session(session)->present = 0;
        }
        break;
      case 5:
        roster.RemoveName(name);
        ref.RemoveName(name);
        break;
      case 6:  // a copy of an entry is no part of the roster
        if (CUserEntry* u = roster.FindSession(session)) {
          CUserEntry copy = *u;
          copy.name = "Nobody";
        }
        break;
    }
    ASSERT_EQ(SessionOf(roster.FindSession(session)), SessionOf(ref.Session(session))) << step;
    ASSERT_EQ(SessionOf(roster.FindName(name)), SessionOf(ref.Name(name, false))) << step << name;
    ASSERT_EQ(SessionOf(roster.FindPresent(name)), SessionOf(ref.Name(name, true))) << step << name;
    ASSERT_EQ(SessionOf(roster.FindName("Nobody")), 0) << step;
  }
  std::vector<std::int32_t> order, expected;
  for (const CUserEntry& u : roster) order.push_back(u.session);
  for (const Reference::Entry& e : ref.entries) expected.push_back(e.session);
  EXPECT_EQ(order, expected);
}

// "remembernames" keeps the newest departures only; an avatar who is back
// is never forgotten as a departure.
TEST(UserList, RemembersTheNewestDeparturesOnly) {
  CUserList roster;
  const std::int32_t total = static_cast<std::int32_t>(corvane::kRememberedDeparted) + 5;
  for (std::int32_t s = 1; s <= total; ++s) {
    CUserEntry& u = roster.GetOrCreate(s);
    u.name = "Visitor" + std::to_string(s);
    u.present = 1;
  }
  // The first one leaves, then comes back under its session before the others leave.
  roster.MarkDeparted(*roster.FindSession(1), 100);
  roster.FindSession(1)->present = 1;
  for (std::int32_t s = 2; s <= total; ++s) roster.MarkDeparted(*roster.FindSession(s), 100 + s);
  EXPECT_EQ(roster.Count(), static_cast<int>(corvane::kRememberedDeparted) + 1);
  EXPECT_NE(roster.FindPresent("Visitor1"), nullptr);
  for (std::int32_t s = 2; s <= 5; ++s) EXPECT_EQ(roster.FindName("visitor" + std::to_string(s)), nullptr) << s;
  const CUserEntry* newest = roster.FindName("VISITOR" + std::to_string(total));
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->departureTime, 100 + total);
  EXPECT_EQ(newest->present, 0);
}

// A roster made elsewhere and moved keeps its index: names set after the
// move are found in the roster that now holds the entries.
TEST(UserList, AMovedRosterKeepsItsIndex) {
  CUserList roster = [] {
    CUserList made;
    made.GetOrCreate(1).name = "Ann";
    made.GetOrCreate(2).name = "Bob";
    return made;
  }();
  ASSERT_NE(roster.FindName("ann"), nullptr);
  roster.FindSession(2)->name = "Carl";
  EXPECT_EQ(roster.FindName("Bob"), nullptr);
  ASSERT_NE(roster.FindName("CARL"), nullptr);
  EXPECT_EQ(roster.FindName("carl")->session, 2);
  roster.RemoveName("Ann");
  EXPECT_EQ(roster.Count(), 1);
}
