// The picker's box, header, path line and list cells.
#include "picker_fixture.h"

namespace {

// Checks what the picker puts on an 80 by 25 text screen, from the position of its box down to the
// colour of single cells. The fixture holds one pick state, which a test fills with made-up search
// results, lays out, draws and then reads back from the fake console. The order matters: settings
// and column count feed the geometry, and the box, path, status and list cells are drawn at the
// positions it leaves in the state. A page also needs its last entry computed before it is
// redrawn. The monochrome fixture changes only the video mode, which decides the default colours.
class Display_Test : public Pick_Test {
 protected:
  explicit Display_Test(int mode = platform::Mode_Colour_80x25) : Pick_Test(mode) {}
  // Runs before the base destructor resets the memory accounting, so the entries are given back
  // while their booking still stands.
  ~Display_Test() override { Free_List(state); }

  // Sends one result through Add_Entry, the way a real scan does, so the counts in the state come
  // from the code under test and not from the fixture.
  void Add(std::string name, int32_t size, uint8_t attr, uint32_t time = platform::Dos_First_Time) {
    platform::Search_Rec rec;
    rec.Name = std::move(name);
    rec.Size = size;
    rec.Attr = attr;
    rec.Time = time;
    // Add_Entry adds nothing once a search has ended with an error, so the result has to report
    // success.
    rec.Error = platform::Dos_Ok;
    // 49 is 1 + 16 + 32, which lets both files and directories in. A pass of 16 would keep only
    // entries whose attribute byte is exactly 16.
    Add_Entry(state, rec, 49);
  }

  // Settings must be in place before this call, because Compute_Geometry turns them into the
  // positions kept in the state.
  void Lay_Out(bool long_format) {
    state.LongFormat = long_format;
    // A ShortColumns of 0 goes through here unchanged; the geometry still has to come out with a
    // box one column wide.
    state.Columns = uint8_t(long_format ? 1 : PickerSettings.ShortColumns);
    Compute_Geometry(state);
  }

