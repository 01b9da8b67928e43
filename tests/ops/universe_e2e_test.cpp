// Universe administration end to end: citizens, licences, ejections, lists,
// botgrams, joins and custom avatars.
#include <string>

#include "ops_fixture.h"

using namespace lvops;
using lvtest::PumpUntil;

namespace {

class Universe : public OpsTest {};

// Counts every botgram result callback; it is not reset between tests.
int g_botgramResults = 0;
void OnBotgramResult(int) { ++g_botgramResults; }
std::string g_worldNames;  // in the order the list gave them
// Each name is followed by a semicolon, so both the order and the count compare as one string.
void OnWorldInfo() { g_worldNames += std::string(lv_string(LV_WORLDLIST_NAME)) + ";"; }
int g_joins = 0;
void OnJoin() { ++g_joins; }

}  // namespace

TEST_F(Universe, CitizenLookupsForEverybody) {
  Login(3, "Looker");
  ASSERT_EQ(lv_citizen_attributes_by_number(2), 0);
  EXPECT_STREQ(lv_string(LV_CITIZEN_NAME), "Alice");
  EXPECT_STREQ(lv_string(LV_CITIZEN_PRIVILEGE_PASSWORD), "");  // not for others
  // A lower-case name still finds citizen 3, so lookup by name ignores case.
  ASSERT_EQ(lv_citizen_attributes_by_name("bob"), 0);
  EXPECT_EQ(lv_int(LV_CITIZEN_NUMBER), 3);
  // The wide variant takes a UTF-16 literal.
  ASSERT_EQ(lv_citizen_attributes_by_nameW(u"Eve"), 0);
  EXPECT_EQ(lv_int(LV_CITIZEN_NUMBER), 5);
  EXPECT_EQ(lv_citizen_attributes_by_number(77), LV_RC_NO_SUCH_CITIZEN);
  // Lookup by email is refused for this citizen.
  EXPECT_EQ(lv_citizen_attributes_by_email("alice@example.org"), LV_RC_UNAUTHORIZED);
}

