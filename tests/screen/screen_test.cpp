#include "screen/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen_fixture.h"

using Writing = Screen_Test;

TEST_F(Writing, TextRunsPastColumn80IntoTheNextRow) {
  Write_At(78, 5, 14, 1, "abcde");
  EXPECT_EQ(console.Char_At(78, 5), 'a');
  EXPECT_EQ(console.Char_At(80, 5), 'c');
  EXPECT_EQ(console.Char_At(1, 6), 'd');
  EXPECT_EQ(console.Char_At(2, 6), 'e');
  // The background is the high nibble and the foreground the low one: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(console.Attr_At(2, 6), 0x1E);
}

TEST_F(Writing, CellsOutsideTheScreenAreDroppedAndTextIsCutTo80) {
  Write_At(79, 25, 7, 0, "xyz");  // 'z' would be row 26
  Write_At(1, 0, 7, 0, "q");      // row 0
  EXPECT_EQ(console.Char_At(80, 25), 'y');
  // Text that starts in column 1 would wrap if it were merely long; a blank row 2 shows that it
  // was cut to 80 characters first.
  std::string long_text(100, 'L');
  Write_At(1, 1, 7, 0, long_text);
  EXPECT_EQ(console.Char_At(80, 1), 'L');
  EXPECT_EQ(console.Char_At(1, 2), ' ');
}

TEST_F(Writing, CentredAndBetween) {
  // Centred text starts at 40 - len / 2, so 10 and 11 both give 35. Between 33 and 87 there are 55
  // columns: 20 characters leave 35, half of that rounds down to 17, and 33 + 17 = 50. Text wider
  // than the span starts at c1.
  struct Case {
    int len, c1, c2, want;  // c1 == 0: Write_Centred
  } cases[] = {{10, 0, 0, 35},   {11, 0, 0, 35},   {9, 0, 0, 36},    {20, 33, 87, 50},
               {55, 33, 87, 33}, {60, 33, 87, 33}, {54, 33, 87, 33}, {1, 10, 10, 10}};
  for (const Case& k : cases) {
    Fill_Box(1, 3, 80, 4, 7, 0, ' ');
    // The '#' marks the first character, so the column where it is found is where the text starts.
    std::string text = "#" + std::string(k.len - 1, '-');
    if (k.c1 == 0)
      Write_Centred(3, 7, 0, text);
    else
      Write_Between(k.c1, k.c2, 3, 7, 0, text);
    int found = 0;
    for (int c = 1; c <= 80; ++c)
      if (console.Char_At(c, 3) == '#') found = c;
    EXPECT_EQ(found, k.want) << "len " << k.len << " between " << k.c1 << "-" << k.c2;
  }
}

TEST_F(Writing, ColourAttrAndRepeatChar) {
  EXPECT_EQ(Colour_Attr(15, 1), 0x1F);
  // Adding 128 to the foreground sets the top bit of the attribute: 0x80 + 0x40 + 0x0E = 0xCE.
  EXPECT_EQ(Colour_Attr(14 + 128, 4), 0xCE);
  EXPECT_EQ(Repeat_Char(0, 'x'), "");
  // A count above 80 gives a single character, not a string cut to 80.
  EXPECT_EQ(Repeat_Char(81, 'x'), "x");
  EXPECT_EQ(Repeat_Char(80, 'x'), std::string(80, 'x'));
}

TEST_F(Writing, FrameStylesAndBox) {
  // Styles 0 to 4 pick a line set; a larger value such as '*' is itself the character drawn on all
  // sides.
  struct Case {
    int style;
    const char* corners_and_lines;  // tl tr bl br h v, as UTF-8
  } cases[] = {{0, "      "}, {1, "┌┐└┘─│"}, {2, "╔╗╚╝═║"},
               {3, "╓╖╙╜─║"}, {4, "╒╕╘╛═│"}, {'*', "******"}};
  for (const Case& k : cases) {
    Fill_Box(1, 1, 80, 25, 7, 0, 'x');
    Draw_Box(10, 5, 14, 8, 15, 1, k.style);
    std::string got = fake::Utf8(std::string{
        static_cast<char>(console.Char_At(10, 5)), static_cast<char>(console.Char_At(14, 5)),
        static_cast<char>(console.Char_At(10, 8)), static_cast<char>(console.Char_At(14, 8)),
        static_cast<char>(console.Char_At(12, 5)), static_cast<char>(console.Char_At(10, 6))});
    EXPECT_EQ(got, k.corners_and_lines) << "style " << k.style;
    EXPECT_EQ(console.Char_At(12, 6), ' ');  // inside cleared
    EXPECT_EQ(console.Attr_At(12, 7), 0x1F);
    EXPECT_EQ(console.Char_At(15, 6), 'x');  // outside untouched
    EXPECT_EQ(console.Char_At(12, 9), 'x');
  }
}

TEST_F(Writing, ClearBoxStopsAtColumn80AndHLineStyles) {
  Fill_Box(1, 1, 80, 3, 7, 0, 'x');
  Clear_Box(75, 1, 90, 1, 7, 0);
  EXPECT_EQ(console.Char_At(80, 1), ' ');
  EXPECT_EQ(console.Char_At(1, 2), 'x');  // no run into row 2
  Draw_HLine(5, 9, 3, 7, 0, 7);
  // The 22 are bytes, not columns: 4 for the x's, 5 line characters of 3 bytes each in UTF-8, and
  // 3 more x's.
  EXPECT_EQ(console.Row_Text(3).substr(0, 22), "xxxx" + std::string("═════") + "xxx");
  Draw_HLine(5, 9, 3, 7, 0, 8);
  EXPECT_EQ(console.Row_Text(3).substr(0, 22), "xxxx" + std::string("─────") + "xxx");
}

