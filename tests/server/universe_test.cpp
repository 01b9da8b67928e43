// Universe requests beyond login: citizen lookups, lists, heartbeats.
#include <gtest/gtest.h>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

const char *kConfig = R"(
[server]
heartbeat = 1

[citizen 1]
name = Root
password = rootpass

[citizen 5]
name = Keeper
password = keeperpw

[world Beta]
[world Gamma]
)";

class UniverseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data");
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  TempDir dir_;
  std::unique_ptr<TestServer> server_;
};

// Logging in as citizen 1 makes this client the administrator and citizen 5 the plain one. The
// display names given at login ("Boss", "Helper") differ from the configured names, yet both
// logins return 0.
TEST_F(UniverseTest, PasswordsGoOnlyToAdministrators) {
  TestClient admin, plain;
  ASSERT_TRUE(admin.ConnectSecured(server_->port()));
  ASSERT_TRUE(plain.ConnectSecured(server_->port()));
  ASSERT_EQ(admin.Login(1, "Boss", "rootpass"), 0);
  ASSERT_EQ(plain.Login(5, "Helper", "keeperpw"), 0);
  struct Case {
    TestClient *who;
    const char *what;
    std::string privilege;
  } cases[] = {{&admin, "administrator", "keeperpw"}, {&plain, "citizen", ""}};
  for (const Case &c : cases) {
    lv::CLVPacket by_name(MSG_CITIZEN_BY_NAME);
    // The lower-case "keeper" still finds citizen 5, configured as "Keeper", so lookup by name
    // ignores case.
    by_name.AddString(var::kCitizenName, "keeper");
    c.who->Send(by_name);
    auto r = c.who->Wait(MSG_CITIZEN_INFO);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->GetInt(var::kReason), 0) << c.what;
    EXPECT_EQ(r->GetInt(var::kCitizenNumber), 5) << c.what;
    // Only the administrator's reply carries the privilege password, and it equals citizen 5's
    // configured login password. The plain citizen gets an empty string.
    EXPECT_EQ(r->GetString(var::kCitizenPrivilegePassword), c.privilege) << c.what;
  }
  lv::CLVPacket by_number(MSG_CITIZEN_BY_NUMBER);
  // Citizen 42 is not in the configuration, so the reply's reason must say no such citizen.
  by_number.AddInt(var::kCitizenNumber, 42);
  plain.Send(by_number);
  auto missing = plain.Wait(MSG_CITIZEN_INFO);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->GetInt(var::kReason), LV_RC_NO_SUCH_CITIZEN);

  // Only the administrator adds citizens; the new one can log in at once.
  lv::CLVPacket add(MSG_CITIZEN_ADD);
  // Number 0 leaves the choice to the server. The number it picks comes back in the result and is
  // used for the new login below.
  add.AddInt(var::kCitizenNumber, 0);
  add.AddString(var::kCitizenName, "Newbie");
  add.AddString(var::kCitizenPassword, "newbiepw");
  plain.Send(add);
  auto refused = plain.Wait(MSG_CITIZEN_RESULT);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->GetInt(var::kReason), LV_RC_UNAUTHORIZED);
  // This is the same request the plain citizen was refused, now sent by the administrator.
  admin.Send(add);
  auto added = admin.Wait(MSG_CITIZEN_RESULT);
  ASSERT_TRUE(added);
  ASSERT_EQ(added->GetInt(var::kReason), 0);
  TestClient newbie;
  ASSERT_TRUE(newbie.ConnectSecured(server_->port()));
  // The new citizen logs in under its new number with its new password, and the display name it
  // gives is unchecked.
  EXPECT_EQ(newbie.Login(added->GetInt(var::kCitizenNumber), "Fresh", "newbiepw"), 0);
}

TEST_F(UniverseTest, ListsAndHeartbeats) {
  TestClient u;
  ASSERT_TRUE(u.ConnectSecured(server_->port()));
  ASSERT_EQ(u.Login(5, "Lister", "keeperpw"), 0);
  lv::CLVPacket worlds(MSG_WORLD_LIST);
  worlds.AddInt(var::kWorldListContinuation, 0);
  u.Send(worlds);
  ASSERT_TRUE(u.Wait(MSG_WORLD_LIST_END));
  std::vector<std::string> names;
  while (auto w = u.Wait(MSG_WORLD_LIST, 1)) names.push_back(w->GetString(var::kWorldlistName));
  EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Gamma"}));

  lv::CLVPacket users(MSG_USER_LIST);
  users.AddInt(var::kUserListContinuation, 0);
  u.Send(users);
  ASSERT_TRUE(u.Wait(MSG_USER_LIST_END));
  auto me = u.Wait(MSG_USER_LIST, 1);
  ASSERT_TRUE(me);
  // The user list shows the name given at login in square brackets.
  EXPECT_EQ(me->GetString(var::kUserlistName), "[Lister]");

  // A quiet client still hears from the server.
  EXPECT_TRUE(u.Wait(MSG_HEARTBEAT, 10000));
}

}  // namespace
}  // namespace lvs::test
