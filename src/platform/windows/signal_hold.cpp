// Windows has no signal mask: Ctrl-C, Ctrl-Break and closing the console window reach the
// program as calls of its console control handlers on a thread of their own. A hold is counted
// here, and a handler waits (End_After_Holds) until no save is being written before it ends
// the program; from then on no new save begins. The first hold puts in a handler that does just
// that wait, then passes the event on: to the full-screen program's own handler, or, on the
// command line, to Windows' default one, which ends the program.
#include "platform/signal_hold.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "platform/windows/signal_hold.h"

namespace platform {
namespace {

struct Hold_State {
  std::mutex lock;
  std::condition_variable changed;
  int holds = 0;
  bool ending = false;
} state;

thread_local int holds_here = 0;  // a hold inside a hold of the same thread never waits

BOOL WINAPI Wait_For_Holds(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      End_After_Holds();
      break;
    default:
      break;
  }
  return FALSE;  // the next handler ends the program
}

}  // namespace

Hold_Signals::Hold_Signals() {
  static std::once_flag handler;
  std::call_once(handler, [] { SetConsoleCtrlHandler(Wait_For_Holds, TRUE); });
  std::unique_lock<std::mutex> guard(state.lock);
  // The program is ending: the save does not begin, and the thread waits for the end.
  if (holds_here == 0) state.changed.wait(guard, [] { return !state.ending; });
  ++state.holds;
  ++holds_here;
}

Hold_Signals::~Hold_Signals() {
  std::lock_guard<std::mutex> guard(state.lock);
  --state.holds;
  --holds_here;
  state.changed.notify_all();
}

// Windows has no SIGPIPE: a write into a pipe whose reader has gone fails, and its writer reports
// it.
void Ignore_Broken_Pipe() {}

void End_After_Holds() {
  std::unique_lock<std::mutex> guard(state.lock);
  state.ending = true;
  state.changed.wait(guard, [] { return state.holds == 0 || holds_here > 0; });
}

}  // namespace platform
