// HUD elements, movers, laser beams, bot menus and the world's custom
// avatars, between real clients of an in-process server.
#include <gtest/gtest.h>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Citizen 5 is Beta's only caretaker, which is the difference between Keeper and Plain in every
// permission check below. Citizen 11 is who Watcher logs in as.
const char *kConfig = R"(
[citizen 5]
name = Keeper
password = keeperpw

[citizen 6]
name = Plain
password = plainpw

[citizen 11]
name = Owner
password = ownerpw

[world Beta]
caretakers = 5
)";

// The string's bytes without any terminator, for comparing with data variables.
std::vector<uint8_t> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

// This copies data variable `id` of `p` into a vector so it can be compared with Bytes.
std::vector<uint8_t> DataOf(const lv::CLVPacket &p, uint16_t id) {
  std::vector<uint8_t> d;
  p.GetData(id, &d);
  return d;
}

// The question travels in the kVoipData variable and the answer text in kBotmenuAnswer. Both are
// sent as data, not strings.
lv::CLVPacket BotMenu(int32_t to, const std::string &question, const std::string &answer) {
  lv::CLVPacket m(MSG_BOTMENU);
  m.AddInt(var::kBotmenuToSession, to);
  m.AddData(var::kVoipData, question.data(), question.size());
  m.AddData(var::kBotmenuAnswer, answer.data(), answer.size());
  return m;
}

// Keeper is a caretaker, Plain is not, Watcher is a bot of citizen 11.
class WorldExtensionsTest : public ::testing::Test {
 protected:
  // Every test starts with all three visitors inside Beta. Join returns the first nonzero reason,
  // so any failed login or entry stops the test here.
  void SetUp() override {
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data");
    ASSERT_TRUE(server_->started()) << server_->error();
    ASSERT_EQ(keeper_.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
    ASSERT_EQ(plain_.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
    ASSERT_EQ(watcher_.Join(*server_, 11, "Watcher", "ownerpw", "Beta"), 0);
  }

  // Everything `from` sent before this has been handled once `to` has the
  // bot menu: the server answers one connection in order.
  void Barrier(Visitor &from, Visitor &to) {
    // An empty answer is enough. Waiting for both the receiver's menu and the sender's result
    // means each inbox now holds everything the server sent it for `from`'s earlier packets.
    lv::CLVPacket m = BotMenu(to.session, "sync", "");
    from.world.Send(m);
    ASSERT_TRUE(to.world.Wait(MSG_BOTMENU));
    ASSERT_TRUE(from.world.Wait(MSG_BOTMENU_RESULT));
  }
  // This only looks at what has already arrived and removes nothing. It is meaningful just after a
  // Barrier, when a missing packet can no longer be on its way.
  bool Holds(Visitor &v, uint16_t type) {
    for (const lv::CLVPacket &p : v.world.inbox())
      if (p.type() == type) return true;
    return false;
  }

  TempDir dir_;
  std::unique_ptr<TestServer> server_;
  Visitor keeper_, plain_, watcher_;
};

// Each field gets its own nonzero value so the receiving side can tell them apart. The negative X
// checks that the sign survives the trip.
lv::CLVPacket HudCreate(int32_t target, int32_t id, const std::string &text) {
  lv::CLVPacket p(MSG_HUD_CREATE);
  p.AddInt(var::kHudElementType, 1);
  p.AddInt(var::kHudElementId, id);
  p.AddInt(var::kHudElementSession, target);
  p.AddInt(var::kHudElementOrigin, 4);
  p.AddInt(var::kHudElementX, -10);
  p.AddInt(var::kHudElementY, 20);
  p.AddInt(var::kHudElementZ, 0);
  p.AddInt(var::kHudElementFlags, 0x21);
  p.AddString(var::kHudElementText, text);
  p.AddInt(var::kHudElementColor, 0xFF8000);
  p.AddFloat(var::kHudElementOpacity, 0.5f);
  p.AddInt(var::kHudElementSizeX, 200);
  p.AddInt(var::kHudElementSizeY, 30);
  p.AddInt(var::kHudElementSizeZ, 0);
  p.AddInt(var::kHudElementTextureOffsetX, 3);
  p.AddInt(var::kHudElementTextureOffsetY, 4);
  return p;
}

// The click carries no session. The server has to add the clicker's session before passing it on.
lv::CLVPacket HudClick(int32_t id) {
  lv::CLVPacket c(MSG_HUD_CLICK);
  c.AddInt(var::kHudElementId, id);
  c.AddInt(var::kHudElementClickX, 7);
  c.AddInt(var::kHudElementClickY, 8);
  c.AddInt(var::kHudElementClickZ, 9);
  return c;
}

// Watcher makes the element and Plain is its target. The element goes to Plain, and Plain's click
// goes back to Watcher.
TEST_F(WorldExtensionsTest, HudElementsReachTheirAvatarAndClicksComeBack) {
  lv::CLVPacket create = HudCreate(plain_.session, 7, "Score: 3");
  watcher_.world.Send(create);
  auto result = watcher_.world.Wait(MSG_HUD_RESULT);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetInt(var::kReason), 0);
  EXPECT_EQ(result->GetInt(var::kHudElementId), 7);
  EXPECT_EQ(result->GetInt(var::kHudElementSession), plain_.session);

  auto shown = plain_.world.Wait(MSG_HUD_CREATE);
  ASSERT_TRUE(shown);
  // Every integer field the maker set must reach the target unchanged.
  for (uint16_t id : {var::kHudElementType, var::kHudElementId, var::kHudElementSession, var::kHudElementOrigin,
                      var::kHudElementX, var::kHudElementY, var::kHudElementZ, var::kHudElementFlags,
                      var::kHudElementColor, var::kHudElementSizeX, var::kHudElementSizeY, var::kHudElementSizeZ,
                      var::kHudElementTextureOffsetX, var::kHudElementTextureOffsetY})
    EXPECT_EQ(shown->GetInt(id), create.GetInt(id)) << "variable " << id;
  EXPECT_EQ(shown->GetString(var::kHudElementText), "Score: 3");
  EXPECT_FLOAT_EQ(shown->GetFloat(var::kHudElementOpacity), 0.5f);

  lv::CLVPacket click = HudClick(7);
  plain_.world.Send(click);
  auto clicked = watcher_.world.Wait(MSG_HUD_CLICK);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->GetInt(var::kHudElementId), 7);
  // The session here is the clicker's, which the server filled in.
  EXPECT_EQ(clicked->GetInt(var::kHudElementSession), plain_.session);
  EXPECT_EQ(clicked->GetInt(var::kHudElementClickX), 7);
  EXPECT_EQ(clicked->GetInt(var::kHudElementClickY), 8);
  EXPECT_EQ(clicked->GetInt(var::kHudElementClickZ), 9);

