#include "screen/screen.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "platform/memory.h"

namespace {

struct Saved_Screen {
  uint8_t column = 1, row = 1, first = 0, last = 0, rows = 0;
  std::vector<platform::Cell> cells;
};

constexpr int Slot_Count = 10;
constexpr int Slot_Record_Bytes = static_cast<int>(sizeof(Saved_Screen));

struct Screen_State {
  bool colour_screen = true;
  int screen_rows = 25;
  ScreenAttr shadow_attr = 8;
  bool mouse_present = false;
  int mouse_step_x = 1;
  int mouse_step_y = 1;
  bool key_extended = false;
  Saved_Screen* slots[Slot_Count] = {};
} state;

using platform::The_Console;

// The cells the console holds now; writes outside them are dropped.
int Cell_Count() {
  return The_Console().Text_Rows() * platform::Screen_Columns;
}

void Put_Cell(int index, uint8_t ch, uint8_t attr) {
  if (index < 0 || index >= Cell_Count()) return;
  The_Console().Video_Memory()[index] = platform::Cell{ch, attr};
}

int Cell_Index(int column, int row) {
  // Column 1 of row 1 is 0; column 80 of row 25 is 24 * 80 + 79 = 1999.
  return (row - 1) * platform::Screen_Columns + column - 1;
}

std::string_view Cut_To_80(std::string_view text) {
  return text.substr(0, std::min<size_t>(80, text.size()));
}

// Frame characters: top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
struct Frame_Chars {
  uint8_t tl, tr, bl, br, h, v;
};

Frame_Chars Frame_For(int style) {
  using platform::Cp437_Char;
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {Cp437_Char(U'┌'), Cp437_Char(U'┐'), Cp437_Char(U'└'),
              Cp437_Char(U'┘'), Cp437_Char(U'─'), Cp437_Char(U'│')};
    case 2:
      return {Cp437_Char(U'╔'), Cp437_Char(U'╗'), Cp437_Char(U'╚'),
              Cp437_Char(U'╝'), Cp437_Char(U'═'), Cp437_Char(U'║')};
    case 3:
      return {Cp437_Char(U'╓'), Cp437_Char(U'╖'), Cp437_Char(U'╙'),
              Cp437_Char(U'╜'), Cp437_Char(U'─'), Cp437_Char(U'║')};
    case 4:
      return {Cp437_Char(U'╒'), Cp437_Char(U'╕'), Cp437_Char(U'╘'),
              Cp437_Char(U'╛'), Cp437_Char(U'═'), Cp437_Char(U'│')};
    // Any other style is itself the character, cut to a byte: style 219 draws the whole frame with
    // character 219.
    default: {
      auto c = static_cast<uint8_t>(style);
      return {c, c, c, c, c, c};
    }
  }
}

uint8_t Line_Char(int style) {
  // Styles 3 and 4 give the same horizontal as Frame_For does: single for 3, double for 4.
  switch (style) {
    case 0:
      return ' ';
    case 1:
    case 3:
    case 6:
    case 8:
      return platform::Cp437_Char(U'─');
    case 2:
    case 4:
    case 7:
    case 9:
      return platform::Cp437_Char(U'═');
    default:
      return static_cast<uint8_t>(style);
  }
}

// Extended scan codes that Get_Key passes on, and how.
int Extended_Code(int scan) {
  // Adding 128 moves the scan code into the range of the named keys: F1 is 59 and becomes 187. The
  // highest accepted, 127, becomes 255, the most a KeyCode holds.
  auto in = [scan](int lo, int hi) { return scan >= lo && scan <= hi; };
  if (in(15, 25) || in(30, 38) || in(44, 50) || in(59, 68) || in(71, 73) || scan == 75 ||
      scan == 77 || in(79, 127))
    return scan + 128;
  // These would pass 255 with 128 added, so they move by 6: F11 is 133 and becomes 139.
  if (in(128, 140)) return scan + 6;
  // Get_Key drops such a key and waits for the next one.
  return -1;
}

// The BIOS hides the cursor with bit 5 of the first scan line; the toolkit's callers say (0, 0).
constexpr int Bios_Hidden_First = 0x20;

}  // namespace

