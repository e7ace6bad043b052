// The pick-and-load step that starts F1, F2 and F3.
#pragma once

#include <string_view>

using GameFileLoader = void (*)();

// Lets the user choose a file matching the mask and loads it with the loader; the outcome is
// PickResult (0: chosen and loaded).
void PickGameFile(std::string_view mask, GameFileLoader loader);

// Sets the picker settings that make the picker fill the pick window (columns 33-76, rows 6-20)
// as a plain short list of three columns; every other setting keeps its start-up default.
void SetPickerLayout();
