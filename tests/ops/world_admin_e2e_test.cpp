// World settings, rights, ejections and world services end to end.
#include <cstring>
#include <string>

#include "ops_fixture.h"

using namespace lvops;
using lvtest::PumpUntil;

namespace {

// Every call below acts on the instance that lv_instance_set last selected, so the tests switch
// instances before each group of calls.
class WorldAdmin : public OpsTest {
 protected:
  // As a side effect this selects h, so callers must select their own instance again afterwards. A
  // null title gives "", so the comparisons made inside PumpUntil never build a std::string from
  // null.
  static std::string TitleOf(lv_handle h) {
    lv_instance_set(h);
    const char *t = lv_string(LV_WORLD_TITLE);
    return t ? t : "";
  }
};

}  // namespace

TEST_F(WorldAdmin, CaretakerSettingsReachEveryClientOthersAreRefused) {
  // The outcomes asserted below treat citizen 2 as the world's caretaker and citizen 3 as an
  // ordinary visitor.
  lv_handle keeper = Enter(2, "Keeper");
  lv_handle guest = Enter(3, "Guest");

  lv_instance_set(guest);
  // Setting an attribute only stages it in the instance, so it succeeds for anyone; a refusal can
  // only come with the change request.
  ASSERT_EQ(lv_world_attribute_set(112, "Guest Title"), 0);
  ASSERT_EQ(lv_world_attributes_change(), 0);  // a notice: the world refuses it silently
  EXPECT_EQ(lv_world_attributes_reset(), LV_RC_UNAUTHORIZED);
  EXPECT_EQ(lv_world_instance_get(2), LV_RC_UNAUTHORIZED);  // checked locally

  lv_instance_set(keeper);
  ASSERT_EQ(lv_world_attribute_set(112, "Keeper Title"), 0);
  ASSERT_EQ(lv_world_attribute_set(17, "2, 5~9, -7"), 0);  // build right
  ASSERT_EQ(lv_world_attributes_change(), 0);
  // Polls until the server has passed the new title to both instances. On a timeout, the streamed
  // guest title shows what arrived instead.
  ASSERT_TRUE(PumpUntil([&] { return TitleOf(keeper) == "Keeper Title" && TitleOf(guest) == "Keeper Title"; }))
      << TitleOf(guest);
  // The guest's earlier change was refused only at the server, so the proof is in the server's log
  // and not in a return code.
  EXPECT_NE(server_->Log().find("world attributes change refused"), std::string::npos);

  // The rights list arrived normalised and is evaluated locally.
  lv_instance_set(guest);
  EXPECT_STREQ(lv_string(LV_WORLD_BUILD_RIGHT), "2 5~9 -7");
  // Citizen 6 lies in 5~9. Citizen 7 also lies in that range, but the later -7 removes it. Citizen
  // 3 appears in no entry.
  EXPECT_EQ(lv_has_world_right(6, LV_WORLD_BUILD_RIGHT), 1);
  EXPECT_EQ(lv_has_world_right(7, LV_WORLD_BUILD_RIGHT), 0);
  EXPECT_EQ(lv_has_world_right(3, LV_WORLD_BUILD_RIGHT), 0);
  // The list has no "*" entry, so it does not grant everyone.
  EXPECT_EQ(lv_has_world_right_all(LV_WORLD_BUILD_RIGHT), 0);
  EXPECT_EQ(lv_has_world_right(3, LV_WORLD_TITLE), 0);  // not a rights setting

  lv_instance_set(keeper);
  ASSERT_EQ(lv_world_attributes_reset(), 0);
  ASSERT_TRUE(PumpUntil([&] { return TitleOf(guest) != "Keeper Title"; }));
  lv_instance_set(guest);
  // After the reset the build right grants everyone again, together with the changed title.
  EXPECT_EQ(lv_has_world_right_all(LV_WORLD_BUILD_RIGHT), 1);
}

