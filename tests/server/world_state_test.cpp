// Objects, property queries and persistence across a restart; scripted visitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "lv.h"
#include "rules/cells.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Keeper (5) is Beta's caretaker, and both citizens have build rights there. Bob repeats his
// script every 500ms: he arrives, then says one line and whispers one line to Corvane. Tess is a
// tourist who arrives at 500 0 500.
const char *kConfig = R"(
[citizen 5]
name = Keeper
password = keeperpw

[citizen 6]
name = Plain
password = plainpw

[world Beta]
caretakers = 5
build_right = 5, 6

[visitor Bob]
world = Beta
citizen = 9
position = 0 0 0
repeat = 500ms
at 0s arrive
at 100ms say Hi [Corvane]
at 200ms whisper [Corvane] hello bot

[visitor Tess]
kind = tourist
world = Beta
at 0s arrive 500 0 500
)";

// Builds an add request for an object of type 0. The callback reference is number times 10, so
// number 77 should come back as 770. An empty model is how the test gets
// LV_RC_OBJECT_TYPE_INVALID.
lv::CLVPacket AddRequest(int32_t number, int32_t x, int32_t z, const char *model) {
  lv::CLVPacket p(MSG_OBJECT_ADD);
  p.AddInt(var::kObjectNumber, number);
  p.AddInt(var::kObjectX, x);
  p.AddInt(var::kObjectY, 0);
  p.AddInt(var::kObjectZ, z);
  p.AddInt(var::kObjectYaw, 900);
  p.AddInt(var::kObjectTilt, 0);
  p.AddInt(var::kObjectRoll, 0);
  p.AddInt(var::kObjectCallbackReference, number * 10);
  p.AddInt(var::kObjectType, 0);
  p.AddString(var::kObjectAction, "create color red");
  p.AddString(var::kObjectModel, model);
  p.AddString(var::kObjectDescription, "sign");
  return p;
}

// Adds nine sequence values under variable ids 0 to 8, one for each sector of the 3x3 block around
// (sx, sz). seq must hold at least nine entries because nothing checks its length. All zeros means
// the client holds nothing yet.
lv::CLVPacket QueryRequest(int32_t sx, int32_t sz, const std::vector<int32_t> &seq = std::vector<int32_t>(9, 0)) {
  lv::CLVPacket p(MSG_QUERY);
  p.AddInt(var::kQuerySectorX, sx);
  p.AddInt(var::kQuerySectorZ, sz);
  for (int i = 0; i < 9; ++i) p.AddInt(static_cast<uint16_t>(i), seq[static_cast<size_t>(i)]);
  return p;
}

// Runs one query and collects the objects of every cell it sends.
struct QueryResult {
  std::vector<lv::CLVPacket> objects;
  int32_t last_sequence = 0;
  bool complete = false;
};
// Sends the query and waits for its completion before reading anything else, so the cell-begin and
// cell-object messages that came earlier are still read: they must stay with the client while it
// waits for the completion. Each later read waits only 1 ms and stops at the first miss.
// last_sequence keeps only the sequence of the last cell begin read. A partial answer is not
// followed up, so complete stays false.
QueryResult RunQuery(TestClient &c, lv::CLVPacket q) {
  c.Send(q);
  QueryResult r;
  auto done = c.Wait(MSG_QUERY_COMPLETE);
  r.complete = done.has_value();
  while (auto b = c.Wait(MSG_CELL_BEGIN, 1)) r.last_sequence = b->GetInt(var::kCellSequence);
  while (auto o = c.Wait(MSG_CELL_OBJECT, 1)) r.objects.push_back(*o);
  return r;
}

