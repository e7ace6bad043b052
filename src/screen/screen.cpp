#include "screen/screen.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/memory.h"

namespace {

struct SavedScreen {
  uint8_t column = 1, row = 1, first = 0, last = 0, rows = 0;
  std::vector<platform::Cell> cells;
};

constexpr int Slot_Count = 10;
constexpr int Slot_Record_Bytes = static_cast<int>(sizeof(SavedScreen));

struct Screen_State {
  bool colour_screen = true;
  int screen_rows = 25;
  ScreenAttr shadow_attr = 8;
  bool mouse_present = false;
  int mouse_step_x = 1;
  int mouse_step_y = 1;
  bool key_extended = false;
  SavedScreen* slots[Slot_Count] = {};
} state;

platform::Console& con() {
  return platform::The_Console();
}

// The cells the console holds now; writes outside them are dropped.
int Cell_Count() {
  return con().Text_Rows() * platform::Screen_Columns;
}

void Put_Cell(int index, uint8_t ch, uint8_t attr) {
  if (index < 0 || index >= Cell_Count()) return;
  con().Video_Memory()[index] = platform::Cell{ch, attr};
}

int Cell_Index(int column, int row) {
  return (row - 1) * platform::Screen_Columns + column - 1;
}

std::string_view Cut80(std::string_view text) {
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
    default: {
      auto c = static_cast<uint8_t>(style);
      return {c, c, c, c, c, c};
    }
  }
}

uint8_t Line_Char(int style) {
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
  auto in = [scan](int lo, int hi) { return scan >= lo && scan <= hi; };
  if (in(15, 25) || in(30, 38) || in(44, 50) || in(59, 68) || in(71, 73) || scan == 75 ||
      scan == 77 || in(79, 127))
    return scan + 128;
  if (in(128, 140)) return scan + 6;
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
  return key >= 128 && !state.key_extended;
}

// ---- initialisation ----
void Init_Screen_Writing() {
  state.colour_screen = (con().Video_Mode() & 0xFF) != platform::Mode_Mono_80x25;
}

void Init_Keyboard_Mouse() {
  state.mouse_present = con().Mouse_Reset();
  state.mouse_step_x = 1;
  state.mouse_step_y = 1;
  state.key_extended = false;
}

void Init_Screen_Slots() {
  for (SavedScreen*& slot : state.slots) {
    if (slot != nullptr) {
      platform::Give_Memory(Slot_Record_Bytes + static_cast<int64_t>(slot->rows) * 160);
      delete slot;
      slot = nullptr;
    }
  }
  state.screen_rows = con().Text_Rows();
  state.shadow_attr = 8;
}

void Init_Strings() {}

void Init_Screen_Toolkit() {
  Init_Screen_Writing();
  Init_Keyboard_Mouse();
  Init_Screen_Slots();
  Init_Strings();
}

// ---- writing ----
ScreenAttr Colour_Attr(int fg, int bg) {
  return static_cast<ScreenAttr>(fg | (bg << 4));
}

void Write_Attr(int column, int row, ScreenAttr attr, std::string_view text) {
  text = Cut80(text);
  int start = Cell_Index(column, row);
  for (size_t i = 0; i < text.size(); ++i)
    Put_Cell(start + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void Write_At(int column, int row, int fg, int bg, std::string_view text) {
  Write_Attr(column, row, Colour_Attr(fg, bg), text);
}

void Write_Centred(int row, int fg, int bg, std::string_view text) {
  text = Cut80(text);
  Write_At(40 - static_cast<int>(text.size()) / 2, row, fg, bg, text);
}

void Write_Between(int c1, int c2, int row, int fg, int bg, std::string_view text) {
  text = Cut80(text);
  int len = static_cast<int>(text.size());
  int width = c2 - c1 + 1;
  Write_At(len >= width ? c1 : c1 + (width - len) / 2, row, fg, bg, text);
}

CountedString Repeat_Char(int n, char ch) {
  if (n <= 0) return {};
  if (n > 80) return CountedString(1, ch);
  return CountedString(static_cast<size_t>(n), ch);
}

// ---- boxes and lines ----
void Fill_Box(int c1, int r1, int c2, int r2, int fg, int bg, char ch) {
  ScreenAttr attr = Colour_Attr(fg, bg);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) Put_Cell(Cell_Index(c, r), static_cast<uint8_t>(ch), attr);
}

void Clear_Box(int c1, int r1, int c2, int r2, int fg, int bg) {
  Fill_Box(c1, r1, std::min(c2, 80), r2, fg, bg, ' ');
}

void Draw_Frame(int c1, int r1, int c2, int r2, int fg, int bg, int style) {
  Frame_Chars f = Frame_For(style);
  ScreenAttr attr = Colour_Attr(fg, bg);
  auto put = [attr](int c, int r, uint8_t ch) { Put_Cell(Cell_Index(c, r), ch, attr); };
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
  Clear_Box(c1 + 1, r1 + 1, c2 - 1, r2 - 1, fg, bg);
}

void Draw_HLine(int c1, int c2, int row, int fg, int bg, int style) {
  Write_At(c1, row, fg, bg, Repeat_Char(c2 - c1 + 1, static_cast<char>(Line_Char(style))));
}

// ---- saved screens ----
void Save_Screen(int slot) {
  if (slot < 1 || slot > Slot_Count) return;
  SavedScreen*& saved = state.slots[slot - 1];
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
    saved = new SavedScreen;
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
  std::copy_n(con().Video_Memory(), n, saved->cells.begin());
}

void Restore_Screen(int slot) {
  if (slot < 1 || slot > Slot_Count) return;
  const SavedScreen* saved = state.slots[slot - 1];
  if (saved == nullptr) return;
  int n = std::min<int>(static_cast<int>(saved->cells.size()), Cell_Count());
  std::copy_n(saved->cells.begin(), n, con().Video_Memory());
  Set_Cursor_Pos(saved->column, saved->row);
  Set_Cursor_Shape(saved->first, saved->last);
}

void Save_Area(int c1, int r1, int c2, int r2, uint8_t* buffer) {
  const platform::Cell* vm = con().Video_Memory();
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
      buffer += 2;
    }
}

