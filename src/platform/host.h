// What main() takes from the host system it runs on: the real console, and the arguments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

// The PC's screen, keyboard, mouse and speaker on the host's own text console: the terminal the
// program was started in (POSIX), or the console window (Windows). Returns nullptr with the
// reason in `why`, having changed nothing, when there is none.
std::unique_ptr<Console> Open_Host_Console(std::string& why);

// The program's arguments after its name, as UTF-8 (on Windows read from the UTF-16 command
// line, whatever the code page).
std::vector<std::string> Host_Arguments(int argc, char** argv);

}  // namespace platform