  // Somebody else may not take the element away; its maker may.
  lv::CLVPacket destroy(MSG_HUD_DESTROY);
  destroy.AddInt(var::kHudElementSession, plain_.session);
  destroy.AddInt(var::kHudElementId, 7);
  plain_.world.Send(destroy);
  // A barrier from Plain to itself: if Plain's refused destroy had been passed on, the notice
  // would already be in Plain's inbox.
  Barrier(plain_, plain_);
  EXPECT_FALSE(Holds(plain_, MSG_HUD_DESTROY));
  // The same request, now from the element's maker, which is allowed.
  watcher_.world.Send(destroy);
  auto gone = plain_.world.Wait(MSG_HUD_DESTROY);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->GetInt(var::kHudElementId), 7);
  EXPECT_EQ(gone->GetInt(var::kHudElementSession), plain_.session);

  // A click on the destroyed element goes nowhere.
  plain_.world.Send(click);
  // The click has been handled by the time Watcher gets the menu, so a forwarded click would
  // already be queued.
  Barrier(plain_, watcher_);
  EXPECT_FALSE(Holds(watcher_, MSG_HUD_CLICK));
}

TEST_F(WorldExtensionsTest, HudCreateIsRefusedForUnknownSessionsAndBeyondTheLimit) {
  // A session 1000 above Plain's is assumed to belong to nobody in this small world.
  lv::CLVPacket nobody = HudCreate(plain_.session + 1000, 1, "x");
  keeper_.world.Send(nobody);
  auto r = keeper_.world.Wait(MSG_HUD_RESULT);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetInt(var::kReason), LV_RC_NO_SUCH_SESSION);

  // 256 elements a maker; making one again replaces it.
  for (int id = 1; id <= 258; ++id) {
    lv::CLVPacket p = HudCreate(plain_.session, id == 258 ? 1 : id, "x");
    keeper_.world.Send(p);
  }
  int accepted = 0, refused = 0;
  // Results come back in request order, one per request, so 258 Waits take them all. The single
  // refusal must name id 257.
  for (int i = 0; i < 258; ++i) {
    auto res = keeper_.world.Wait(MSG_HUD_RESULT);
    ASSERT_TRUE(res);
    const int rc = res->GetInt(var::kReason);
    if (rc == 0) {
      ++accepted;
    } else {
      EXPECT_EQ(rc, LV_RC_TOO_MANY_ELEMENTS);
      EXPECT_EQ(res->GetInt(var::kHudElementId), 257);
      ++refused;
    }
  }
  EXPECT_EQ(accepted, 257);
  EXPECT_EQ(refused, 1);
}

