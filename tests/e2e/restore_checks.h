// What every way out of the program must leave behind: the terminal as it was before.
#pragma once

#include "e2e/tmux_session.h"

namespace e2e {

// Normal screen, no mouse reporting, a visible cursor, the line settings back (from the stty -a
// the session recorded after the program) and the program's screen gone.
void Expect_Restored(Tmux_Session& session);

}  // namespace e2e
