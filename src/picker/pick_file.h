// The file picker's entry for the application: a framed list of a directory's entries that match
// a mask, moved over with keys and mouse, that returns the chosen path or why nothing was chosen.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen.h"

// Result codes.
inline constexpr int16_t Pick_Chosen = 0;
inline constexpr int16_t Pick_Escaped = 1;
inline constexpr int16_t Pick_No_Memory = 2;
inline constexpr int16_t Pick_No_Name = 3;
inline constexpr int16_t Pick_No_Directory = 99;

// Only the first 80 characters of the mask are used; the result holds at most 80 characters.
void Pick_File(CountedString& result, std::string_view mask, int16_t& code);
