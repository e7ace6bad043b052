#include "app/operation_parts.h"

#include "app/frame.h"
#include "forms/forms.h"
#include "screen/screen.h"

void OpenOperationWindow(int slot, int bottom, std::string_view title, std::string_view keys) {
  Save_Screen(slot);
  FramedWindow(20, 7, 60, bottom, White, Blue, 2, Shadow_Right_Below);
  Write_Centred(7, White, Blue, title);
  Write_Centred(bottom, White, Blue, keys);
}

void ShowPlayerCount(uint8_t count) {
  Write_At(22, 9, Yellow, Blue, "Scenario is a   player scenario.");
  // The text starts at column 22, so the digit lands in the middle of the three blanks at columns
  // 35-37.
  Write_At(36, 9, White, Blue, Int_To_Str(count));
}

void DrawNumberBox(int top) {
  Draw_Box(33, top, 45, top + 2, White, Blue, 1);
  for (int column : {36, 39, 42}) Write_At(column, top, White, Blue, "┬"_cp);
  for (int column : {36, 39, 42}) Write_At(column, top + 2, White, Blue, "┴"_cp);
  for (int column : {36, 39, 42}) Write_At(column, top + 1, White, Blue, "│"_cp);
}

void Bind_Field(int id, const BoundValue& value, std::string_view picture) {
  const ValueRange r = value.range;
  // A null byte pointer means the value is a word, so one of the two pointers must be set. The
  // limits of a byte value must lie within 0-255, as the casts would turn 256 into 0.
  if (value.byte != nullptr) {
    Byte_Field(id, *value.byte, picture, static_cast<uint8_t>(r.min), static_cast<uint8_t>(r.max));
  } else {
    Word_Field(id, *value.word, picture, r.min, r.max);
  }
}

void Add_Form_Fields(std::span<const Form_Field> fields, uint8_t& start_player) {
  const int count = static_cast<int>(fields.size());
  for (int id = 1; id <= count; ++id) {
    const int back = id == 1 ? count : id - 1, on = id == count ? 1 : id + 1;
    const Form_Field& f = fields[static_cast<size_t>(id - 1)];
    Add_Field(id, back, on, back, on, f.column, f.row);
  }
  for (int id = 1; id <= count; ++id) {
    const Form_Field& f = fields[static_cast<size_t>(id - 1)];
    Bind_Field(id, Bound(f, start_player), f.picture);
  }
}