TEST(WorldStateTest, ObjectsKeepTheirPlaceAcrossARestart) {
  TempDir dir;
  const std::string data = dir.path() + "/data";
  int32_t sequence = 0;
  {
    TestServer server(kConfig, data);
    ASSERT_TRUE(server.started()) << server.error();
    Visitor k, p;
    ASSERT_EQ(k.Join(server, 5, "Keeper", "keeperpw", "Beta"), 0);
    ASSERT_EQ(p.Join(server, 6, "Plain", "plainpw", "Beta"), 0);

    lv::CLVPacket add = AddRequest(77, 1500, -2500, "sign1.rwx");
    k.world.Send(add);
    auto result = k.world.Wait(MSG_OBJECT_RESULT);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetInt(var::kReason), 0);
    EXPECT_EQ(result->GetInt(var::kObjectCallbackReference), 770);
    // Cells are 1000 wide and rounded down. So 1500 lies in cell 1 at offset 500, and -2500 lies
    // in cell -3 at offset 500. The broadcast below reports those offsets.
    EXPECT_EQ(result->GetInt(var::kCellX), 1);
    EXPECT_EQ(result->GetInt(var::kCellZ), -3);
    // Everybody present learns of the new object with the cell's sequence.
    auto seen = p.world.Wait(MSG_OBJECT_ADD);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->GetInt(var::kObjectX), 500);
    EXPECT_EQ(seen->GetInt(var::kObjectZ), 500);
    EXPECT_GT(seen->GetInt(var::kCellSequence), 0);

    // Somebody else's object is not theirs to delete; a bad payload is refused.
    lv::CLVPacket del(MSG_OBJECT_DELETE);
    del.AddInt(var::kObjectId, result->GetInt(var::kObjectId));
    p.world.Send(del);
    auto refused = p.world.Wait(MSG_OBJECT_RESULT);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetInt(var::kReason), LV_RC_NOT_DELETE_OWNER);
    lv::CLVPacket bad = AddRequest(78, 0, 0, "");
    p.world.Send(bad);
    auto invalid = p.world.Wait(MSG_OBJECT_RESULT);
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->GetInt(var::kReason), LV_RC_OBJECT_TYPE_INVALID);

    QueryResult q = RunQuery(p.world, QueryRequest(0, 0));
    ASSERT_TRUE(q.complete);
    ASSERT_EQ(q.objects.size(), 1u);
    sequence = q.last_sequence;
    EXPECT_EQ(sequence, seen->GetInt(var::kCellSequence));
  }
  TestServer server(kConfig, data);
  ASSERT_TRUE(server.started()) << server.error();
  Visitor p;
  ASSERT_EQ(p.Join(server, 6, "Plain", "plainpw", "Beta"), 0);
  QueryResult q = RunQuery(p.world, QueryRequest(0, 0));
  ASSERT_TRUE(q.complete);
  ASSERT_EQ(q.objects.size(), 1u);
  const lv::CLVPacket &o = q.objects[0];
  EXPECT_EQ(o.GetInt(var::kObjectNumber), 77);
  // The cell and the offset rebuild the position: 1*1000+500 = 1500 and -3*1000+500 = -2500.
  EXPECT_EQ(o.GetInt(var::kCellX) * 1000 + o.GetInt(var::kObjectX), 1500);
  EXPECT_EQ(o.GetInt(var::kCellZ) * 1000 + o.GetInt(var::kObjectZ), -2500);
  EXPECT_EQ(o.GetString(var::kObjectModel), "sign1.rwx");
  EXPECT_EQ(o.GetInt(var::kObjectOwner), 5);
  EXPECT_EQ(q.last_sequence, sequence);
  // A client that already holds the sector's sequence gets nothing again.
  std::vector<int32_t> held(9, 0);
  // Index 4 is the centre of the 3x3 block, sector (0, 0). The index formula used in the
  // large-object test gives (0+1)+3*(0+1) = 4.
  held[4] = sequence;
  QueryResult again = RunQuery(p.world, QueryRequest(0, 0, held));
  ASSERT_TRUE(again.complete);
  EXPECT_TRUE(again.objects.empty());
}

