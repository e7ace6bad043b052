// F1 in a large directory: reading 10 000 and 100 000 *.scn files into the picker's list up to
// its first page, beside `find -printf '%s %T@ %m'` (one stat per entry) and `ls -l --sort=none`
// of the same directory in the same run. Target: at most 1.2 times the time of find.
//
// BM_First_Page is the application's pick: names only, in DOS order. BM_Long_Listing is the
// same directory in the long format, which reads every entry's size, time and attributes.
// BM_Dos_Order_Sort puts a list of 100 000 entries sorted by name back into DOS order (Alt-N,
// then Alt-D). Ratios compare the best run of each, timed outside the benchmark's own loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/pick.h"
#include "picker/picker_internal.h"
#include "platform/memory.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

namespace {

// A directory of n *.scn files, made once per size and removed at exit: mostly plain 8.3 names,
// every tenth a long name with spaces that needs an alias.
const fake::Temp_Dir& Big_Dir(int n) {
  static std::map<int, std::unique_ptr<fake::Temp_Dir>> dirs;
  auto& dir = dirs[n];
  if (dir == nullptr) {
    dir = std::make_unique<fake::Temp_Dir>();
    for (int i = 0; i < n; ++i) {
      std::string name = i % 10 == 0 ? "Saved Campaign " + std::to_string(i) + ".scn"
                                     : "f" + std::to_string(i) + ".scn";
      int fd = open(dir->Host(name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) std::abort();
      if (write(fd, "data", static_cast<size_t>(i % 5)) < 0) std::abort();
      close(fd);
    }
  }
  return *dir;
}

double Seconds_Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of five runs of a shell command.
double Seconds_Of(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    best = std::min(best, Seconds_Since(start));
  }
  return best;
}

struct Picker_Setup {
  Picker_Setup() {
    platform::Reset_Memory();
    Init_Screen_Toolkit();
    Init_Picker();
    SetPickerLayout();
  }
  fake::Fake_Console console;
  fake::Scoped_Console scope{console};
};

// Reads the directory into the list and shows its first page, as a pick does; the best time.
double Load(benchmark::State& bench, PickState& state, int n) {
  state.Dir = Big_Dir(n).Dos();
  state.Mask = "*.scn";
  state.Columns = static_cast<uint8_t>(state.LongFormat ? 1 : PickerSettings.ShortColumns);
  Compute_Geometry(state);
  double best = 1e9;
  for (auto _ : bench) {
    auto start = std::chrono::steady_clock::now();
    Free_List(state);
    OutOfMemory = false;
    Load_Directory(state);
    benchmark::DoNotOptimize(state.Count);
    best = std::min(best, Seconds_Since(start));
  }
  if (OutOfMemory || state.Count != n + 1) bench.SkipWithError("the scan did not list all");
  return best;
}

void Report(benchmark::State& bench, const PickState& state, int n, double seconds) {
  const std::string dir = Big_Dir(n).Path();
  const double find = Seconds_Of("find " + dir + " -maxdepth 1 -printf '%s %T@ %m\\n' >/dev/null");
  const double ls = Seconds_Of("ls -l --sort=none " + dir + " >/dev/null");
  bench.counters["entries"] = state.Count;
  bench.counters["ms"] = seconds * 1000;
  bench.counters["find_ms"] = find * 1000;
  bench.counters["ls_ms"] = ls * 1000;
  bench.counters["ratio_to_find"] = seconds / find;
  bench.counters["ratio_to_ls"] = seconds / ls;
}

void BM_First_Page(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  const double seconds = Load(bench, state, n);
  Report(bench, state, n, seconds);
  const double booked = static_cast<double>(platform::Default_Memory_Limit - platform::Max_Avail());
  bench.counters["booked_bytes_per_entry"] = booked / state.Count;
  bench.counters["held_bytes_per_entry"] =
      static_cast<double>(state.Entries.Capacity_Bytes()) / state.Count;
  Free_List(state);
}
BENCHMARK(BM_First_Page)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Long_Listing(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  state.LongFormat = true;
  const double seconds = Load(bench, state, n);
  Report(bench, state, n, seconds);
  Free_List(state);
}
BENCHMARK(BM_Long_Listing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Dos_Order_Sort(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  state.Dir = Big_Dir(n).Dos();
  state.Mask = "*.scn";
  Scan_Directory(state);
  for (auto _ : bench) {
    bench.PauseTiming();
    state.SortKey = Sort_Name;
    Sort_List(state);
    state.SortKey = Sort_Dos;
    bench.ResumeTiming();
    Sort_List(state);
  }
  bool in_order = true;
  for (int32_t i = 1; i <= state.Count; ++i)
    in_order = in_order && Nth_Entry(state, i)->DosIndex == static_cast<uint32_t>(i);
  if (!in_order) bench.SkipWithError("not back in DOS order");
  bench.counters["entries"] = state.Count;
  Free_List(state);
}
BENCHMARK(BM_Dos_Order_Sort)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
