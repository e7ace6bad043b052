// Pieces the three operations share: the player count, its line, the box of the four numbers
// and a form of a table of fields (the wait for Esc is in messages.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "game/operation_rules.h"

// Saves the screen into the slot and opens an operation's window, columns 20-60 from row 7 to
// `bottom`, with its title on the top frame line and its key line on the bottom one.
void OpenOperationWindow(int slot, int bottom, std::string_view title, std::string_view keys);
// "Scenario is a N player scenario." on row 9 of an operation's window.
void ShowPlayerCount(uint8_t count);
// The frame of the four two-character number cells, rows top to top + 2; the cells start at
// columns 34, 37, 40 and 43 of row top + 1.
void DrawNumberBox(int top);
// The form's field `id` edits the bound value, shown by `picture`, within its range.
void Bind_Field(int id, const BoundValue& value, std::string_view picture);
// The table's fields into the form made for them (Create_Fields with their count): numbered
// from 1 in the table's order, linked in one ring in that order, each bound to its value (the
// start player's in `start_player`).
void Add_Form_Fields(std::span<const Form_Field> fields, uint8_t& start_player);
