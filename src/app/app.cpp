#include "app/app.h"

#include <cstdlib>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/game_files.h"
#include "app/messages.h"
#include "app/operations.h"
#include "app/pick.h"
#include "forms/date_texts.h"
#include "forms/forms.h"
#include "game/version.h"
#include "picker/line_editor.h"
#include "picker/pick_file.h"
#include "platform/console.h"

void Init_Application() {
  // Each module sets its own defaults, in this order.
  Init_Screen_Writing();
  Init_Keyboard_Mouse();
  Init_Screen_Slots();
  Init_Strings();
  Init_Line_Editor();
  Init_Picker();
  Init_Date_Texts();
  Init_Form_Engine();
  Init_App_State();
  Init_Pick_Step();
}

void ShowMainMenu() {
  FramedWindow(3, 6, 30, 14, White, Blue, 2, Shadow_Right_Below);
  Write_At(12, 6, White, Blue, " Main Menu ");
  Write_At(11, 14, White, Blue, " ESC : Exit ");
  Write_At(5, 8, Yellow, Blue, "F1 : Prepare a scenario.");
  Write_At(5, 9, Yellow, Blue, "F2 : Restore a scenario.");
  Write_At(5, 10, Yellow, Blue, "F3 : Make EML multi.");
  Write_At(5, 11, Yellow, Blue, "F4 : Help.");
  Write_At(5, 12, Yellow, Blue, "F5 : About.");
}

void ShowNoteBox() {
  // The menu's shadow ends at column 32 (30 + 2), so this box at column 35 stays clear of it.
  FramedWindow(35, 6, 75, 9, White, Blue, 2, Shadow_Right_Below);
  Write_At(51, 6, White, Blue, " Note !! ");
  Write_At(37, 7, Yellow, Blue, "Please read the help section, so that");
  Write_At(37, 8, Yellow, Blue, "you understand what to do.");
}

void Main_Key_Loop() {
  do {
    // Help and About read their keys without storing them here, so the Esc that closes them does
    // not end the program.
    Set_MenuKey(Get_Key());
    // A typed "╗" has F1's code, but a character is never a command.
    const KeyCode command = Is_High_Char(MenuKey()) ? 0 : MenuKey();
    // Pick and load first: each operation always works on the file chosen for it.
    switch (command) {
      case keys::F1:
      case keys::F2:
        PickGameFile("*.scn", LoadScenario);
        break;
      case keys::F3:
        PickGameFile("*.eml", LoadEmailGame);
        break;
      case keys::F4:
        ShowHelp();
        break;
      case keys::F5:
        ShowAbout();
        break;
      default:
        break;
    }
    // F4, F5 and unassigned keys leave the last result standing, so it can still be 0 from an
    // earlier F1. The switch below has no case for them, so no operation runs again.
    if (PickResult() == 0) {
      switch (command) {
        case keys::F1:
          PrepareScenario();
          break;
        case keys::F2:
          RestoreScenario();
          break;
        case keys::F3:
          MakeEmlMulti();
          break;
        default:
          break;
      }
    }
  } while (MenuKey() != keys::Esc);
}

void Run_Korvelin(const std::string& start_file) {
  Init_Application();
  Set_Pick_Start_File(start_file);
  ScreenStart();
  DrawBanner("KORVELIN.", "11/04/99", Program_Version, "1999", 1);
  ShowMainMenu();
  ShowNoteBox();
  Main_Key_Loop();
  ExitScreen();
  ScreenEnd();
  platform::The_Console().Exit(0);
  std::abort();  // not reached: Exit ends the process
}