TEST_F(WorldExtensionsTest, MoversMoveForCaretakersOnly) {
  auto position = [](int32_t id, int32_t x) {
    lv::CLVPacket p(MSG_MOVER_SET_POSITION);
    p.AddInt(var::kEntityType, 1);
    p.AddInt(var::kEntityId, id);
    p.AddInt(var::kEntityX, x);
    p.AddInt(var::kEntityY, 50);
    p.AddInt(var::kEntityZ, -x);
    p.AddInt(var::kEntityYaw, 900);
    p.AddInt(var::kEntityPitch, 10);
    p.AddInt(var::kEntityRoll, 20);
    return p;
  };
  // Plain is no caretaker, so this position update must reach nobody. Nothing comes back to Plain,
  // so only a barrier can show that.
  lv::CLVPacket ignored = position(1, 111);
  plain_.world.Send(ignored);
  Barrier(plain_, watcher_);
  EXPECT_FALSE(Holds(watcher_, MSG_MOVER_SET_POSITION));

  lv::CLVPacket moved = position(2, 222);
  keeper_.world.Send(moved);
  auto seen = watcher_.world.Wait(MSG_MOVER_SET_POSITION);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->GetInt(var::kEntityType), 1);
  EXPECT_EQ(seen->GetInt(var::kEntityId), 2);
  EXPECT_EQ(seen->GetInt(var::kEntityX), 222);
  EXPECT_EQ(seen->GetInt(var::kEntityY), 50);
  EXPECT_EQ(seen->GetInt(var::kEntityZ), -222);
  EXPECT_EQ(seen->GetInt(var::kEntityYaw), 900);
  EXPECT_EQ(seen->GetInt(var::kEntityPitch), 10);
  EXPECT_EQ(seen->GetInt(var::kEntityRoll), 20);
  // The owner session is not in the request; the server adds the sender's session.
  EXPECT_EQ(seen->GetInt(var::kEntityOwnerSession), keeper_.session);

  // A state change goes out with the position already known.
  lv::CLVPacket state(MSG_MOVER_SET_STATE);
  state.AddInt(var::kEntityType, 1);
  state.AddInt(var::kEntityId, 2);
  state.AddInt(var::kEntityState, 3);
  state.AddInt(var::kEntityModelNum, 9);
  keeper_.world.Send(state);
  // Plain never took the earlier position update, so the first one queued is that update. The
  // second carries the state change.
  auto changed = plain_.world.Wait(MSG_MOVER_SET_POSITION);
  ASSERT_TRUE(changed);
  changed = plain_.world.Wait(MSG_MOVER_SET_POSITION);  // the first was the position
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->GetInt(var::kEntityState), 3);
  EXPECT_EQ(changed->GetInt(var::kEntityModelNum), 9);
  // X was never sent with the state change; 222 comes from the position the server kept.
  EXPECT_EQ(changed->GetInt(var::kEntityX), 222);

  lv::CLVPacket rider(MSG_MOVER_RIDER_ADD);
  rider.AddInt(var::kEntityType, 1);
  rider.AddInt(var::kEntityId, 2);
  rider.AddInt(var::kAvatarSession, plain_.session);
  rider.AddInt(var::kAvatarDistance, 100);
  rider.AddInt(var::kAvatarAngle, 450);
  rider.AddInt(var::kAvatarYDelta, 5);
  rider.AddInt(var::kAvatarYawDelta, 6);
  rider.AddInt(var::kAvatarPitchDelta, 7);
  keeper_.world.Send(rider);
  auto riding = watcher_.world.Wait(MSG_MOVER_RIDER_ADD);
  ASSERT_TRUE(riding);
  // The entity type is not compared; the rider fields and the entity id must arrive as sent.
  for (uint16_t id : {var::kEntityId, var::kAvatarSession, var::kAvatarDistance, var::kAvatarAngle, var::kAvatarYDelta,
                      var::kAvatarYawDelta, var::kAvatarPitchDelta})
    EXPECT_EQ(riding->GetInt(id), rider.GetInt(id)) << "variable " << id;

  lv::CLVPacket links(MSG_MOVER_LINKS);
  links.AddInt(var::kEntityType, 1);
  links.AddInt(var::kEntityId, 2);
  keeper_.world.Send(links);
  // A links request is answered to its sender with the same entity id.
  auto linked = keeper_.world.Wait(MSG_MOVER_LINKS);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->GetInt(var::kEntityId), 2);
}

