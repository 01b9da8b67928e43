// Loading and saving a settings file with a 10 000-entry dictionary, next to
// the floor of only reading the file and splitting it into lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/atomic_file.h"
#include "config/ini_data.h"
#include "config/ini_file_manager.h"

namespace {

constexpr int kEntries = 10000;

// Owns a temporary directory holding the settings file that every benchmark in this program reads
// or rewrites, with 10 000 dictionary entries already saved to it.
struct Fixture {
  std::string dir;
  std::unique_ptr<CIniData> ini;

  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    dir = ::mkdtemp(buffer.data());
    ini = std::make_unique<CIniData>(dir);
    for (int i = 0; i < kEntries; ++i) {
      const std::string n = std::to_string(i);
      // The fields vary with i: entry 3 gets a second line "second 3" and 0 from i % 3, while
      // entry 4 gets an empty second line, 1 from i % 3, 4 from i % 6, and 7 because 4 % 5 == 4.
      ini->dictList.Add("%b question number " + n, 1 + i % 40,
                        "%a: this is the answer to question " + n, i % 3 ? "" : "second " + n, "",
                        "", "", "", i % 3, i % 6, 0, i % 5 == 4 ? 7 : 0, 0, 0, 0, 0);
    }
    // Saving once here means every benchmark starts with a full file on disk.
    ini->SaveAll();
  }
  ~Fixture() {
    // The settings object is destroyed before its directory is removed.
    ini.reset();
    std::filesystem::remove_all(dir);
  }
};

Fixture& Shared() {
  // This is built on the first call only, so all benchmarks share one file, which is removed at
  // process exit.
  static Fixture fixture;
  return fixture;
}

void BM_ReadAndSplitLines(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t lines = 0;
  for (auto _ : state) {
    std::string text;
    corvane::ini::ReadWholeFile(f.ini->FilePath(), text, nullptr);
    std::vector<std::string_view> split;
    std::string_view all(text);
    std::size_t pos = 0;
    // A final newline adds no empty piece: "a\nb\n" splits as "a" and "b", and pos ends at 4, the
    // size.
    while (pos < all.size()) {
      std::size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) end = all.size();
      split.push_back(all.substr(pos, end - pos));
      pos = end + 1;
    }
    lines = split.size();
    benchmark::DoNotOptimize(split.data());
  }
  // The counter reports the line count from the last iteration.
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

// The file image alone: parsing, then parsing and answering every key once.
void BM_ImageParse(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    CIniFileManager image;
    image.Read(f.ini->FilePath());
    benchmark::DoNotOptimize(image.Sections().size());
  }
}
BENCHMARK(BM_ImageParse)->Unit(benchmark::kMillisecond);

void BM_ImageParseAndLookUpAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    CIniFileManager image;
    image.Read(f.ini->FilePath());
    std::size_t found = 0;
    for (const auto& section : image.Sections()) {
      const std::size_t n = section->entries.size();
      for (std::size_t i = 0; i < n; ++i) {
        // has_value() adds 1 for each key found and 0 otherwise.
        found += image.Find(section->name, section->entries[i].key()).has_value();
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ImageParseAndLookUpAll)->Unit(benchmark::kMillisecond);

void BM_LoadAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // Each iteration reloads the same file into the same object.
    f.ini->LoadAll();
    benchmark::DoNotOptimize(f.ini->dictList.Count());
  }
  state.counters["entries"] = f.ini->dictList.Count();
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

// Includes flushing the file to disk before it replaces the old one.
void BM_SaveAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.ini->SaveAll());
  // The reported size is the file as the last save left it.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.ini->FilePath()));
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
