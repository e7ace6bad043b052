// The bottom bar while a file is picked: the entry under the picker's bar as the player knows
// it, its real name where the 8.3 name is made up, and for a game file what the command line's
// show tells of it.
#pragma once

#include "picker/pick_file.h"
#include "screen/screen.h"

// The bar's inside: columns 2-79 of row 24.
inline constexpr int Entry_Line_Width = 78;

// The line for an entry (CP437, at most Entry_Line_Width characters): its host name when the 8.3
// name is an alias, then for a scenario or e-mail game that loads its title, turn, players and
// whether players 3 and 4 were set before. Empty when there is nothing to add to the list.
// Reads the file's blocks and a scenario's text file, nothing else, and changes nothing.
CountedString Describe_Picked_Entry(const Settled_Entry& entry);

// The picker's hook (Entry_Settled_Hook): the line written into the bottom bar in its colours, or
// the bar's inside blank again.
void Show_Entry_In_Bar(const Settled_Entry* entry);
