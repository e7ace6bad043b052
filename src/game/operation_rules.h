// What the three operations do to the game-file records, apart from the screen: the windows and
// forms of F1-F3 and the command line run the same steps on the same values.
#pragma once

#include <array>
#include <cstdint>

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
// Into the PlayerTable, as the forms store them.
void SetNumbersOfPlayers3And4(const FourNumbers& numbers);

// The players 1-4 of the loaded PlayerTable whose code is non-zero.
uint8_t PlayerCount();

// Prepare works on a scenario of 3 or 4 players, and clears the codes of players 3 and 4
// whichever players were counted: they are the ones the game's two-player list hides.
bool CanPrepare(uint8_t count);
void ClearPlayers3And4();

// Restore works only on a prepared (two-player) scenario.
bool CanRestore(uint8_t count);

// Make EML multi, once its form has stored the values: players 3 and 4 take part in the turn
// state, and the start player (1-4; anything else changes nothing) sets who has moved and, for
// player 1, the turn back by one.
void ApplyToTurnState(uint8_t start_player);
