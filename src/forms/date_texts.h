// Date texts for date fields: a day number written in one of six formats and read back.
//
// A day number counts days from 1 January 1900 (2 January 1900 = 1, 1 January 2000 = 36524,
// 31 December 2078 = 65378, the last date a text can name). 0 means no date.
//
// Formats: 1 "MM/DD/YY", 2 "MM/DD/YYYY", 3 "MM/YY", 4 "MM/YYYY", 5 "DD/MM/YY", 6 "DD/MM/YYYY".
// Two-digit years read through a window: 00-77 are 2000-2077, 78-99 are 1978-1999.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen.h"

inline constexpr uint16_t Last_Day_Number = 65378;

void Init_Date_Texts();  // the module keeps no state; here for the start-up order

// The format's name ("MM/DD/YY", ...), empty for a code outside 1-6.
std::string_view Date_Format_Name(int format);
// "/" between the parts, each zero-padded to 2 digits (a four-digit year to its own length); day
// number 0 gives the format's blank text, e.g. "  /  /  ".
CountedString Date_To_Text(uint16_t day_number, int format);
// Only meaningful for texts Valid_Date accepts.
uint16_t Text_To_Date(std::string_view text, int format);
bool Valid_Date(std::string_view text, int format);
// Empty for a format outside 1-6.
CountedString Date_Parts_To_Text(int day, int month, int year, int format);
CountedString Digits_Only(std::string_view text);
