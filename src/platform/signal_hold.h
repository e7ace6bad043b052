// Holding back the signals that end or stop the program, for as long as a game file is being
// written: a signal that arrives meanwhile waits, and its handler runs once the hold ends.
#pragma once

namespace platform {

// Blocks SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP for its lifetime; holds may nest.
class Hold_Signals {
 public:
  Hold_Signals();
  ~Hold_Signals();
  Hold_Signals(const Hold_Signals&) = delete;
  Hold_Signals& operator=(const Hold_Signals&) = delete;

 private:
  // The signal mask found before, kept opaque so that no Linux header leaks out of platform/.
  alignas(8) unsigned char previous_[128];
};

}  // namespace platform
