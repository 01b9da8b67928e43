// A stand-in session for frame tests: connects on demand and runs a
// per-instance script during wait passes, so handlers can be raised
// without a network.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "api/instance.h"
#include "api/session_port.h"
#include "lv.h"

namespace lvtest {

// One record per ConnectUniverse call, so tests can check the resolved address, the port and
// whether the connect was asynchronous.
struct ConnectCall {
  uint32_t address;
  int port;
  bool async;
};

// Shared between the library and the tests through World(). connectResult is returned from every
// connect. scripts is keyed by the instance pointer. masksSent and processed count what the
// library pushed into the sessions.
struct FakeWorld {
  int connectResult = 0;
  std::vector<ConnectCall> connects;
  std::map<lv::CLVSDK *, std::function<void(lv::CLVSDK &)>> scripts;
  std::vector<std::pair<lv::CLVSDK *, uint32_t>> masksSent;
  int processed = 0;
};

inline FakeWorld &World() {
  // A function-local static, so every fake session and every test reads the same world. FrameTest
  // resets it by assignment.
  static FakeWorld world;
  return world;
}

class FakeSession final : public lv::ISession {
 public:
  explicit FakeSession(lv::CLVSDK &instance) : instance_(instance) {}
  int ConnectUniverse(uint32_t address, int port, bool async, const std::string &) override {
    World().connects.push_back({address, port, async});
    return World().connectResult;
  }
  // Each Process call counts one visit, then runs the script registered for this instance, if any.
  void Process() override {
    ++World().processed;
    auto it = World().scripts.find(&instance_);
    if (it != World().scripts.end() && it->second) {
      // Copy first: if the script calls Script() for its own instance, the map entry is reassigned
      // while it runs. The copy keeps the running callable alive.
      auto script = it->second;  // a script may replace itself
      script(instance_);
    }
  }
  void Close() override {}
  void InterestMaskChanged(uint32_t mask) override { World().masksSent.emplace_back(&instance_, mask); }

 private:
  lv::CLVSDK &instance_;
};

inline lv::CLVSDK *Of(lv_handle handle) { return lv::CLVSDK::FromHandle(handle); }

// Initialises the library with fake sessions and tears it down afterwards.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world is reset and the factory installed before lv_init, so every instance created in
    // the test gets a FakeSession.
    World() = FakeWorld();
    lv::SetSessionFactory([](lv::CLVSDK &i) { return std::make_unique<FakeSession>(i); });
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
  }
  void TearDown() override {
    // Any test that leaves a wait or dispatch unfinished fails here, before lv_term tears the
    // library down.
    EXPECT_FALSE(lv::State().inWait);
    EXPECT_EQ(lv::State().dispatchDepth, 0);
    lv_term();
    lv::SetSessionFactory({});
    World() = FakeWorld();
    lv_string_set_MBCS_codepage(0);
  }
  lv_handle Create() {
    lv_handle handle = nullptr;
    // Every instance connects to the same fixed resolved address and port. The fake accepts or
    // fails it according to connectResult.
    EXPECT_EQ(lv_create_resolved(0x0100007f, 6670, &handle), 0);
    return handle;
  }
  void Script(lv_handle handle, std::function<void(lv::CLVSDK &)> script) {
    // Replaces any earlier script for this instance. An empty function disables it.
    World().scripts[Of(handle)] = std::move(script);
  }
};

}  // namespace lvtest