// ---- module state ----
bool Colour_Screen() {
  return state.colour_screen;
}
int Screen_Rows() {
  return state.screen_rows;
}
ScreenAttr Shadow_Attr() {
  return state.shadow_attr;
}
bool Mouse_Present() {
  return state.mouse_present;
}
int Mouse_Step_X() {
  return state.mouse_step_x;
}
void Set_Mouse_Step_X(int columns) {
  state.mouse_step_x = columns;
}
bool Key_Extended() {
  return state.key_extended;
}
bool Is_High_Char(KeyCode key) {
  // Code 200 is both the Up key and a typed character; only the flag tells which. Ask before the
  // next Get_Key, which sets it anew.
  return key >= 128 && !state.key_extended;
}

// ---- initialisation ----
void Init_Screen_Writing() {
  state.colour_screen = (The_Console().Video_Mode() & 0xFF) != platform::Mode_Mono_80x25;
}

void Init_Keyboard_Mouse() {
  state.mouse_present = The_Console().Mouse_Reset();
  state.mouse_step_x = 1;
  state.mouse_step_y = 1;
  state.key_extended = false;
}

void Init_Screen_Slots() {
  for (Saved_Screen*& slot : state.slots) {
    if (slot != nullptr) {
      platform::Give_Memory(Slot_Record_Bytes + static_cast<int64_t>(slot->rows) * 160);
      delete slot;
      slot = nullptr;
    }
  }
  state.screen_rows = The_Console().Text_Rows();
  state.shadow_attr = 8;
}

void Init_Screen_Toolkit() {
  Init_Screen_Writing();
  Init_Keyboard_Mouse();
  Init_Screen_Slots();
  Init_Strings();
}

// ---- writing ----
ScreenAttr Colour_Attr(int fg, int bg) {
  // Yellow on blue is 14 | 1 << 4 = 0x1E. A foreground with 128 added sets the top bit: 142 on
  // blue gives 0x9E.
  return static_cast<ScreenAttr>(fg | (bg << 4));
}

