// The settings the application writes before every pick (its pick window: the box over columns
// 33-76, rows 6-20, three short columns). The picker's tests lay the picker out by them without
// the application; the application's test checks that it sets exactly these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picker/pick_file.h"

struct Picker_Setting {
  size_t offset;  // in PickerSettingsRecord
  uint8_t value;
};

#define KORVELIN_AT(field, value)                \
  Picker_Setting {                               \
    offsetof(PickerSettingsRecord, field), value \
  }
inline constexpr Picker_Setting App_Picker_Layout[] = {
    KORVELIN_AT(BoxLeft, 33),    KORVELIN_AT(BoxTop, 6),          KORVELIN_AT(ListRows, 13),
    KORVELIN_AT(BoxFrame, 2),    KORVELIN_AT(BoxFg, 15),          KORVELIN_AT(BoxBg, 1),
    KORVELIN_AT(TitleFg, 14),    KORVELIN_AT(ListBg, 1),          KORVELIN_AT(DirFg, 14),
    KORVELIN_AT(AllowEscape, 1), KORVELIN_AT(StartLong, 0),       KORVELIN_AT(ShortColumns, 3),
    KORVELIN_AT(ShowHeader, 0),  KORVELIN_AT(AllowHelp, 1),       KORVELIN_AT(AllowToggle, 0),
    KORVELIN_AT(AllowZoom, 0),   KORVELIN_AT(SelectDirectory, 0), KORVELIN_AT(AllowTyping, 0),
};
#undef KORVELIN_AT

inline void Set_App_Picker_Layout() {
  auto* bytes = reinterpret_cast<uint8_t*>(&PickerSettings);
  for (const Picker_Setting& s : App_Picker_Layout) bytes[s.offset] = s.value;
}
