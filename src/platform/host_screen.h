// What every host's screen makes of the PC's: the cursor's scan lines as a shape the host can
// show, and the notice that stands in for the screen while the host's window is too small.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The cursor shapes a terminal can give: DOS's scan lines are mapped onto these.
enum class Cursor_Look : uint8_t { Hidden, Underline, Half, Block };

// A cursor of scan lines first..last. The cell is 8 lines high (colour adapter) unless a line
// above 7 is named (monochrome, 14 lines). first > last, or bit 5 of first, hides it as on the PC.
Cursor_Look Cursor_Look_Of(int first, int last);

// The same cursor as the part of the cell it fills, in percent (1-100); 0 when it is hidden.
int Cursor_Percent(int first, int last);

// The notice shown while the host's window (columns x rows cells) is smaller than the screen.
std::string Size_Notice(int columns, int rows, int screen_rows);

}  // namespace platform
