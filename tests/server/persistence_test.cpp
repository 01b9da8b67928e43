// What lvserver keeps over a restart beyond objects and settings: citizens
// added, changed and deleted over the protocol, and the worlds' custom
// avatars. The configuration stays in charge of the citizens it names.
#include <gtest/gtest.h>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Citizen 1 is the administrator that Admin logs in as, and citizen 5 is the account Lookup logs
// in with; citizen 5 is also the configured citizen whose password must come back from this text
// after a restart, while world Beta hosts the custom avatars.
const std::string kConfig = R"(
[citizen 1]
name = Root
password = rootpass
admin = yes

[citizen 5]
name = Keeper
password = keeperpw

[world Beta]
)";

// dir_ outlives every server that Start makes, so each restart opens the same data directory that
// the previous server wrote.
class PersistenceTest : public ::testing::Test {
 protected:
  void Start(const std::string &config) {
    // The old server is destroyed before the new one is built, so two servers never share the data
    // directory.
    server_.reset();
    server_ = std::make_unique<TestServer>(config, dir_.path() + "/data");
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  // An administrator's citizen request; the reason and the number it names.
  std::pair<int, int32_t> Admin(uint16_t type, int32_t number, const std::string &name, const std::string &privilege,
                                const std::string &email = "") {
    // Each request gets its own connection, logged in as citizen 1; -1 as the reason marks a
    // failed connect, login or wait, never a server answer.
    TestClient admin;
    if (!admin.ConnectSecured(server_->port()) || admin.Login(1, "Boss", "rootpass") != 0) return {-1, 0};
    lv::CLVPacket p(type);
    p.AddInt(var::kCitizenNumber, number);
    p.AddString(var::kCitizenName, name);
    p.AddString(var::kCitizenPrivilegePassword, privilege);
    p.AddString(var::kCitizenEmail, email);
    // Every add and change carries these same values, enabled and a bot limit of 3.
    p.AddInt(var::kCitizenEnabled, 1);
    p.AddInt(var::kCitizenBotLimit, 3);
    admin.Send(p);
    auto r = admin.Wait(MSG_CITIZEN_RESULT);
    if (!r) return {-1, 0};
    // The returned number is the server's: for an add with number 0 it is the number the server
    // chose, 33 in the test below.
    return {r->GetInt(var::kReason), r->GetInt(var::kCitizenNumber)};
  }
  // Looks a citizen up by number: the reason and, on success, the name.
  std::pair<int, std::string> Lookup(int32_t number) {
    TestClient u;
    // Logging in as citizen 5 with keeperpw works both before and after the restart, because the
    // configuration restores that password.
    if (!u.ConnectSecured(server_->port()) || u.Login(5, "Looker", "keeperpw") != 0) return {-1, ""};
    lv::CLVPacket p(MSG_CITIZEN_BY_NUMBER);
    p.AddInt(var::kCitizenNumber, number);
    u.Send(p);
    auto r = u.Wait(MSG_CITIZEN_INFO);
    if (!r) return {-1, ""};
    return {r->GetInt(var::kReason), r->GetString(var::kCitizenName)};
  }
  // Returns the login reason, or -1 when the connection fails; the connection closes when u goes
  // out of scope.
  int Login(int32_t number, const std::string &password) {
    TestClient u;
    if (!u.ConnectSecured(server_->port())) return -1;
    return u.Login(number, "Someone", password);
  }

  TempDir dir_;
  std::unique_ptr<TestServer> server_;
};

TEST_F(PersistenceTest, CitizensChangedOverTheProtocolSurviveARestart) {
  Start(kConfig);
  ASSERT_EQ(Admin(MSG_CITIZEN_ADD, 30, "Kept", "keptpass").first, 0);
  ASSERT_EQ(Admin(MSG_CITIZEN_ADD, 31, "Before", "beforepw").first, 0);
  ASSERT_EQ(Admin(MSG_CITIZEN_CHANGE, 31, "Renamed", "renamedpw").first, 0);
  ASSERT_EQ(Admin(MSG_CITIZEN_ADD, 32, "Doomed", "doomedpw").first, 0);
  // Number 0 asks the server to pick one; with 30, 31 and 32 taken, the test expects 33.
  const auto numbered = Admin(MSG_CITIZEN_ADD, 0, "Numbered", "numberpw");
  ASSERT_EQ(numbered.first, 0);
  ASSERT_EQ(numbered.second, 33);
  // A delete names only the number; the name and password go as empty strings.
  ASSERT_EQ(Admin(MSG_CITIZEN_DELETE, 32, "", "").first, 0);
  // Changes to a configured citizen, and a stored one the next
  // configuration will name.
  ASSERT_EQ(Admin(MSG_CITIZEN_CHANGE, 5, "Keeper", "otherpw").first, 0);
  ASSERT_EQ(Admin(MSG_CITIZEN_ADD, 40, "Stored", "storedpw").first, 0);
  // The changed password of a configured citizen works while this server runs, which the restart
  // below must undo.
  ASSERT_EQ(Login(5, "otherpw"), 0);

  // Same data directory, but the configuration now names stored citizen 40 as Filed with its own
  // password.
  Start(kConfig + "\n[citizen 40]\nname = Filed\npassword = filedpw\n");
  const struct {
    int32_t number;
    int rc;
    const char *name;
    const char *password;
  } cases[] = {
      {30, 0, "Kept", "keptpass"},
      {31, 0, "Renamed", "renamedpw"},
      {32, LV_RC_NO_SUCH_CITIZEN, "", nullptr},
      {numbered.second, 0, "Numbered", "numberpw"},
      {5, 0, "Keeper", "keeperpw"},  // the configuration decides
      {40, 0, "Filed", "filedpw"},
  };
  for (const auto &c : cases) {
    const auto found = Lookup(c.number);
    EXPECT_EQ(found.first, c.rc) << c.number;
    if (c.rc == 0) {
      EXPECT_EQ(found.second, c.name) << c.number;
    }
    // Citizen 32 has no password to try, since it was deleted.
    if (c.password) {
      EXPECT_EQ(Login(c.number, c.password), 0) << c.number;
    }
  }
  // The stored passwords for 5 and 40 are refused after the restart, so the configuration's values
  // replaced them.
  EXPECT_EQ(Login(5, "otherpw"), LV_RC_INVALID_PASSWORD);
  EXPECT_EQ(Login(40, "storedpw"), LV_RC_INVALID_PASSWORD);
  // A name the configuration now holds cannot come back under another number.
  EXPECT_EQ(Admin(MSG_CITIZEN_ADD, 41, "Filed", "x1x1x1").first, LV_RC_NAME_ALREADY_USED);
}

TEST_F(PersistenceTest, WorldCustomAvatarsSurviveARestart) {
  // Every request is for citizen 5's avatar in the given session. A definition is attached only
  // when non-empty, so lookups and deletes carry none. A lookup (MSG_CAV) is answered with
  // MSG_CAV, and a change or delete with MSG_CAV_RESULT.
  auto cav = [](Visitor &v, uint16_t type, int32_t session, const std::string &definition = "") {
    lv::CLVPacket p(type);
    p.AddInt(var::kCavCitizen, 5);
    p.AddInt(var::kCavSession, session);
    if (!definition.empty()) p.AddData(var::kCavDefinition, definition.data(), definition.size());
    v.world.Send(p);
    return v.world.Wait(type == MSG_CAV ? MSG_CAV : MSG_CAV_RESULT);
  };
  Start(kConfig);
  {
    // k lives in this block so its connections close before the restart.
    Visitor k;
    ASSERT_EQ(k.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
    // Session 7 is written twice, so only its second definition should survive.
    for (auto [session, definition] : {std::pair{7, "head=1"}, {7, "head=2"}, {8, "legs=4"}, {9, "arms=2"}}) {
      auto r = cav(k, MSG_CAV_CHANGE, session, definition);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->GetInt(var::kReason), 0);
    }
    auto gone = cav(k, MSG_CAV_DELETE, 8);
    ASSERT_TRUE(gone);
    ASSERT_EQ(gone->GetInt(var::kReason), 0);
  }
  // Same configuration, same data directory: only what the first server kept can answer now.
  Start(kConfig);
  Visitor k;
  ASSERT_EQ(k.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  const struct {
    int32_t session;
    int rc;
    std::string definition;
  } cases[] = {{7, 0, "head=2"}, {8, LV_RC_NO_SUCH_CAV, ""}, {9, 0, "arms=2"}};
  for (const auto &c : cases) {
    auto r = cav(k, MSG_CAV, c.session);
    ASSERT_TRUE(r) << c.session;
    EXPECT_EQ(r->GetInt(var::kReason), c.rc) << c.session;
    std::vector<uint8_t> definition;
    r->GetData(var::kCavDefinition, &definition);
    EXPECT_EQ(std::string(definition.begin(), definition.end()), c.definition) << c.session;
  }
}

}  // namespace
}  // namespace lvs::test
