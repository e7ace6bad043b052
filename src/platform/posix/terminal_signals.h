// Signals of a full-screen program, handled without drawing inside a handler.
//
// Interrupt, terminate, hang-up, quit, stop, continue and window-size signals only note that they
// came and wake the terminal's wait through a pipe; the wait then acts on them. Fatal faults
// cannot wait: their handler writes a reset string prepared in advance, puts the terminal's
// settings back, and lets the fault take its course.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace platform {

// Installs the handlers (once a process). False with a reason when the pipe cannot be made.
bool Install_Signal_Handlers(std::string& why);
// Puts back the actions found before.
void Remove_Signal_Handlers();
// The pipe's end to poll for reading, -1 without handlers.
int Signal_Wake_Fd();
// The next signal that came (it is then taken), 0 when none waits. A stop followed by a continue
// before it was taken comes as the continue alone.
int Take_Signal();
// True when a continue has come since the last stop and has not been taken: the stop must not
// be carried out any more, or nothing would ever continue the process.
bool Stop_Was_Continued();
// Forget that the signal came, if it did.
void Forget_Signal(int signal_number);
// What a fatal fault writes to out_fd and the settings it gives to tty_fd; Disarm stops it.
void Arm_Fault_Reset(std::string_view reset, int out_fd, int tty_fd, const termios& saved);
void Disarm_Fault_Reset();
// The default action of the signal, now: the terminating ones end the process by that signal,
// SIGTSTP stops it and returns once the process continues.
void Raise_Default(int signal_number);

}  // namespace platform
