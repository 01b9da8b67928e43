// The runner's cadence on a fake clock: ticks every second with the save
// first, the autostart at 2 s, posted commands between pumps, and the stop
// and final save at quit.
#include "engine/runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using corvane::CRunner;

struct RecordingTarget : corvane::CRunnerTarget {
  std::function<std::int64_t()> now;
  std::vector<std::string> calls;
  bool autostart = true;

  void Record(const std::string& what) { calls.push_back(what + "@" + std::to_string(now())); }
  bool Autostart() const override { return autostart; }
  bool Start() override {
    Record("start");
    return true;
  }
  void Stop() override { Record("stop"); }
  void Tick() override { Record("tick"); }
  void SaveIfChanged() override { Record("save"); }
  void SaveAll() override { Record("final save"); }
};

// Time moves only while the runner waits; `at` runs things at given times.
struct FakePump : corvane::CRunnerPump {
  std::int64_t time = 100000;
  std::vector<int> waits;
  std::function<void(std::int64_t)> at;

  std::int64_t NowMs() override { return time; }
  void Wait(int milliseconds) override {
    waits.push_back(milliseconds);
    time += milliseconds;
    if (at) at(time - 100000);
  }
};

TEST(Runner, TicksSavesAutostartsAndStopsOnQuit) {
  RecordingTarget target;
  FakePump pump;
  target.now = [&] { return pump.time - 100000; };
  CRunner runner(target, pump);
  pump.at = [&](std::int64_t t) {
    if (t == 3500) runner.Post(CRunner::Command::kStop);
    if (t == 3600) runner.Post([&] { target.Record("apply"); });
    if (t == 4200) runner.Post(CRunner::Command::kQuit);
  };
  EXPECT_EQ(runner.Run(), 0);
  EXPECT_EQ(target.calls,
            (std::vector<std::string>{"save@1000", "tick@1000", "save@2000", "tick@2000",
                                      "start@2000", "save@3000", "tick@3000", "stop@3500",
                                      "apply@3600", "save@4000", "tick@4000", "stop@4200",
                                      "final save@4200"}));
  // Never longer than the command latency, never a busy loop of zero waits.
  for (int w : pump.waits) {
    EXPECT_GT(w, 0);
    EXPECT_LE(w, CRunner::kMaxWaitMs);
  }
}

TEST(Runner, NoAutostartWhenOffAndQuitFromAnotherThread) {
  RecordingTarget target;
  target.autostart = false;
  FakePump pump;
  target.now = [&] { return pump.time - 100000; };
  CRunner runner(target, pump);
  pump.at = [&](std::int64_t t) {
    if (t == 2500) std::thread([&] { runner.Post(CRunner::Command::kStart); }).join();
    if (t == 2700) std::thread([&] { runner.Post(CRunner::Command::kQuit); }).join();
  };
  runner.Run();
  EXPECT_EQ(target.calls,
            (std::vector<std::string>{"save@1000", "tick@1000", "save@2000", "tick@2000",
                                      "start@2500", "stop@2700", "final save@2700"}));
}

// A tick that took long (a slow save, a blocking login) is not made up by a
// burst of ticks afterwards.
struct StallingTarget : RecordingTarget {
  FakePump* pump = nullptr;
  int ticks = 0;
  void Tick() override {
    RecordingTarget::Tick();
    if (ticks++ == 0) pump->time += 5000;  // the first tick blocks for 5 s
  }
};

TEST(Runner, AStalledTickDoesNotCatchUp) {
  StallingTarget target;
  target.autostart = false;
  FakePump pump;
  target.pump = &pump;
  target.now = [&] { return pump.time - 100000; };
  CRunner runner(target, pump);
  pump.at = [&](std::int64_t t) {
    if (t >= 9000) runner.RequestQuit();
  };
  runner.Run();
  std::vector<std::string> ticks;
  for (const std::string& c : target.calls) {
    if (c.rfind("tick@", 0) == 0) ticks.push_back(c);
  }
  EXPECT_EQ(ticks, (std::vector<std::string>{"tick@1000", "tick@6000", "tick@7000", "tick@8000"}));
}

}  // namespace
