#include "support/fake_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"

#ifdef KORVELIN_FAKE_CONSOLE_GTEST
#include <gtest/gtest.h>
#endif

namespace fake {

using platform::Cell;

std::string Utf8(std::string_view cp437) {
  std::string out;
  // The byte is taken as unsigned, so that codes from 128 up do not become negative indexes.
  for (unsigned char b : cp437) out += platform::Utf8_Of(platform::Cp437_To_Unicode[b]);
  return out;
}

Fake_Console::Fake_Console(int start_mode, bool mouse) : mode_(start_mode), has_mouse_(mouse) {
  // Bit 7 is masked off, so 0x43 and 0xC3 both give 50 rows, as does any mode from 0x100 up; the
  // rest give 25. Set_Video_Mode keeps the same rule.
  rows_ = (start_mode & 0x7F) == 0x43 || start_mode >= 0x100 ? 50 : 25;
  for (Cell& c : cells_) c = Cell{' ', 7};
}

Fake_Console::~Fake_Console() {
  for (const Event& e : script_) {
    // Leftover keys and mouse actions are no failure. With GoogleTest each leftover check is
    // reported; without it the first ends the process.
    if (e.kind != Event::Check) continue;
    const std::string report = std::string("the check scripted at ") + e.file + ":" +
                               std::to_string(e.line) +
                               " never ran: the program stopped waiting for input before it; "
                               "screen:\n" +
                               Screen_Text();
#ifdef KORVELIN_FAKE_CONSOLE_GTEST
    ADD_FAILURE() << report;
#else
    std::fprintf(stderr, "%s\n", report.c_str());
    std::abort();
#endif
  }
}

void Fake_Console::Type(std::string_view bytes) {
  // The -1 says that no scan code follows, so Next_Event queues one code for this key.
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

void Fake_Console::Press_Together(std::initializer_list<uint8_t> codes) {
  Event e{Event::Key, -1, -1};
  for (const uint8_t code : codes) {
    if (code >= 128) e.more_keys.push_back(0);
    e.more_keys.push_back(code < 128 ? code : code - 128);
  }
  script_.push_back(std::move(e));
}

void Fake_Console::Mouse_Move(int dx, int dy) {
  script_.push_back({Event::Move, dx, dy});
}

void Fake_Console::Mouse_Click(int button) {
  script_.push_back({Event::Click, button, 0});
}

void Fake_Console::Then(std::function<void()> check, const char* file, int line) {
  script_.push_back({Event::Check, 0, 0, std::move(check), file, line});
}

std::string Fake_Console::Frame_Bytes(const std::vector<Cell>& frame, int column, int row,
                                      int width) {
  std::string bytes;
  for (int c = column; c < column + width; ++c)
    bytes += static_cast<char>(frame[static_cast<size_t>((row - 1) * 80 + c - 1)].ch);
  return bytes;
}

uint8_t Fake_Console::Char_At(int column, int row) const {
  // Column 3 of row 2 is cell 1 * 80 + 3 - 1 = 82. The position must lie on the screen.
  return cells_[(row - 1) * 80 + column - 1].ch;
}

uint8_t Fake_Console::Attr_At(int column, int row) const {
  return cells_[(row - 1) * 80 + column - 1].attr;
}

std::string Fake_Console::Bytes(int column, int row, int width) const {
  std::string bytes;
  const int first = (row - 1) * 80 + column - 1;
  // Cells off either end of the screen are dropped, so the result can be shorter than `width`:
  // from column 79 of row 25 on a 25-row screen, `first` is 1998 and at most two bytes come back.
  for (int i = std::max(first, 0); i < first + width && i < rows_ * 80; ++i)
    bytes += static_cast<char>(cells_[i].ch);
  return bytes;
}

std::string Fake_Console::Text(int column, int row, int width) const {
  return Utf8(Bytes(column, row, width));
}

Region Fake_Console::Snapshot(int c1, int r1, int c2, int r2) const {
  Region region;
  region.width = c2 - c1 + 1;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const int i = (r - 1) * 80 + c - 1;
      // A position outside the screen gives a default cell instead of being skipped, so that each
      // row keeps `width` cells and Text and Attrs break the rows in the right places.
      region.cells.push_back(i >= 0 && i < rows_ * 80 ? cells_[i] : Cell{});
    }
  return region;
}

std::string Region::Text() const {
  std::string out;
  // The width is tested first, since a step of 0 would never end the loop.
  for (size_t start = 0; width > 0 && start < cells.size(); start += width) {
    std::string row;
    for (size_t i = start; i < start + width && i < cells.size(); ++i)
      row += static_cast<char>(cells[i].ch);
    if (start > 0) out += '\n';
    out += Utf8(row);
  }
  return out;
}

std::string Region::Attrs() const {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0 && i % width == 0) out += '\n';
    // The high four bits come first: attribute 0x1F is shown as "1f".
    out += hex[cells[i].attr >> 4];
    out += hex[cells[i].attr & 15];
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Region& region) {
  return out << "\n" << region.Text() << "\n" << region.Attrs();
}

