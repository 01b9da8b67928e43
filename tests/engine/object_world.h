// Helpers for the engine's object and midi tests: objects built by other
// instances of the world, and the world's objects as another client reads
// them with a property query.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/object_cache.h"
#include "engine_world.h"

namespace enginetest {

struct WorldObject {
  int number = 0, x = 0, z = 0, yaw = 0;
  std::string model, description, action;
};

inline std::vector<WorldObject>* g_queried = nullptr;
inline lv_handle g_reader = nullptr;
inline int g_readerSequence[5][5];

inline void ReaderCellBegin() {
  if (lv_instance() != g_reader) return;
  auto sector = [](int cell) { return lv_sector_from_cell(cell); };
  const int sx = sector(lv_int(LV_CELL_X)), sz = sector(lv_int(LV_CELL_Z));
  if (sx >= -2 && sx <= 2 && sz >= -2 && sz <= 2) g_readerSequence[sz + 2][sx + 2] = lv_int(LV_CELL_SEQUENCE);
}
inline void ReaderCellObject() {
  if (lv_instance() != g_reader || !g_queried) return;
  auto text = [](int a) { const char* s = lv_string(a); return std::string(s ? s : ""); };
  g_queried->push_back({lv_int(LV_OBJECT_NUMBER), lv_int(LV_OBJECT_X), lv_int(LV_OBJECT_Z), lv_int(LV_OBJECT_YAW),
                        text(LV_OBJECT_MODEL), text(LV_OBJECT_DESCRIPTION), text(LV_OBJECT_ACTION)});
}

class ObjectWorld : public EngineWorld {
 protected:
  void TearDown() override {
    g_reader = nullptr;
    g_queried = nullptr;
    EngineWorld::TearDown();
  }

  // An instance of the bot's citizen (so the bot may change what it
  // builds) that waits for the answers of its own requests.
  lv_handle Plain(const char* name, int citizen = 7, const char* password = kBotPassword) {
    lv_handle h = nullptr;
    EXPECT_EQ(lvtest::CreateAndLogin(server_->port(), citizen, password, name, &h), 0) << name;
    EXPECT_EQ(lv_enter("Beta"), 0);
    EXPECT_EQ(lv_state_change(), 0);
    for (int c : {LV_CALLBACK_OBJECT_RESULT, LV_CALLBACK_QUERY, LV_CALLBACK_CELL_RESULT}) {
      lv_instance_callback_set(c, nullptr);
    }
    return h;
  }

  // Builds with the current instance; the object's number.
  static int Build(int x, int z, const std::string& model, const std::string& description = "",
                   const std::string& action = "", int yaw = 0) {
    lv_int_set(LV_OBJECT_TYPE, 0);
    lv_string_set(LV_OBJECT_MODEL, model.c_str());
    lv_string_set(LV_OBJECT_DESCRIPTION, description.c_str());
    lv_string_set(LV_OBJECT_ACTION, action.c_str());
    lv_int_set(LV_OBJECT_X, x);
    lv_int_set(LV_OBJECT_Y, 0);
    lv_int_set(LV_OBJECT_Z, z);
    lv_int_set(LV_OBJECT_YAW, yaw);
    EXPECT_EQ(lv_object_add(), 0) << model;
    return lv_int(LV_OBJECT_NUMBER);
  }

  // The objects of the 5 x 5 sectors around the origin, as a client that is
  // not the bot reads them.
  std::vector<WorldObject> Query() {
    if (!g_reader) g_reader = Plain("Reader", 3, "bert-pw");
    lv_instance_set(g_reader);
    lv_instance_event_set(LV_EVENT_CELL_BEGIN, ReaderCellBegin);
    lv_instance_event_set(LV_EVENT_CELL_OBJECT, ReaderCellObject);
    std::vector<WorldObject> seen;
    g_queried = &seen;
    for (auto& row : g_readerSequence) for (int& s : row) s = 0;
    int rounds = 0;
    do {
      EXPECT_EQ(lv_query_5x5(0, 0, g_readerSequence), 0);
    } while (!lv_bool(LV_QUERY_COMPLETE) && ++rounds < 50);
    g_queried = nullptr;
    return seen;
  }
  std::vector<WorldObject> QueryModel(const std::string& model) {
    std::vector<WorldObject> found;
    for (WorldObject& o : Query()) {
      if (o.model == model) found.push_back(o);
    }
    return found;
  }

  corvane::CObjectCache& Cache() { return Bot().ObjectCache(); }
  bool CacheComplete() { return lvtest::PumpUntil([&] { return Cache().Property().Complete(); }); }
  // Waits until the bot's cache holds an object for which `match` holds.
  bool CacheHas(const std::function<bool(const corvane::CLVObject&)>& match, int seconds = 10) {
    return lvtest::PumpUntil([&] { return Cache().Property().FindFirst(match) != nullptr; }, seconds);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Bot().Tick();
  }
};

}  // namespace enginetest
