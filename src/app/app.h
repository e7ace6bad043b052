// The program: start-up, the main menu and its key loop, shutdown.
#pragma once

#include <cstdint>

#include "screen/screen.h"

// Result code of the most recent file pick: 0 a file was chosen and loaded; anything else means
// nothing usable is loaded. Starts at 1.
int16_t PickResult();
void Set_PickResult(int16_t code);
// The key last read by the main loop.
KeyCode MenuKey();

// Every module's defaults, in the start-up order; PickResult back to 1.
void Init_Application();
void ShowMainMenu();
void ShowNoteBox();
// The main loop: function keys dispatch until Esc.
void Main_Key_Loop();

// Runs the whole program on the installed console; ends the process through the console's Exit.
[[noreturn]] void Run_Korvelin();
