// What main() takes from the host system it runs on: the real console, and the arguments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

// First thing at start: on Windows, a drive without a disk in it (an empty card reader or DVD
// drive) becomes an error the program reports as DOS did, not a box Windows puts up.
void Start_Host_Process();

// The PC's screen, keyboard, mouse and speaker on the host's own text console: the terminal the
// program was started in (POSIX), or the console window (Windows). Returns nullptr with the
// reason in `why`, having changed nothing, when there is none.
std::unique_ptr<Console> Open_Host_Console(std::string& why);

// The program's arguments after its name, as UTF-8 (on Windows read from the UTF-16 command
// line, whatever the code page).
std::vector<std::string> Host_Arguments(int argc, char** argv);

// The command line's arguments with each file named where the game has it: on Windows a file
// under Program Files whose copy the game reads from the virtual store is named by that copy.
// Everything else, a folder included, stays as it is.
std::vector<std::string> Game_Copies(std::vector<std::string> args);

// Called as the program ends with text the player is to read (a report, a runtime error, a
// command-line error) or with a failure. A console window of the program's own (Windows: started
// from Explorer, or by a dropped file) closes with the process, and the text with it: there it
// first says "Press any key to close this window." and waits for a key. It waits for nothing in
// a terminal or in a console that a shell shares, with standard input or output redirected, or
// with the environment variable KORVELIN_NO_PAUSE set (to anything but the empty text).
void Pause_Before_Closing();

// Whether standard input and output are both the terminal (POSIX) or the console (Windows): a
// player at the keyboard, not a script.
bool Standard_Streams_Interactive();

// What a host path names, links followed: an existing file or directory, with its absolute path
// ("/home/me/pg2/ALEX.SCN", "C:\Games\ALEX.SCN"); None for anything else or nothing.
enum class Host_Entry_Kind { None, File, Directory };
Host_Entry_Kind Host_Entry_At(const std::string& path, std::string& absolute);

// The process's current directory made the host directory `dir`; false when it cannot be.
bool Set_Current_Host_Dir(const std::string& dir);

}  // namespace platform