using Slots = Screen_Test;

TEST_F(Slots, SaveTwiceRestoreTwiceShowsTheSecondCopy) {
  Write_At(1, 1, 7, 0, "first");
  Save_Screen(2);
  Write_At(1, 1, 7, 0, "second");
  Set_Cursor_Pos(10, 11);
  Cursor_Half();
  Save_Screen(2);
  Write_At(1, 1, 7, 0, "third!");
  // Hides the cursor so that the shape 4 to 7 found below can only come from the saved copy.
  Cursor_Off();
  Restore_Screen(2);
  EXPECT_EQ(console.Row_Text(1).substr(0, 6), "second");
  EXPECT_EQ(console.cursor_column, 10);
  EXPECT_EQ(console.cursor_row, 11);
  int c, r, f, l;
  Get_Cursor(c, r, f, l);
  EXPECT_EQ(f, 4);
  EXPECT_EQ(l, 7);
  Write_At(1, 1, 7, 0, "fourth");
  // Restoring does not use up the slot, so a second restore shows the same copy.
  Restore_Screen(2);
  EXPECT_EQ(console.Row_Text(1).substr(0, 6), "second");
}

TEST_F(Slots, BadOrEmptySlotsDoNothing) {
  Write_At(1, 1, 7, 0, "keep");
  auto before = console.Snapshot();
  // Slot 5 has had nothing saved in it; 0 and 11 lie outside the range of slots.
  Restore_Screen(5);
  Save_Screen(11);
  Save_Screen(0);
  Restore_Screen(11);
  EXPECT_EQ(console.Snapshot(), before);
}

TEST_F(Slots, NoMemoryMeansNothingIsSaved) {
  // 25 rows of 160 bytes, a character and an attribute for each of 80 columns, make 4000 bytes.
  platform::Reset_Memory(25 * 160);  // the copy fits, the slot record too: not both
  Write_At(1, 1, 7, 0, "one");
  Save_Screen(3);
  Write_At(1, 1, 7, 0, "two");
  Restore_Screen(3);
  EXPECT_EQ(console.Row_Text(1).substr(0, 3), "two");
  // With enough memory again the same slot works, so the failed save must not leave it marked as
  // filled.
  platform::Reset_Memory();
  Save_Screen(3);
  Write_At(1, 1, 7, 0, "six");
  Restore_Screen(3);
  EXPECT_EQ(console.Row_Text(1).substr(0, 3), "two");
}

TEST_F(Slots, AreasAndBuffersRoundTrip) {
  Write_At(10, 4, 14, 1, "abc");
  Write_At(10, 5, 14, 1, "def");
  // Three columns by two rows, two bytes a cell: the character, then its attribute. The second row
  // therefore starts at byte 3 * 2 = 6.
  std::vector<uint8_t> area(3 * 2 * 2);
  Save_Area(10, 4, 12, 5, area.data());
  EXPECT_EQ(area[0], 'a');
  EXPECT_EQ(area[1], 0x1E);
  EXPECT_EQ(area[6], 'd');
  Fill_Box(1, 1, 80, 25, 7, 0, ' ');
  Restore_Area(10, 4, 12, 5, area.data());
  EXPECT_EQ(console.Row_Text(5).substr(9, 3), "def");
  // 90 cells run on from row 1 into the first 10 columns of row 2, so column 10 there is restored
  // and column 11 keeps its 'z'.
  std::vector<uint8_t> buf(2 * 90);
  Screen_To_Buffer(90, buf.data());
  Fill_Box(1, 1, 80, 25, 7, 0, 'z');
  Buffer_To_Screen(90, buf.data());
  EXPECT_EQ(console.Char_At(11, 2), 'z');
  EXPECT_EQ(console.Char_At(10, 2), ' ');
  EXPECT_EQ(console.Char_At(10, 1), ' ');
}

using Cursor = Screen_Test;

TEST_F(Cursor, ShapesOnColourAndMonochrome) {
  struct Case {
    void (*set)();
    int first, last, mono_first, mono_last;
  } cases[] = {{Cursor_Normal, 6, 7, 12, 13},
               {Cursor_Half, 4, 7, 8, 13},
               {Cursor_Full, 0, 7, 0, 13},
               {Cursor_Off, 0, 0, 0, 0}};
  // Not in use until the Scoped_Console below, so the first loop still runs on the fixture's
  // colour console.
  fake::Fake_Console mono(platform::Mode_Mono_80x25);
  for (const Case& k : cases) {
    int c, r, f, l;
    k.set();
    Get_Cursor(c, r, f, l);
    EXPECT_EQ(f, k.first);
    EXPECT_EQ(l, k.last);
  }
  fake::Scoped_Console use_mono(mono);
  // The toolkit has to be initialised again to pick up the monochrome mode and its taller cursor
  // shapes.
  Init_Screen_Toolkit();
  EXPECT_FALSE(Colour_Screen());
  for (const Case& k : cases) {
    int c, r, f, l;
    k.set();
    Get_Cursor(c, r, f, l);
    EXPECT_EQ(f, k.mono_first);
    EXPECT_EQ(l, k.mono_last);
  }
  Cursor_Off();
  // Get_Cursor reports 0 and 0 for a hidden cursor, but the console itself gets a first line below
  // the last, which is what hides it.
  EXPECT_GT(mono.cursor_first, mono.cursor_last) << "the console must be told the hidden shape";
}
