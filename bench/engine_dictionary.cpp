// Best-entry selection for one chat line over a 10 000-entry dictionary,
// next to one plain case-insensitive pass over the same phrases.
#include <benchmark/benchmark.h>

#include <string>

#include "config/dict_list.h"
#include "config/nocase.h"
#include "engine/dictionary_match.h"
#include "engine/placeholders.h"

namespace {

constexpr int kEntries = 10000;

// Phrases as owners write them: most name the bot, every match mode occurs,
// a few patterns, some other events.
CIniDictList& Dictionary() {
  static CIniDictList* dict = [] {
    auto* d = new CIniDictList("");
    for (int i = 0; i < kEntries; ++i) {
      std::string w = "word" + std::to_string(i);
      int match = i % 6;
      std::string phrase;
      switch (match) {
        case 0: phrase = "%b " + w; break;
        case 1: phrase = "%b please " + w + " now"; break;
        case 2: phrase = w + " %b"; break;
        case 3: phrase = w + " other" + std::to_string(i); break;
        case 4: phrase = "sub" + w; break;
        default: phrase = "*" + w + "*"; break;
      }
      int event = (i % 50 == 0) ? 3 : 0;
      d->Add(phrase, 1, "reply", "", "", "", "", "", 0, match, 0, event, 0, 0, 0, 0);
    }
    return d;
  }();
  return *dict;
}

const char* kLine = "Corvane please word9001 now and then";

void BM_FindEntry(benchmark::State& state) {
  CIniDictList& dict = Dictionary();
  corvane::CExpandContext ctx;
  ctx.bot = "Corvane";
  ctx.avatar = "Ann";
  for (auto _ : state) {
    corvane::CFindResult r = corvane::FindEntry(
        dict, 0, kLine, [&](std::string_view p) { return corvane::Expand(p, ctx); });
    benchmark::DoNotOptimize(r.entry);
  }
}
BENCHMARK(BM_FindEntry)->Unit(benchmark::kMicrosecond);

void BM_PlainCaseInsensitivePass(benchmark::State& state) {
  CIniDictList& dict = Dictionary();
  for (auto _ : state) {
    const CDictMember* hit = nullptr;
    for (const CDictMember& e : dict.List()) {
      if (e.event == 0 && corvane::ini::EqualsNoCase(e.phrase, kLine)) hit = &e;
    }
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PlainCaseInsensitivePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
