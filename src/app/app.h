// The program: start-up, the main menu and its key loop, shutdown.
#pragma once

// Every module's defaults, in the start-up order; PickResult back to 1.
void Init_Application();
void ShowMainMenu();
void ShowNoteBox();
// The main loop: function keys dispatch until Esc.
void Main_Key_Loop();

// Runs the whole program on the installed console; ends the process through the console's Exit.
[[noreturn]] void Run_Korvelin();
