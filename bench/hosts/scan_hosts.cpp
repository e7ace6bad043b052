// F1's scan of one directory, timed the same way in the Linux and the Windows build, so that
// bench/hosts/scan_hosts.sh can set the Windows build under wine beside Linux on the very same
// directory: the first page (names only, in DOS order) and the long listing (every entry's size,
// time and attributes), the best of five runs each, in milliseconds.
//   scan_hosts DIR   (a host path; prints "first_page_ms long_listing_ms entries")
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/pick.h"
#include "picker/picker_internal.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "support/fake_console.h"

namespace {

using Clock = std::chrono::steady_clock;

double Best_Ms(PickState& state, const std::string& dos_dir, bool long_format) {
  double best = 1e12;
  for (int run = 0; run < 5; ++run) {
    const Clock::time_point start = Clock::now();
    state.Dir = dos_dir;
    state.Mask = "*.scn";
    state.LongFormat = long_format;
    state.Columns = static_cast<uint8_t>(long_format ? 1 : PickerSettings.ShortColumns);
    Compute_Geometry(state);
    Free_List(state);
    OutOfMemory = false;
    Load_Directory(state);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan_hosts DIR\n");
    return 64;
  }
  std::string dos_dir;
  if (platform::Dos_Path_Of(argv[1], dos_dir) != platform::Dos_Ok) {
    std::fprintf(stderr, "scan_hosts: %s has no DOS name\n", argv[1]);
    return 1;
  }
  dos_dir += "\\";
  platform::Reset_Memory();
  fake::Fake_Console console;
  fake::Scoped_Console scope{console};
  Init_Screen_Toolkit();
  Init_Picker();
  SetPickerLayout();
  PickState state;
  const double first_page = Best_Ms(state, dos_dir, false);
  const double long_listing = Best_Ms(state, dos_dir, true);
  if (OutOfMemory) {
    std::fprintf(stderr, "scan_hosts: out of memory\n");
    return 1;
  }
  std::printf("%.1f %.1f %d\n", first_page, long_listing, static_cast<int>(state.Count));
  Free_List(state);
  return 0;
}
