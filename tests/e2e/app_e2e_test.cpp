// The program as a user meets it in an 80x25 terminal: the start screen cell by cell with its
// colours, the help pager, the About box, keys that do nothing, and the way out.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pane_cells.h"
#include "e2e/tmux_session.h"
#include "support/start_screen.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;

struct App : ::testing::Test {
  e2e::Tmux_Session session{{Korvelin, ""}};

  void SetUp() override {
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  }
  e2e::Pane_Cells Cells() { return e2e::Parse_Capture(session.Screen_With_Escapes()); }
  // Waits until the pane shows the text at the place; the screen is drawn when the program waits.
  bool Shows(int column, int row, const std::string& text) {
    return session.Wait_For([&] {
      auto cells = Cells();
      std::string got;
      for (int c = column; got.size() < text.size() && c <= 80; ++c) got += cells.At(c, row).ch;
      return got == text;
    });
  }
  void Press(const std::string& key) { session.Send_Keys({key}); }
};

TEST_F(App, StartScreenCharactersAndColoursCellByCell) {
  e2e::Pane_Cells cells = Cells();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(cells.Text(1, r, 80), golden::Start_Screen[r - 1]) << "row " << r;
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(e2e::Dos_Attr(cells.At(c, r)), golden::Start_Screen_Attr(c, r))
          << "column " << c << " row " << r << " fg " << cells.At(c, r).fg << " bg "
          << cells.At(c, r).bg;
  }
}

TEST_F(App, HelpPagesTurnWithoutWrappingAndEscBringsBackTheMenu) {
  const std::string before = session.Screen_With_Escapes();
  Press("F4");
  ASSERT_TRUE(Shows(68, 2, "Side 1 of 2")) << session.Screen();
  EXPECT_TRUE(Shows(3, 3, "Overall :"));
  Press("Down");
  ASSERT_TRUE(Shows(68, 2, "Side 2 of 2")) << session.Screen();
  EXPECT_TRUE(Shows(3, 11, "The replay :"));
  Press("Down");
  Press("Up");
  ASSERT_TRUE(Shows(68, 2, "Side 1 of 2")) << "Down on page 2 stayed there, Up went back";
  Press("Up");
  Press("Down");
  ASSERT_TRUE(Shows(68, 2, "Side 2 of 2")) << "Up on page 1 stayed there";
  Press("Escape");
  EXPECT_TRUE(session.Wait_For([&] { return session.Screen_With_Escapes() == before; }))
      << session.Screen();
}

TEST_F(App, AboutBoxAndEscBringsBackTheMenu) {
  const std::string before = session.Screen_With_Escapes();
  Press("F5");
  ASSERT_TRUE(Shows(32, 9, "Made by VARNHOLT.")) << session.Screen();
  EXPECT_EQ(e2e::Dos_Attr(Cells().At(32, 9)), 0x1E);
  Press("Enter");
  Press("F10");
  Press("Escape");
  EXPECT_TRUE(session.Wait_For([&] { return session.Screen_With_Escapes() == before; }))
      << session.Screen();
}

TEST_F(App, OtherKeysChangeNothing) {
  const std::string before = session.Screen_With_Escapes();
  for (const char* key : {"a", "Enter", "Tab", "F6", "F10", "Up", "PageDown", "BTab", "M-e"})
    Press(key);
  // F5 after them shows About: the keys before it were read and did nothing.
  Press("F5");
  ASSERT_TRUE(Shows(32, 9, "Made by VARNHOLT.")) << session.Screen();
  Press("Escape");
  EXPECT_TRUE(session.Wait_For([&] { return session.Screen_With_Escapes() == before; }))
      << session.Screen();
}

TEST_F(App, EscPlaysTheClosingAnimationAndEndsWithStatusZero) {
  Press("Escape");
  // The animation's last phase: a sign running along row 12 of an otherwise empty screen.
  EXPECT_TRUE(session.Wait_For(
      [&] {
        auto cells = Cells();
        for (int c = 1; c <= 80; ++c)
          if (cells.At(c, 12).ch == "∞") return true;
        return false;
      },
      std::chrono::seconds(5)));
  ASSERT_TRUE(session.Wait_For_Exit());
  EXPECT_EQ(session.Exit_Status(), 0);
  EXPECT_FALSE(session.Modes().alternate_screen);
}

}  // namespace
