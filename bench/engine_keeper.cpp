// The keeper's checks of one chat line (capitals, repetition, flood window)
// with 1 000 avatars present and every criterion on, next to the bare
// dictionary match of the same line in the bot's own dictionary, in the
// same run. Lines are ordinary: mixed case, never the same twice in a row,
// each avatar speaking every three seconds, so the windows slide but
// nobody is warned.
//
// The same checks followed by the raid guard's, with the guard switched on
// and off, in the same run: each avatar's lines are its own (no raid), so
// the guard holds a full ring of recent lines and compares each new one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/dict_list.h"
#include "engine/dictionary_match.h"
#include "engine/keeper.h"
#include "engine/placeholders.h"
#include "engine/raid_guard.h"
#include "engine/robot.h"

namespace {

constexpr int kAvatars = 1000;
constexpr std::int64_t kT0 = 1'700'000'000;

const std::array<std::string, 8> kLines = {
    "Hi Corvane, how are you today?",
    "does anybody know where the museum is",
    "Corvane version",
    "I think the fountain is NORTH of here",
    "lol :-) that was fun",
    "Corvane please tell me the time",
    "Brb, getting coffee",
    "see you all tomorrow at 8",
};

// One engine with its first-start dictionary, 1 000 avatars in sight and
// every chat criterion switched on.
struct Bench {
  Bench() {
    char pattern[] = "/tmp/corvane-bench-keeper-XXXXXX";
    dir = ::mkdtemp(pattern);
    robot = std::make_unique<corvane::CRobot>(dir, host);
    robot->SetClock([this] { return now; });
    CIniData& ini = robot->Ini();
    ini.name.Set("Corvane");
    ini.maxCaps.Set(3);
    ini.maxRepeat.Set(2);
    ini.floodLines.Set(5);
    ini.floodSeconds.Set(10);
    for (int i = 0; i < kAvatars; ++i) {
      corvane::CUserEntry& u = robot->Roster().GetOrCreate(1000 + i);
      u.name = "Visitor" + std::to_string(i);
      u.present = 1;
      speakers.push_back(&u);
    }
    keeper = std::make_unique<corvane::CKeeper>(*robot);
    guard = std::make_unique<corvane::CRaidGuard>(*robot, *keeper);
    // Every avatar's own wording of the lines.
    for (int i = 0; i < kAvatars; ++i) {
      for (const std::string& line : kLines) ownLines.push_back(line + " #" + std::to_string(i));
    }
  }
  ~Bench() {
    guard.reset();
    keeper.reset();
    robot.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The i-th line of the run: speakers take turns, each one every three
  // seconds, with a different line each time.
  std::int32_t Session(std::int64_t i) const {
    return 1000 + static_cast<std::int32_t>(i % kAvatars);
  }
  const std::string& Line(std::int64_t i) const {
    return kLines[(i / kAvatars + i) % kLines.size()];
  }

  int Warnings() const {
    int n = 0;
    for (const corvane::CUserEntry& u : robot->Roster()) n += u.warnings;
    return n;
  }

  CNullRobotHost host;
  std::string dir;
  std::int64_t now = kT0;
  std::int64_t next = 0;  // the next line of the conversation
  std::unique_ptr<corvane::CRobot> robot;
  std::unique_ptr<corvane::CKeeper> keeper;
  std::unique_ptr<corvane::CRaidGuard> guard;
  std::vector<corvane::CUserEntry*> speakers;
  std::vector<std::string> ownLines;
};

Bench& Shared() {
  static Bench* b = new Bench;
  return *b;
}

void Report(benchmark::State& state, Bench& b, std::int64_t lines) {
  state.SetItemsProcessed(lines);
  state.counters["warnings"] = b.Warnings();
  state.counters["ejections"] = b.keeper->Ejections();
}

// What the keeper adds to a chat line: its criteria, the speaker's roster
// entry already found.
void BM_KeeperChecks(benchmark::State& state) {
  Bench& b = Shared();
  // The conversation goes on from run to run: its clock never goes back.
  std::int64_t& i = b.next;
  const std::int64_t first = i;
  for (auto _ : state) {
    b.now = kT0 + 3 * (i / kAvatars);
    corvane::CUserEntry* speaker = b.speakers[static_cast<std::size_t>(i % kAvatars)];
    corvane::CChatLine chat{speaker, b.Line(i), speaker->session, 0};
    benchmark::DoNotOptimize(b.keeper->OnChat(chat));
    ++i;
  }
  Report(state, b, i - first);
}

// The same with the speaker's lookup among the 1 000 avatars counted in.
void BM_KeeperChecksWithLookup(benchmark::State& state) {
  Bench& b = Shared();
  std::int64_t& i = b.next;
  const std::int64_t first = i;
  for (auto _ : state) {
    b.now = kT0 + 3 * (i / kAvatars);
    std::int32_t session = b.Session(i);
    corvane::CChatLine chat{b.robot->Roster().FindSession(session), b.Line(i), session, 0};
    benchmark::DoNotOptimize(b.keeper->OnChat(chat));
    ++i;
  }
  Report(state, b, i - first);
}

// The keeper's checks, then the raid guard's: on (arrivals, the same line,
// raid minutes set) or off (all 0), with the same lines.
void KeeperAndGuard(benchmark::State& state, bool guardOn) {
  Bench& b = Shared();
  CIniData& ini = b.robot->Ini();
  ini.raidArrivals.Set(guardOn ? 20 : 0);
  ini.raidSeconds.Set(guardOn ? 10 : 0);
  ini.raidSame.Set(guardOn ? 5 : 0);
  ini.raidMinutes.Set(guardOn ? 5 : 0);
  std::int64_t& i = b.next;
  const std::int64_t first = i;
  for (auto _ : state) {
    b.now = kT0 + 3 * (i / kAvatars);
    const std::size_t avatar = static_cast<std::size_t>(i % kAvatars);
    corvane::CUserEntry* speaker = b.speakers[avatar];
    const std::string& line = b.ownLines[avatar * kLines.size() + (i / kAvatars + i) % kLines.size()];
    corvane::CChatLine chat{speaker, line, speaker->session, 0};
    bool dealt = b.keeper->OnChat(chat) || b.guard->OnChat(chat);
    benchmark::DoNotOptimize(dealt);
    ++i;
  }
  Report(state, b, i - first);
  state.counters["lines held"] = static_cast<double>(b.guard->LinesHeld());
  state.counters["raid"] = b.guard->RaidMode() ? 1 : 0;
}

void BM_KeeperChecksRaidGuardOff(benchmark::State& state) { KeeperAndGuard(state, false); }
void BM_KeeperChecksRaidGuardOn(benchmark::State& state) { KeeperAndGuard(state, true); }

// The bare dictionary match of the same lines: the best "Phrase" entry of
// the bot's dictionary.
void BM_DictionaryMatch(benchmark::State& state) {
  Bench& b = Shared();
  CIniDictList& dict = b.robot->Ini().dictList;
  b.robot->avatarName = "Visitor1";
  corvane::CExpandContext ctx;
  ctx.bot = "Corvane";
  ctx.avatar = b.robot->avatarName;
  ctx.world = "Beta";
  std::int64_t i = 0;
  for (auto _ : state) {
    corvane::CFindResult r =
        corvane::FindEntry(dict, corvane::kEventPhrase, b.Line(i),
                           [&](std::string_view p) { return corvane::Expand(p, ctx); });
    benchmark::DoNotOptimize(r.entry);
    ++i;
  }
  state.SetItemsProcessed(i);
  state.counters["entries"] = dict.Count();
}

}  // namespace

BENCHMARK(BM_KeeperChecks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeeperChecksWithLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryMatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeeperChecksRaidGuardOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeeperChecksRaidGuardOn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