// Cell plus offset, added in 32-bit arithmetic as clients do.
int32_t Whole(const lv::CLVPacket &o, uint16_t cell, uint16_t offset) {
  // The sum is done in unsigned arithmetic, so a cell times 1000 that passes the int32 range wraps
  // modulo 2^32 instead of overflowing a signed value. A position near INT32_MAX can then come
  // back from a cell and an offset of opposite signs.
  return static_cast<int32_t>(static_cast<uint32_t>(o.GetInt(offset)) + static_cast<uint32_t>(o.GetInt(cell)) * 1000u);
}

TEST(WorldStateTest, ObjectsAtTheEndsOfTheRangeComeBackWhereTheyWereBuilt) {
  TempDir dir;
  TestServer server(kConfig, dir.path() + "/data");
  ASSERT_TRUE(server.started()) << server.error();
  Visitor k;
  ASSERT_EQ(k.Join(server, 5, "Keeper", "keeperpw", "Beta"), 0);
  std::vector<std::pair<int32_t, int32_t>> places = {
      {INT32_MAX, -2147483000}, {INT32_MIN, INT32_MAX}, {-2147483000, 2147483000}};
  int32_t number = 1;
  for (const auto &[x, z] : places) {
    lv::CLVPacket add = AddRequest(number++, x, z, "edge.rwx");
    k.world.Send(add);
    auto result = k.world.Wait(MSG_OBJECT_RESULT);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetInt(var::kReason), 0);
    EXPECT_EQ(result->GetInt(var::kCellX), lv::CellOfCoordinate(x));
    EXPECT_EQ(result->GetInt(var::kCellZ), lv::CellOfCoordinate(z));
    auto seen = k.world.Wait(MSG_OBJECT_ADD);
    ASSERT_TRUE(seen);
    EXPECT_EQ(Whole(*seen, var::kCellX, var::kObjectX), x);
    EXPECT_EQ(Whole(*seen, var::kCellZ, var::kObjectZ), z);
  }
  // A walk over every cell finds them all in place.
  lv::CLVPacket walk(MSG_CELL_NEXT);
  // The walk starts from iterator 0. The test expects one MSG_CELL_NEXT reply with reason 0, and
  // all three objects must follow it.
  walk.AddInt(var::kCellIterator, 0);
  walk.AddByte(var::kCellCombine, 1);
  k.world.Send(walk);
  auto end = k.world.Wait(MSG_CELL_NEXT);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->GetInt(var::kReason), 0);
  std::vector<std::pair<int32_t, int32_t>> found;
  while (auto o = k.world.Wait(MSG_CELL_OBJECT, 1))
    found.emplace_back(Whole(*o, var::kCellX, var::kObjectX), Whole(*o, var::kCellZ, var::kObjectZ));
  // The walk does not promise any order, so both lists are sorted before they are compared.
  std::sort(found.begin(), found.end());
  std::sort(places.begin(), places.end());
  EXPECT_EQ(found, places);
}

