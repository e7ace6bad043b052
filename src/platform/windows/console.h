// The real console on Windows: the PC's screen, keyboard, mouse and speaker on the console window
// the program was started in, through the classic console API, which is a PC text screen
// already (cells of a character and a 16-colour attribute, key events with scan codes).
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace platform {

// The console window the program runs in, as Open_Host_Console (platform/host.h) takes it over:
// a screen buffer of the program's own, mouse input, no quick edit, and (when handle_control)
// the handler of Ctrl-C, Ctrl-Break and closing the window, which is the process's to have once.
// Returns nullptr with the reason in `why`, having changed nothing, when standard input is no
// console.
std::unique_ptr<Console> Open_Console_Window(bool handle_control, std::string& why);

}  // namespace platform
