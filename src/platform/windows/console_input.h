// A Windows console's input records turned into the PC's keys and mouse reports.
//
// A key event already carries what the BIOS would give: the scan code of the key, its character
// and the shift state. Only where the console leaves something out (wine reports Home and End
// without a virtual key) or means it differently (Ctrl and AltGr in the character) is more than
// a lookup needed.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/pc_keys.h"
#include "platform/virtual_mouse.h"

namespace platform {

// The key a key event gives, once (its repeat count is the caller's). False for key releases,
// lone Shift, Ctrl, Alt and lock keys, and keys the BIOS has no code for. A release of Alt with
// a character is the character typed on the keypad with Alt held (or pasted): that is a key.
bool Pc_Key_Of(const KEY_EVENT_RECORD& event, Pc_Key& key);

// The reports of one mouse event. `buttons` holds the buttons that were down before it and is
// updated; `column` and `row` are the event's cell in the window, 1-based.
void Mouse_Reports_Of(const MOUSE_EVENT_RECORD& event, DWORD& buttons, int column, int row,
                      std::vector<Mouse_Report>& reports);

}  // namespace platform
