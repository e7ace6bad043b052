// The picker's settings and their defaults.
#include "picker/picker_internal.h"

PickerSettingsRecord PickerSettings{};
Picker_Hook_Record Picker_Hooks;
// Read_Files tests this before each further entry, so a failed Add_Entry ends the pass but keeps
// the entries already listed.
bool OutOfMemory = false;

void Init_Picker() {
  const bool colour = Colour_Screen();
  PickerSettings = PickerSettingsRecord{
      .BoxLeft = 0,
      .BoxTop = 0,
      .ListRows = 0,
      .SearchAttr = 49,  // archive + directory + read-only
      .BoxFrame = 1,
      .BoxFg = uint8_t(colour ? LightGray : White),
      .BoxBg = uint8_t(colour ? Blue : Black),
      .TitleFg = uint8_t(colour ? Yellow : White),
      .ListBg = Black,
      .ListFg = White,
      .DirFg = uint8_t(colour ? Yellow : LightGray),
      .BarFg = Black,
      .BarBg = uint8_t(colour ? Cyan : LightGray),
      .AllowEscape = 1,
      .StartLong = 1,
      .ShortColumns = 5,
      .ShowHeader = 1,
      .RestoreOnExit = 1,
      .AllowHelp = 1,
      .AllowToggle = 1,
      .AllowZoom = 1,
      .ZoomBottom = 25,
      .AllowSort = 1,
      .StartSortKey = Sort_Dos,
      .StartAscending = 1,
      .AllowDirChange = 1,
      .SelectDirectory = 0,
      .AllowTyping = 1,
  };
  Picker_Hooks = Picker_Hook_Record{};
  Set_Mouse_Step_X(3);
}
