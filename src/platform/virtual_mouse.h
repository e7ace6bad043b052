// The mouse driver behind a terminal or a console window: a pointer of its own in pixels, moved by
// what the host reports.
//
// The host reports cells; the program's pointer lives in pixels, 8 to a cell, and only moves
// by the motion reported (8 pixels a cell), so the program may put it where it likes
// (Set_Pos) without the user's hand having to follow. A wheel notch moves the pointer 3 cells up
// or down, which a reader that recentres the pointer after each step sees as one step; notches
// that came together are handed out one per Read so that none is lost.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/console.h"

namespace platform {

// What the host said about its mouse. Cells are the host's own, 1-based.
struct Mouse_Report {
  enum Kind : uint8_t { Press, Release, Motion, Wheel_Up, Wheel_Down };
  Kind kind = Motion;
  // 0 left, 1 middle, 2 right; -1 on a release that does not say which. A motion report names
  // the button held during the move, or -1 when none is down.
  int button = 0;
  int column = 1;
  int row = 1;
  friend bool operator==(const Mouse_Report&, const Mouse_Report&) = default;
};

class Virtual_Mouse {
 public:
  static constexpr int Pixels_Per_Cell = 8;
  static constexpr int Wheel_Cells = 3;

  // As the driver's reset: pointer in the middle of a screen of `rows` text rows, buttons up,
  // counts cleared.
  void Reset(int rows);
  // A report whose cell has been mapped onto the text screen (1-based). True when the pointer or
  // a button changed.
  bool Apply(const Mouse_Report& report, int column, int row);
  // The state now, after one waiting wheel step. A button pressed since the last Read reads as
  // down once, even when it was let go already.
  Mouse_State Read();
  // Presses of a button (Button_Left, Button_Right) since the last call for it.
  int Presses(int button);
  void Set_Pos(int x, int y);
  // The buttons count as up. A release can be lost (the terminal stopped reporting while the
  // program was away, or the pointer left its window); a key typed, or a motion report with no
  // button down, is taken as the sign that the hand let go. A press not yet read still reads once.
  void Forget_Buttons();
  // Back on the terminal after a stop or a change of size: no button is known to be down, and
  // the next report's cell is where the pointer starts again rather than a jump from the last.
  void Resume();
  // The screen went out of sight: presses, wheel notches and moves not read yet are dropped
  // (the pointer goes back where it was last put), and no button is down.
  void Drop_Pending();
  // Something changed, or a wheel step waits, since the last Take_Wake: a wait for input ends.
  // Taken by the wait itself, so that a waiter that never reads the mouse does not spin.
  void Take_Wake() { wake_ = false; }
  bool Wake_Pending() const { return wake_; }

 private:
  bool Move(int dx, int dy);  // true when the pointer moved

  int x_ = 320, y_ = 100;
  int put_x_ = 320, put_y_ = 100;  // where Reset or Set_Pos last put the pointer
  int max_x_ = 639, max_y_ = 199;
  int held_ = 0;     // buttons down now
  int latched_ = 0;  // buttons pressed since the last Read
  int presses_[2] = {0, 0};
  bool has_last_ = false;  // the terminal reported a cell before
  int last_column_ = 0, last_row_ = 0;
  bool wake_ = false;
  std::deque<int> wheel_;  // waiting notches: -1 up, +1 down
};

}  // namespace platform