std::string Fake_Console::Row_Text(int row) const {
  return Text(1, row, 80);
}

std::string Fake_Console::Screen_Text() const {
  return Snapshot().Text();
}

std::string Fake_Console::Attr_Grid() const {
  return Snapshot().Attrs();
}

std::vector<Cell> Fake_Console::Cells() const {
  return std::vector<Cell>(cells_, cells_ + rows_ * 80);
}

void Fake_Console::Set_Video_Mode(int mode) {
  modes_set.push_back(mode);
  mode_ = mode;
  rows_ = (mode & 0x7F) == 0x43 || mode >= 0x100 ? 50 : 25;
  // Clears the whole array, not just the rows in use, and the cursor goes home; its shape stays.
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
      if (e.a >= 0) keys_.push_back(e.a);
      if (e.b >= 0) keys_.push_back(e.b);
      keys_.insert(keys_.end(), e.more_keys.begin(), e.more_keys.end());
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
  // An event may bring no key, so events are applied until one does; mouse actions and checks met
  // on the way take effect.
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
  // Unread keys end the wait without using up an event, so the script does not run ahead of the
  // program.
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
  // Copied before the release below, so this read shows the button down and the next shows it up.
  platform::Mouse_State s = mouse_;
  mouse_changed_ = false;
  if (release_after_read_) {
    mouse_.buttons &= ~release_after_read_;
    release_after_read_ = 0;
  }
  return s;
}

int Fake_Console::Mouse_Presses(int button) {
  // Asking empties the count: after two clicks the answers are 2, then 0.
  int n = presses_[button & 1];
  presses_[button & 1] = 0;
  return n;
}

void Fake_Console::Mouse_Set_Pos(int x, int y) {
  mouse_.x = x;
  mouse_.y = y;
}

void Fake_Console::Sound(int hertz) {
  // Only one tone sounds at a time. Sound at 0 ms, Delay(100) and Sound again give the first tone
  // an end of 100 and the second a start of 100.
  No_Sound();
  tones.push_back({hertz, now_ms, -1});
}

void Fake_Console::No_Sound() {
  // The test for a negative end keeps a second No_Sound from moving the end of a finished tone.
  if (!tones.empty() && tones.back().end_ms < 0) tones.back().end_ms = now_ms;
}

void Fake_Console::Delay(int milliseconds) {
  now_ms += milliseconds;
}

void Fake_Console::Exit(int code) {
  ++restores;
  throw Exit_Called{code};
}

// The console is handed over by address, so it must outlive this object.
Scoped_Console::Scoped_Console(Fake_Console& c) {
  // The previous console may be none: The_Console() aborts then, so keep the raw pointer.
  previous = nullptr;
  platform::Use_Console(&c);
}

Scoped_Console::~Scoped_Console() {
  platform::Use_Console(previous);
}

}  // namespace fake
