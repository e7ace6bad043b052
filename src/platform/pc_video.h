// The PC's text video as every host's console keeps it: video memory, the video mode and the
// cursor's position and shape. A host's console derives from it and shows what it holds when the
// program waits (see Console); only how it shows it is the host's.
#pragma once

#include "platform/console.h"

namespace platform {

class Pc_Video : public Console {
 public:
  // The text rows the program's mode has, on every host.
  static constexpr int Rows = 25;

  explicit Pc_Video(int mode) : mode_(mode) { Clear(); }

  int Video_Mode() override { return mode_; }
  // Like the BIOS call: video memory cleared, the cursor home in the mode's own shape.
  void Set_Video_Mode(int mode) override {
    mode_ = mode;
    Clear();
  }
  int Text_Rows() override { return Rows; }
  Cell* Video_Memory() override { return memory_; }

  void Set_Cursor_Pos(int column, int row) override {
    column_ = column;
    row_ = row;
  }
  void Get_Cursor_Pos(int& column, int& row) override {
    column = column_;
    row = row_;
  }
  void Set_Cursor_Shape(int first, int last) override {
    first_ = first;
    last_ = last;
  }
  void Get_Cursor_Shape(int& first, int& last) override {
    first = first_;
    last = last_;
  }

 protected:
  Cell memory_[Max_Screen_Rows * Screen_Columns];
  int mode_;
  int column_ = 1, row_ = 1;  // 1-based
  int first_ = 6, last_ = 7;  // scan lines

 private:
  void Clear() {
    for (Cell& c : memory_) c = Cell{' ', 7};
    column_ = row_ = 1;
    if (mode_ == Mode_Mono_80x25)
      first_ = 12, last_ = 13;
    else
      first_ = 6, last_ = 7;
  }
};

}  // namespace platform
