/*
 * Plays keys and mouse events against a fake console and checks the text, colours and modes that
 * the start screen, help, message boxes, windows and closing animation leave on it. Most tests
 * first queue a script of input and checks, then call the code that consumes it; a check queued
 * with Then runs when the script reaches it, while the window in question is still up. Such a
 * script has to bring the Esc presses that end each window and the loop. Snapshots taken
 * beforehand show that a closed window gives back the screen under it. The exit tests use the
 * console's own clock and its list of set modes, and one records the screen at every pause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "platform/cp437.h"

using Menu = App_Test;

TEST_F(Menu, KeysOtherThanTheFunctionKeysChangeNothing) {
  Show_Start_Screen();
  auto before = console.Snapshot();
  // These are ordinary characters, with Enter, Tab and a blank among them; the loop below adds
  // keys that have codes but no job in the menu.
  console.Type("a\r\t 1");
  for (uint8_t code : {keys::F6, keys::F10, keys::Up, keys::Del, keys::F12}) console.Press(code);
  console.Mouse_Click(platform::Button_Left);
  console.Mouse_Move(0, -40);
  console.Press(keys::Esc);
  Main_Key_Loop();
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_EQ(PickResult(), 1);
  EXPECT_EQ(MenuKey(), keys::Esc);
}

TEST_F(Menu, HelpPagerStepsWithoutWrappingAndRestoresTheMenu) {
  Show_Start_Screen();
  auto before = console.Snapshot();
  // Each row is a key and the page expected after it. F4 opens page 1; Up on page 1 and the second
  // Down on page 2 must stay where they are, and keys other than the arrows turn no page.
  struct Step {
    uint8_t key;
    const char* side;
    const char* row3;
  } steps[] = {{keys::F4, "Side 1 of 2", "Overall :"},
               {keys::Up, "Side 1 of 2", "Overall :"},
               {'x', "Side 1 of 2", "Overall :"},
               {keys::Down, "Side 2 of 2", "Since all units of player3"},
               {keys::Down, "Side 2 of 2", "Since all units of player3"},
               {keys::Enter, "Side 2 of 2", "Since all units of player3"},
               {keys::Up, "Side 1 of 2", "Overall :"}};
  for (const Step& s : steps) {
    console.Press(s.key);
    // s is captured by value because the check runs later, inside Main_Key_Loop, when the loop
    // variable is gone.
    console.Then([&, s] {
      EXPECT_EQ(console.Text(68, 2, 11), s.side) << "after key " << int{s.key};
      EXPECT_EQ(console.Text(3, 3, std::string(s.row3).size()), s.row3);
      EXPECT_EQ(console.Attr_At(3, 3), std::string(s.row3) == "Overall :" ? 0x1E : 0x1F);
    });
  }
  console.Then([&] {
    EXPECT_EQ(console.Text(37, 1, 6), " Help ");
    EXPECT_EQ(console.Text(23, 25, 34), " ESC : Return  ↓↑ : Next/Previous ");
    // The frame character takes three bytes in UTF-8, so the first three bytes of the row are its
    // first column.
    EXPECT_EQ(console.Row_Text(24).substr(0, 3), "║");
  });
  console.Press(keys::Esc);  // leaves help
  console.Then([&] { EXPECT_EQ(console.Snapshot(), before); });
  console.Press(keys::Esc);  // leaves the program's loop
  Main_Key_Loop();
  EXPECT_EQ(PickResult(), 1);
}

TEST_F(Menu, HelpPage2KeepsItsBlankRowsAndYellowHeading) {
  ShowHelpPage1();
  ShowHelpPage2();  // drawn over page 1: nothing of page 1 may show through
  EXPECT_EQ(console.Text(3, 11, 12), "The replay :");
  EXPECT_EQ(console.Attr_At(3, 11), 0x1E);
  // 78 columns from column 2 end at column 79, the whole row between the two sides of the frame.
  EXPECT_EQ(console.Text(2, 10, 78), std::string(78, ' '));
  EXPECT_EQ(console.Text(2, 23, 78), std::string(78, ' '));
  EXPECT_EQ(console.Text(3, 16, 10), std::string(10, ' '));
}

TEST_F(Menu, AboutWaitsForEscOnly) {
  Show_Start_Screen();
  auto before = console.Snapshot();
  console.Press(keys::F5);
  // The braces around 'q' give it the type of the key codes, as the list needs a single element
  // type.
  for (uint8_t k : {keys::Enter, keys::F10, keys::F5, uint8_t{'q'}}) console.Press(k);
  console.Mouse_Click(platform::Button_Left);
  console.Then([&] {
    EXPECT_EQ(console.Text(37, 8, 7), " About ");
    EXPECT_EQ(console.Text(32, 9, 17), "Made by VARNHOLT.");
    EXPECT_EQ(console.Attr_At(32, 9), 0x1E);
    EXPECT_EQ(console.Text(33, 14, 14), " ESC : Return ");
    EXPECT_EQ(console.Attr_At(62, 9), 0x00);  // shadow
  });
  console.Press(keys::Esc);
  console.Then([&] { EXPECT_EQ(console.Snapshot(), before); });
  console.Press(keys::Esc);
  Main_Key_Loop();
}

TEST_F(Menu, ConfirmationBoxes) {
  struct Case {
    void (*show)();
    const char* line1;
    const char* line2;
  } cases[] = {{ShowScenarioSaved, "Scenario saved.", "Scenario successful saved."},
               {ShowEmlSaved, "EML file saved.", "EML file successful saved."}};
  for (const Case& k : cases) {
    Show_Start_Screen();
    auto before = console.Snapshot();
    // Enter comes before the check, so finding the box still there shows that only Esc closes it.
    console.Press(keys::Enter);
    console.Then([&] {
      std::string l1 = k.line1, l2 = k.line2;
      // The lines are centred on column 40: "Scenario saved." has 15 characters and starts at 40 -
      // 7 = 33, and the 26 of the second line start at 27.
      EXPECT_EQ(console.Text(40 - l1.size() / 2, 9, l1.size()), l1);
      EXPECT_EQ(console.Text(40 - l2.size() / 2, 10, l2.size()), l2);
      EXPECT_EQ(console.Attr_At(40, 10), 0x1E);
      EXPECT_EQ(console.Text(38, 8, 4), " OK ");
      EXPECT_EQ(console.Text(33, 11, 14), " ESC : Return ");
      EXPECT_EQ(console.Text(20, 8, 1), "╔");
      EXPECT_EQ(console.Text(59, 11, 1), "╝");
    });
    console.Press(keys::Esc);
    k.show();
    EXPECT_EQ(console.Snapshot(), before);
  }
}

TEST_F(Menu, FramedWindowShadowKinds) {
  struct Case {
    int shadow;
    int dx, dy;  // 0, 0: none
  } cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 2, -1}, {2, 2, 1}, {3, -2, 1}, {4, -2, -1}};
  for (const Case& k : cases) {
    // Fills the screen with attribute 0x0F, so any 0x00 counted afterwards was put there by the
    // window's shadow.
    Fill_Box(1, 1, 80, 25, 15, 0, 'x');
    FramedWindow(20, 8, 40, 14, 15, 1, 2, k.shadow);
    int black = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) black += console.Attr_At(c, r) == 0x00;
    if (k.dx == 0) {
      EXPECT_EQ(black, 0) << "shadow " << k.shadow;
      continue;
    }
    // Two columns on one side for 7 rows, and one row of the other 19 columns above or below.
    EXPECT_EQ(black, 2 * 7 + 19) << "shadow " << k.shadow;
    // Picks the shadow's corner cell. The window covers columns 20 to 40 and rows 8 to 14, so kind
    // 2 (right and below) is checked at 41, 15 and kind 4 (left and above) at 18, 7.
    int c = k.dx > 0 ? 41 : 18, r = k.dy > 0 ? 15 : 7;
    EXPECT_EQ(console.Attr_At(c, r), 0x00) << "shadow " << k.shadow;
  }
}

using Shutdown = App_Test;

TEST_F(Shutdown, EscPlaysTheClosingAnimationRestoresTheModeAndExitsZero) {
  console.Press(keys::Esc);
  int64_t t0 = console.now_ms;
  try {
    Run_Korvelin();
  } catch (const fake::Exit_Called& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(console.modes_set.back(), platform::Mode_Colour_80x25);
  // The clock is the console's own. The bar steps take 12 * 20 = 240 ms and the sign 80 * 15 =
  // 1200 ms, which leaves about 1 ms for each of the 1000 cell pairs.
  EXPECT_NEAR(static_cast<double>(console.now_ms - t0), 2500, 150);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.Row_Text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(console.cursor_first, 6);
  EXPECT_EQ(console.cursor_last, 7);
}

TEST_F(Shutdown, AnotherStartModeIsLeftForColourAndSetAgainAtTheEnd) {
  fake::Fake_Console fifty(0x1103);  // a 50-line mode number with its flag
  fake::Scoped_Console use(fifty);
  // Run again for the console just installed, so that its mode is the one taken as the start mode.
  Init_Application();
  fifty.Press(keys::Esc);
  EXPECT_THROW(Run_Korvelin(), fake::Exit_Called);
  ASSERT_EQ(fifty.modes_set.size(), 2u);
  EXPECT_EQ(fifty.modes_set[0], platform::Mode_Colour_80x25);
  EXPECT_EQ(fifty.modes_set[1], 0x1103);
}

// The screen as it stands at every pause of the animation.
struct Pausing_Console : fake::Fake_Console {
  struct Pause {
    int ms;
    std::vector<platform::Cell> cells;
  };
  std::vector<Pause> pauses;
  void Delay(int milliseconds) override {
    // The cells are copied before the base class lets the time pass, so each entry is the screen
    // as it stood during that pause.
    pauses.push_back({milliseconds, Cells()});
    Fake_Console::Delay(milliseconds);
  }
};

TEST_F(Shutdown, ExitScreenPhasesLeaveTheSignThenClear) {
  Pausing_Console paused;
  fake::Scoped_Console use(paused);
  Init_Application();
  Show_Start_Screen();
  ExitScreen();
  const auto& p = paused.pauses;
  // 80 * 25 = 2000 cells make 1000 pairs. The pauses of the pairs thus have the indexes 0 to 999,
  // those of the bars 1000 to 1011 and those of the sign 1012 to 1091.
  ASSERT_EQ(p.size(), 1000u + 12 + 80) << "a pause per cell pair, per bar step, per sign step";
  for (size_t i = 0; i < p.size(); ++i)
    EXPECT_EQ(p[i].ms, i < 1000 ? p[0].ms : i < 1012 ? 20 : 15) << "pause " << i;
  auto at = [&](size_t pause, int column, int row) {
    // Columns and rows count from 1 and cells from 0: column 40 of row 12 is cell 11 * 80 + 39 =
    // 919.
    return p[pause].cells[static_cast<size_t>((row - 1) * 80 + column - 1)];
  };
  const platform::Cell blank{' ', 0x0F};
  // Phase 1: before pair 14 the left edge is blank down to row 13, the right edge up to row 13.
  EXPECT_EQ(at(13, 1, 13), blank);
  // At index 13 thirteen pairs are gone: rows 1 to 13 at the left edge, going down, and rows 25 to
  // 13 at the right edge, going up.
  EXPECT_NE(at(13, 1, 14), blank);
  EXPECT_EQ(at(13, 80, 13), blank);
  EXPECT_NE(at(13, 80, 12), blank);
  // Before pair 26 the first and last columns are blank, the second is not begun.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(at(25, 1, r), blank) << r;
    EXPECT_EQ(at(25, 80, r), blank) << r;
  }
  EXPECT_NE(at(25, 2, 1), blank);
  for (int i = 0; i < 25 * 80; ++i) EXPECT_EQ(p[1000].cells[i], blank) << "cell " << i;
  // Phase 2: after step 5 the bars stand at rows 5 and 20 with blanks behind them.
  const uint8_t bar = platform::Cp437_Char(U'║');
  EXPECT_EQ(at(1005, 40, 5), (platform::Cell{bar, 0x0F}));
  EXPECT_EQ(at(1005, 40, 20), (platform::Cell{bar, 0x0F}));
  EXPECT_EQ(at(1005, 40, 4), blank);
  EXPECT_EQ(at(1005, 40, 21), blank);
  // The bars met: a dot at row 12, the rest of the column blank.
  const uint8_t dot = platform::Cp437_Char(U'°'), sign = platform::Cp437_Char(U'∞');
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(at(1012, 40, r), (r == 12 ? platform::Cell{dot, 0x0F} : blank)) << r;
  // Phase 3: the sign runs along row 12, blanking behind it, and wipes the dot on its way.
  EXPECT_EQ(at(1012 + 39, 39, 12), (platform::Cell{sign, 0x0E}));
  // At index 1012 + n the sign stands in column n. After 39 steps the dot in column 40 is
  // untouched, one step later the sign covers it, and after 41 it is blank.
  EXPECT_EQ(at(1012 + 39, 38, 12).ch, ' ');
  EXPECT_EQ(at(1012 + 39, 40, 12).ch, dot);
  EXPECT_EQ(at(1012 + 40, 40, 12), (platform::Cell{sign, 0x0E}));
  EXPECT_EQ(at(1012 + 41, 40, 12).ch, ' ');
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(paused.Row_Text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(paused.Attr_At(80, 12), 0x07);
}
