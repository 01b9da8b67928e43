// Rules of the extension exports that need no server.
#include <gtest/gtest.h>

#include <string>

#include "lv.h"
#include "rules/terrain_codec.h"

TEST(ExtensionRules, UtilitiesBeforeInitialisation) {
  lv_term();
  int received = -1, sent = -1;
  EXPECT_EQ(lv_traffic_count(&received, &sent), 0);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(sent, 0);
  // The proxy credentials need no initialisation; long ones are cut, not refused.
  EXPECT_EQ(lv_proxy_set_login("user", std::string(2000, 'p').c_str()), 0);
  EXPECT_EQ(lv_proxy_set_loginW(u"user", u"secret"), 0);
  EXPECT_EQ(lv_proxy_set_login(nullptr, nullptr), 0);
  EXPECT_EQ(lv_xfer_request_showW(u"a", u"b", u"c", u"d", 1), LV_RC_UNAUTHORIZED);
  lv_handle h = nullptr;
  EXPECT_EQ(lv_server_admin("127.0.0.1", 1, "pw", &h), LV_RC_NOT_INITIALIZED);
}

TEST(ExtensionRules, OperationsNeedAnInstanceInAWorld) {
  ASSERT_EQ(lv_init(LV_BUILD), 0);
  EXPECT_EQ(lv_hud_create(), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_terrain_set(0, 0, 1, 0, nullptr), LV_RC_NO_INSTANCE);
  EXPECT_EQ(lv_traffic_count(nullptr, nullptr), 0);
  lv_handle h = nullptr;
  EXPECT_EQ(lv_server_admin("", 1, "pw", &h), LV_RC_CANT_RESOLVE_UNIVERSE_HOST);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(lv_instance(), nullptr);
  lv_term();
}

TEST(TerrainCodec, ConversionsBothWays) {
  struct TextureCase {
    uint8_t old;
    uint16_t now;
  } textures[] = {
      {254, 0xFFFE},         // the hole
      {0x45, 0x4005},        // texture 5, rotation 1
      {0x7E, 0x403E},        // texture 62, rotation 1
      {0, 0},
  };
  for (const auto &c : textures) {
    EXPECT_EQ(lv::TextureOldToNew(c.old), c.now) << int(c.old);
    EXPECT_EQ(lv::TextureNewToOld(c.now), c.old) << c.now;
  }
  // New textures the old encoding cannot hold lose their number, not their rotation.
  EXPECT_EQ(lv::TextureNewToOld(70), 0);
  EXPECT_EQ(lv::TextureNewToOld(0x4000 + 70), 64);
  EXPECT_EQ(lv::TextureNewToOld(0xC03F), 192);  // 63 is beyond the old range too

  struct HeightCase {
    int32_t now;
    int16_t old;
  } heights[] = {{40000, 32766}, {32767, 32766}, {32766, 32766}, {-40000, -32767}, {-32768, -32767}, {-5, -5}};
  for (const auto &c : heights) EXPECT_EQ(lv::HeightNewToOld(c.now), c.old) << c.now;
  EXPECT_EQ(lv::HeightOldToNew(-32767), -32767);
  EXPECT_EQ(lv::HeightOldToNew(-1), -1);
}
