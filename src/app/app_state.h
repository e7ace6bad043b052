// The application's own state, shared by the main loop, the pick-and-load step and the
// operations; the game-file records it works on are in game/records.h.
#pragma once

#include <cstdint>

#include "screen/screen.h"

// The full DOS path the last pick returned; the loads and saves open the file it names.
extern CountedString CurrentFileName;

// Result code of the most recent file pick: 0 a file was chosen and loaded; anything else means
// nothing usable is loaded. Starts at 1.
int16_t PickResult();
void Set_PickResult(int16_t code);
// The key last read by the main loop.
KeyCode MenuKey();
void Set_MenuKey(KeyCode key);

// PickResult back to 1, no key read.
void Init_App_State();