  PickState state;
};

TEST_F(Display_Test, Geometry) {
  struct Case {
    const char* what;
    // Lambdas without a capture convert to this plain pointer. They work on the global
    // PickerSettings, so what one case sets would still be there for the next.
    void (*settings)();
    bool long_format;
    // Screen columns and rows count from 1 and include the frame. list_y is the line just above
    // the first entry: the rule under the header, four rows below y1, or the top frame itself when
    // there is no header. In both layouts y2 is list_y + rows + 1, as in 9 + 8 + 1 = 18.
    int x1, x2, y1, list_y, y2, rows;
  };
  // Widths follow from the cells: a short column takes 14 characters and the frame 2, so five
  // columns give 72 (4 to 75) and three give 44 (33 to 76). The long format is 55 wide, and
  // centred it starts at 40 - 55 / 2 = 13. Starting at 70 it would run past the screen, so it
  // moves left to 26 and ends at 80.
  const Case cases[] = {
      {"the application's", [] { Pick_Test::App_Layout(); }, false, 33, 76, 6, 6, 20, 13},
      {"defaults, long", [] {}, true, 13, 67, 5, 9, 18, 8},
      {"defaults, short", [] {}, false, 4, 75, 5, 9, 18, 8},
      {"kept inside column 80", [] { PickerSettings.BoxLeft = 70; }, true, 26, 80, 5, 9, 18, 8},
      {"left over 80 centres", [] { PickerSettings.BoxLeft = 81; }, true, 13, 67, 5, 9, 18, 8},
      {"top too low gives row 5", [] { PickerSettings.BoxTop = 24; }, true, 13, 67, 5, 9, 18, 8},
      {"rows out of range give 8", [] { PickerSettings.ListRows = 24; }, true, 13, 67, 5, 9, 18, 8},
      {"pushed up from the bottom",
       [] {
         // From row 10 the rule would be on 14, the list on 15 to 29 and the bottom frame on 30.
         // Moving up five rows puts the bottom on 25.
         PickerSettings.BoxTop = 10;
         PickerSettings.ListRows = 15;
       },
       true, 13, 67, 5, 9, 25, 15},
      {"no room for the header",
       [] {
         // With a header the bottom frame would land on row 27. Here the box keeps its top and
         // loses the header instead, which brings the bottom to 23.
         PickerSettings.BoxTop = 19;
         PickerSettings.ListRows = 3;
       },
       true, 13, 67, 19, 19, 23, 3},
      {"no columns at all is one", [] { PickerSettings.ShortColumns = 0; }, false, 32, 47, 5, 9, 18,
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings back the default settings, so that each case starts from them and not from the
    // changes of the one before.
    Init_Picker();
    c.settings();
    Lay_Out(c.long_format);
    EXPECT_EQ(state.BoxX1, c.x1);
    EXPECT_EQ(state.BoxX2, c.x2);
    EXPECT_EQ(state.BoxY1, c.y1);
    EXPECT_EQ(state.ListY, c.list_y);
    EXPECT_EQ(state.BoxY2, c.y2);
    EXPECT_EQ(state.Rows, c.rows);
  }
}

TEST_F(Display_Test, EntryTexts) {
  using platform::Pack_Date_Time;
  struct Case {
    const char* what;
    std::string name;
    int32_t size;
    uint8_t attr;
    platform::Date_Time time;
    std::string line;  // long format
  };
  // The size has 8 places after the 12 of the name. 99999999 just fills them; 123456789 does not
  // fit and becomes kilobytes rounded up, 120563.3 to 120564K. Hour 0 prints as 0 and not as 12,
  // while noon stays 12. The last four places belong to R, H, S and A, each blank when its bit is
  // off.
  const Case cases[] = {
      {"an afternoon",
       "GAME.SCN",
       410,
       32 | 1,
       {1999, 4, 5, 15, 7},
       "GAME.SCN         410    Apr 05,1999     3:07p  R  A"},
      {"past midnight",
       "NOEXT",
       0,
       2 | 4,
       {2001, 12, 31, 0, 5},
       "NOEXT              0    Dec 31,2001     0:05a   HS "},
      {"noon is afternoon",
       "A.B",
       7,
       32,
       {1980, 1, 1, 12, 30},
       "A.B                7    Jan 01,1980    12:30p     A"},
      {"a directory",
       "SAVES",
       4096,
       16,
       {2020, 7, 9, 9, 0},
       "SAVES          <DIR>    Jul 09,2020     9:00a      "},
      {"eight digits",
       "BIG.EML",
       99999999,
       32,
       {1990, 2, 3, 23, 59},
       "BIG.EML     99999999    Feb 03,1990    11:59p     A"},
      {"more digits in kilobytes",
       "HUGE.EML",
       123456789,
       32,
       {1990, 2, 3, 1, 1},
       "HUGE.EML     120564K    Feb 03,1990     1:01a     A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileEntry e;
    size_t dot = c.name.find('.');
    // Without a dot the position is npos, and substr then takes the whole name.
    e.Name = c.name.substr(0, dot);
    e.Ext = dot == std::string::npos ? "" : c.name.substr(dot + 1);
    e.Size = c.size;
    e.Attributes = c.attr;
    e.Time = Pack_Date_Time(c.time);
    state.LongFormat = true;
    EXPECT_EQ(Format_Entry(state, e), c.line);
    // The long box is 55 wide: these 51 characters, the two frame columns and two more. A longer
    // line would not fit its cell.
    EXPECT_EQ(c.line.size(), 51u);
    state.LongFormat = false;
    EXPECT_EQ(Format_Entry(state, e), c.line.substr(0, 12));
  }
}

TEST_F(Display_Test, BoxWithHeaderAndStatus) {
  PickerSettings.BoxFrame = 2;
  // The frame style is set before the box is drawn, and the comment's rows explain the positions
  // read below: header on 6 to 8, rule on 9.
  Lay_Out(true);  // columns 13-67, rows 5-18, list from row 10
  state.Dir = "C:\\DATA\\";
  state.Mask = "*.SCN";
  Add("..", 0, 16);
  Add("A.SCN", 2000000000, 32);
  Add("B.SCN", 2000000000, 32);
  Add("C.SCN", 1000000000, 32);
  Draw_Picker_Box(state);
  Show_Status(state);

  EXPECT_EQ(console.Text(13, 9, 3), "╠══");
  EXPECT_EQ(console.Text(67, 9, 1), "╣");
  EXPECT_EQ(console.Text(13, 5, 2), "╔═");
  const ScreenAttr box = Colour_Attr(7, 1), highlight = Colour_Attr(14, 1);
  EXPECT_EQ(console.Attr_At(13, 9), box);
  EXPECT_EQ(console.Attr_At(14, 10), Colour_Attr(15, 0)) << "the list area";
  EXPECT_EQ(console.Attr_At(14, 8), box) << "the header area";

  EXPECT_EQ(console.Text(15, 6, 7), "F1 Help");
  EXPECT_EQ(console.Attr_At(15, 6), highlight);
  // Only the key's name is highlighted; the H of "Help" in column 18 is already in the box colour.
  EXPECT_EQ(console.Attr_At(18, 6), box);
  EXPECT_EQ(console.Text(33, 6, 9), "◄┘ Select");
  EXPECT_EQ(console.Attr_At(33, 6), highlight);
  EXPECT_EQ(console.Text(54, 6, 12), "Space Toggle");
  EXPECT_EQ(console.Attr_At(54, 6), highlight);
  EXPECT_EQ(console.Attr_At(60, 6), box);
  EXPECT_EQ(console.Text(15, 7, 13), "C:\\DATA\\*.SCN");
  EXPECT_EQ(console.Text(15, 8, 17), "Matching files: 3") << "files only, not \"..\"";
  const std::string total = "Total bytes: 5000000000";  // beyond 32 bits
  // The total is aligned right: 23 characters in columns 43 to 65, then a blank in 66 before the
  // frame in 67. The extra character read checks that blank.
  EXPECT_EQ(console.Text(66 - int(total.size()), 8, int(total.size()) + 1), total + " ");

  // Labels of keys that are off are left out.
  PickerSettings.AllowHelp = 0;
  PickerSettings.AllowToggle = 0;
  // The box is not drawn again, so Show_Status itself has to blank the labels left from the first
  // call.
  Show_Status(state);
  EXPECT_EQ(console.Text(15, 6, 7), "       ");
  EXPECT_EQ(console.Text(54, 6, 12), "            ");
}

TEST_F(Display_Test, NarrowHeader) {
  PickerSettings.ShortColumns = 2;
  Lay_Out(false);  // columns 25-54
  state.Dir = "C:\\";
  state.Mask = "*.*";
  Add("SUB", 0, 16);
  Add("X", 5, 32);
  Draw_Picker_Box(state);
  Show_Status(state);
  EXPECT_EQ(console.Text(27, 6, 9), "◄┘ Select");
  EXPECT_EQ(console.Text(27, 7, 6), "C:\\*.*");
  // At this width the count has the shorter label, and SUB is not counted because it is a
  // directory.
  EXPECT_EQ(console.Text(27, 8, 8), "Files: 1");
  EXPECT_EQ(console.Text(25, 9, 2), "├─");
}

TEST_F(Display_Test, FramesAndShadows) {
  struct Case {
    const char* what;
    uint8_t frame, top;
    bool shadow;
    const char* corner;
  };
  const Case cases[] = {
      {"style 6: single with a shadow", 6, 0, true, "┌"},
      {"style 9 touching the last row: no shadow", 9, 0, false, "╒"},
      {"style 2: never a shadow", 2, 0, false, "╔"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.Set_Video_Mode(platform::Mode_Colour_80x25);
    Init_Picker();
    PickerSettings.BoxFrame = c.frame;
    PickerSettings.ShowHeader = 0;
    // With no header, 8 rows leave space under the box, while 23 rows and two frame lines take all
    // 25.
    PickerSettings.ListRows = uint8_t(c.shadow ? 8 : 23);
    Lay_Out(true);
    Draw_Picker_Box(state);
    EXPECT_EQ(console.Text(state.BoxX1, state.BoxY1, 1), c.corner);
    // 219 is the solid block. The shadow starts one row below the top and one column right of the
    // left edge, and the corner cell is checked by its colour.
    const bool right = console.Char_At(state.BoxX2 + 1, state.BoxY1 + 1) == 219 &&
                       console.Attr_At(state.BoxX2 + 1, state.BoxY2 + 1) == Shadow_Attr();
    // The comparison comes first so that no row below the screen is read when the box ends on row
    // 25.
    const bool below = state.BoxY2 < 25 &&
                       console.Bytes(state.BoxX1 + 1, state.BoxY2 + 1, state.BoxX2 - state.BoxX1) ==
                           std::string(size_t(state.BoxX2 - state.BoxX1), char(219));
    EXPECT_EQ(right, c.shadow);
    EXPECT_EQ(below, c.shadow);
    EXPECT_NE(console.Char_At(state.BoxX1, state.BoxY2 + 1), 219) << "the shadow is offset";
  }
}

TEST_F(Display_Test, LongPathsShowTheirEnd) {
  Pick_Test::App_Layout();
  Lay_Out(false);  // width 43: 41 characters of path in the frame
  const std::string dir41 = "C:\\" + std::string(32, 'D') + "\\";  // with "*.scn": 41
  // A single code page byte, so it counts as one character in the lengths below. The longer path
  // with its mask has 43 characters: the arrow replaces the first three and 40 remain, 41 in all.
  const std::string longer = "C:\\X" + dir41.substr(2), left = "◄"_cp;
  struct Case {
    std::string dir, shown;
  };
  const Case cases[] = {
      {dir41, dir41 + "*.scn"},
      {longer, left + (longer + "*.scn").substr(3)},
  };
  for (const Case& c : cases) {
    state.Dir = c.dir;
    state.Mask = "*.scn";
    Draw_Picker_Box(state);
    Show_Path(state);
    EXPECT_EQ(c.shown.size(), 41u);
    EXPECT_EQ(console.Bytes(35, 6, 41), c.shown);
    EXPECT_EQ(console.Text(76, 6, 1), "╗");
  }
  // With a header the path has its own row and two characters less.
  PickerSettings.ShowHeader = 1;
  Lay_Out(false);
  state.Dir = longer;
  Show_Path(state);
  // The arrow and the last 39 of the 43 characters.
  EXPECT_EQ(console.Bytes(35, 8, 40), left + (longer + "*.scn").substr(4));
}

TEST_F(Display_Test, CellsInTheirColours) {
  Pick_Test::App_Layout();
  Lay_Out(false);
  for (const char* n : {"SUB", "ONE.SCN", "TWO.SCN", "THREE.SCN"}) Add(n, 1, n[0] == 'S' ? 16 : 32);
  state.FirstShown = 2;
  state.Cursor = 3;
  // Has to follow every change of FirstShown, before the page is redrawn.
  Compute_Last(state);
  Redraw_Page(state);
  // Entries run across before they run down. The three cells start at 34, 48 and 62, so entries 2
  // to 4 share the first row.
  EXPECT_EQ(console.Text(34, 7, 14), " ONE.SCN      ");
  EXPECT_EQ(console.Attr_At(34, 7), Colour_Attr(15, 1));
  EXPECT_EQ(console.Text(48, 7, 14), " TWO.SCN      ");
  // Column 61 is the last of the second cell, so the bar covers the full 14 characters and not
  // just the name.
  EXPECT_EQ(console.Attr_At(61, 7), Colour_Attr(0, 3));
  EXPECT_EQ(console.Text(62, 7, 14), " THREE.SCN    ");
  Draw_Entry(state, 1);  // before the page: nothing
  EXPECT_EQ(console.Text(34, 8, 14), std::string(14, ' '));
  state.FirstShown = 1;
  Compute_Last(state);
  Redraw_Page(state);
  EXPECT_EQ(console.Attr_At(34, 7), Colour_Attr(14, 1)) << "a directory";
  // With the page starting at entry 1, the fourth entry wraps to the second row.
  EXPECT_EQ(console.Text(34, 8, 14), " THREE.SCN    ");
}

class Mono_Display_Test : public Display_Test {
 protected:
  // The mode has to reach the base constructor, since Init_Picker runs there and picks the
  // defaults for the screen it finds.
  Mono_Display_Test() : Display_Test(platform::Mode_Mono_80x25) {}
};

TEST_F(Mono_Display_Test, DefaultColours) {
  Lay_Out(true);
  Add("SUB", 0, 16);
  Add("FILE", 0, 32);
  state.FirstShown = 1;
  state.Cursor = 2;
  Compute_Last(state);
  Redraw_Page(state);
  // The directory has the normal grey on black, and the bar on the next row is the same pair
  // reversed.
  EXPECT_EQ(console.Attr_At(14, 10), Colour_Attr(7, 0));
  EXPECT_EQ(console.Attr_At(14, 11), Colour_Attr(0, 7));
}

}  // namespace
