// A scripted stand-in for the PC: video memory in an array, keys and mouse actions from a script,
// a clock that only moves when the program waits, and a record of every tone.
//
// The script is consumed only when the program waits for input (Wait_Input, Read_Key). When it is
// used up while the program still waits, Script_Exhausted is thrown with the screen in its
// message: a test never gets an invented Esc.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace fake {

struct Script_Exhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by Exit() so a test can see the code; the process goes on.
struct Exit_Called {
  int code;
};

// A rectangle of the screen, cell by cell, to compare before and after; shown as its text and
// colours when a comparison fails.
struct Region {
  int width = 0;
  std::vector<platform::Cell> cells;  // row by row
  std::string Text() const;           // UTF-8 (CP437 glyphs), rows joined by '\n'
  std::string Attrs() const;          // two hex digits a cell, rows joined by '\n'
  bool operator==(const Region&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Region& region);

struct Tone {
  int hertz;
  int64_t start_ms;
  int64_t end_ms;  // -1 while still sounding
};

class Fake_Console : public platform::Console {
 public:
  explicit Fake_Console(int start_mode = platform::Mode_Colour_80x25, bool mouse = true);
  // Fails the running test for every Then check the program never came to.
  ~Fake_Console() override;

  // ---- the script ----
  // Character keys, one CP437 byte each.
  void Type(std::string_view bytes);
  // A key given by the program's own code: below 128 a character, otherwise an extended key
  // whose scan code is code - 128 (F1 = 187 -> scan 59).
  void Press(uint8_t code);
  // An extended key by its scan code (0 then the scan code).
  void Press_Scan(int scan);
  // Keys (codes as Press takes them) that come all at once, as a burst of typing or a paste
  // does: once the first is waiting, the others are too.
  void Press_Together(std::initializer_list<uint8_t> codes);
  // Move the pointer by pixels (8 to a cell) relative to where it is when the event is reached.
  void Mouse_Move(int dx, int dy);
  // A click: the button reads as down for exactly one Mouse_Read, and its press count goes up.
  void Mouse_Click(int button);
  // Runs the check when the program's next wait for input reaches this point of the script, so
  // a test can look at the screen in the middle of a modal loop. A check that never runs fails
  // the test when the console goes.
  // (The place is taken with the compilers' builtins: clang 14, which builds the fuzz targets,
  // has no std::source_location.)
  void Then(std::function<void()> check, const char* file = __builtin_FILE(),
            int line = __builtin_LINE());
  bool Script_Empty() const { return script_.empty() && keys_.empty(); }

  // ---- inspection ----
  uint8_t Char_At(int column, int row) const;
  uint8_t Attr_At(int column, int row) const;
  // `width` cells from (column, row) as UTF-8 (CP437 glyphs); like video memory, a run past
  // column 80 goes on in the next row.
  std::string Text(int column, int row, int width) const;
  // The same cells as CP437 bytes.
  std::string Bytes(int column, int row, int width) const;
  // Columns c1-c2 of rows r1-r2; without them, the whole screen.
  Region Snapshot(int c1, int r1, int c2, int r2) const;
  Region Snapshot() const { return Snapshot(1, 1, 80, rows_); }
  // One row as UTF-8 (CP437 glyphs), 80 characters.
  std::string Row_Text(int row) const;
  // The whole screen as UTF-8, rows joined by '\n'.
  std::string Screen_Text() const;
  // Attributes, two hex digits a cell, rows joined by '\n'.
  std::string Attr_Grid() const;
  std::vector<platform::Cell> Cells() const;

  int64_t now_ms = 0;
  std::vector<Tone> tones;
  std::vector<int> modes_set;  // every Set_Video_Mode
  int restores = 0;            // Restore() calls
  int waits = 0;               // blocking waits (Wait_Input, and Read_Key when empty)
  std::vector<std::vector<platform::Cell>> flushed;  // video memory at every Flush_Video
  // `width` cells of a flushed frame from (column, row), as CP437 bytes.
  static std::string Frame_Bytes(const std::vector<platform::Cell>& frame, int column, int row,
                                 int width);

  // ---- platform::Console ----
  int Video_Mode() override { return mode_; }
  void Set_Video_Mode(int mode) override;
  int Text_Rows() override { return rows_; }
  platform::Cell* Video_Memory() override { return cells_; }
  void Flush_Video() override { flushed.push_back(Cells()); }
  void Set_Cursor_Pos(int column, int row) override;
  void Get_Cursor_Pos(int& column, int& row) override;
  void Set_Cursor_Shape(int first, int last) override;
  void Get_Cursor_Shape(int& first, int& last) override;
  bool Key_Available() override { return !keys_.empty(); }
  int Read_Key() override;
  void Wait_Input() override;
  bool Mouse_Reset() override;
  platform::Mouse_State Mouse_Read() override;
  int Mouse_Presses(int button) override;
  void Mouse_Set_Pos(int x, int y) override;
  void Sound(int hertz) override;
  void No_Sound() override;
  void Delay(int milliseconds) override;
  void Restore() override { ++restores; }
  [[noreturn]] void Exit(int code) override;

  int cursor_column = 1, cursor_row = 1, cursor_first = 6, cursor_last = 7;

 private:
  struct Event {
    enum Kind { Key, Move, Click, Check } kind;
    int a = 0, b = 0;
    std::function<void()> check = {};
    const char* file = "";
    int line = 0;
    std::vector<int> more_keys = {};  // a key event's keys after a and b
  };
  void Next_Event();  // applies one script event or throws
  [[noreturn]] void Exhausted(const char* where) const;

  platform::Cell cells_[platform::Max_Screen_Rows * platform::Screen_Columns];
  int mode_;
  int rows_ = 25;
  bool has_mouse_;
  std::deque<Event> script_;
  std::deque<int> keys_;
  platform::Mouse_State mouse_;
  bool mouse_changed_ = false;
  int release_after_read_ = 0;  // buttons to release once read
  int presses_[2] = {0, 0};
};

// Installs a fake console for the lifetime of the object and restores the previous one after.
struct Scoped_Console {
  explicit Scoped_Console(Fake_Console& c);
  ~Scoped_Console();
  platform::Console* previous;
};

std::string Utf8(std::string_view cp437);

}  // namespace fake
