// The pick-and-load step that starts F1, F2 and F3.
#pragma once

#include <string>
#include <string_view>

using GameFileLoader = void (*)();

// Lets the user choose a file matching the mask and loads it with the loader; the outcome is
// PickResult (0: chosen and loaded).
void PickGameFile(std::string_view mask, GameFileLoader loader);

// Sets the picker settings that make the picker fill the pick window (columns 33-76, rows 6-20)
// as a plain short list of three columns; every other setting keeps its start-up default.
void SetPickerLayout();

// No start file.
void Init_Pick_Step();
// A file the program was started on (host path): the picks whose mask fits it start with the bar
// on it while it is in the directory they start in. Empty: none.
void Set_Pick_Start_File(std::string host_path);
