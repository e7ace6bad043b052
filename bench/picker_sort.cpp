// Sorting the picker's list in place by each key, for lists of 1 000 to 100 000 entries built in
// memory: random 8.3 names, sizes and times, as a large directory would give them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "picker/picker_internal.h"
#include "platform/memory.h"
#include "support/fake_console.h"

namespace {

// The generator restarts from the same seed on each call, so every iteration and every key gets
// the same entries for a given n and the times can be compared.
void Fill(PickState& state, int n) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::uniform_int_distribution<int32_t> size(0, 1 << 20);
  std::uniform_int_distribution<uint32_t> time(platform::Dos_First_Time, platform::Dos_Last_Time);
  Free_List(state);
  state.Count = state.DirCount = 0;
  state.TotalBytes = 0;
  for (int i = 0; i < n; ++i) {
    platform::Search_Rec rec;
    for (int k = 0; k < 8; ++k) rec.Name += static_cast<char>(letter(random));
    // Only 26 extensions can occur, .SCA to .SCZ, so with 100 000 entries about 3 800 names share
    // each one and comparing extensions alone leaves many ties.
    rec.Name += ".SC" + std::string(1, static_cast<char>(letter(random)));
    rec.Size = size(random);
    rec.Time = time(random);
    rec.Attr = platform::Attr_Archive;
    rec.Error = platform::Dos_Ok;
    Add_Entry(state, rec, 33);
  }
}

void BM_Sort_List(benchmark::State& bench) {
  fake::Fake_Console console;
  fake::Scoped_Console scope(console);
  platform::Reset_Memory();
  Init_Screen_Toolkit();
  Init_Picker();
  PickState state;
  const int n = static_cast<int>(bench.range(0));
  state.SortKey = static_cast<uint8_t>(bench.range(1));
  for (auto _ : bench) {
    // The sort works in place: without a fresh list, iterations after the first would time one
    // already in order. The pause keeps the building out of the figure.
    bench.PauseTiming();
    Fill(state, n);
    bench.ResumeTiming();
    Sort_List(state);
  }
  bench.counters["entries"] = n;
  Free_List(state);
}
BENCHMARK(BM_Sort_List)
    ->ArgsProduct({{1000, 10000, 100000}, {2, 3, 4, 5}})
    ->ArgNames({"entries", "key"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
