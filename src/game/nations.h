// What a player's code and flag mean to the players: the stock game's nations and its two
// sides. Labels for reports only; everywhere else the bytes stay opaque, and a mod that renames
// a nation still gets the stock name here.
#pragma once

#include <cstdint>

// The stock nation of a player code, or nullptr for a code the game has no nation for
// (0, the empty slot, among them).
const char* NationName(uint8_t code);

// "Axis" for flag 0, "Allied" for 1, nullptr for any other value.
const char* SideName(uint8_t flag);