void Write_Attr(int column, int row, ScreenAttr attr, std::string_view text) {
  text = Cut_To_80(text);
  int start = Cell_Index(column, row);
  for (size_t i = 0; i < text.size(); ++i)
    Put_Cell(start + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void Write_At(int column, int row, int fg, int bg, std::string_view text) {
  Write_Attr(column, row, Colour_Attr(fg, bg), text);
}

void Write_Centred(int row, int fg, int bg, std::string_view text) {
  text = Cut_To_80(text);
  Write_At(40 - static_cast<int>(text.size()) / 2, row, fg, bg, text);
}

void Write_Between(int c1, int c2, int row, int fg, int bg, std::string_view text) {
  text = Cut_To_80(text);
  int len = static_cast<int>(text.size());
  int width = c2 - c1 + 1;
  Write_At(len >= width ? c1 : c1 + (width - len) / 2, row, fg, bg, text);
}

CountedString Repeat_Char(int n, char ch) {
  if (n <= 0) return {};
  // More than 80 yields a single character, not 80 of them, and Draw_HLine inherits this for a
  // longer span.
  if (n > 80) return CountedString(1, ch);
  return CountedString(static_cast<size_t>(n), ch);
}

// ---- boxes and lines ----
void Fill_Box(int c1, int r1, int c2, int r2, int fg, int bg, char ch) {
  ScreenAttr attr = Colour_Attr(fg, bg);
  // Corners given in reverse order draw nothing.
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) Put_Cell(Cell_Index(c, r), static_cast<uint8_t>(ch), attr);
}

void Clear_Box(int c1, int r1, int c2, int r2, int fg, int bg) {
  // The right edge stops at 80, since a further column would land in the next row. Fill_Box itself
  // has no such limit.
  Fill_Box(c1, r1, std::min(c2, 80), r2, fg, bg, ' ');
}

void Draw_Frame(int c1, int r1, int c2, int r2, int fg, int bg, int style) {
  Frame_Chars f = Frame_For(style);
  ScreenAttr attr = Colour_Attr(fg, bg);
  auto put = [attr](int c, int r, uint8_t ch) { Put_Cell(Cell_Index(c, r), ch, attr); };
  // Later writes win where parts meet: in a frame one row high the bottom corners replace the top
  // ones.
  put(c1, r1, f.tl);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(c, r1, f.h);
  put(c2, r1, f.tr);
  for (int r = r1 + 1; r <= r2 - 1; ++r) {
    put(c1, r, f.v);
    put(c2, r, f.v);
  }
  put(c1, r2, f.bl);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(c, r2, f.h);
  put(c2, r2, f.br);
}

void Draw_Box(int c1, int r1, int c2, int r2, int fg, int bg, int style) {
  Draw_Frame(c1, r1, c2, r2, fg, bg, style);
  // A box only two columns or two rows across has no inside, and the reversed range makes
  // Clear_Box do nothing.
  Clear_Box(c1 + 1, r1 + 1, c2 - 1, r2 - 1, fg, bg);
}

void Draw_HLine(int c1, int c2, int row, int fg, int bg, int style) {
  Write_At(c1, row, fg, bg, Repeat_Char(c2 - c1 + 1, static_cast<char>(Line_Char(style))));
}

// ---- saved screens ----
void Save_Screen(int slot) {
  if (slot < 1 || slot > Slot_Count) return;
  Saved_Screen*& saved = state.slots[slot - 1];
  int64_t copy_bytes = static_cast<int64_t>(state.screen_rows) * 160;
  if (saved != nullptr && saved->rows != state.screen_rows) {
    platform::Give_Memory(Slot_Record_Bytes + static_cast<int64_t>(saved->rows) * 160);
    delete saved;
    saved = nullptr;
  }
  if (saved == nullptr) {
    if (platform::Max_Avail() < Slot_Record_Bytes || !platform::Take_Memory(Slot_Record_Bytes))
      return;
    if (platform::Max_Avail() < copy_bytes || !platform::Take_Memory(copy_bytes)) {
      platform::Give_Memory(Slot_Record_Bytes);
      return;
    }
    saved = new Saved_Screen;
    saved->cells.assign(static_cast<size_t>(state.screen_rows) * 80, platform::Cell{});
  }
  int column, row, first, last;
  Get_Cursor(column, row, first, last);
  saved->column = static_cast<uint8_t>(column);
  saved->row = static_cast<uint8_t>(row);
  saved->first = static_cast<uint8_t>(first);
  saved->last = static_cast<uint8_t>(last);
  saved->rows = static_cast<uint8_t>(state.screen_rows);
  int n = std::min<int>(static_cast<int>(saved->cells.size()), Cell_Count());
  std::copy_n(The_Console().Video_Memory(), n, saved->cells.begin());
}

void Restore_Screen(int slot) {
  if (slot < 1 || slot > Slot_Count) return;
  const Saved_Screen* saved = state.slots[slot - 1];
  if (saved == nullptr) return;
  int n = std::min<int>(static_cast<int>(saved->cells.size()), Cell_Count());
  std::copy_n(saved->cells.begin(), n, The_Console().Video_Memory());
  Set_Cursor_Pos(saved->column, saved->row);
  Set_Cursor_Shape(saved->first, saved->last);
}

void Save_Area(int c1, int r1, int c2, int r2, uint8_t* buffer) {
  const platform::Cell* vm = The_Console().Video_Memory();
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      int i = Cell_Index(c, r);
      platform::Cell cell = i >= 0 && i < Cell_Count() ? vm[i] : platform::Cell{' ', 7};
      *buffer++ = cell.ch;
      *buffer++ = cell.attr;
    }
}

void Restore_Area(int c1, int r1, int c2, int r2, const uint8_t* buffer) {
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      Put_Cell(Cell_Index(c, r), buffer[0], buffer[1]);
      // Advances even when Put_Cell dropped the cell, to stay in step with what Save_Area stored.
      buffer += 2;
    }
}

void Screen_To_Buffer(int n, uint8_t* buffer) {
  const platform::Cell* vm = The_Console().Video_Memory();
  n = std::min(n, Cell_Count());
  for (int i = 0; i < n; ++i) {
    *buffer++ = vm[i].ch;
    *buffer++ = vm[i].attr;
  }
}