TEST_F(WorldAdmin, AttributeGetAndSetByNumber) {
  Login(3, "Local");
  char text[LV_WORLD_ATTRIBUTE_TEXT_SIZE];
  // readOnly starts at -1, so the check that it is 0 proves that get wrote it.
  int readOnly = -1;
  // Object password: hexadecimal in, the same bytes stored, the same text out.
  ASSERT_EQ(lv_world_attribute_set(74, "0aFf10"), 0);
  int length = 0;
  const unsigned char *bytes = static_cast<const unsigned char *>(lv_data(LV_WORLD_OBJECT_PASSWORD, &length));
  // Six hex digits make three bytes. The mixed-case "aF" is stored as 0xff and read back in lower
  // case.
  ASSERT_EQ(length, 3);
  EXPECT_EQ(bytes[0], 0x0a);
  EXPECT_EQ(bytes[1], 0xff);
  EXPECT_EQ(bytes[2], 0x10);
  ASSERT_EQ(lv_world_attribute_get(74, &readOnly, text), 0);
  EXPECT_STREQ(text, "0aff10");
  EXPECT_EQ(readOnly, 0);

  // A 255-byte password survives get and then set through the wide forms.
  std::u16string longHex(510, u'e');
  ASSERT_EQ(lv_world_attribute_setW(153, longHex.c_str()), 0);
  char16_t wide[LV_WORLD_ATTRIBUTE_TEXT_SIZE];
  // get accepts a null readOnly pointer; the narrow form does too, below.
  ASSERT_EQ(lv_world_attribute_getW(153, nullptr, wide), 0);
  EXPECT_EQ(std::u16string(wide), longHex);
  // One byte more cannot be stored whole: refused, the old value stays.
  EXPECT_EQ(lv_world_attribute_setW(153, std::u16string(512, u'1').c_str()), LV_RC_STRING_TOO_LONG);
  ASSERT_EQ(lv_world_attribute_getW(153, nullptr, wide), 0);
  EXPECT_EQ(std::u16string(wide), longHex);

  // A rights text too long for the setting is refused, not cut.
  std::u16string rights;
  while (rights.size() <= 768) rights += u"1000~2000, ";
  // Each piece adds 11 characters, so the loop stops at 770 characters, the first length above
  // 768.
  EXPECT_EQ(lv_world_attribute_setW(17, rights.c_str()), LV_RC_STRING_TOO_LONG);
  EXPECT_EQ(lv_world_attribute_set(17, std::string(256, '1').c_str()), LV_RC_STRING_TOO_LONG);
  // In the narrow form the bound shows exactly: 255 characters are accepted and 256 are refused.
  ASSERT_EQ(lv_world_attribute_set(17, std::string(255, '1').c_str()), 0);

  // 212 and -1 are both rejected as attribute numbers, and set rejects 212 just as get does.
  EXPECT_EQ(lv_world_attribute_get(212, &readOnly, text), LV_RC_INVALID_ATTRIBUTE);
  EXPECT_EQ(lv_world_attribute_get(-1, &readOnly, text), LV_RC_INVALID_ATTRIBUTE);
  EXPECT_EQ(lv_world_attribute_set(212, "x"), LV_RC_INVALID_ATTRIBUTE);
  // A null text buffer is reported as LV_RC_OUT_OF_MEMORY.
  EXPECT_EQ(lv_world_attribute_get(112, &readOnly, nullptr), LV_RC_OUT_OF_MEMORY);
  ASSERT_EQ(lv_world_attribute_set(3, "Y"), 0);  // allow flying
  ASSERT_EQ(lv_world_attribute_get(3, nullptr, text), 0);
  EXPECT_STREQ(text, "Y");
}

TEST_F(WorldAdmin, EjectionDatabaseAddLookupWalkAndDelete) {
  Enter(2, "Bouncer");
  // The addresses are added out of order, so the walk below shows that the world returns them
  // sorted by address and not by insertion.
  const int addresses[] = {0x0a000001, 0x0a000005, 0x0a000003};
  for (int address : addresses) {
    lv_int_set(LV_EJECTION_TYPE, 2);
    lv_int_set(LV_EJECTION_ADDRESS, address);
    lv_int_set(LV_EJECTION_EXPIRATION_TIME, 0);
    lv_string_set(LV_EJECTION_COMMENT, ("comment " + std::to_string(address)).c_str());
    ASSERT_EQ(lv_world_ejection_add(), 0);
  }
  // Type and address are set again before each request because the requests write their results
  // back into these same attributes.
  lv_int_set(LV_EJECTION_TYPE, 2);
  lv_int_set(LV_EJECTION_ADDRESS, 0x0a000005);
  ASSERT_EQ(lv_world_ejection_lookup(), 0);
  EXPECT_STREQ(lv_string(LV_EJECTION_COMMENT), ("comment " + std::to_string(0x0a000005)).c_str());

  // Walk from the bottom with next until the world says there is no more.
  lv_int_set(LV_EJECTION_TYPE, 2);
  // Address 0 starts below every entry. Each next overwrites the address with the following
  // entry's address, so the loop advances by itself until the return code is non-zero.
  lv_int_set(LV_EJECTION_ADDRESS, 0);
  std::vector<int> walked;
  while (lv_world_ejection_next() == 0) walked.push_back(lv_int(LV_EJECTION_ADDRESS));
  EXPECT_EQ(walked, (std::vector<int>{0x0a000001, 0x0a000003, 0x0a000005}));
  lv_int_set(LV_EJECTION_TYPE, 2);
  lv_int_set(LV_EJECTION_ADDRESS, 0x0a000003);
  // previous from the middle entry lands on the entry below it.
  ASSERT_EQ(lv_world_ejection_previous(), 0);
  EXPECT_EQ(lv_int(LV_EJECTION_ADDRESS), 0x0a000001);

  lv_int_set(LV_EJECTION_TYPE, 2);
  lv_int_set(LV_EJECTION_ADDRESS, 0x0a000003);
  ASSERT_EQ(lv_world_ejection_delete(), 0);
  lv_int_set(LV_EJECTION_ADDRESS, 0x0a000003);
  // After the delete, both a lookup and a second delete report the entry as gone.
  EXPECT_EQ(lv_world_ejection_lookup(), LV_RC_NO_SUCH_EJECTION);
  EXPECT_EQ(lv_world_ejection_delete(), LV_RC_NO_SUCH_EJECTION);

  Enter(6, "Nobody");
  lv_int_set(LV_EJECTION_TYPE, 2);
  lv_int_set(LV_EJECTION_ADDRESS, 0x0a000001);
  // The instance entered as citizen 6 is refused even a lookup.
  EXPECT_EQ(lv_world_ejection_lookup(), LV_RC_UNAUTHORIZED);
}

