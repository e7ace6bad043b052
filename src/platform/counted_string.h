// The program's string: code page 437 bytes, as the screen shows them and DOS names files.
#pragma once

#include <string>

using CountedString = std::string;  // CP437 bytes; holders cut to 255 where that matters
