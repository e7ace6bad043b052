// Reading a directory of 100 000 entries into the picker's list, beside `ls -l --sort=none` of
// the same directory. Target: the scan takes at most 1.5 times as long as ls.
//
// Counters of BM_Scan_Directory: entries listed, bytes booked per entry (what the list takes
// from the program's memory), bytes held per entry (the blocks behind the list), and the ratio
// of one scan to one run of ls, timed outside the loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "picker/picker.h"
#include "platform/memory.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

namespace {

constexpr int Entries = 100000;

// The directory, made once for all benchmarks and removed at exit: mostly plain 8.3 names,
// every tenth a long name with spaces that needs an alias.
const fake::Temp_Dir& Big_Dir() {
  static fake::Temp_Dir dir;
  static bool made = [] {
    for (int i = 0; i < Entries; ++i) {
      std::string name = i % 10 == 0 ? "Saved Campaign " + std::to_string(i) + ".eml"
                                     : "f" + std::to_string(i) + ".scn";
      int fd = open(dir.Host(name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) std::abort();
      if (write(fd, "data", static_cast<size_t>(i % 5)) < 0) std::abort();
      close(fd);
    }
    return true;
  }();
  (void)made;
  return dir;
}

std::string Ls_Command() {
  return "ls -l --sort=none " + Big_Dir().Path() + " > /dev/null";
}

double Seconds_Of_Ls() {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(Ls_Command().c_str()) != 0) std::abort();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_Scan_Directory(benchmark::State& bench) {
  const std::string dos = Big_Dir().Dos();
  const double ls_seconds = Seconds_Of_Ls();
  fake::Fake_Console console;
  fake::Scoped_Console scope(console);
  platform::Reset_Memory();
  Init_Screen_Toolkit();
  Init_Picker();
  PickState state;
  state.Dir = dos;
  state.Mask = "*.*";
  double best = 1e9;
  for (auto _ : bench) {
    auto start = std::chrono::steady_clock::now();
    Free_List(state);
    OutOfMemory = false;
    Scan_Directory(state);
    benchmark::DoNotOptimize(state.Count);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double booked = static_cast<double>(platform::Default_Memory_Limit - platform::Max_Avail());
  bench.counters["entries"] = state.Count;
  bench.counters["booked_bytes_per_entry"] = booked / state.Count;
  bench.counters["held_bytes_per_entry"] =
      static_cast<double>(state.Entries.Capacity_Bytes()) / state.Count;
  bench.counters["ratio_to_ls"] = best / ls_seconds;
  bench.counters["ls_ms"] = ls_seconds * 1000;
  if (OutOfMemory || state.Count != Entries + 1) bench.SkipWithError("the scan did not list all");
  Free_List(state);
}
BENCHMARK(BM_Scan_Directory)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Ls_Long_Unsorted(benchmark::State& bench) {
  const std::string command = Ls_Command();
  for (auto _ : bench)
    if (std::system(command.c_str()) != 0) bench.SkipWithError("ls failed");
}
BENCHMARK(BM_Ls_Long_Unsorted)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
