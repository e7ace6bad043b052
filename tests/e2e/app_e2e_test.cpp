// The program as a user meets it in an 80x25 terminal: the start screen cell by cell with its
// colours, the help pager, the About box, keys that do nothing, and the way out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e/pane_cells.h"
#include "e2e/restore_checks.h"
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

// The one test that sits through the whole closing animation (about 2.5 s): any other test ends
// the program another way (a signal, a file error) unless the way out is what it checks.
TEST_F(App, EscPlaysTheClosingAnimationAndEndsWithStatusZero) {
  auto blank = [](const e2e::Pane_Cells& cells, int column, int row) {
    return cells.At(column, row).ch == " ";
  };
  auto blank_but_column_40 = [&](const e2e::Pane_Cells& cells) {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (c != 40 && !blank(cells, c, r)) return false;
    return true;
  };
  auto sign_at = [](const e2e::Pane_Cells& cells) {
    for (int c = 1; c <= 80; ++c)
      if (cells.At(c, 12).ch == "∞") return c;
    return 0;
  };
  struct Stage {
    const char* name;
    std::function<bool(const e2e::Pane_Cells&)> shown;
  } stages[] = {
      {"the wipe: both edges blank, the middle of the top bar still there",
       [&](const auto& cells) {
         return blank(cells, 1, 1) && blank(cells, 80, 25) && cells.At(40, 1).ch == "═";
       }},
      {"the bars in column 40 of an empty screen",
       [&](const auto& cells) {
         if (!blank_but_column_40(cells)) return false;
         for (int r = 1; r <= 25; ++r)
           if (cells.At(40, r).ch == "║") return true;
         return false;
       }},
      {"the sign on its way to the dot where the bars met",
       [&](const auto& cells) {
         return sign_at(cells) > 0 && sign_at(cells) < 40 && cells.At(40, 12).ch == "°";
       }},
      {"the sign past the dot, which is gone",
       [&](const auto& cells) { return sign_at(cells) > 40 && blank(cells, 40, 12); }},
  };
  Press("Escape");
  for (const Stage& stage : stages)
    EXPECT_TRUE(session.Wait_For([&] { return stage.shown(Cells()); }, std::chrono::seconds(5)))
        << stage.name << "\n"
        << session.Screen();
  ASSERT_TRUE(session.Wait_For_Exit());
  EXPECT_EQ(session.Exit_Status(), 0);
  e2e::Expect_Restored(session);
}

}  // namespace
