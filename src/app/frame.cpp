#include "app/frame.h"

#include <string>

#include "platform/console.h"
#include "screen/screen.h"

namespace {
struct Frame_State {
  int saved_video_mode = platform::Mode_Colour_80x25;
} state;

// The phase-1 wipe of the closing animation paused a fixed loop count per cell pair; a fixed
// millisecond does the same on any machine and keeps the whole animation near 2.5 s.
constexpr int Wipe_Pause_Ms = 1;
}  // namespace

void ScreenStart() {
  platform::Console& c = platform::The_Console();
  state.saved_video_mode = c.Video_Mode();
  if (state.saved_video_mode != platform::Mode_Colour_80x25)
    c.Set_Video_Mode(platform::Mode_Colour_80x25);
  Cursor_Off();
}

void ScreenEnd() {
  // Always set, even when it is mode 3 already: the switch is what clears the screen.
  platform::The_Console().Set_Video_Mode(state.saved_video_mode);
  Cursor_Normal();
}

void FramedWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame, int shadow) {
  int dx = 0, dy = 0;
  switch (shadow) {
    case Shadow_Right_Above:
      dx = 2, dy = -1;
      break;
    case Shadow_Right_Below:
      dx = 2, dy = 1;
      break;
    case Shadow_Left_Below:
      dx = -2, dy = 1;
      break;
    case Shadow_Left_Above:
      dx = -2, dy = -1;
      break;
    default:
      break;
  }
  if (dx != 0) Draw_Box(x1 + dx, y1 + dy, x2 + dx, y2 + dy, Black, Black, 2);
  Draw_Box(x1, y1, x2, y2, fg, bg, frame);
}

void DrawBanner(std::string_view title, std::string_view date, std::string_view version,
                std::string_view year, uint8_t language) {
  const std::string y(year);
  Draw_Box(1, 1, 80, 25, White, Black, 0);
  Fill_Box(1, 1, 80, 25, White, Black, static_cast<char>(platform::Cp437_Char(U'░')));
  Draw_Box(1, 1, 80, 4, White, Blue, 2);
  Draw_Box(1, 23, 80, 25, White, Blue, 2);
  Write_At(3, 2, White, Blue, "Ver " + std::string(version));
  Write_At(66, 2, White, Blue, "Dato " + std::string(date));
  Write_Centred(2, White, Blue, title);
  if (language == 0)
    Write_Centred(3, White, Blue,
                  "KORVELIN er skrevet af VARNHOLT i " + y + ". Freeware, ophavsret " + y + ".");
  else
    Write_Centred(
        3, White, Blue,
        "KORVELIN, written by VARNHOLT in " + y + ". Freeware " + y + ", copyright " + y + ".");
}

void ExitScreen() {
  platform::Console& con = platform::The_Console();
  // 1. Wipe: the left half column by column from the left edge, top to bottom, while the right
  //    half goes from the right edge, bottom to top.
  for (int c = 1; c <= 40; ++c)
    for (int r = 1; r <= 25; ++r) {
      con.Delay(Wipe_Pause_Ms);
      Write_At(c, r, White, Black, " ");
      Write_At(81 - c, 26 - r, White, Black, " ");
    }
  // 2. Two bars meet in the middle of column 40.
  const std::string bar(1, static_cast<char>(platform::Cp437_Char(U'║')));
  for (int s = 1; s <= 12; ++s) {
    con.Delay(20);
    Write_At(40, s, White, Black, bar);
    if (s > 1) Write_At(40, s - 1, White, Black, " ");
    Write_At(40, 25 - s, White, Black, bar);
    Write_At(40, 26 - s, White, Black, " ");
  }
  Write_At(40, 13, White, Black, " ");
  Write_At(40, 12, White, Black, "°"_cp);
  // 3. A sign runs along row 12 and wipes the dot on its way.
  for (int c = 1; c <= 80; ++c) {
    con.Delay(15);
    Write_At(c, 12, Yellow, Black, "∞"_cp);
    if (c > 1) Write_At(c - 1, 12, Yellow, Black, " ");
  }
  // 4. Clear.
  Clear_Box(1, 1, 80, Screen_Rows(), LightGray, Black);
}
