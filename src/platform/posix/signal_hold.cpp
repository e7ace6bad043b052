/*
 * Blocks keyboard and termination signals for the lifetime of an object, so that they stay pending
 * meanwhile.
 */
#include "platform/signal_hold.h"

#include <signal.h>

#include <initializer_list>

namespace platform {

Hold_Signals::Hold_Signals() {
  static_assert(sizeof(sigset_t) <= sizeof previous_ && alignof(sigset_t) <= 8);
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(previous_));
}

Hold_Signals::~Hold_Signals() {
  // The whole earlier mask is put back, so a signal blocked before the hold stays blocked.
  sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
}

void Ignore_Broken_Pipe() {
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
