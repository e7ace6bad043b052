// A one-line text field: typed into or changed with the keyboard and the mouse, accepted with
// Enter or the left button, cancelled with Esc or the right button.
#pragma once

#include "screen/screen.h"

// The key that ended the last Edit_Line: 13 or 133 accepted, 27 or 132 cancelled; 0 before.
extern KeyCode Edit_Last_Key;

// The editor's fixed settings (pad character, beep, end keys, field colours). Called once at
// start-up, after the screen toolkit.
void Init_Line_Editor();

// Edits text in a field of width positions (1-79) at column, row; blocks until the edit ends.
// The text comes back upper case: edited when accepted, else as it was given (cut to 80). The
// field stays drawn; the screen cursor is put back as it was.
void Edit_Line(int column, int row, int width, CountedString& text);