void Screen_To_Buffer(int n, uint8_t* buffer) {
  const platform::Cell* vm = con().Video_Memory();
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
  text = Cut80(text);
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
  con().Set_Cursor_Pos(column, row);
}
void Set_Cursor_Pos(int column, int row) {
  con().Set_Cursor_Pos(column, row);
}

void Get_Cursor(int& column, int& row, int& first, int& last) {
  con().Get_Cursor_Pos(column, row);
  con().Get_Cursor_Shape(first, last);
  if (first > last) first = last = 0;  // hidden reads back as (0, 0), the toolkit's own word for it
}

void Set_Cursor_Shape(int first, int last) {
  if (first == 0 && last == 0)
    con().Set_Cursor_Shape(Bios_Hidden_First, 0);
  else
    con().Set_Cursor_Shape(first & 15, last & 15);
}

void Cursor_Normal() {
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
  platform::Console& c = con();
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
  return con().Key_Available();
}

void Show_Now() {
  con().Flush_Video();
}

// ---- strings ----
CountedString Int_To_Str(int32_t n) {
  return std::to_string(n);
}

CountedString Left_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  if (static_cast<int>(text.size()) >= width) return CountedString(text.substr(0, width));
  return CountedString(text) + CountedString(width - text.size(), pad);
}

CountedString Right_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  if (static_cast<int>(text.size()) >= width) return CountedString(text.substr(0, width));
  return CountedString(width - text.size(), pad) + CountedString(text);
}

CountedString Centre_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  int len = static_cast<int>(text.size());
  if (len > width) return CountedString(text.substr((len - width) / 2, width));
  int before = (width - len) / 2;
  return CountedString(before, pad) + CountedString(text) +
         CountedString(width - len - before, pad);
}

CountedString Upper_Str(std::string_view text) {
  CountedString out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

CountedString Strip_Char(char mode, char ch, std::string_view text) {
  char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  CountedString out(text);
  if (m == 'A') {
    std::erase(out, ch);
    return out;
  }
  if (m == 'L' || m == 'B') {
    size_t i = out.find_first_not_of(ch);
    out.erase(0, i == CountedString::npos ? out.size() : i);
  }
  if (m == 'R' || m == 'B') {
    size_t i = out.find_last_not_of(ch);
    out.erase(i == CountedString::npos ? 0 : i + 1);
  }
  return out;
}

int Last_Pos(char ch, std::string_view text) {
  size_t i = text.rfind(ch);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

bool Read_Whole_Number(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    auto ch = static_cast<unsigned char>(text[i]);
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (hex && std::isxdigit(ch))
      digit = std::tolower(ch) - 'a' + 10;
    else
      return false;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > (int64_t{1} << 31)) return false;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int16_t Str_To_Int(std::string_view text) {
  return static_cast<int16_t>(static_cast<uint16_t>(Str_To_Long(text) & 0xFFFF));
}

int32_t Str_To_Long(std::string_view text) {
  int32_t v = 0;
  return Read_Whole_Number(text, v) ? v : 0;
}

bool Read_Real(std::string_view text, double& value) {
  std::string t(text);
  // A leading "." (after an optional "-") gets its "0", a final "." is dropped.
  size_t lead = t.find_first_not_of(' ');
  if (lead == std::string::npos) return false;
  size_t p = lead + (t[lead] == '-' ? 1 : 0);
  if (p < t.size() && t[p] == '.') t.insert(p, 1, '0');
  if (!t.empty() && t.back() == '.') t.pop_back();
  // Leading spaces, sign, digits, optional fraction, optional exponent; nothing else.
  size_t i = lead;
  auto digits = [&] {
    size_t s = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > s;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != t.size()) return false;
  value = std::strtod(t.c_str() + lead, nullptr);
  return true;
}

double Str_To_Real(std::string_view text) {
  double v = 0;
  return Read_Real(text, v) ? v : 0;
}

CountedString Real_To_Str(double value, int decimals) {
  char buf[400];
  if (decimals == 255) {
    // As many decimals as the value needs: the shortest fixed text that reads back the same.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return CountedString(buf, end);
  }
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), value);
  return CountedString(buf);
}
