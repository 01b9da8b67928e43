// A real lvserver and instances in its world "Beta": one whose events and
// callbacks feed a CLVProperty (the cache under test), and plain ones that
// build, change and delete objects or watch what others see.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/lvserver_process.h"
#include "objects/property.h"

namespace objectstest {

inline const char* kConfig = R"(
[server]
heartbeat = 30

[citizen 2]
name = Alice
password = alice-secret
bot_limit = 8

[citizen 3]
name = Bob
password = bob-secret
bot_limit = 8

[world Beta]
caretakers = 2
build_right = *
sight = 0
# Small answers, so that a few hundred objects a sector are answered in parts.
query_budget = 512
)";

inline corvane::CLVProperty* g_cache = nullptr;
inline lv_handle g_cacheInstance = nullptr;

// The cache's handlers answer only for the cache's instance.
inline bool ForCache() { return g_cache && lv_instance() == g_cacheInstance; }
inline void CellBegin() { if (ForCache()) g_cache->OnCellBegin(); }
inline void CellObject() { if (ForCache()) g_cache->OnCellObject(); }
inline void CellEnd() { if (ForCache()) g_cache->OnCellEnd(); }
inline void ObjectAdd() { if (ForCache()) g_cache->OnObjectAdd(); }
inline void ObjectDelete() { if (ForCache()) g_cache->OnObjectDelete(); }
inline void QueryResult(int rc) { if (ForCache()) g_cache->OnQueryResult(rc); }
inline void CellResult(int rc) { if (ForCache()) g_cache->OnCellResult(rc); }

class ObjectsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<lvtest::LvServerProcess>(kConfig);
    ASSERT_TRUE(server_->Start()) << server_->startLine();
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
  }
  void TearDown() override {
    g_cache = nullptr;
    g_cacheInstance = nullptr;
    cache_.reset();
    lv_term();
    server_.reset();
  }

  // An instance of `citizen` in Beta at (x, z); it becomes current. With
  // no callbacks installed its requests wait for their answers.
  lv_handle Enter(int citizen, const char* name, int x = 0, int z = 0) {
    lv_handle h = nullptr;
    EXPECT_EQ(lvtest::CreateAndLogin(server_->port(), citizen,
                                     citizen == 2 ? "alice-secret" : "bob-secret", name, &h),
              0)
        << name;
    EXPECT_EQ(lv_enter("Beta"), 0) << name;
    lv_int_set(LV_MY_X, x);
    lv_int_set(LV_MY_Z, z);
    EXPECT_EQ(lv_state_change(), 0);
    return h;
  }

  // The cache's own instance: events feed the cache, queries answer
  // through callbacks as the bot's do.
  corvane::CLVProperty& EnterCache(int citizen = 2, int x = 0, int z = 0) {
    cache_ = std::make_unique<corvane::CLVProperty>();
    g_cache = cache_.get();
    g_cacheInstance = Enter(citizen, "Cache", x, z);
    lv_instance_event_set(LV_EVENT_CELL_BEGIN, CellBegin);
    lv_instance_event_set(LV_EVENT_CELL_OBJECT, CellObject);
    lv_instance_event_set(LV_EVENT_CELL_END, CellEnd);
    lv_instance_event_set(LV_EVENT_OBJECT_ADD, ObjectAdd);
    lv_instance_event_set(LV_EVENT_OBJECT_DELETE, ObjectDelete);
    lv_instance_callback_set(LV_CALLBACK_QUERY, QueryResult);
    lv_instance_callback_set(LV_CALLBACK_CELL_RESULT, CellResult);
    return *cache_;
  }
  void UseCache() { lv_instance_set(g_cacheInstance); }

  // Builds a classic object with the current instance and waits for the
  // answer; its number (0 when refused).
  static int Build(int x, int z, const std::string& model, const std::string& action = "",
                   const std::string& description = "", int yaw = 0, int y = 0) {
    lv_int_set(LV_OBJECT_TYPE, 0);
    lv_string_set(LV_OBJECT_MODEL, model.c_str());
    lv_string_set(LV_OBJECT_ACTION, action.c_str());
    lv_string_set(LV_OBJECT_DESCRIPTION, description.c_str());
    lv_int_set(LV_OBJECT_X, x);
    lv_int_set(LV_OBJECT_Y, y);
    lv_int_set(LV_OBJECT_Z, z);
    lv_int_set(LV_OBJECT_YAW, yaw);
    lv_int_set(LV_OBJECT_TILT, 0);
    lv_int_set(LV_OBJECT_ROLL, 0);
    if (lv_object_add() != 0) return 0;
    return lv_int(LV_OBJECT_NUMBER);
  }

  static bool Pump(const std::function<bool()>& done, int seconds = 10) {
    return lvtest::PumpUntil(done, seconds);
  }
  std::string Log() const { return server_->Log(); }

  std::unique_ptr<lvtest::LvServerProcess> server_;
  std::unique_ptr<corvane::CLVProperty> cache_;
};

}  // namespace objectstest
