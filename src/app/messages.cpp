/*
 * Shows the fixed texts in windows that block until Esc. Help, About and the saved boxes follow
 * one pattern: save the screen, draw the frame, write the text, read keys, put the screen back.
 * The help pages are tables of lines that Show_Page draws into a frame ShowHelp has already
 * opened, so the page functions neither save nor restore anything themselves.
 */
#include "app/messages.h"

#include <cstdint>
#include <string_view>

#include "app/frame.h"
#include "screen/screen.h"

namespace {

// MakeEmlMulti keeps its own window's background in slot 3, so ShowEmlSaved can open over it
// without the two saved screens getting mixed up.
constexpr int Window_Slot = 2;

struct Text_Line {
  int row;
  int fg;
  std::string_view text;
};

// The fill wipes the page shown before, which matters when the shorter page 2 follows page 1. It
// starts at row 3 and leaves out columns 1 and 80, so the frame and the page number on row 2
// survive. From column 3 a line has room for 77 characters.
void Show_Page(const Text_Line* lines, size_t count) {
  Fill_Box(2, 3, 79, 24, White, Blue, ' ');
  for (size_t i = 0; i < count; ++i) Write_At(3, lines[i].row, lines[i].fg, Blue, lines[i].text);
}

// Rows are screen rows set by hand, from 3 to 24; a skipped one, such as 11, stays blank.
constexpr Text_Line Page1[] = {
    {3, Yellow, "Overall :"},
    {4, White, "First you have to prepare a 3 or 4 player scenario for PBEM."},
    {5, White, "The reason for this, is that the game does not show 3 and 4 scenarios"},
    {6, White, "in the select list in PBEM."},
    {7, White, "Simply select \"F1 : Prepare scenario\" and select the scenario."},
    {8, White, "That function will now give you 4 numbers - remember them."},
    {9, White, "What has happend is that I have deleted the 2 last players, so the scenario"},
    {10, White, "is now only a 2 player, and can now be selected normal in PBEM."},
    {12, White, "Start Panzer General II and start a new PBEM game."},
    {13, White, "When the game starts, instant choose \"End turn\", and save the game."},
    {14, White, "Now use \"F3 : Make EML multi\" to select the the file you just saved, and"},
    {15, White, "insert the 4 number from before, the ones you should remember :)"},
    {16, White, "These will apply the 2 missing players. "},
    {17, White, "The game is now ready to be played as 3 or 4 player."},
    {18, White, "You also have the option of changing prestige modifier for all players,"},
    {19, White, "as well as setting the turn back to player1."},
    {20, White, "Thats because player 1 will lose his first turn, in the process of"},
    {21, White, "creating the game."},
    {22, White, "Its absolut necessary that player1 end the turn right away. There are"},
    {23, White, "several reasons for that."},
};

constexpr Text_Line Page2[] = {
    {3, White, "Since all units of player3 and 4 have not been deleted, they will all"},
    {4, White, "be visuable for player1. They can not be attack nor selected in any way,"},
    {5, White, "they are true ghost units."},
    {6, White, "Player1 units can also move in the same spot as these ghost units, and"},
    {7, White, "that will crash the game instantly for the next player."},
    {8, White, "And last but not least, dont spole the fun by knowing the position of all"},
    {9, White, "enemy units."},
    {11, Yellow, "The replay :"},
    {12, White, "Every player will only see the replay from the player before."},
    {13, White, "He will NOT see the others players moves."},
};

// The two confirmation boxes share one layout.
void Show_Saved_Box(std::string_view line1, std::string_view line2) {
  Save_Screen(Window_Slot);
  FramedWindow(20, 8, 59, 11, White, Blue, 2, Shadow_Right_Below);
  Write_Centred(9, Yellow, Blue, line1);
  Write_Centred(10, Yellow, Blue, line2);
  // The title and the key line sit on the frame's own rows, 8 and 11, so they are written after
  // the frame is drawn.
  Write_Centred(8, White, Blue, " OK ");
  Write_Centred(11, White, Blue, " ESC : Return ");
  WaitForEsc();
  Restore_Screen(Window_Slot);
}

}  // namespace

void WaitForEsc() {
  while (Get_Key() != keys::Esc) {
  }
}

void ShowHelpPage1() {
  Show_Page(Page1, std::size(Page1));
}
void ShowHelpPage2() {
  Show_Page(Page2, std::size(Page2));
}

void ShowHelp() {
  uint8_t page = 1;
  Save_Screen(Window_Slot);
  FramedWindow(1, 1, 80, 25, White, Blue, 2, Shadow_Right_Below);
  Write_Centred(1, White, Blue, " Help ");
  Write_Centred(25, White, Blue, " ESC : Return  ↓↑ : Next/Previous "_cp);
  KeyCode key;
  do {
    // The page is drawn again after each key, even one that turns no page.
    if (page == 1)
      ShowHelpPage1();
    else
      ShowHelpPage2();
    // Both page numbers have one digit, so the new text covers the old one exactly and row 2 needs
    // no clearing.
    Write_At(68, 2, White, Blue, "Side " + Int_To_Str(page) + " of " + Int_To_Str(2));
    key = Get_Key();
    if (!Is_High_Char(key)) {  // a typed "╨" or "╚" turns no page
      if (key == keys::Down) ++page;
      if (key == keys::Up) --page;
    }
    // Down on page 2 gives 3, which becomes 2 again; Up on page 1 gives 0, which becomes 1. Since
    // this is done after each key, the unsigned page never goes below 0, where it would turn into
    // 255.
    if (page > 1) page = 2;  // no wrap: Down on the last page and Up on the first stay
    if (page < 1) page = 1;
  } while (key != keys::Esc);
  Restore_Screen(Window_Slot);
}

void ShowAbout() {
  Save_Screen(Window_Slot);
  FramedWindow(19, 8, 61, 14, White, Blue, 2, Shadow_Right_Below);
  Write_Centred(9, Yellow, Blue, "Made by VARNHOLT.");
  Write_Centred(10, Yellow, Blue, "Brings players 3 and 4 back into");
  Write_Centred(11, Yellow, Blue, "two-player PBEM games.");
  Write_Centred(12, Yellow, Blue, "Freeware - use it at your own risk.");
  Write_Centred(13, Yellow, Blue, "Thanks to every PBEM player.");
  Write_Centred(8, White, Blue, " About ");
  Write_Centred(14, White, Blue, " ESC : Return ");
  WaitForEsc();
  Restore_Screen(Window_Slot);
}

void ShowScenarioSaved() {
  Show_Saved_Box("Scenario saved.", "Scenario successful saved.");
}

// MakeEmlMulti calls this after SaveEmailGame has returned; a failed save ends the program first,
// so the box is not shown for it.
void ShowEmlSaved() {
  Show_Saved_Box("EML file saved.", "EML file successful saved.");
}
