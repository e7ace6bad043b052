// F2: the four numbers that Prepare showed are typed back into a prepared (two-player)
// scenario, which then has its players 3 and 4 again.
#include <cstdint>
#include <iterator>

#include "app/game_files.h"
#include "app/messages.h"
#include "app/operation_parts.h"
#include "app/operations.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {
constexpr int Window_Slot = 3;
}  // namespace

void RestoreScenario() {
  OpenOperationWindow(Window_Slot, 19, " Restore scenario ", " ESC:Return F10:Use ");
  const uint8_t count = PlayerCount();
  ShowPlayerCount(count);
  const RestoreCheck check = CheckRestore(count);
  if (check == RestoreCheck::Already_Multiplayer) {
    Write_At(22, 11, Yellow, Blue, "This scenario can not be restored, as");
    Write_At(22, 12, Yellow, Blue, "it is already a multiplayer scenario.");
  }
  if (check != RestoreCheck::Can_Restore) {
    WaitForEsc();
    Restore_Screen(Window_Slot);
    return;
  }
  Write_At(22, 11, Yellow, Blue, "Input the 4 numbers.");
  DrawNumberBox(12);

  Create_Fields(static_cast<int>(std::size(Restore_Fields)));
  Set_Colors(Yellow, Black, Yellow, Blue, Yellow, Red);
  uint8_t start_player = Form_Start_Player;  // no field of this form edits it
  Add_Form_Fields(Restore_Fields, start_player);
  Process_Input(1);
  Cursor_Off();
  const KeyCode last = LastInputKey();
  if (last != keys::Esc && last != keys::Mouse_Right_Button) {
    SaveScenario();
    ShowScenarioSaved();
  }
  Dispose_fields();
  Restore_Screen(Window_Slot);
}
