// The real console: the PC's screen, keyboard, mouse and speaker on the Linux terminal the
// program was started in.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace platform {

// Takes over the terminal on standard input and output: alternate screen, raw keys, mouse
// reports, the signal handlers. Returns nullptr with the reason in `why` (and writes nothing to
// the terminal) when standard input or output is not a terminal.
std::unique_ptr<Console> Open_Terminal(std::string& why);

// The same on the terminal of the given descriptors (a pseudo-terminal in tests), optionally
// without signal handlers, which are the process's to have once.
std::unique_ptr<Console> Open_Terminal_On(int in_fd, int out_fd, bool handle_signals,
                                          std::string& why);

}  // namespace platform
