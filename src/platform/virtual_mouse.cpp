/*
 * Turns the host's cell reports into a pixel pointer, button states and a queue of wheel notches.
 * Apply moves the pointer by the difference between successive cells and records presses, releases
 * and notches, which Read and Presses then consume. Apply raises the wake flag on a change, and
 * Read raises it again while notches remain.
 */
#include "platform/virtual_mouse.h"

#include <algorithm>

namespace platform {

void Virtual_Mouse::Reset(int rows) {
  max_x_ = Screen_Columns * Pixels_Per_Cell - 1;
  max_y_ = rows * Pixels_Per_Cell - 1;
  // With 25 rows max_y_ is 199, so y starts at 100.
  x_ = (max_x_ + 1) / 2;
  y_ = (max_y_ + 1) / 2;
  put_x_ = x_;
  put_y_ = y_;
  held_ = latched_ = 0;
  presses_[0] = presses_[1] = 0;
  wheel_.clear();
  wake_ = false;
}

bool Virtual_Mouse::Move(int dx, int dy) {
  // Motion past an edge is discarded, not stored up, so moving back takes effect at once.
  int x = std::clamp(x_ + dx, 0, max_x_), y = std::clamp(y_ + dy, 0, max_y_);
  bool moved = x != x_ || y != y_;
  x_ = x;
  y_ = y;
  return moved;
}

bool Virtual_Mouse::Apply(const Mouse_Report& report, int column, int row) {
  bool changed = false;
  // Without a previous cell the report only sets the reference; after one, going from column 10 to
  // 12 adds 16 pixels.
  if (has_last_)
    changed = Move((column - last_column_) * Pixels_Per_Cell, (row - last_row_) * Pixels_Per_Cell);
  has_last_ = true;
  last_column_ = column;
  last_row_ = row;
  int bit = report.button == 0 ? 1 << Button_Left : report.button == 2 ? 1 << Button_Right : 0;
  switch (report.kind) {
    case Mouse_Report::Press:
      if (bit != 0) {
        held_ |= bit;
        latched_ |= bit;
        ++presses_[bit == 1 << Button_Left ? Button_Left : Button_Right];
        changed = true;
      }
      break;
    case Mouse_Report::Release:
      // A release that names no button lets go of all held ones; latched_ keeps a quick click for
      // Read.
      if (report.button < 0) bit = held_;
      changed = changed || (held_ & bit) != 0;
      held_ &= ~bit;
      break;
    case Mouse_Report::Wheel_Up:
    case Mouse_Report::Wheel_Down:
      wheel_.push_back(report.kind == Mouse_Report::Wheel_Up ? -1 : 1);
      changed = true;
      break;
    case Mouse_Report::Motion:
      // A move with no button down lets go of any button whose release was lost. A move with
      // a button down presses nothing: only a press report does.
      if (report.button < 0) {
        changed = changed || held_ != 0;
        held_ = 0;
      }
      break;
  }
  wake_ = wake_ || changed;
  return changed;
}

Mouse_State Virtual_Mouse::Read() {
  if (!wheel_.empty()) {
    // One notch is 3 * 8 = 24 pixels, cut short at the screen's edge.
    Move(0, wheel_.front() * Wheel_Cells * Pixels_Per_Cell);
    wheel_.pop_front();
    if (!wheel_.empty()) wake_ = true;  // the next notch is the next change
  }
  Mouse_State s;
  s.buttons = held_ | latched_;
  s.x = x_;
  s.y = y_;
  latched_ = 0;
  return s;
}

int Virtual_Mouse::Presses(int button) {
  int& count = presses_[button == Button_Right ? Button_Right : Button_Left];
  int n = count;
  count = 0;
  return n;
}

void Virtual_Mouse::Set_Pos(int x, int y) {
  // The last reported cell stays as it is, so the next report moves the pointer from here.
  x_ = std::clamp(x, 0, max_x_);
  y_ = std::clamp(y, 0, max_y_);
  put_x_ = x_;
  put_y_ = y_;
}

}  // namespace platform

namespace platform {

void Virtual_Mouse::Forget_Buttons() {
  held_ = 0;
}

void Virtual_Mouse::Drop_Pending() {
  x_ = put_x_;
  y_ = put_y_;
  held_ = latched_ = 0;
  presses_[0] = presses_[1] = 0;
  wheel_.clear();
  wake_ = false;
  has_last_ = false;
}

// Unlike Drop_Pending, this keeps unread presses, waiting notches and the pointer's place.
void Virtual_Mouse::Resume() {
  held_ = 0;
  has_last_ = false;
}

}  // namespace platform
