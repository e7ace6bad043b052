// The frame writer: brings a terminal from what it shows to what text video memory holds.
//
// It keeps a copy of what the terminal shows and sends only the cells that changed: cursor
// moves only where the next changed cell is not where the cursor already stands, an SGR only
// where the colours change, and the whole frame in one write. The 80-column screen is drawn in
// the middle of a larger terminal; a smaller one gets a one-line notice instead.
//
// Pure: the bytes go to an Output_Sink, so tests and benchmarks see exactly what a terminal
// would get.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/host_screen.h"

namespace platform {

// What the terminal can show, read once from terminfo and the locale.
struct Output_Caps {
  enum Colours : uint8_t { Sixteen, Eight, Mono };
  Colours colours = Sixteen;
  bool utf8 = true;
  // Without UTF-8: terminfo's line-drawing pairs (acsc) and the switches into and out of that set.
  std::string acsc, enter_acs, exit_acs;
  // terminfo knows the terminal and says it cannot move its cursor (a hardcopy or `dumb` one).
  bool cannot_address = false;
  bool linux_console = false;  // the Linux console sets cursor shapes with CSI ? N c
};

// The capabilities of the terminal named by TERM (terminfo) on fd, and whether the locale is
// UTF-8. A terminal unknown to terminfo is taken to have eight colours.
Output_Caps Read_Output_Caps(int fd);

class Output_Sink {
 public:
  virtual ~Output_Sink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

struct Frame_Cursor {
  int column = 1;  // 1-based on the text screen
  int row = 1;
  Cursor_Look look = Cursor_Look::Underline;
};

class Frame_Writer {
 public:
  explicit Frame_Writer(const Output_Caps& caps);

  // The terminal's size in cells. A new size redraws everything at the next frame.
  void Set_Size(int columns, int rows);
  // The terminal's content is not known any more (after a suspend): redraw everything.
  void Invalidate();

  // One frame: rows x 80 cells of video memory and the cursor, and a bell when `bell`. Writes to
  // the sink once, or not at all when the terminal already shows all of it.
  void Show(const Cell* cells, int rows, const Frame_Cursor& cursor, bool bell, Output_Sink& sink);

  // The notice shown while the terminal is smaller than the screen.
  static std::string Size_Notice(int columns, int rows, int screen_rows);

 private:
  // The SGR state of the terminal: colour codes (-1 the terminal's default) and flags.
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, underline = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Glyph {
    std::string bytes;
    bool acs = false;  // drawn from the line-drawing set
  };

  Pen Pen_Of(uint8_t attr) const;
  const std::string& Bytes_Of(const Cell& cell) const;
  bool Acs_Of(const Cell& cell) const;
  void Put_Pen(const Pen& pen);
  void Put_Acs(bool on);
  std::string Move_Bytes(int x, int y) const;
  void Move_To(int x, int y);
  void Put_Cell(const Cell& cell);
  void Clear_Screen();  // in the terminal's default colours; the pen and cursor are known after
  void Draw_Notice(int screen_rows);
  void Put_Cursor(const Frame_Cursor& cursor, int screen_rows);

  Output_Caps caps_;
  std::array<Glyph, 256> glyphs_;
  int columns_ = 80, rows_ = 25;
  int left_ = 0, top_ = 0;  // where the screen's first cell is on the terminal (0-based)

  // What the terminal shows.
  bool valid_ = false;   // shown_ and the pen describe the terminal
  bool notice_ = false;  // the size notice is up instead of the screen
  std::vector<Cell> shown_;
  Pen pen_;
  bool acs_on_ = false;
  bool cursor_known_ = false;  // the terminal's cursor stands at (x_, y_)
  int x_ = 0, y_ = 0;
  int visible_shown_ = -1;  // the cursor is shown (1), hidden (0), unknown (-1)
  int shape_shown_ = -1;    // the Cursor_Look last sent, -1 unknown

  std::string out_;  // the frame being built
};

}  // namespace platform
