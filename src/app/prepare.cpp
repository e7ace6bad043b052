// F1: a three- or four-player scenario becomes a two-player one. The codes of players 3 and 4
// are cleared in the file, and the four numbers that bring them back are shown to the user.
#include "app/game_files.h"
#include "app/messages.h"
#include "app/operation_parts.h"
#include "app/operations.h"
#include "screen/screen.h"

namespace {
constexpr int Window_Slot = 2;
}  // namespace

void PrepareScenario() {
  OpenOperationWindow(Window_Slot, 19, " Prepare scenario ", " ESC : Return ");
  const uint8_t count = PlayerCount();
  ShowPlayerCount(count);
  if (!CanPrepare(count)) {
    Write_At(22, 11, Yellow, Blue, "This scenario can not be used for");
    Write_At(22, 12, Yellow, Blue, "multiplayer, this requires 3 or 4");
    Write_At(22, 13, Yellow, Blue, "player scenarios.");
  } else {
    Write_At(22, 11, Yellow, Blue, "All done.");
    Write_At(22, 12, Yellow, Blue, "Remember these 4 numbers, if you");
    Write_At(22, 13, Yellow, Blue, "want to restore it again.");
    Write_At(22, 14, Yellow, Blue, "They are also to be used when making");
    Write_At(22, 15, Yellow, Blue, "the EML file - so remember them.");
    DrawNumberBox(16);
    const FourNumbers numbers = TakeOutPlayers3And4();
    for (int i = 0; i < 4; ++i) Write_At(34 + 3 * i, 17, White, Blue, Int_To_Str(numbers[i]));
    SaveScenario();
  }
  WaitForEsc();
  Restore_Screen(Window_Slot);
}
