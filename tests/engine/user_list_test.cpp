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

// A roster moved by construction and by assignment keeps its index and its
// bounded lists: names set after each move are found in the roster that
// now holds the entries, and departures marked after the moves are
// forgotten in order.
TEST(UserList, AMovedRosterKeepsItsIndex) {
  CUserList made;
  made.GetOrCreate(1).name = "Ann";
  made.GetOrCreate(2).name = "Bob";
  made.GetOrCreate(3).name = "Cid";
  made.FindSession(3)->present = 1;
  made.MarkDeparted(*made.FindSession(3), 10);
  CUserList moved(std::move(made));
  EXPECT_EQ(made.Count(), 0);  // NOLINT: the moved-from roster is empty
  EXPECT_EQ(made.FindName("Ann"), nullptr);
  ASSERT_NE(moved.FindName("ann"), nullptr);
  moved.FindSession(2)->name = "Carl";
  EXPECT_EQ(moved.FindName("Bob"), nullptr);
  ASSERT_NE(moved.FindName("CARL"), nullptr);

  CUserList assigned;
  assigned.GetOrCreate(9).name = "Old";
  assigned = std::move(moved);
  EXPECT_EQ(assigned.FindName("Old"), nullptr);
  EXPECT_EQ(assigned.FindSession(9), nullptr);
  EXPECT_EQ(moved.Count(), 0);  // NOLINT: the moved-from roster is empty
  assigned.FindSession(1)->name = "Dora";
  EXPECT_EQ(assigned.FindName("Ann"), nullptr);
  ASSERT_NE(assigned.FindName("dora"), nullptr);
  EXPECT_EQ(assigned.FindName("carl")->session, 2);
  assigned.RemoveName("Dora");
  EXPECT_EQ(assigned.Count(), 2);

  // The lists of departed and unseen entries moved along: bounding them
  // still forgets the oldest, and a departure made before the moves goes
  // first.
  const auto total = static_cast<std::int32_t>(corvane::kRememberedDeparted);
  for (std::int32_t s = 100; s < 100 + total; ++s) {
    CUserEntry& u = assigned.GetOrCreate(s);
    u.name = "V" + std::to_string(s);
    assigned.MarkArrived(u);
    assigned.MarkDeparted(u, s);
  }
  EXPECT_EQ(assigned.FindName("Cid"), nullptr);
  EXPECT_NE(assigned.FindName("V100"), nullptr);
  EXPECT_NE(assigned.FindName("carl"), nullptr);
}

// Entries of sessions never seen arriving (lines from out of sight, change
// notices) are bounded like remembered departures: the newest stay, and
// whoever is present or arrived is never forgotten for it.
TEST(UserList, EntriesNeverSeenArrivingAreBounded) {
  CUserList roster;
  CUserEntry& arrived = roster.GetOrCreate(1);
  arrived.name = "Ann";
  roster.MarkArrived(arrived);
  CUserEntry& present = roster.GetOrCreate(2);  // present without an arrival
  present.name = "Bob";
  present.present = 1;
  const auto bound = static_cast<std::int32_t>(corvane::kUnseenEntries);
  for (std::int32_t s = 1000; s < 1000 + 3 * bound; ++s) roster.GetOrCreate(s).name = "Ghost" + std::to_string(s);
  EXPECT_EQ(roster.Count(), bound + 2);
  EXPECT_NE(roster.FindPresent("Ann"), nullptr);
  EXPECT_NE(roster.FindPresent("Bob"), nullptr);
  EXPECT_EQ(roster.FindSession(1000), nullptr);
  EXPECT_EQ(roster.FindName("ghost" + std::to_string(1000 + 2 * bound - 1)), nullptr);
  EXPECT_NE(roster.FindName("GHOST" + std::to_string(1000 + 2 * bound)), nullptr);
  // One that arrives after all is one of the roster's own.
  roster.MarkArrived(*roster.FindSession(1000 + 2 * bound));
  for (std::int32_t s = 0; s < bound; ++s) roster.GetOrCreate(-1 - s);
  EXPECT_NE(roster.FindSession(1000 + 2 * bound), nullptr);
  EXPECT_EQ(roster.FindSession(1000 + 2 * bound + 1), nullptr);
}

// The name index's hash depends on a key of its own: two hashers disagree
// on the same names, and each agrees with itself without regard to case.
TEST(UserList, TheNameHashIsKeyed) {
  const corvane::SeededNoCaseHash a = corvane::SeededNoCaseHash::Random();
  const corvane::SeededNoCaseHash b = corvane::SeededNoCaseHash::Random();
  int same = 0;
  for (int i = 0; i < 64; ++i) {
    const std::string name = "Visitor number " + std::to_string(i);
    same += a(name) == b(name);
    EXPECT_EQ(a(name), a("VISITOR NUMBER " + std::to_string(i)));
  }
  EXPECT_LT(same, 2);
}
