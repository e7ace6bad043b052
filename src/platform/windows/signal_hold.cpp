// Windows has no signal mask: Ctrl-C, Ctrl-Break and closing the console window reach the
// program as calls of its console control handler on a thread of their own. A hold is counted
// here, and the handler waits (End_After_Holds) until no save is being written before it ends
// the program; from then on no new save begins.
#include "platform/signal_hold.h"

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

}  // namespace

Hold_Signals::Hold_Signals() {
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