// Objects as large as they may be: a query answer stops well short of the
// connection's output limit and says it is partial, far below the object
// budget; asking again brings the rest.
TEST(WorldStateTest, QueryAnswersOfLargeObjectsComeInParts) {
  TempDir dir;
  TestServer server(kConfig, dir.path() + "/data");
  ASSERT_TRUE(server.started()) << server.error();
  Visitor k;
  ASSERT_EQ(k.Join(server, 5, "Keeper", "keeperpw", "Beta"), 0);
  // All six sectors lie inside the 3x3 block around (0, 0), so a single query at (0, 0) covers
  // every object.
  const std::pair<int32_t, int32_t> sectors[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}};
  constexpr int kPerSector = 100;
  // Each object carries 4093 data bytes, a 1000-byte action and 255-byte model and description.
  // That is about 5.6 KB each, or about 3.4 MB for the 600 objects.
  const std::vector<uint8_t> data(4093, 0x5a);
  int32_t number = 0;
  for (const auto &[sx, sz] : sectors) {
    for (int i = 0; i < kPerSector; ++i) {
      lv::CLVPacket add(MSG_OBJECT_ADD);
      add.AddInt(var::kObjectNumber, ++number);
      // Each sector's hundred objects share one spot, placed 8000 units apart per sector step.
      add.AddInt(var::kObjectX, sx * 8000 + 500);
      add.AddInt(var::kObjectZ, sz * 8000 + 500);
      add.AddInt(var::kObjectType, 2);
      add.AddString(var::kObjectAction, std::string(1000, 'a'));
      add.AddString(var::kObjectModel, std::string(255, 'm'));
      add.AddString(var::kObjectDescription, std::string(255, 'd'));
      add.AddData(var::kObjectData, data.data(), data.size());
      // All hundred adds are sent before any result is read, so the server must take in a burst of
      // large requests.
      k.world.Send(add);
    }
    for (int i = 0; i < kPerSector; ++i) {
      auto result = k.world.Wait(MSG_OBJECT_RESULT);
      ASSERT_TRUE(result);
      ASSERT_EQ(result->GetInt(var::kReason), 0);
    }
    // The add broadcasts echoed to the builder are dropped so they do not pile up before the
    // query.
    k.world.Discard(MSG_OBJECT_ADD);
  }
  const int total = number;
  // 6 sectors times 100 is 600 objects, far below 4096. So the query answer, not the object
  // budget, is what splits the objects.
  ASSERT_LT(total, 4096);  // under the default object budget

  std::vector<int32_t> held(9, 0);
  std::set<int32_t> numbers;
  int answers = 0;
  bool complete = false;
  // Ten answers is the cap, so a server that never completes cannot keep the loop going forever.
  while (!complete && answers < 10) {
    lv::CLVPacket q = QueryRequest(0, 0, held);
    k.world.Send(q);
    std::optional<lv::CLVPacket> done;
    // Polls for either kind of ending, 25 ms each, for at most 200 rounds (about 10 s). It stops
    // early if the server closed the connection.
    for (int i = 0; i < 200 && !done && !k.world.closed(); ++i) {
      done = k.world.Wait(MSG_QUERY_COMPLETE, 25);
      if (!done) done = k.world.Wait(MSG_QUERY_PARTIAL, 25);
    }
    ASSERT_TRUE(done) << "answer " << answers;
    complete = done->type() == MSG_QUERY_COMPLETE;
    ++answers;
    while (auto b = k.world.Wait(MSG_CELL_BEGIN, 1)) {
      const int32_t sx = lv::SectorOfCell(b->GetInt(var::kCellX)), sz = lv::SectorOfCell(b->GetInt(var::kCellZ));
      // Records each sector's sequence so the next query asks only for what is still missing. For
      // example, sector (1, 0) goes to (1+1)+3*(0+1) = 5, and (0, -1) goes to 1+3*0 = 1.
      held[static_cast<size_t>((sx + 1) + 3 * (sz + 1))] = b->GetInt(var::kCellSequence);
    }
    size_t objects = 0;
    while (auto o = k.world.Wait(MSG_CELL_OBJECT, 1)) {
      // An object number seen twice means two answers overlapped.
      EXPECT_TRUE(numbers.insert(o->GetInt(var::kObjectNumber)).second) << "sent twice";
      ++objects;
    }
    // The first answer must be partial, yet it must carry at least one object.
    if (answers == 1) {
      EXPECT_FALSE(complete) << "the first answer holds every object";
      EXPECT_GT(objects, 0u);
      EXPECT_LT(objects, static_cast<size_t>(total));
    }
  }
  EXPECT_TRUE(complete);
  EXPECT_EQ(numbers.size(), static_cast<size_t>(total));
  // The connection must still be open, which shows the answers stayed under its output limit.
  EXPECT_FALSE(k.world.closed());
}

