// F3: players 3 and 4 are put back into a two-player e-mail game from the four numbers, with
// every player's prestige modifier, the player who moves next and the turn.
#include <array>
#include <cstdint>
#include <string_view>

#include "app/game_files.h"
#include "app/messages.h"
#include "app/operation_parts.h"
#include "app/operations.h"
#include "forms/forms.h"
#include "game/operation_rules.h"
#include "screen/screen.h"

namespace {
constexpr int Window_Slot = 3;
}  // namespace

void MakeEmlMulti() {
  OpenOperationWindow(Window_Slot, 20, " Make EML multi ", " ESC:Return F10:Use ");
  Write_At(22, 8, Yellow, Blue, "Input the 4 numbers.");
  DrawNumberBox(9);
  Write_At(22, 13, Yellow, Blue, "Prestige modifier player 1 : ");
  Write_At(22, 14, Yellow, Blue, "Prestige modifier player 2 : ");
  Write_At(22, 15, Yellow, Blue, "Prestige modifier player 3 : ");
  Write_At(22, 16, Yellow, Blue, "Prestige modifier player 4 : ");
  Write_At(22, 18, Yellow, Blue, "Start player :      Turn : ");
  uint8_t start_player = Form_Start_Player;

  Create_Fields(10);
  Set_Colors(Yellow, Black, White, Blue, White, Red);
  // One ring in field order: up and left go back, down and right go on.
  //        id  up down left right column row
  Add_Field(1, 10, 2, 10, 2, 34, 10);
  Add_Field(2, 1, 3, 1, 3, 37, 10);
  Add_Field(3, 2, 4, 2, 4, 40, 10);
  Add_Field(4, 3, 5, 3, 5, 43, 10);
  for (int id = 5; id <= 8; ++id) Add_Field(id, id - 1, id + 1, id - 1, id + 1, 51, id + 8);
  Add_Field(9, 8, 10, 8, 10, 37, 18);
  Add_Field(10, 9, 1, 9, 1, 49, 18);
  // The numbers, the start player and the turn in two-character cells, the prestige in five.
  constexpr std::string_view Pictures[10] = {"##",    "##",    "##",    "##", "#####",
                                             "#####", "#####", "#####", "##", "##"};
  const std::array<BoundValue, 10> values = MakeEmlValues(start_player);
  for (int id = 1; id <= 10; ++id) Bind_Field(id, values[id - 1], Pictures[id - 1]);
  Process_Input(1);
  // In memory whatever ended the form; only an accepted form reaches the file.
  ApplyToTurnState(start_player);
  Cursor_Off();
  const KeyCode last = LastInputKey();
  if (last != keys::Esc && last != keys::Mouse_Right_Button) {
    SaveEmailGame();
    ShowEmlSaved();
  }
  Dispose_fields();
  Restore_Screen(Window_Slot);
}
