// The program: start-up, the main menu and its key loop, shutdown.
#pragma once

// Runs the whole program on the installed console; ends the process through the console's Exit.
[[noreturn]] void Run_Korvelin();
