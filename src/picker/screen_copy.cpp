// The picker's whole-screen copies and its tones.
#include "picker/picker_internal.h"
#include "platform/console.h"
#include "platform/memory.h"

// Holds one saved text screen and sounds tones. Take drops an earlier copy first, and cells_ stays
// 0 when it fails, so Put_Back and Release then do nothing.
bool Screen_Copy::Take() {
  Release();
  const int cells = Screen_Rows() * platform::Screen_Columns;
  // Character and attribute take a byte each: 25 rows give 2000 cells, 4000 bytes.
  const int64_t bytes = int64_t{cells} * 2;
  if (platform::Max_Avail() < bytes || !platform::Take_Memory(bytes)) return false;
  buffer_.resize(static_cast<size_t>(bytes));
  Screen_To_Buffer(cells, buffer_.data());
  cells_ = cells;
  return true;
}

void Screen_Copy::Put_Back() const {
  if (cells_ > 0) Buffer_To_Screen(cells_, buffer_.data());
}

void Screen_Copy::Release() {
  if (cells_ == 0) return;
  platform::Give_Memory(int64_t{cells_} * 2);
  buffer_ = {};
  cells_ = 0;
}

void Picker_Tone(int hertz, int milliseconds) {
  platform::Console& console = platform::The_Console();
  console.Sound(hertz);
  console.Delay(milliseconds);
  console.No_Sound();
}
