// The Windows side of holding the signals (platform/signal_hold.h). Not for use outside
// platform/.
#pragma once

namespace platform {

// For the console control handler before it ends the program: returns once no game file is
// being written (a save in progress completes first); from then on a new hold never begins, so
// no save starts that the end would cut short. Called on the thread of a hold itself (which
// cannot wait for its own end), it returns at once.
void End_After_Holds();

}  // namespace platform
