// What the three operations do to the game-file records, apart from the screen: the windows and
// forms of F1-F3 and the command line run these same steps on the same values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// Why prepare takes a scenario or not: one of 2 players whose players 3 and 4 are empty is
// already prepared (or was made for two), and restore, not prepare, is its next step; any other
// of fewer than 3 players has too few.
enum class Prepare_Check { Can_Prepare, Already_Prepared, Too_Few_Players };
Prepare_Check Check_Prepare(uint8_t count);

// Restore works only on a prepared (two-player) scenario; a scenario of 3 or 4 players is
// already a multiplayer one, and says so.
enum class RestoreCheck { Can_Restore, Already_Multiplayer, Not_Prepared };
RestoreCheck CheckRestore(uint8_t count);

// Whether the four numbers went into this e-mail game before: player 3 or player 4 has a code in
// its scenario copy. A game begun from a prepared scenario has neither (prepare clears both
// codes, and the game copies the scenario's players), so a non-zero one was written by make-eml
// or F3 (a 3-player game keeps player 4's code 0). The turn state is not asked: its present mark
// is set only for a non-zero code, so it says no more. Of the loaded game unless other blocks are
// given.
bool Made_Multi_Before(const GameFileBlocks& blocks = GameFileRecords);

// A value a form edits, bound to where the form stores it: a byte or a word (exactly one is set).
struct BoundValue {
  uint8_t* byte;
  uint16_t* word;
  ValueRange range;
  // As the form stores a value of its range.
  void Store(int64_t value) const;
};

// What a field of an operation's form edits.
enum class Form_Value {
  Code3,
  Flag3,
  Code4,
  Flag4,
  Prestige1,
  Prestige2,
  Prestige3,
  Prestige4,
  Start_Player,
  Turn
};
inline constexpr size_t Form_Value_Count = static_cast<size_t>(Form_Value::Turn) + 1;

// A field of an operation's form: what it edits, how the form shows it, and how the command line
// names and takes it. A form's fields are a table in the form's order; its links make one ring in
// that order (up and left go back, down and right go on, the last to the first).
struct Form_Field {
  Form_Value value;
  std::string_view label;    // how the command line names it: "CODE3", "the turn"
  std::string_view picture;  // "##"
  uint8_t column, row;       // where the form shows it
  ValueRange range;
  // The command line's argument ("CODE3") or option ("--turn") that gives it. The fields of one
  // option are given together, comma-separated, in the table's order.
  std::string_view option;
};

// Restore's form: the four numbers.
inline constexpr Form_Field Restore_Fields[] = {
    {Form_Value::Code3, "CODE3", "##", 34, 13, Code_Range, "CODE3"},
    {Form_Value::Flag3, "FLAG3", "##", 37, 13, Flag_Range, "FLAG3"},
    {Form_Value::Code4, "CODE4", "##", 40, 13, Code_Range, "CODE4"},
    {Form_Value::Flag4, "FLAG4", "##", 43, 13, Flag_Range, "FLAG4"},
};

// Make EML multi's form: the four numbers, the prestige modifiers of players 1-4, the start
// player and the turn.
inline constexpr Form_Field Make_Eml_Fields[] = {
    {Form_Value::Code3, "CODE3", "##", 34, 10, Code_Range, "CODE3"},
    {Form_Value::Flag3, "FLAG3", "##", 37, 10, Flag_Range, "FLAG3"},
    {Form_Value::Code4, "CODE4", "##", 40, 10, Code_Range, "CODE4"},
    {Form_Value::Flag4, "FLAG4", "##", 43, 10, Flag_Range, "FLAG4"},
    {Form_Value::Prestige1, "the prestige of player 1", "#####", 51, 13, Prestige_Range,
     "--prestige"},
    {Form_Value::Prestige2, "the prestige of player 2", "#####", 51, 14, Prestige_Range,
     "--prestige"},
    {Form_Value::Prestige3, "the prestige of player 3", "#####", 51, 15, Prestige_Range,
     "--prestige"},
    {Form_Value::Prestige4, "the prestige of player 4", "#####", 51, 16, Prestige_Range,
     "--prestige"},
    {Form_Value::Start_Player, "the start player", "##", 37, 18, Start_Player_Range,
     "--start-player"},
    {Form_Value::Turn, "the turn", "##", 49, 18, Turn_Range, "--turn"},
};

// The start player's value holds the form's first value, 1; it is the operation's own, not the
// file's.
inline constexpr uint8_t Form_Start_Player = 1;
// Where the field's value is stored: in the game-file records, or the start player in
// `start_player`.
BoundValue Bound(const Form_Field& field, uint8_t& start_player);

// Make EML multi, once its form has stored the values: players 3 and 4 take part in the turn
// state, and the start player (1-4; anything else changes nothing) sets who has moved and, for
// player 1, the turn back by one.
void ApplyToTurnState(uint8_t start_player);