TEST_F(WorldExtensionsTest, LaserBeamsComeFromCaretakersOnly) {
  auto beam = [](int32_t source) {
    lv::CLVPacket p(MSG_LASER_BEAM);
    // Each integer variable from kLaserBeamSourceType to kLaserBeamColor gets its own id times 10.
    // This relies on those ids being contiguous.
    for (uint16_t id = var::kLaserBeamSourceType; id <= var::kLaserBeamColor; ++id) p.AddInt(id, id * 10);
    // This overrides one of those values so the refused beam and the accepted beam differ.
    p.AddInt(var::kLaserBeamSourceId, source);
    p.AddString(var::kLaserBeamDefinition, "width=2");
    return p;
  };
  lv::CLVPacket ignored = beam(1);
  plain_.world.Send(ignored);
  Barrier(plain_, watcher_);
  EXPECT_FALSE(Holds(watcher_, MSG_LASER_BEAM));
  lv::CLVPacket sent = beam(2);
  keeper_.world.Send(sent);
  auto seen = watcher_.world.Wait(MSG_LASER_BEAM);
  ASSERT_TRUE(seen);
  for (uint16_t id = var::kLaserBeamSourceType; id <= var::kLaserBeamColor; ++id)
    EXPECT_EQ(seen->GetInt(id), sent.GetInt(id)) << "variable " << id;
  EXPECT_EQ(seen->GetString(var::kLaserBeamDefinition), "width=2");
}

TEST_F(WorldExtensionsTest, BotMenusReachTheirAvatar) {
  lv::CLVPacket menu = BotMenu(plain_.session, "Which way?", "left|right");
  watcher_.world.Send(menu);
  auto result = watcher_.world.Wait(MSG_BOTMENU_RESULT);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetInt(var::kReason), 0);
  auto got = plain_.world.Wait(MSG_BOTMENU);
  ASSERT_TRUE(got);
  // The sender's name is given in square brackets, as in the universe user list.
  EXPECT_EQ(got->GetString(var::kBotmenuFromName), "[Watcher]");
  EXPECT_EQ(got->GetInt(var::kBotmenuFromSession), watcher_.session);
  EXPECT_EQ(DataOf(*got, var::kVoipData), Bytes("Which way?"));
  EXPECT_EQ(DataOf(*got, var::kBotmenuAnswer), Bytes("left|right"));

  // A session 1000 above Watcher's is taken to belong to nobody, so the menu is refused.
  lv::CLVPacket lost = BotMenu(watcher_.session + 1000, "?", "");
  watcher_.world.Send(lost);
  auto refused = watcher_.world.Wait(MSG_BOTMENU_RESULT);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->GetInt(var::kReason), LV_RC_NO_SUCH_SESSION);
}

