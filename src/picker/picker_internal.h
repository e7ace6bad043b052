// Pieces the picker's modules share and nobody else needs.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen.h"

// A copy of the whole screen, booked against the program's memory while it is held.
class Screen_Copy {
 public:
  Screen_Copy() = default;
  Screen_Copy(const Screen_Copy&) = delete;
  Screen_Copy& operator=(const Screen_Copy&) = delete;
  ~Screen_Copy() { Release(); }

  // False, holding nothing, when the largest free block cannot take the copy.
  bool Take();
  void Put_Back() const;
  void Release();

 private:
  std::vector<uint8_t> buffer_;
  int cells_ = 0;
};

// The speaker: a tone for a while, then silence.
void Picker_Tone(int hertz, int milliseconds);

// Names per row in the short format: ShortColumns, at least 1 (0 would leave no column).
int Short_Columns();
