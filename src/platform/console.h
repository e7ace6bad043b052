// The PC the program was designed for, as one seam: text video memory, the video mode, the cursor,
// the BIOS keyboard, the mouse driver, the speaker and the timer.
//
// Two implementations exist: the real terminal (platform/posix/terminal.h) and the fake console of
// the tests. Everything above platform/ reaches the machine only through The_Console().
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int Screen_Columns = 80;
inline constexpr int Max_Screen_Rows = 50;  // 43/50-line modes are the largest text modes

// One cell of text video memory: a code page 437 character and its attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Video modes as the BIOS numbers them.
inline constexpr int Mode_Colour_80x25 = 3;
inline constexpr int Mode_Mono_80x25 = 7;

struct Mouse_State {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;        // pixels, 8 per cell, 0-based
  int y = 0;
};

inline constexpr int Button_Left = 0;
inline constexpr int Button_Right = 1;

class Console {
 public:
  virtual ~Console() = default;

  // --- video ---
  // The mode found now (a 43/50-line mode may carry a flag above the mode number).
  virtual int Video_Mode() = 0;
  // Switch mode; like the BIOS call this clears video memory and homes the cursor.
  virtual void Set_Video_Mode(int mode) = 0;
  // Text rows of the current mode (25 in mode 3 and 7).
  virtual int Text_Rows() = 0;
  // Text video memory, Text_Rows() x 80 cells in one run, row by row. Writers change it directly;
  // the console shows it the next time it waits (see Wait_Input, Read_Key, Delay).
  virtual Cell* Video_Memory() = 0;
  // Show video memory now, as a wait would. For work that takes long without waiting, so that
  // what was written before it is on the screen meanwhile.
  virtual void Flush_Video() = 0;

  // --- cursor (1-based column/row; scan lines 0-15, first > last or Hide hides it) ---
  virtual void Set_Cursor_Pos(int column, int row) = 0;
  virtual void Get_Cursor_Pos(int& column, int& row) = 0;
  virtual void Set_Cursor_Shape(int first, int last) = 0;
  virtual void Get_Cursor_Shape(int& first, int& last) = 0;

  // --- keyboard, as the BIOS gives it ---
  // True when Read_Key would return at once.
  virtual bool Key_Available() = 0;
  // One byte a call: a character, or 0 followed on the next call by the scan code of an extended
  // key. Blocks until a key is there.
  virtual int Read_Key() = 0;
  // Block, without using the processor, until a key is available or the mouse changed (moved,
  // a button went down or up).
  virtual void Wait_Input() = 0;

  // --- mouse driver ---
  // Reset the driver; true when a mouse is there.
  virtual bool Mouse_Reset() = 0;
  virtual Mouse_State Mouse_Read() = 0;
  // Presses of a button since the last call for it; the count is cleared.
  virtual int Mouse_Presses(int button) = 0;
  // Move the pointer (pixels). Only the program's pointer moves, never the user's hand.
  virtual void Mouse_Set_Pos(int x, int y) = 0;

  // --- speaker and timer ---
  virtual void Sound(int hertz) = 0;
  virtual void No_Sound() = 0;
  virtual void Delay(int milliseconds) = 0;

  // --- leaving ---
  // Put the user's terminal back as it was before the program started (idempotent). Used before
  // any report that must stand on the normal screen.
  virtual void Restore() = 0;
  // Restore, then end the process with the code.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// The console in use. main() installs the real terminal, a test fixture the fake one.
Console& The_Console();
void Use_Console(Console* console);

}  // namespace platform
