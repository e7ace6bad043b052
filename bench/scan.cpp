// F1 in a large directory of *.scn files: 10 000, 100 000 and 1 000 000 entries, each beside
// `find -printf '%s %T@ %m'` (one stat per entry) and `ls -l --sort=none` of the same directory
// in the same run, and the peak memory of the program beside nnn's on the same directory.
//
// BM_First_Page is the application's pick: names only, in DOS order, up to its first page.
// BM_Long_Listing is the same directory in the long format, which reads every entry's size,
// time and attributes. BM_Sort sorts that list by each key from DOS order (size and time read
// the details first, as Alt-S and Alt-T do); key 1 puts a list sorted by name back into DOS
// order. Times are the best run of each, timed outside the benchmark's own loop, and given as a
// ratio to find's best run.
//
// BM_Peak_Memory runs the real program in a pseudo-terminal in the directory, presses F1, waits
// for the first page, then presses Alt-N, Alt-E, Alt-S, Alt-T and Alt-D in turn, and reads the
// process's peak resident size (VmHWM) after each; then it starts nnn on the same directory and
// reads its peak once the listing shows. Without nnn its figures are skipped, with a line saying
// so. Target: at most 1.2 times nnn's peak at 10 000 and 100 000 entries. KORVELIN_BENCH_PROGRAM
// names another build of the program to measure instead (an older one, to compare).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry_line.h"
#include "app/pick.h"
#include "picker/picker_internal.h"
#include "platform/memory.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

namespace {

using Clock = std::chrono::steady_clock;

// A directory of n *.scn files, made once per size and removed at exit: mostly plain 8.3 names,
// every tenth a long name with spaces that needs an alias. The first is a scenario that loads,
// with its title beside it (a .txt, not listed), for the bottom bar's line.
constexpr const char* Titled_Name = "Saved Campaign 0.scn";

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
    dir->Make_File(Titled_Name,
                   samples::File_Bytes(samples::Scenario{
                       .players = {{8, 0}, {23, 1}, {13, 0}, {10, 1}}, .title_line = 0}));
    dir->Make_File("Saved Campaign 0.txt", "Kursk\r\n");
  }
  return *dir;
}

double Seconds_Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of five runs of a shell command.
double Seconds_Of(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    best = std::min(best, Seconds_Since(start));
  }
  return best;
}

