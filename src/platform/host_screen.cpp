/*
 * Both cursor queries start from one count of the scan lines that lie inside the cell, one sorting
 * it into a shape and the other scaling it to a percentage. The size notice is separate and is
 * shortened to fit the window's width.
 */
#include "platform/host_screen.h"

#include <algorithm>

namespace platform {
namespace {

// The lines of the cell the cursor covers, 0 when hidden; `height` is the cell's.
int Cursor_Lines(int first, int last, int& height) {
  height = last > 7 ? 14 : 8;
  if (first > last || (first & 0x20) != 0) return 0;
  first = std::max(first, 0);
  last = std::min(last, height - 1);
  return std::max(last - first + 1, 0);
}

}  // namespace

Cursor_Look Cursor_Look_Of(int first, int last) {
  int height;
  int lines = Cursor_Lines(first, last, height);
  if (lines <= 0) return Cursor_Look::Hidden;
  if (lines * 4 <= height) return Cursor_Look::Underline;
  if (lines + 1 >= height) return Cursor_Look::Block;
  return Cursor_Look::Half;
}

int Cursor_Percent(int first, int last) {
  int height;
  int lines = Cursor_Lines(first, last, height);
  return lines <= 0 ? 0 : std::clamp(lines * 100 / height, 1, 100);
}

std::string Size_Notice(int columns, int rows, int screen_rows) {
  std::string needed = "80x" + std::to_string(screen_rows),
              now = std::to_string(columns) + "x" + std::to_string(rows);
  std::string text = "Please enlarge the terminal to " + needed + " (now " + now + ").";
  // At 40x10 the long text takes 49 characters, the short one 22.
  if (static_cast<int>(text.size()) > columns) text = "Need " + needed + " (now " + now + ")";
  if (static_cast<int>(text.size()) > columns) text.resize(std::max(columns, 0));
  return text;
}

}  // namespace platform
