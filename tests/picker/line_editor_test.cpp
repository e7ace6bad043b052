// The line editor: its keys, its placement and what it leaves behind.
#include <functional>

#include "picker_fixture.h"

namespace {

// Runs the line editor against scripted keys and mouse actions, then checks the text it returns,
// the key that ended it, its beeps and the screen. The whole script is queued before Edit_Line is
// called, because the call returns only when a key or button ends the edit. Checks of the running
// edit are therefore queued between the keys, and checks after the call see what the editor leaves
// behind.
class Line_Editor_Test : public Pick_Test {
 protected:
  // Counts over the whole tone log of the console, so the log must be cleared between cases.
  int Beeps() const { return Tones(500, 50); }
};

const std::string Pad = "·"_cp;

TEST_F(Line_Editor_Test, Keys) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    // Fills the input script only; nothing is handled until Edit_Line reads it.
    std::function<void(fake::Fake_Console&)> keys;
    std::string result;
    // The key that ended the edit: 13 for Enter, 27 for Esc, 132 for the right button and 133 for
    // the left.
    KeyCode last;
    int beeps;
  };
  using fake::Fake_Console;
  const Case cases[] = {
      {"accepted at once, upper case", "game.scn", 53, [](Fake_Console& c) { c.Type("\r"); },
       "GAME.SCN", 13, 0},
      {"overwrite from Home", "ABC", 10,
       [](Fake_Console& c) {
         // The cursor starts after the text, so without Home the letters would be appended.
         c.Press(keys::Home);
         c.Type("xy\r");
       },
       "XYC", 13, 0},
      {"insert", "ABC", 10,
       [](Fake_Console& c) {
         c.Press(keys::Home);
         c.Press(keys::Ins);
         c.Type("x\r");
       },
       "XABC", 13, 0},
      {"a full field in insert mode takes nothing, silently", "ABCD", 4,
       [](Fake_Console& c) {
         c.Press(keys::Home);
         c.Press(keys::Ins);
         c.Type("x\r");
       },
       "ABCD", 13, 0},
      {"the last position of a full field is replaced", "ABCD", 4,
       [](Fake_Console& c) { c.Type("xy\r"); }, "ABCY", 13, 0},
      {"End on the last position stays", "ABCD", 4,
       [](Fake_Console& c) {
         // In a full field the cursor rests on the last letter, not after it, so z replaces D.
         c.Press(keys::End);
         c.Type("z\r");
       },
       "ABCZ", 13, 0},
      {"End after the text", "ABC", 10,
       [](Fake_Console& c) {
         c.Press(keys::Home);
         c.Press(keys::End);
         c.Type("d\r");
       },
       "ABCD", 13, 0},
      {"moves and deletions at the ends do nothing", "AB", 10,
       [](Fake_Console& c) {
         c.Press(keys::Right);
         c.Press(keys::Del);
         c.Press(keys::Home);
         c.Press(keys::Left);
         c.Type("\b\r");
       },
       "AB", 13, 0},
      {"Backspace and Del", "ABCD", 10,
       [](Fake_Console& c) {
         // Backspace takes the D before the cursor, then Del takes the A under it.
         c.Type("\b");
         c.Press(keys::Home);
         c.Press(keys::Del);
         c.Type("\r");
       },
       "BC", 13, 0},
      {"Alt-D empties the field", "ABC", 10,
       [](Fake_Console& c) {
         c.Press(keys::Alt_D);
         c.Type("x\r");
       },
       "X", 13, 0},
      {"keys without a meaning beep; Tab is ignored", "A", 10,
       [](Fake_Console& c) {
         // Three beeps for three keys; the Tab that follows adds none.
         c.Press(keys::Up);
         c.Press(keys::F1);
         c.Press(keys::Shift_Tab);
         c.Type("\t\r");
       },
       "A", 13, 3},
      {"mouse sideways moves the cursor; up and down nothing", "ABC", 10,
       [](Fake_Console& c) {
         // From position 4 two steps left and one right lead to position 3, where x replaces C.
         // The vertical moves are silent, unlike the Up key.
         Mouse_Left(c);
         Mouse_Left(c);
         Mouse_Up(c);
         Mouse_Down(c);
         Mouse_Right(c);
         c.Type("x\r");
       },
       "ABX", 13, 0},
      {"Esc keeps the text as given", "abc", 10, [](Fake_Console& c) { c.Type("zz\x1b"); }, "ABC",
       27, 0},
      {"the right button cancels", "abc", 10,
       [](Fake_Console& c) {
         // The typed letters are dropped, yet the text given comes back in upper case.
         c.Type("zz");
         c.Mouse_Click(platform::Button_Right);
       },
       "ABC", 132, 0},
      {"the left button accepts", "abc", 10,
       [](Fake_Console& c) {
         c.Type("q");
         c.Mouse_Click(platform::Button_Left);
       },
       "ABCQ", 133, 0},
      {"character 133 is a letter, not the left button", "A", 10,
       [](Fake_Console& c) { c.Type("\x85\r"); }, "A\x85", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.tones.clear();
    c.keys(console);
    // A fresh copy, because Edit_Line writes its result into the text it is given.
    CountedString text = c.text;
    // Insert mode does not outlast a call: the case after the full field in insert mode overwrites
    // without pressing Ins.
    Edit_Line(5, 10, c.width, text);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(Edit_Last_Key, c.last);
    EXPECT_EQ(Beeps(), c.beeps);
    // Keys left over would run into the next case.
    EXPECT_TRUE(console.Script_Empty());
  }
}

