// Holding back the signals that end or stop the program, for as long as a game file is being
// written: a signal that arrives meanwhile waits, and its handler runs once the hold ends.
#pragma once

namespace platform {

// Blocks SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP for its lifetime; holds may nest. On
// Windows, where Ctrl-C, Ctrl-Break and closing the console come to a handler of their own, the
// handler waits until no hold is in force (platform/windows/signal_hold.h).
class Hold_Signals {
 public:
  Hold_Signals();
  ~Hold_Signals();
  Hold_Signals(const Hold_Signals&) = delete;
  Hold_Signals& operator=(const Hold_Signals&) = delete;

 private:
  // The signal mask found before (POSIX), kept opaque so that no host header leaks out of
  // platform/.
  alignas(8) unsigned char previous_[128];
};

// From now on a write into a pipe whose reader has gone fails (EPIPE) and is reported by the
// writer, instead of ending the program by SIGPIPE: a command must be able to say that its report
// could not be written, and must never be ended between writing a report and changing a file.
void Ignore_Broken_Pipe();

}  // namespace platform