TEST_F(WorldAdmin, RegistryInstancesAndAttributesSend) {
  lv_handle keeper = Enter(2, "Keeper2");
  EXPECT_EQ(lv_world_reload_registry(), 0);
  ASSERT_EQ(lv_world_instance_set(9, 4), 0);
  // The avatar's instance is cleared first, so the 4 checked below must come from the get and
  // cannot be a value left over.
  lv_int_set(LV_AVATAR_WORLD_INSTANCE, 0);
  ASSERT_EQ(lv_world_instance_get(9), 0);
  EXPECT_EQ(lv_int(LV_AVATAR_CITIZEN), 9);
  EXPECT_EQ(lv_int(LV_AVATAR_WORLD_INSTANCE), 4);

  lv_handle guest = Enter(3, "Shown");
  lv_instance_set(guest);
  EXPECT_EQ(lv_world_reload_registry(), LV_RC_UNAUTHORIZED);
  // The guest's session number is read while the guest instance is current, then used as the
  // target of the keeper's send.
  const int guestSession = lv_session();
  lv_instance_set(keeper);
  lv_string_set(LV_WORLD_WELCOME_MESSAGE, "Only for you");
  // Sends the keeper's attributes, including the welcome message just staged locally, to that one
  // session only.
  ASSERT_EQ(lv_world_attributes_send(guestSession), 0);
  ASSERT_TRUE(PumpUntil([&] {
    lv_instance_set(guest);
    const char *w = lv_string(LV_WORLD_WELCOME_MESSAGE);
    return w && std::string(w) == "Only for you";
  }));
  // The title travels one number up, as 113.
  const std::string log = server_->Log();
  const auto at = log.find("MSG_WORLD_ATTRIBUTES_SEND(108)");
  ASSERT_NE(at, std::string::npos);
  // Cuts out the single log line of the send message and looks for the title under 113 there, not
  // under the 112 used by lv_world_attribute_set.
  EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(" 113=\""), std::string::npos);
}

TEST(CheckRight, WithoutInstancesNothingIsGranted) {
  ASSERT_EQ(lv_init(LV_BUILD), 0);
  // After lv_init with no instance set up, even "*" grants nothing, and each call returns 0 rather
  // than an error code.
  EXPECT_EQ(lv_check_right(5, "*"), 0);
  EXPECT_EQ(lv_check_right_all("*"), 0);
  EXPECT_EQ(lv_has_world_right(5, LV_WORLD_BUILD_RIGHT), 0);
  lv_term();
}

TEST_F(WorldAdmin, CheckRightUsesTheScratchList) {
  Login(3, "Checker");
  // lv_check_right parses the text it is given as a one-off list and does not touch any world
  // setting.
  EXPECT_EQ(lv_check_right(5, "1~10"), 1);
  EXPECT_EQ(lv_check_right(5, "1~10, -5"), 0);
  // A denial removes a citizen from a range written before it, but not from "*".
  EXPECT_EQ(lv_check_right(5, "*, -5"), 1);
  EXPECT_EQ(lv_check_right(1, ""), 1);
  EXPECT_EQ(lv_check_rightW(5, u"1~10"), 1);
  // The "*" entry makes this count as all; "3" alone does not.
  EXPECT_EQ(lv_check_right_all("3 *"), 1);
  EXPECT_EQ(lv_check_right_allW(u"3"), 0);
}