TEST_F(Line_Editor_Test, DrawingAndTheCursor) {
  // A position and shape unlike those of the edit, so the checks at the end can tell that both are
  // restored.
  Goto_XY(7, 20);
  Set_Cursor_Shape(2, 5);
  // Runs while the edit is waiting for its next key, the only time the field and its cursor can be
  // seen. The sixth character read lies past the field and must be blank.
  console.Then([&] {
    EXPECT_EQ(console.Bytes(5, 10, 6), "AB" + Pad + Pad + Pad + " ");
    EXPECT_EQ(console.Attr_At(5, 10), 112);
    EXPECT_EQ(console.Attr_At(9, 10), 112);
    EXPECT_EQ(console.cursor_column, 7) << "after the text";
    EXPECT_EQ(console.cursor_first, 6);
  });
  console.Press(keys::Ins);
  console.Then([&] { EXPECT_EQ(console.cursor_first, 4) << "half height in insert mode"; });
  console.Press(keys::Home);
  console.Then([&] { EXPECT_EQ(console.cursor_column, 5); });
  console.Type("\r");
  CountedString text = "ab";
  Edit_Line(5, 10, 5, text);
  EXPECT_EQ(console.cursor_column, 7);
  EXPECT_EQ(console.cursor_row, 20);
  EXPECT_EQ(console.cursor_first, 2);
  EXPECT_EQ(console.cursor_last, 5);
}

TEST_F(Line_Editor_Test, ALongTextIsEditedCutAndGivenBackWhole) {
  const std::string sixty = std::string(30, 'a') + std::string(30, 'b');
  console.Then([&] {
    // The field starts in column 2, so position 53 is column 54. The cursor stops there although
    // the text goes on.
    EXPECT_EQ(console.cursor_column, 2 + 52) << "on position 53";
    EXPECT_EQ(console.Text(2, 5, 53), Upper_Str(sixty.substr(0, 53)));
    EXPECT_EQ(console.Text(2 + 53, 5, 1), " ") << "the field ends at 53";
  });
  console.Type("\x1b");
  CountedString text = sixty;
  Edit_Line(2, 5, 53, text);
  // The 7 characters beyond the field are not lost when the edit is cancelled.
  EXPECT_EQ(text, Upper_Str(sixty));
  EXPECT_EQ(console.Text(2, 5, 60), Upper_Str(sixty)) << "drawn whole";
}

TEST_F(Line_Editor_Test, Placement) {
  struct Case {
    int column, row, width, at_column, at_row;
  };
  // Column 0 and rows 0 and 26 are off the screen and become 2. A field of 53 from column 40 would
  // end at 92, so it moves left to 27 and ends at 79. The last case already ends there and stays.
  const Case cases[] = {
      {0, 0, 10, 2, 2}, {5, 26, 10, 5, 2}, {40, 7, 53, 27, 7}, {1, 25, 79, 1, 25}};
  for (const Case& c : cases) {
    // Column and row in one number: 526 is column 5, row 26.
    SCOPED_TRACE(c.column * 100 + c.row);
    // Starts from a new screen, so a field drawn by an earlier case cannot satisfy or spoil the
    // checks.
    console.Set_Video_Mode(platform::Mode_Colour_80x25);
    console.Type("\r");
    CountedString text;
    Edit_Line(c.column, c.row, c.width, text);
    EXPECT_EQ(console.Bytes(c.at_column, c.at_row, c.width), Repeat_Char(c.width, Pad[0]));
    EXPECT_NE(console.Attr_At(c.at_column + c.width, c.at_row), 112);
    // A field in column 1 has no cell to its left.
    if (c.at_column > 1) {
      EXPECT_NE(console.Attr_At(c.at_column - 1, c.at_row), 112);
    }
  }
}

}  // namespace