void Buffer_To_Screen(int n, const uint8_t* buffer) {
  n = std::min(n, Cell_Count());
  for (int i = 0; i < n; ++i, buffer += 2) Put_Cell(i, buffer[0], buffer[1]);
}

KeyCode Show_Message(int column, int row, int fg, int bg, std::string_view text) {
  text = Cut_To_80(text);
  int len = static_cast<int>(text.size());
  std::vector<uint8_t> under(static_cast<size_t>(std::max(len, 0)) * 2);
  int last_column = column + len - 1;
  if (len > 0) Save_Area(column, row, last_column, row, under.data());
  Write_At(column, row, fg, bg, text);
  KeyCode key = Get_Key();
  if (len > 0) Restore_Area(column, row, last_column, row, under.data());
  return key;
}

// ---- cursor ----
void Goto_XY(int column, int row) {
  The_Console().Set_Cursor_Pos(column, row);
}
void Set_Cursor_Pos(int column, int row) {
  The_Console().Set_Cursor_Pos(column, row);
}

void Get_Cursor(int& column, int& row, int& first, int& last) {
  The_Console().Get_Cursor_Pos(column, row);
  The_Console().Get_Cursor_Shape(first, last);
  if (first > last) first = last = 0;  // hidden reads back as (0, 0), the toolkit's own word for it
}

void Set_Cursor_Shape(int first, int last) {
  if (first == 0 && last == 0)
    The_Console().Set_Cursor_Shape(Bios_Hidden_First, 0);
  else
    The_Console().Set_Cursor_Shape(first & 15, last & 15);
}

void Cursor_Normal() {
  // The last two lines of the character cell: eight lines on a colour screen, fourteen on a
  // monochrome one.
  if (state.colour_screen)
    Set_Cursor_Shape(6, 7);
  else
    Set_Cursor_Shape(12, 13);
}

void Cursor_Half() {
  if (state.colour_screen)
    Set_Cursor_Shape(4, 7);
  else
    Set_Cursor_Shape(8, 13);
}

void Cursor_Full() {
  Set_Cursor_Shape(0, state.colour_screen ? 7 : 13);
}

void Cursor_Off() {
  Set_Cursor_Shape(0, 0);
}

// ---- keys and mouse ----
// The mouse is a motion device here: the pointer is put back in the middle of the screen before
// every read, and a move past the step thresholds becomes one arrow-like code.
KeyCode Get_Key() {
  platform::Console& c = The_Console();
  if (state.mouse_present) c.Mouse_Set_Pos(319, 103);
  for (;;) {
    if (state.mouse_present) {
      platform::Mouse_State m = c.Mouse_Read();
      int column = m.x / 8, row = m.y / 8;
      KeyCode code = 0;
      if (m.buttons & 1) {
        code = keys::Mouse_Left_Button;
        c.Delay(200);
        c.Mouse_Presses(platform::Button_Left);
      }
      if (m.buttons & 2) {
        code = keys::Mouse_Right_Button;
        c.Delay(200);
        c.Mouse_Presses(platform::Button_Right);
      }
      if (row - 13 > state.mouse_step_y)
        code = keys::Mouse_Down;
      else if (13 - row > state.mouse_step_y)
        code = keys::Mouse_Up;
      else if (column - 40 > state.mouse_step_x)
        code = keys::Mouse_Right;
      else if (40 - column > state.mouse_step_x)
        code = keys::Mouse_Left;
      if (code != 0) {
        state.key_extended = true;
        return code;
      }
    }
    if (c.Key_Available()) break;
    c.Wait_Input();  // blocks: a key, a mouse change, nothing else wakes it
  }
  for (;;) {
    int ch = c.Read_Key();
    if (ch != 0) {
      state.key_extended = false;
      return static_cast<KeyCode>(ch);
    }
    int code = Extended_Code(c.Read_Key());
    if (code >= 0) {
      state.key_extended = true;
      return static_cast<KeyCode>(code);
    }
  }
}

bool Key_Waiting() {
  return The_Console().Key_Available();
}

void Show_Now() {
  The_Console().Flush_Video();
}
