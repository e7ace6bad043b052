// Bytes the frame writer sends a terminal for the program's typical updates, next to the least
// a terminal could be sent for the same update (counters `bytes`, `minimal`, `ratio`). The aim:
// a small change costs at most 1.2 times the minimal update.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/posix/terminal_output.h"
#include "screen/screen.h"
#include "support/fake_console.h"
#include "support/posix/memory_sink.h"

namespace {

using platform::Cell;

constexpr int Rows = 25;
const platform::Frame_Cursor Hidden{1, 1, platform::Cursor_Look::Hidden};

std::vector<Cell> Snapshot(fake::Fake_Console& con) {
  return con.Cells();
}

// The main menu as the program draws it at start.
std::vector<Cell> Main_Menu(fake::Fake_Console& con) {
  Init_Application();
  ScreenStart();
  DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 1);
  ShowMainMenu();
  ShowNoteBox();
  return Snapshot(con);
}

size_t Digits(int n) {
  return std::to_string(n).size();
}

size_t Glyph_Bytes(uint8_t ch) {
  char32_t u = platform::Cp437_To_Unicode[ch];
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// An SGR that names only what differs between two DOS attributes, on a 16-colour terminal;
// `from` < 0 is the terminal's default pen.
size_t Sgr_Bytes(int from, uint8_t to) {
  int fields = 0;
  size_t digits = 0;
  auto bright = [](int a) { return (a & 8) != 0; };
  if (from < 0 || (from & 15) != (to & 15) || bright(from) != bright(to)) fields++, digits += 2;
  if (from < 0 || ((from >> 4) & 7) != ((to >> 4) & 7)) fields++, digits += 2;
  bool blink = (to & 128) != 0;
  if ((from < 0 && blink) || (from >= 0 && ((from & 128) != 0) != blink))
    fields++, digits += blink ? 1 : 2;
  return fields == 0 ? 0 : 3 + digits + (fields - 1);
}

size_t Cup_Bytes(int x, int y) {
  return 3 + Digits(y + 1) + (x > 0 ? 1 + Digits(x + 1) : 0);
}

// The least any writer must send, by this model: each changed cell's glyph; for each run of
// changed cells one move in its shortest form (an absolute one where the cursor's place is not
// known, else the shortest of moving forward, to a column, or writing the unchanged cells
// again); an SGR of only the fields that change wherever the colour changes.
size_t Minimal_Update(const std::vector<Cell>& before, const std::vector<Cell>& after, bool full,
                      int pen) {
  size_t bytes = full ? 4 + 3 : 0;  // clear the screen, home
  bool known = full;
  int x = 0, y = 0;
  for (int i = 0; i < Rows * 80; ++i) {
    if (!full && before[i] == after[i]) continue;
    int cx = i % 80, cy = i / 80;
    if (!known || cy != y) {
      bytes += Cup_Bytes(cx, cy);
    } else if (cx > x) {
      int n = cx - x;
      size_t move = std::min<size_t>(3 + (n > 1 ? Digits(n) : 0), 3 + Digits(cx + 1));
      size_t again = 0;
      for (int k = i - n; k < i; ++k) {
        if (after[k].attr != pen) again = SIZE_MAX;
        if (again != SIZE_MAX) again += Glyph_Bytes(after[k].ch);
      }
      bytes += std::min(move, again);
    }
    if (pen != after[i].attr) bytes += Sgr_Bytes(pen, after[i].attr);
    pen = after[i].attr;
    bytes += Glyph_Bytes(after[i].ch);
    known = cx < 79;
    x = cx + 1;
    y = cy;
  }
  return bytes;
}

// Shows `before`, then measures the step to `after`.
void Measure(benchmark::State& state, const std::vector<Cell>& before,
             const std::vector<Cell>& after, bool first_frame) {
  platform::Frame_Writer writer{platform::Output_Caps{}};
  fake::Memory_Sink sink;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writer.Invalidate();
    if (!first_frame) writer.Show(before.data(), Rows, Hidden, false, sink);
    sink.writes.clear();
    state.ResumeTiming();
    writer.Show(after.data(), Rows, Hidden, false, sink);
    bytes = sink.writes.empty() ? 0 : sink.writes.back().size();
  }
  // The pen the writer left: the last cell it drew in the frame before (a full frame ends there).
  int pen = first_frame ? -1 : before[Rows * 80 - 1].attr;
  size_t minimal = Minimal_Update(before, after, first_frame, pen);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["minimal"] = static_cast<double>(minimal);
  state.counters["ratio"] = minimal ? static_cast<double>(bytes) / minimal : 0;
  state.counters["writes"] = static_cast<double>(sink.writes.size());
}

// The main menu, and the screen after `change` was drawn over it.
template <typename Change>
void Measure_Change(benchmark::State& state, Change change, bool closing = false) {
  fake::Fake_Console con;
  fake::Scoped_Console use(con);
  std::vector<Cell> menu = Main_Menu(con);
  change();
  std::vector<Cell> changed = Snapshot(con);
  if (closing)
    Measure(state, changed, menu, false);
  else
    Measure(state, menu, changed, false);
}

void Message_Window() {
  FramedWindow(18, 9, 62, 17, 15, 4, 2, Shadow_Right_Below);
  Write_Centred(13, 14, 4, "The scenario has been prepared.");
}

void BM_First_Frame(benchmark::State& state) {
  fake::Fake_Console con;
  fake::Scoped_Console use(con);
  Measure(state, {}, Main_Menu(con), true);
}

void BM_One_Cell(benchmark::State& state) {
  Measure_Change(state, [] { Write_At(10, 8, 14, 1, "X"); });
}

void BM_Fourteen_Characters(benchmark::State& state) {
  Measure_Change(state, [] { Write_At(37, 8, 14, 1, "12345678901234"); });
}

void BM_Open_Window(benchmark::State& state) {
  Measure_Change(state, Message_Window);
}

void BM_Close_Window(benchmark::State& state) {
  Measure_Change(state, Message_Window, true);
}

BENCHMARK(BM_First_Frame);
BENCHMARK(BM_One_Cell);
BENCHMARK(BM_Fourteen_Characters);
BENCHMARK(BM_Open_Window);
BENCHMARK(BM_Close_Window);

}  // namespace

BENCHMARK_MAIN();
