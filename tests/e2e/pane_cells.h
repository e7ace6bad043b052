// What a tmux pane shows, cell by cell: `capture-pane -e -p` output parsed back into characters
// and colours, so an end-to-end test can check the screen as exactly as a unit test checks video
// memory.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// A colour as the terminal was told it: -1 the terminal's default, 0-7 the normal ANSI colours,
// 8-15 the bright ones (90-97 / 100-107), 16-255 the 256-colour palette.
struct Pane_Cell {
  std::string ch = " ";  // one UTF-8 character
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

struct Pane_Cells {
  std::vector<std::vector<Pane_Cell>> rows;
  // 1-based, like the program's own coordinates; a cell past the captured text is blank.
  const Pane_Cell& At(int column, int row) const;
  // The characters of one row from a column on, as UTF-8.
  std::string Text(int column, int row, int count) const;
};

// Cells tmux drew from the VT100 line-drawing set come back as the lines they show.
Pane_Cells Parse_Capture(const std::string& capture_with_escapes);

// The DOS attribute a cell shows, read back through the ANSI mapping the program uses (DOS
// colour index with bits 0 and 2 swapped); -1 when the cell uses a colour outside that mapping.
int Dos_Attr(const Pane_Cell& cell);

}  // namespace e2e
