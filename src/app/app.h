// The program: start-up, the main menu and its key loop, shutdown.
#pragma once

#include <string>

// Every module's defaults, in the start-up order; PickResult back to 1.
void Init_Application();
void ShowMainMenu();
void ShowNoteBox();
// The main loop: function keys dispatch until Esc.
void Main_Key_Loop();

// Runs the whole program on the installed console; ends the process through the console's Exit.
// A start file (host path; empty for none) is the one the bar starts on in the picks it fits.
[[noreturn]] void Run_Korvelin(const std::string& start_file = {});