// find's and ls's best times on the directory, measured once per size.
struct Reference_Times {
  double find = 0, ls = 0;
};
const Reference_Times& References(int n) {
  static std::map<int, Reference_Times> times;
  auto [it, fresh] = times.try_emplace(n);
  if (fresh) {
    const std::string dir = Big_Dir(n).Path();
    it->second.find = Seconds_Of("find " + dir + " -maxdepth 1 -printf '%s %T@ %m\\n' >/dev/null");
    it->second.ls = Seconds_Of("ls -l --sort=none " + dir + " >/dev/null");
  }
  return it->second;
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

// Reads the directory into the list and shows its first page, as a pick does.
void Load_Once(PickState& state, int n) {
  state.Dir = Big_Dir(n).Dos();
  state.Mask = "*.scn";
  state.Columns = static_cast<uint8_t>(state.LongFormat ? 1 : PickerSettings.ShortColumns);
  Compute_Geometry(state);
  Free_List(state);
  OutOfMemory = false;
  Load_Directory(state);
}

void Report_Time(benchmark::State& bench, int n, double seconds) {
  const Reference_Times& ref = References(n);
  bench.counters["ms"] = seconds * 1000;
  bench.counters["find_ms"] = ref.find * 1000;
  bench.counters["ls_ms"] = ref.ls * 1000;
  bench.counters["ratio_to_find"] = seconds / ref.find;
  bench.counters["ratio_to_ls"] = seconds / ref.ls;
}

double Load(benchmark::State& bench, PickState& state, int n) {
  double best = 1e9;
  for (auto _ : bench) {
    auto start = Clock::now();
    Load_Once(state, n);
    benchmark::DoNotOptimize(state.Count);
    best = std::min(best, Seconds_Since(start));
  }
  if (OutOfMemory || state.Count != n + 1) bench.SkipWithError("the scan did not list all");
  bench.counters["entries"] = state.Count;
  return best;
}

void BM_First_Page(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  Report_Time(bench, n, Load(bench, state, n));
  const double booked = static_cast<double>(platform::Default_Memory_Limit - platform::Max_Avail());
  bench.counters["booked_bytes_per_entry"] = booked / state.Count;
  bench.counters["held_bytes_per_entry"] =
      static_cast<double>(state.Entries.Capacity_Bytes()) / state.Count;
  Free_List(state);
}
BENCHMARK(BM_First_Page)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The application's first page, and the same with the bottom bar's line for the entry under the
// bar at its dearest: an aliased scenario that loads, whose title is found in the reading. Both
// in the same run; target: the settled page within 5 % of the page alone.
void BM_Settled_Page(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  Load_Once(state, n);
  int32_t titled = 0;
  for (int32_t i = 1; i <= state.Count && titled == 0; ++i) {
    CountedString name;
    if (Settled_Entry_Of(state, i, name).host.host_name == Titled_Name) titled = i;
  }
  double page = 1e9, settled = 1e9;
  for (auto _ : bench) {
    auto start = Clock::now();
    Load_Once(state, n);
    page = std::min(page, Seconds_Since(start));
    start = Clock::now();
    Load_Once(state, n);
    CountedString name;
    const Settled_Entry entry = Settled_Entry_Of(state, titled, name);
    Show_Entry_In_Bar(&entry);
    settled = std::min(settled, Seconds_Since(start));
  }
  if (titled == 0 || !setup.console.Text(2, 24, 78).starts_with("Saved Campaign 0.scn  \"Kursk\""))
    bench.SkipWithError("the line does not name the scenario");
  bench.counters["page_ms"] = page * 1000;
  bench.counters["settled_ms"] = settled * 1000;
  bench.counters["settled_over_page"] = settled / page;
  Free_List(state);
}
BENCHMARK(BM_Settled_Page)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Long_Listing(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  Picker_Setup setup;
  PickState state;
  state.LongFormat = true;
  Report_Time(bench, n, Load(bench, state, n));
  Free_List(state);
}
BENCHMARK(BM_Long_Listing)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One sort of the names-only list by a key, from DOS order (key 1: from name order).
void BM_Sort(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  const auto key = static_cast<uint8_t>(bench.range(1));
  Picker_Setup setup;
  PickState state;
  double best = 1e9;
  for (auto _ : bench) {
    bench.PauseTiming();
    state.SortKey = Sort_Dos;
    Load_Once(state, n);
    if (key == Sort_Dos) {
      state.SortKey = Sort_Name;
      Sort_List(state);
    }
    state.SortKey = key;
    bench.ResumeTiming();
    auto start = Clock::now();
    Sort_List(state);
    best = std::min(best, Seconds_Since(start));
  }
  bool in_order = true;
  for (int32_t i = 2; i <= state.Count; ++i)
    in_order = in_order && !Entry_Greater(state, *Nth_Entry(state, i - 1), *Nth_Entry(state, i));
  if (!in_order || state.Count != n + 1) bench.SkipWithError("not sorted");
  bench.counters["entries"] = state.Count;
  Report_Time(bench, n, best);
  Free_List(state);
}
BENCHMARK(BM_Sort)
    ->ArgsProduct({{10000, 100000}, {Sort_Dos, Sort_Name, Sort_Ext, Sort_Size, Sort_Time}})
    ->ArgNames({"entries", "key"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Sort)
    ->ArgsProduct({{1000000}, {Sort_Dos, Sort_Name, Sort_Ext, Sort_Size, Sort_Time}})
    ->ArgNames({"entries", "key"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- peak memory of the real programs ----

// A program in a pseudo-terminal of 80 x 25.
class Pty_Program {
 public:
  Pty_Program(const std::vector<std::string>& argv, const std::string& dir,
              const std::string& home) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      setenv("HOME", home.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Pty_Program() {
    kill(pid_, SIGTERM);
    for (int k = 0; k < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++k) Drain(100);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(fd_);
  }

  void Send(const std::string& keys) {
    if (write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  }

  // Waits until the program has drawn something and then sits idle, waiting for a key: no
  // output and no CPU time for 300 ms. False when it never does within the deadline.
  bool Settle(double deadline_seconds) {
    const auto start = Clock::now();
    bool drew = false;
    auto quiet_since = Clock::now();
    long cpu = Cpu_Ticks();
    while (Seconds_Since(start) < deadline_seconds) {
      if (Drain(50)) {
        drew = true;
        quiet_since = Clock::now();
        continue;
      }
      const long now = Cpu_Ticks();
      if (now != cpu) {
        cpu = now;
        quiet_since = Clock::now();
      } else if (drew && Seconds_Since(quiet_since) > 0.3) {
        return true;
      }
    }
    return false;
  }

  // Peak resident size so far, in kB.
  long Peak_Kb() const { return Status_Field("VmHWM:"); }

 private:
  // Reads what the program wrote, waiting up to ms; true when there was something.
  bool Drain(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[65536];
    return read(fd_, buffer, sizeof buffer) > 0;
  }
  long Cpu_Ticks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
      if (k == 14) utime = std::stol(field);
      if (k == 15) stime = std::stol(field);
    }
    return utime + stime;
  }
  long Status_Field(const std::string& name) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return -1;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
};

bool Nnn_Installed() {
  return std::system("command -v nnn >/dev/null 2>&1") == 0;
}

void BM_Peak_Memory(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  const fake::Temp_Dir& dir = Big_Dir(n);
  const fake::Temp_Dir home;
  const double deadline = 60 + n / 10000.0;
  long ours = 0, after_sorts = 0, nnn = 0;
  for (auto _ : bench) {
    {
      const char* other = std::getenv("KORVELIN_BENCH_PROGRAM");
      Pty_Program program({other != nullptr ? other : KORVELIN_BINARY}, dir.Path(), home.Path());
      if (!program.Settle(deadline)) bench.SkipWithError("the program did not start");
      program.Send("\x1bOP");  // F1
      if (!program.Settle(deadline)) bench.SkipWithError("F1 did not settle");
      ours = program.Peak_Kb();
      for (const char* key : {"\x1bn",
                              "\x1b"
                              "e",
                              "\x1bs", "\x1bt",
                              "\x1b"
                              "d"}) {
        program.Send(key);
        if (!program.Settle(deadline)) bench.SkipWithError("a sort did not settle");
      }
      after_sorts = program.Peak_Kb();
    }
    if (Nnn_Installed()) {
      Pty_Program program({"nnn", dir.Path()}, dir.Path(), home.Path());
      if (!program.Settle(deadline)) bench.SkipWithError("nnn did not settle");
      nnn = program.Peak_Kb();
    }
  }
  bench.counters["entries"] = n;
  bench.counters["peak_kb_first_page"] = static_cast<double>(ours);
  bench.counters["peak_kb_after_sorts"] = static_cast<double>(after_sorts);
  if (nnn > 0) {
    bench.counters["nnn_peak_kb"] = static_cast<double>(nnn);
    bench.counters["ratio_to_nnn"] =
        static_cast<double>(std::max(ours, after_sorts)) / static_cast<double>(nnn);
  } else {
    static bool said = false;
    if (!said)
      std::printf(
          "nnn is not installed (tools/deps.sh bench installs it): its peak memory was "
          "skipped\n");
    said = true;
  }
}
BENCHMARK(BM_Peak_Memory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
