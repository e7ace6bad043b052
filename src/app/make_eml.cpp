// F3: players 3 and 4 are put back into a two-player e-mail game from the four numbers, with
// every player's prestige modifier, the player who moves next and the turn.
#include <cstdint>
#include <iterator>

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

  Create_Fields(static_cast<int>(std::size(Make_Eml_Fields)));
  Set_Colors(Yellow, Black, White, Blue, White, Red);
  Add_Form_Fields(Make_Eml_Fields, start_player);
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
