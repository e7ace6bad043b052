// The text screen toolkit: writing, boxes, screen slots, the cursor, keys and mouse actions, and
// the string services every other part of the program calls.
//
// Plain procedures over one module state (screen.cpp), set by the Init_ procedures at start-up;
// the string services (strings.cpp) keep no state.
// No operation reports an error: one that cannot do its work does nothing.
//
// Coordinates are 1-based (column 1-80, row 1-Screen_Rows()). Colours are a foreground 0-15 (128
// added makes it blink) and a background 0-7. Texts are code page 437 bytes; at most 80 of them
// are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/counted_string.h"
#include "platform/cp437.h"

using ScreenAttr = uint8_t;
using KeyCode = uint8_t;

// The PC text palette: any of them as a foreground, the first eight as a background.
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                     LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                     LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;

// Key codes that callers test (Get_Key).
namespace keys {
inline constexpr KeyCode Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
inline constexpr KeyCode Mouse_Up = 128, Mouse_Down = 129, Mouse_Left = 130, Mouse_Right = 131;
inline constexpr KeyCode Mouse_Right_Button = 132, Mouse_Left_Button = 133;
inline constexpr KeyCode Shift_Tab = 143, Alt_E = 146, Alt_D = 160;
inline constexpr KeyCode F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193,
                         F8 = 194, F9 = 195, F10 = 196, F11 = 139, F12 = 140;
inline constexpr KeyCode Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                         Down = 208, PgDn = 209, Ins = 210, Del = 211;
inline constexpr KeyCode Ctrl_Left = 243, Ctrl_Right = 244;
}  // namespace keys

// ---- module state, read through these ----
bool Colour_Screen();      // false when the mode found at start was monochrome (7)
int Screen_Rows();         // text rows found at start
ScreenAttr Shadow_Attr();  // 8: dark grey on black
bool Mouse_Present();      // a mouse driver answered its reset
int Mouse_Step_X();        // columns the pointer must pass before a move counts (default 1)
void Set_Mouse_Step_X(int columns);
bool Key_Extended();  // the last Get_Key code came from an extended key or the mouse
// Characters 128-255 share their codes with the extended keys and the mouse actions. True when
// key, as the last Get_Key returned it, is such a typed character: text, never a command.
bool Is_High_Char(KeyCode key);

// ---- initialisation, in this order at start-up ----
void Init_Screen_Writing();  // video mode, Colour_Screen
void Init_Keyboard_Mouse();  // mouse reset, Mouse_Present, both steps 1, Key_Extended off
void Init_Screen_Slots();    // all slots empty, Screen_Rows, Shadow_Attr
void Init_Strings();         // nothing to set
void Init_Screen_Toolkit();  // the four above, in order

// ---- writing ----
ScreenAttr Colour_Attr(int fg, int bg);
void Write_At(int column, int row, int fg, int bg, std::string_view text);
void Write_Attr(int column, int row, ScreenAttr attr, std::string_view text);
void Write_Centred(int row, int fg, int bg, std::string_view text);
void Write_Between(int c1, int c2, int row, int fg, int bg, std::string_view text);
CountedString Repeat_Char(int n, char ch);
// Puts what has been written on the real screen now, before work that takes long without waiting
// for a key (every wait does it by itself).
void Show_Now();

// ---- boxes and lines ----
void Fill_Box(int c1, int r1, int c2, int r2, int fg, int bg, char ch);
void Clear_Box(int c1, int r1, int c2, int r2, int fg, int bg);
void Draw_Frame(int c1, int r1, int c2, int r2, int fg, int bg, int style);
void Draw_Box(int c1, int r1, int c2, int r2, int fg, int bg, int style);
void Draw_HLine(int c1, int c2, int row, int fg, int bg, int style);

// ---- saved screens ----
void Save_Screen(int slot);  // slots 1-10
void Restore_Screen(int slot);
// Rectangles and runs of cells into a caller's buffer, 2 bytes a cell (character, attribute).
// The buffer must hold (c2-c1+1)*(r2-r1+1)*2 bytes, or n*2.
void Save_Area(int c1, int r1, int c2, int r2, uint8_t* buffer);
void Restore_Area(int c1, int r1, int c2, int r2, const uint8_t* buffer);
void Screen_To_Buffer(int n, uint8_t* buffer);
void Buffer_To_Screen(int n, const uint8_t* buffer);
KeyCode Show_Message(int column, int row, int fg, int bg, std::string_view text);

// ---- cursor ----
void Goto_XY(int column, int row);
void Set_Cursor_Pos(int column, int row);
void Get_Cursor(int& column, int& row, int& first, int& last);
void Set_Cursor_Shape(int first, int last);  // (0, 0) hides the cursor
void Cursor_Normal();
void Cursor_Half();
void Cursor_Full();
void Cursor_Off();

// ---- keys and mouse ----
KeyCode Get_Key();
// A key has come that Get_Key would return without waiting: the user is still typing.
bool Key_Waiting();

// ---- strings ----
CountedString Int_To_Str(int32_t n);
CountedString Left_Justify(std::string_view text, int width, char pad);
CountedString Right_Justify(std::string_view text, int width, char pad);
CountedString Centre_Justify(std::string_view text, int width, char pad);
CountedString Upper_Str(std::string_view text);
CountedString Strip_Char(char mode, char ch, std::string_view text);
int Last_Pos(char ch, std::string_view text);  // 1-based, 0 when absent
// A whole number: leading spaces, optional sign, decimal digits or "$" and hex digits, nothing
// else, within 32 bits signed. False for anything else.
bool Read_Whole_Number(std::string_view text, int32_t& value);
int16_t Str_To_Int(std::string_view text);
int32_t Str_To_Long(std::string_view text);
double Str_To_Real(std::string_view text);
// Reads a real as Str_To_Real does; false when the text is not a number.
bool Read_Real(std::string_view text, double& value);
CountedString Real_To_Str(double value, int decimals);
