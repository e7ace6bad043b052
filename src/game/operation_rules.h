// What the three operations do to the game-file records, apart from the screen: the windows and
// forms of F1-F3 and the command line run these same steps on the same values.
#pragma once

#include <array>
#include <cstdint>

#include "game/records.h"

// The values the forms take, each with its limits (the limits themselves allowed).
struct ValueRange {
  uint16_t min, max;
  bool Holds(int64_t value) const { return value >= min && value <= max; }
};
inline constexpr ValueRange Code_Range{0, 31};
inline constexpr ValueRange Flag_Range{0, 1};
inline constexpr ValueRange Prestige_Range{0, 65000};
inline constexpr ValueRange Start_Player_Range{1, 4};
inline constexpr ValueRange Turn_Range{1, 99};

// The four numbers, in this order: code and flag of player 3, code and flag of player 4.
using FourNumbers = std::array<uint8_t, 4>;
inline constexpr ValueRange Number_Ranges[4] = {Code_Range, Flag_Range, Code_Range, Flag_Range};
FourNumbers NumbersOfPlayers3And4();

// The players 1-4 of the PlayerTable (the loaded one unless other blocks are given) whose code is
// non-zero.
uint8_t PlayerCount(const GameFileBlocks& blocks = GameFileRecords);

// Prepare works on a scenario of 3 or 4 players.
bool CanPrepare(uint8_t count);
// Prepare's change: the four numbers to remember, taken as loaded, then the codes of players 3
// and 4 cleared, whichever players were counted: they are the ones the game's two-player list
// hides.
FourNumbers TakeOutPlayers3And4();

// Restore works only on a prepared (two-player) scenario; a scenario of 3 or 4 players is
// already a multiplayer one, and says so.
enum class RestoreCheck { Can_Restore, Already_Multiplayer, Not_Prepared };
RestoreCheck CheckRestore(uint8_t count);

// A value a form edits, bound to where the form stores it: a byte or a word (exactly one is set).
struct BoundValue {
  uint8_t* byte;
  uint16_t* word;
  ValueRange range;
  // As the form stores a value of its range.
  void Store(int64_t value) const;
};

// Restore's values: the four numbers, in the PlayerTable.
std::array<BoundValue, 4> RestoreValues();

// Make EML multi's values in the order of its form: the four numbers, the prestige modifiers of
// players 1-4, the start player (into `start_player`, which holds the form's first value) and
// the turn.
inline constexpr uint8_t Form_Start_Player = 1;
std::array<BoundValue, 10> MakeEmlValues(uint8_t& start_player);

// Make EML multi, once its form has stored the values: players 3 and 4 take part in the turn
// state, and the start player (1-4; anything else changes nothing) sets who has moved and, for
// player 1, the turn back by one.
void ApplyToTurnState(uint8_t start_player);