TEST_F(WorldExtensionsTest, WorldCustomAvatarsBelongToTheirCitizen) {
  // A MSG_CAV read is answered with MSG_CAV, and a change or delete with MSG_CAV_RESULT. Either
  // reply must echo the citizen and session asked about.
  auto send = [](Visitor &v, uint16_t type, int32_t citizen, int32_t session, const std::string &definition = "") {
    lv::CLVPacket p(type);
    p.AddInt(var::kCavCitizen, citizen);
    p.AddInt(var::kCavSession, session);
    // With an empty definition no data variable is sent at all.
    if (!definition.empty()) p.AddData(var::kCavDefinition, definition.data(), definition.size());
    v.world.Send(p);
    auto r = v.world.Wait(type == MSG_CAV ? MSG_CAV : MSG_CAV_RESULT);
    if (r) {
      EXPECT_EQ(r->GetInt(var::kCavCitizen), citizen);
      EXPECT_EQ(r->GetInt(var::kCavSession), session);
    }
    return r;
  };
  struct Step {
    const char *what;
    Visitor *by;
    uint16_t type;
    int32_t citizen;
    std::string definition;
    int rc;
    bool announced;  // the others hear of the change
  };
  // Every step names session 42. The reply echoes it and the notices carry it, whatever the
  // visitors' real sessions are.
  const int32_t s = 42;
  // The steps depend on each other's outcome. Plain's own change creates the avatar the later
  // reads find. The caretaker's change sets "head=9" for the next read. Watcher, as citizen 11,
  // may change 11's avatar but not delete 6's. After Plain deletes its own, both the read and a
  // second delete find nothing.
  const Step steps[] = {
      {"nothing yet", &plain_, MSG_CAV, 6, "", LV_RC_NO_SUCH_CAV, false},
      {"own definition", &plain_, MSG_CAV_CHANGE, 6, "head=2", 0, true},
      {"another's", &plain_, MSG_CAV_CHANGE, 5, "head=3", LV_RC_UNAUTHORIZED, false},
      {"a bot's owner's", &watcher_, MSG_CAV_CHANGE, 11, "legs=1", 0, true},
      {"read back", &keeper_, MSG_CAV, 6, "head=2", 0, false},
      {"a caretaker changes it", &keeper_, MSG_CAV_CHANGE, 6, "head=9", 0, true},
      {"read back changed", &watcher_, MSG_CAV, 6, "head=9", 0, false},
      {"delete another's", &watcher_, MSG_CAV_DELETE, 6, "", LV_RC_UNAUTHORIZED, false},
      {"delete own", &plain_, MSG_CAV_DELETE, 6, "", 0, true},
      {"gone", &plain_, MSG_CAV, 6, "", LV_RC_NO_SUCH_CAV, false},
      {"delete again", &plain_, MSG_CAV_DELETE, 6, "", LV_RC_NO_SUCH_CAV, false},
  };
  Visitor *all[] = {&keeper_, &plain_, &watcher_};
  for (const Step &st : steps) {
    SCOPED_TRACE(st.what);
    // Reads send no definition. For a read, the step's definition is only the expected reply.
    auto r = send(*st.by, st.type, st.citizen, s, st.type == MSG_CAV ? "" : st.definition);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetInt(var::kReason), st.rc);
    if (st.type == MSG_CAV && st.rc == 0) {
      EXPECT_EQ(DataOf(*r, var::kCavDefinition), Bytes(st.definition));
    }
    // For each other visitor, the barrier is followed by draining every change notice already
    // queued. A notice must arrive exactly for the steps marked announced, which are the
    // successful changes and deletes.
    for (Visitor *v : all) {
      if (v == st.by) continue;
      Barrier(*st.by, *v);
      bool heard = false;
      while (auto n = v->world.Wait(MSG_CAV_DEFINITION_CHANGE, 1)) {
        heard = true;
        EXPECT_EQ(n->GetInt(var::kCavCitizen), st.citizen);
        EXPECT_EQ(n->GetInt(var::kCavSession), s);
      }
      EXPECT_EQ(heard, st.announced);
    }
  }
}

}  // namespace
}  // namespace lvs::test
