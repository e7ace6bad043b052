#include "support/fake_console.h"

#include <string>

#include "platform/cp437.h"

namespace fake {

using platform::Cell;

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (unsigned char b : cp437) out += platform::Utf8_Of(platform::Cp437_To_Unicode[b]);
  return out;
}

Fake_Console::Fake_Console(int start_mode, bool mouse) : mode_(start_mode), has_mouse_(mouse) {
  rows_ = (start_mode & 0x7F) == 0x43 || start_mode >= 0x100 ? 50 : 25;
  for (Cell& c : cells_) c = Cell{' ', 7};
}

void Fake_Console::Type(std::string_view bytes) {
  for (unsigned char b : bytes) script_.push_back({Event::Key, b, -1});
}

void Fake_Console::Press(uint8_t code) {
  if (code < 128)
    script_.push_back({Event::Key, code, -1});
  else
    Press_Scan(code - 128);
}

void Fake_Console::Press_Scan(int scan) {
  script_.push_back({Event::Key, 0, scan});
}

void Fake_Console::Mouse_Move(int dx, int dy) {
  script_.push_back({Event::Move, dx, dy});
}

void Fake_Console::Mouse_Click(int button) {
  script_.push_back({Event::Click, button, 0});
}

void Fake_Console::Then(std::function<void()> check) {
  script_.push_back({Event::Check, 0, 0, std::move(check)});
}

std::string Fake_Console::Frame_Bytes(const std::vector<Cell>& frame, int column, int row,
                                      int width) {
  std::string bytes;
  for (int c = column; c < column + width; ++c)
    bytes += static_cast<char>(frame[static_cast<size_t>((row - 1) * 80 + c - 1)].ch);
  return bytes;
}

uint8_t Fake_Console::Char_At(int column, int row) const {
  return cells_[(row - 1) * 80 + column - 1].ch;
}

uint8_t Fake_Console::Attr_At(int column, int row) const {
  return cells_[(row - 1) * 80 + column - 1].attr;
}

std::string Fake_Console::Row_Text(int row) const {
  std::string bytes;
  for (int c = 1; c <= 80; ++c) bytes += static_cast<char>(Char_At(c, row));
  return Utf8(bytes);
}

std::string Fake_Console::Screen_Text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) out += '\n';
    out += Row_Text(r);
  }
  return out;
}

std::string Fake_Console::Attr_Grid() const {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) out += '\n';
    for (int c = 1; c <= 80; ++c) {
      out += hex[Attr_At(c, r) >> 4];
      out += hex[Attr_At(c, r) & 15];
    }
  }
  return out;
}

std::vector<Cell> Fake_Console::Cells() const {
  return std::vector<Cell>(cells_, cells_ + rows_ * 80);
}

void Fake_Console::Set_Video_Mode(int mode) {
  modes_set.push_back(mode);
  mode_ = mode;
  rows_ = (mode & 0x7F) == 0x43 || mode >= 0x100 ? 50 : 25;
  for (Cell& c : cells_) c = Cell{' ', 7};
  cursor_column = cursor_row = 1;
}

void Fake_Console::Set_Cursor_Pos(int column, int row) {
  cursor_column = column;
  cursor_row = row;
}

void Fake_Console::Get_Cursor_Pos(int& column, int& row) {
  column = cursor_column;
  row = cursor_row;
}

void Fake_Console::Set_Cursor_Shape(int first, int last) {
  cursor_first = first;
  cursor_last = last;
}

void Fake_Console::Get_Cursor_Shape(int& first, int& last) {
  first = cursor_first;
  last = cursor_last;
}

void Fake_Console::Exhausted(const char* where) const {
  throw Script_Exhausted(std::string("key script used up in ") + where + "; screen:\n" +
                         Screen_Text());
}

void Fake_Console::Next_Event() {
  if (script_.empty()) Exhausted("a wait for input");
  Event e = script_.front();
  script_.pop_front();
  switch (e.kind) {
    case Event::Key:
      keys_.push_back(e.a);
      if (e.b >= 0) keys_.push_back(e.b);
      break;
    case Event::Move:
      mouse_.x += e.a;
      mouse_.y += e.b;
      mouse_changed_ = true;
      break;
    case Event::Click:
      mouse_.buttons |= 1 << e.a;
      release_after_read_ |= 1 << e.a;
      ++presses_[e.a & 1];
      mouse_changed_ = true;
      break;
    case Event::Check:
      e.check();
      break;
  }
}

int Fake_Console::Read_Key() {
  while (keys_.empty()) {
    ++waits;
    Next_Event();
  }
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void Fake_Console::Wait_Input() {
  ++waits;
  if (!keys_.empty()) return;
  if (mouse_changed_) {  // noticed now: the next wait needs the next event
    mouse_changed_ = false;
    return;
  }
  Next_Event();
}

bool Fake_Console::Mouse_Reset() {
  mouse_ = {};
  presses_[0] = presses_[1] = 0;
  return has_mouse_;
}

platform::Mouse_State Fake_Console::Mouse_Read() {
  platform::Mouse_State s = mouse_;
  mouse_changed_ = false;
  if (release_after_read_) {
    mouse_.buttons &= ~release_after_read_;
    release_after_read_ = 0;
  }
  return s;
}

int Fake_Console::Mouse_Presses(int button) {
  int n = presses_[button & 1];
  presses_[button & 1] = 0;
  return n;
}

void Fake_Console::Mouse_Set_Pos(int x, int y) {
  mouse_.x = x;
  mouse_.y = y;
}

void Fake_Console::Sound(int hertz) {
  No_Sound();
  tones.push_back({hertz, now_ms, -1});
}

void Fake_Console::No_Sound() {
  if (!tones.empty() && tones.back().end_ms < 0) tones.back().end_ms = now_ms;
}

void Fake_Console::Delay(int milliseconds) {
  now_ms += milliseconds;
}

void Fake_Console::Exit(int code) {
  ++restores;
  throw Exit_Called{code};
}

Scoped_Console::Scoped_Console(Fake_Console& c) {
  // The previous console may be none: The_Console() aborts then, so keep the raw pointer.
  previous = nullptr;
  platform::Use_Console(&c);
}

Scoped_Console::~Scoped_Console() {
  platform::Use_Console(previous);
}

}  // namespace fake