TEST(WorldStateTest, ScriptedVisitorsSpeakAndWhisper) {
  TempDir dir;
  std::string config = kConfig;
  // Citizen 11 is added so the bot can join as "Corvane", the name Bob's script speaks and
  // whispers to.
  config += "\n[citizen 11]\nname = Owner\npassword = ownerpw\n";
  TestServer server(config, dir.path() + "/data");
  ASSERT_TRUE(server.started()) << server.error();
  Visitor bot;
  ASSERT_EQ(bot.Join(server, 11, "Corvane", "ownerpw", "Beta"), 0);
  bool heard = false, whispered = false, tourist = false;
  for (int i = 0; i < 200 && !(heard && whispered && tourist); ++i) {
    if (auto add = bot.world.Wait(MSG_AVATAR_ADD, 10))
      tourist = tourist || add->GetString(var::kAvatarName) == "\"Tess\"";
    if (auto say = bot.world.Wait(MSG_SAY, 50)) {
      EXPECT_EQ(say->GetString(var::kAvatarName), "Bob");
      // Chat type 0 is paired with the script's say line and type 2 with its whisper line.
      if (say->GetInt(var::kChatType) == 0) heard = heard || say->GetString(var::kChatMessage) == "Hi [Corvane]";
      if (say->GetInt(var::kChatType) == 2) whispered = whispered || say->GetString(var::kChatMessage) == "hello bot";
    }
  }
  EXPECT_TRUE(heard);
  EXPECT_TRUE(whispered);
  EXPECT_TRUE(tourist);
}

// An ejected scripted visitor leaves at once; its script cannot bring it
// back while the ejection lasts, and it arrives again once it ran out.
TEST(WorldStateTest, AnEjectedVisitorStaysOutUntilTheEjectionEnds) {
  TempDir dir;
  const std::string log_path = dir.path() + "/messages.log";
  TestServer server(R"(
[citizen 5]
name = Keeper
password = keeperpw

[world Beta]
caretakers = 5

[visitor Bob]
world = Beta
citizen = 9
repeat = 200ms
at 0s arrive
at 100ms say still here
)",
                    dir.path() + "/data", log_path);
  ASSERT_TRUE(server.started()) << server.error();
  Visitor keeper;
  ASSERT_EQ(keeper.Join(server, 5, "Keeper", "keeperpw", "Beta"), 0);
  // Returns the session of the first avatar add named Bob, or 0 if none arrives. Each wait may
  // last ms, and adds for other avatars are skipped.
  auto bobArrives = [&](int ms) -> int32_t {
    while (auto add = keeper.world.Wait(MSG_AVATAR_ADD, ms)) {
      if (add->GetString(var::kAvatarName) == "Bob") return add->GetInt(var::kAvatarSession);
    }
    return 0;
  };
  const int32_t bob = bobArrives(5000);
  ASSERT_NE(bob, 0);

  lv::CLVPacket eject(MSG_EJECTION);
  // The ejection is given a duration of 2, and the later wait of up to 8000 ms is expected to
  // cover it.
  eject.AddInt(var::kEjectDuration, 2);
  eject.AddInt(var::kSession, bob);
  keeper.world.Send(eject);
  auto gone = keeper.world.Wait(MSG_AVATAR_DELETE);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->GetInt(var::kAvatarSession), bob);

  auto readLog = [&] {
    std::ifstream in(log_path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // This only passes if Bob's repeating script brings him back once the ejection has run out.
  const int32_t again = bobArrives(8000);
  ASSERT_NE(again, 0) << "Bob never came back after the ejection ran out";
  // Before that, the script's steps were refused.
  const std::string log = readLog();
  const size_t refused = log.find("visitor Bob cannot arrive in Beta");
  ASSERT_NE(refused, std::string::npos) << log;
  const size_t ejected = log.find("MSG_EJECTION(112)");
  ASSERT_NE(ejected, std::string::npos);
  // The ejection must be logged before the refused arrival, and a successful arrival must be
  // logged after that refusal.
  EXPECT_LT(ejected, refused);
  EXPECT_NE(log.find("visitor Bob arrives in Beta", refused), std::string::npos);
}

}  // namespace
}  // namespace lvs::test
