// The start screen as the user sees it: banner, main menu and note, row by row as UTF-8. Unit
// tests compare video memory with it, end-to-end tests the terminal.
#pragma once

#include <string>

namespace golden {

inline const char* const Start_Screen[25] = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║ Ver 1.01                         KORVELIN.                     Dato 11/04/99 ║",
    "║    KORVELIN, written by VARNHOLT in 1999. Freeware 1999, copyright 1999.     ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░╔════════ Main Menu ═══════╗░░░░╔═══════════════ Note !! ═══════════════╗░░░░░",
    "░░║                          ║═╗░░║ Please read the help section, so that ║═╗░░░",
    "░░║ F1 : Prepare a scenario. ║ ║░░║ you understand what to do.            ║ ║░░░",
    "░░║ F2 : Restore a scenario. ║ ║░░╚═══════════════════════════════════════╝ ║░░░",
    "░░║ F3 : Make EML multi.     ║ ║░░░░╚═══════════════════════════════════════╝░░░",
    "░░║ F4 : Help.               ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░║ F5 : About.              ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░║                          ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░╚═══════ ESC : Exit ═══════╝ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░╚══════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝"};

inline std::string Start_Screen_Text() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += (r ? "\n" : "") + std::string(Start_Screen[r]);
  return s;
}

// The attribute of every cell of the start screen, from the layout: bars white on blue, the
// background white on black, windows white on blue with yellow texts, shadows black on black.
inline unsigned char Start_Screen_Attr(int column, int row) {
  auto in = [&](int c1, int r1, int c2, int r2) {
    return column >= c1 && column <= c2 && row >= r1 && row <= r2;
  };
  struct Text {
    int column, row, length;
  };
  const Text yellow[] = {{5, 8, 24},  {5, 9, 24},  {5, 10, 20}, {5, 11, 10},
                         {5, 12, 11}, {37, 7, 37}, {37, 8, 26}};
  if (row <= 4 || row >= 23) return 0x1F;
  for (const Text& t : yellow)
    if (in(t.column, t.row, t.column + t.length - 1, t.row)) return 0x1E;
  if (in(3, 6, 30, 14) || in(35, 6, 75, 9)) return 0x1F;
  if (in(31, 7, 32, 15) || in(5, 15, 32, 15)) return 0x00;   // the menu's shadow
  if (in(76, 7, 77, 10) || in(37, 10, 77, 10)) return 0x00;  // the note's shadow
  return 0x0F;
}

}  // namespace golden