TEST_F(Universe, CitizenAdministrationIsForTheAdministrator) {
  Login(5, "Plain");
  lv_int_set(LV_CITIZEN_NUMBER, 40);
  lv_string_set(LV_CITIZEN_NAME, "Newbie");
  lv_string_set(LV_CITIZEN_PASSWORD, "");
  // The administrative calls return LV_RC_NOT_AVAILABLE before anything is sent, which the log
  // check below confirms; the universe change instead reports LV_RC_UNAUTHORIZED.
  EXPECT_EQ(lv_citizen_add(), LV_RC_NOT_AVAILABLE);
  EXPECT_EQ(lv_citizen_delete(3), LV_RC_NOT_AVAILABLE);
  EXPECT_EQ(lv_citizen_next(), LV_RC_NOT_AVAILABLE);
  EXPECT_EQ(lv_license_attributes("Beta"), LV_RC_NOT_AVAILABLE);
  EXPECT_EQ(lv_universe_attributes_change(), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(server_->Log().find("MSG_CITIZEN_ADD"), std::string::npos) << "nothing sent";
  // One's own record is open.
  ASSERT_EQ(lv_citizen_attributes_by_number(5), 0);
  lv_string_set(LV_CITIZEN_EMAIL, "eve@example.org");
  EXPECT_EQ(lv_citizen_change(), 0);
  lv_int_set(LV_CITIZEN_NUMBER, 3);
  // Pointing the record at another citizen number makes the same change refused.
  EXPECT_EQ(lv_citizen_change(), LV_RC_NOT_AVAILABLE);

  Login(1, "Root");
  lv_int_set(LV_CITIZEN_NUMBER, 40);
  lv_string_set(LV_CITIZEN_NAME, "Newbie");
  lv_string_set(LV_CITIZEN_PASSWORD, "newbie-pw");
  lv_string_set(LV_CITIZEN_EMAIL, "");
  ASSERT_EQ(lv_citizen_add(), 0);
  ASSERT_EQ(lv_citizen_attributes_by_name("Newbie"), 0);
  EXPECT_EQ(lv_int(LV_CITIZEN_NUMBER), 40);
  lv_string_set(LV_CITIZEN_NAME, "Renamed");
  lv_string_set(LV_CITIZEN_PRIVILEGE_PASSWORD, "");
  ASSERT_EQ(lv_citizen_change(), 0);
  ASSERT_EQ(lv_citizen_attributes_by_number(40), 0);
  EXPECT_STREQ(lv_string(LV_CITIZEN_NAME), "Renamed");
  lv_int_set(LV_CITIZEN_NUMBER, 6);
  // Next from number 6 lands on the new citizen 40.
  ASSERT_EQ(lv_citizen_next(), 0);
  EXPECT_EQ(lv_int(LV_CITIZEN_NUMBER), 40);
  ASSERT_EQ(lv_citizen_delete(40), 0);
  EXPECT_EQ(lv_citizen_attributes_by_number(40), LV_RC_NO_SUCH_CITIZEN);
  // Deleting the same number a second time fails.
  EXPECT_EQ(lv_citizen_delete(40), LV_RC_NO_SUCH_CITIZEN);
}

TEST_F(Universe, NameAndPasswordRulesAreCheckedBeforeSending) {
  Login(1, "Rules");
  const struct {
    const char *name;
    const char *password;
    int rc;
  } cases[] = {
      {"A", "", LV_RC_NAME_TOO_SHORT},
      {"A12345678901234567890", "", LV_RC_NAME_TOO_LONG},
      {"A1234567890123456789", "", LV_RC_NUMBER_ALREADY_USED},  // passes the rules
      {"user@example", "", LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR},
      {" Lead", "", LV_RC_NAME_CONTAINS_INVALID_BLANK},
      {"Trail ", "", LV_RC_NAME_ENDS_WITH_BLANK},
      {"[Bot]", "", LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR},
      {"Quote\"", "", LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR},
      {"Shorty", "abc", LV_RC_CITIZEN_PASSWORD_TOO_SHORT},
      {"Longy", "12345678901234567", LV_RC_CITIZEN_PASSWORD_TOO_LONG},
  };
  for (const auto &c : cases) {
    lv_int_set(LV_CITIZEN_NUMBER, 2);  // taken: a request that gets through is refused by the universe
    lv_string_set(LV_CITIZEN_NAME, c.name);
    lv_string_set(LV_CITIZEN_PASSWORD, c.password);
    EXPECT_EQ(lv_citizen_add(), c.rc) << c.name;
  }
  // The too-short rule also applies to lookup by name, before anything is sent.
  EXPECT_EQ(lv_citizen_attributes_by_name("x"), LV_RC_NAME_TOO_SHORT);
  // Up to 64 characters with a full stop and an at sign: sent, and simply not found.
  EXPECT_EQ(lv_citizen_attributes_by_name("someone.long.enough@example.org.xx"), LV_RC_NO_SUCH_CITIZEN);
  EXPECT_EQ(lv_citizen_attributes_by_name("user@example"), LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR);
}

TEST_F(Universe, LicencesAndUniverseEjections) {
  Login(1, "Admin");
  lv_string_set(LV_LICENSE_NAME, "Gamma");
  lv_string_set(LV_LICENSE_PASSWORD, "gamma-pw");
  lv_string_set(LV_LICENSE_XFER_SHOW_RIGHTS, "9, 1~3,  *");
  lv_int_set(LV_LICENSE_USERS, 20);
  ASSERT_EQ(lv_license_add(), 0);
  EXPECT_STREQ(lv_string(LV_LICENSE_XFER_SHOW_RIGHTS), "* 9 1~3");  // normalised before sending
  // Adding the same licence name a second time is refused.
  EXPECT_EQ(lv_license_add(), LV_RC_WORLD_ALREADY_EXISTS);
  lv_int_set(LV_LICENSE_USERS, 0);
  // The user count is zeroed first, so the 20 must come from the reply; the lower-case name still
  // finds the licence.
  ASSERT_EQ(lv_license_attributes("gamma"), 0);
  EXPECT_EQ(lv_int(LV_LICENSE_USERS), 20);
  ASSERT_EQ(lv_license_deleteW(u"Gamma"), 0);
  EXPECT_EQ(lv_license_attributes("Gamma"), LV_RC_NO_SUCH_LICENSE);

  lv_int_set(LV_EJECTION_ADDRESS, 0x7f000002);
  lv_string_set(LV_EJECTION_COMMENT, "spam");
  ASSERT_EQ(lv_universe_ejection_add(), 0);
  // The comment is cleared so the lookup has to fill it in.
  lv_string_set(LV_EJECTION_COMMENT, "");
  ASSERT_EQ(lv_universe_ejection_lookup(), 0);
  EXPECT_STREQ(lv_string(LV_EJECTION_COMMENT), "spam");
  lv_int_set(LV_EJECTION_ADDRESS, 0);
  // Next from address 0 returns the only ejection, and a second next finds none after it.
  ASSERT_EQ(lv_universe_ejection_next(), 0);
  EXPECT_EQ(lv_int(LV_EJECTION_ADDRESS), 0x7f000002);
  EXPECT_EQ(lv_universe_ejection_next(), LV_RC_NO_SUCH_EJECTION);
  lv_int_set(LV_EJECTION_ADDRESS, 0x7f000002);
  ASSERT_EQ(lv_universe_ejection_delete(), 0);
  EXPECT_EQ(lv_universe_ejection_lookup(), LV_RC_NO_SUCH_EJECTION);
}

TEST_F(Universe, BotgramWindowAllowsThirtyTwoPerSecond) {
  Login(3, "Receiver");
  Login(5, "Sender");
  lv_instance_callback_set(LV_CALLBACK_BOTGRAM_RESULT, OnBotgramResult);
  lv_string_set(LV_BOTGRAM_TEXT, "ping");
  lv_int_set(LV_BOTGRAM_TO, 3);
  int sent = 0, rc = 0;
  while ((rc = lv_botgram_send()) == 0 && sent < 40) ++sent;
  EXPECT_EQ(sent, 32);
  EXPECT_EQ(rc, LV_RC_NOT_YET);
  // Each accepted send produces exactly one result callback.
  EXPECT_TRUE(PumpUntil([] { return g_botgramResults == 32; }));
}

TEST_F(Universe, ListsJoinsAndCustomAvatars) {
  lv_handle bob = Login(3, "Joinee");
  // The join handler is registered on the joinee's instance, before the joiner logs in.
  lv_instance_event_set(LV_EVENT_JOIN, OnJoin);
  lv_handle eve = Login(5, "Joiner");
  lv_instance_event_set(LV_EVENT_WORLD_INFO, OnWorldInfo);
  ASSERT_EQ(lv_world_list(), 0);
  EXPECT_EQ(g_worldNames, "Beta;Relic;");
  EXPECT_EQ(lv_user_list(), 0);
  EXPECT_NE(server_->Log().find("MSG_WORLD_LIST(96) 196=0"), std::string::npos) << "continuation starts at 0";

  ASSERT_EQ(lv_join(3), 0);
  EXPECT_TRUE(PumpUntil([] { return g_joins == 1; }));
  // The join is read on the joinee's instance, where the event arrived.
  lv_instance_set(bob);
  EXPECT_EQ(lv_int(LV_JOIN_CITIZEN), 5);

  lv_instance_set(eve);
  const char definition[] = "avatar definition";
  lv_int_set(LV_CAV_CITIZEN, 5);
  lv_int_set(LV_CAV_SESSION, 0);
  // sizeof includes the terminator, so the stored length counts it and the string comparison below
  // can rely on it.
  lv_data_set(LV_CAV_DEFINITION, definition, sizeof definition);
  ASSERT_EQ(lv_cav_change(), 0);
  // The definition is cleared so the request has to fill it in again.
  lv_data_set(LV_CAV_DEFINITION, "", 0);
  ASSERT_EQ(lv_cav_request(5, 0), 0);
  int length = 0;
  const void *got = lv_data(LV_CAV_DEFINITION, &length);
  ASSERT_EQ(length, static_cast<int>(sizeof definition));
  EXPECT_EQ(std::string(static_cast<const char *>(got)), definition);
  lv_int_set(LV_CAV_CITIZEN, 3);
  EXPECT_EQ(lv_cav_change(), LV_RC_UNAUTHORIZED);  // not one's own
  lv_int_set(LV_CAV_CITIZEN, 5);
  ASSERT_EQ(lv_cav_delete(), 0);
  // After the delete, requesting the same avatar fails.
  EXPECT_EQ(lv_cav_request(5, 0), LV_RC_NO_SUCH_CAV_TEMPLATE);
}
