// The picker's pop-up windows, opened from a running pick over a real directory.
#include <functional>

#include "picker/pick_file.h"
#include "picker_fixture.h"
#include "support/temp_dir.h"

namespace {

// Plays scripted keys to Pick_File over a temporary directory and checks the windows it opens.
// Press and Type queue keys, and Then queues a check that runs when the script reaches it, so a
// test writes its script first and the later call of Pick plays it. What a queued check captures
// by reference must therefore live until Pick returns. The temporary directory is the current one,
// so relative masks and a bare drive lead to it.
class Windows_Test : public Pick_Test {
 protected:
  Windows_Test() {
    App_Layout();  // windows from column 11: the box at 33 leaves no room for 55 columns
    // Of the files here only game.scn matches the default mask; inner.scn shows that sub is
    // listed, and notes.txt needs another mask.
    dir.Make_Dir("sub");
    dir.Make_File("sub/inner.scn");
    dir.Make_File("game.scn");
    dir.Make_File("notes.txt");
  }

  int16_t Pick(CountedString& result, std::string_view mask = "*.scn") {
    int16_t code = -7;
    Pick_File(result, mask, code);
    return code;
  }

  // The names shown in the list, row by row.
  std::string List_Text() const { return console.Snapshot(34, 7, 75, 19).Text(); }
  // Spaces on both sides keep a name from being found inside a longer one.
  bool Listed(const std::string& name) const {
    return List_Text().find(" " + name + " ") != std::string::npos;
  }

  // The snapshot is taken at this point of the script, not at the call, and serves later
  // comparisons until another replaces it.
  void Remember_Screen() {
    console.Then([this] { saved = console.Snapshot(); });
  }
  void Expect_Screen_Unchanged() {
    console.Then([this] { EXPECT_EQ(console.Snapshot(), saved); });
  }

  fake::Temp_Dir dir;
  // Declared after dir because it needs the path; members are destroyed in reverse, so it goes
  // before the directory does.
  fake::Scoped_Cwd cwd{dir.Path()};
  fake::Region saved;
};

TEST_F(Windows_Test, HelpWithTheApplicationsSettings) {
  Remember_Screen();
  console.Press(keys::F1);
  console.Then([&] {
    EXPECT_EQ(console.Text(11, 6, 1), "┌");
    EXPECT_EQ(console.Text(65, 19, 1), "┘");
    EXPECT_EQ(console.Text(29, 6, 19), " press any key ... ");
    EXPECT_EQ(console.Attr_At(29, 6), Colour_Attr(15 + 128, 1));
    const struct {
      int row;
      std::string line;
    } lines[] = {
        {8, "Alt-D   sort in native DOS order"},
        {9, "Alt-N   sort alphabetically by file Name"},
        {10, "Alt-E   sort alphabetically by file Extension"},
        {11, "Alt-S   sort by file Size"},
        {12, "Alt-T   sort by date/Time of file"},
        {13, "Alt-O   sort in ascending or descending Order"},
        {15, ""},  // no zoom
        {17, "Alt-C   change to new drive/directory"},
        {18, "Alt-B   backup to parent directory"},
    };
    for (const auto& l : lines) {
      // Padding to 50 columns, 15 to 64, also catches stray text between the line and the frame at
      // 65.
      EXPECT_EQ(console.Text(15, l.row, 50), Left_Justify(l.line, 50, ' ')) << l.row;
      if (!l.line.empty()) {
        EXPECT_EQ(console.Attr_At(15, l.row), Colour_Attr(14, 1));
        // The key and its blanks take eight columns, so the description starts at 15 + 8 = 23, in
        // its own colour.
        EXPECT_EQ(console.Attr_At(23, l.row), Colour_Attr(15, 1));
      }
    }
    const std::string status = " Current:  DOS in ASCENDING order (not zoomed) ";
    EXPECT_NE(fake::Utf8(console.Row_Text(19)).find(status), std::string::npos)
        << console.Row_Text(19);
  });
  console.Type("x");  // any key
  Expect_Screen_Unchanged();
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

TEST_F(Windows_Test, HelpWithoutSorting) {
  PickerSettings.AllowSort = 0;
  PickerSettings.AllowZoom = 1;
  PickerSettings.StartAscending = 0;
  console.Press(keys::F1);
  console.Then([&] {
    // Rows 8 and 13, the first and last of the sort lines, are blank, and row 9 carries the notice
    // instead.
    EXPECT_EQ(console.Text(15, 8, 5), "     ");
    EXPECT_NE(console.Row_Text(9).find("SORTING DISABLED"), std::string::npos);
    EXPECT_EQ(console.Text(15, 13, 5), "     ");
    EXPECT_EQ(console.Text(15, 15, 5), "Alt-Z");
    EXPECT_NE(console.Row_Text(19).find(" DOS in DESCENDING order (not zoomed) "),
              std::string::npos);
  });
  console.Press(keys::Enter);
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

TEST_F(Windows_Test, ChangeDirectory) {
  // Cancelled: nothing changes.
  Remember_Screen();
  console.Press(pick_keys::Alt_C);
  console.Then([&] {
    EXPECT_EQ(console.Text(28, 6, 22), "  Directory of Files  ");
    const std::string shown = Upper_Str(dir.Dos() + "*.scn");
    EXPECT_EQ(console.Text(12, 7, int(shown.size())), shown);
  });
  console.Press(keys::Esc);
  Expect_Screen_Unchanged();
  // A directory that gives no list: a beep and the old list.
  console.Press(pick_keys::Alt_C);
  console.Press(keys::Alt_D);
  console.Type("C:\\NO_SUCH\\\r");
  Expect_Screen_Unchanged();
  // Another directory and mask.
  console.Press(pick_keys::Alt_C);
  // Five backspaces take off "*.SCN" and leave the directory, so the text typed next extends it.
  console.Type("\b\b\b\b\b");
  console.Type("sub\\*.*\r");
  console.Then([&] {
    EXPECT_TRUE(Listed("INNER.SCN"));
    EXPECT_FALSE(Listed("GAME.SCN"));
    EXPECT_EQ(console.Text(35, 6, int(dir.Dos().size()) + 7), dir.Dos() + "SUB\\*.*");
  });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
  // The one beep belongs to the directory that gave no list; cancelling and the successful change
  // add none.
  EXPECT_EQ(Tones(800, 200), 1);
}

// A folder's path as Explorer or a file manager gives it, which DOS cannot take (spaces, a long
// name, any case), opens that folder by its DOS path, with the mask shown before.
TEST_F(Windows_Test, ChangeDirectoryToAFolderAsAFileManagerNamesIt) {
  dir.Make_Dir("Panzer General II/SAVE");
  dir.Make_File("Panzer General II/SAVE/turn 5.scn");
  // The path in the frame, its start cut off when it is long (the temporary folder on Windows).
  const std::string save = "\\PANZER~1\\SAVE\\*.scn";
  for (const char* typed : {"panzer general ii\\save\r", "./Panzer General II/SAVE/\r"}) {
    console.Press(pick_keys::Alt_C);
    console.Press(keys::Alt_D);
    console.Type(typed);
    console.Then([&] {
      EXPECT_TRUE(Listed("TURN5~1.SCN")) << List_Text();
      EXPECT_NE(console.Text(35, 6, 41).find(save), std::string::npos) << console.Text(35, 6, 41);
    });
    console.Press(pick_keys::Alt_B);
    console.Press(pick_keys::Alt_B);
  }
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
  EXPECT_EQ(Tones(800, 200), 0);
}

TEST_F(Windows_Test, TheParentOfARelativeDirectoryIsTheCurrentOne) {
  const auto go_to_sub = [&] {
    console.Press(pick_keys::Alt_C);
    console.Press(keys::Alt_D);
    console.Type("sub\\*.scn\r");
    console.Then([&] {
      EXPECT_EQ(console.Bytes(35, 6, 10), "SUB\\*.SCN\xCD");  // the frame after it
      EXPECT_TRUE(Listed("INNER.SCN"));
    });
  };
  const auto in_the_current_directory = [&] {
    console.Then([&] {
      EXPECT_EQ(console.Bytes(35, 6, 6), "*.SCN\xCD");
      EXPECT_TRUE(Listed("GAME.SCN"));
      EXPECT_TRUE(Listed("SUB"));
      EXPECT_FALSE(Listed("INNER.SCN"));
    });
  };
  // Both ways up, Enter on ".." and Alt-B, must strip "SUB\" from the mask rather than put "..\"
  // into it.
  go_to_sub();
  console.Press(keys::Enter);  // ".."
  in_the_current_directory();
  go_to_sub();
  console.Press(pick_keys::Alt_B);
  in_the_current_directory();
  console.Press(keys::Enter);  // ".." of the current directory: its parent
  console.Then([&] { EXPECT_EQ(console.Bytes(35, 6, 9), "..\\*.SCN\xCD"); });
  console.Press(pick_keys::Alt_B);  // and its parent by key, however short the text
  console.Then([&] { EXPECT_EQ(console.Bytes(35, 6, 12), "..\\..\\*.SCN\xCD"); });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

TEST_F(Windows_Test, TypedNames) {
  PickerSettings.AllowTyping = 1;
  struct Case {
    const char* what;
    std::function<void(fake::Fake_Console&)> keys;
    int16_t code;
    std::string result;
  };
  const std::string here = dir.Dos();
  // A bare name gets the shown directory in front, while one with a drive comes back without it.
  // Neither ABC.SCN nor A:X.SCN is created here, so a typed name is accepted without a file behind
  // it. A mask or a bare drive chooses nothing: it makes a new list and the pick goes on.
  const Case cases[] = {
      {"a name in the directory shown", [](auto& c) { c.Type("bc.scn\r"); }, Pick_Chosen,
       here + "ABC.SCN"},
      {"a name with its own path", [](auto& c) { c.Type("\bA:X.SCN\r"); }, Pick_Chosen, "A:X.SCN"},
      {"Esc: the pick goes on",
       [](auto& c) {
         c.Type("\x1b");
         c.Press(keys::Right);
         c.Press(keys::Right);
         c.Press(keys::Enter);
       },
       Pick_Chosen, here + "GAME.SCN"},
      {"a mask lists what matches",
       [&](auto& c) {
         c.Type("\b*.TXT\r");
         c.Then([&] {
           EXPECT_TRUE(Listed("NOTES.TXT"));
           EXPECT_FALSE(Listed("GAME.SCN"));
         });
         c.Press(keys::Esc);
       },
       Pick_Escaped, ""},
      {"a drive lists everything in its directory",
       [&](auto& c) {
         c.Type("\bc:\r");
         c.Then([&] {
           EXPECT_TRUE(Listed("NOTES.TXT"));
           EXPECT_TRUE(Listed("GAME.SCN"));
           EXPECT_EQ(console.Text(35, 6, int(here.size()) + 3), here + "*.*");
         });
         c.Press(keys::Esc);
       },
       Pick_Escaped, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.Type("a");
    // The letter that opened the window is already in the field, in upper case, which is why some
    // cases begin with a backspace.
    console.Then([&] {
      EXPECT_EQ(console.Text(25, 6, 27), "  Enter filename (or Esc)  ");
      EXPECT_EQ(console.Text(12, 7, 3), "A··");
    });
    c.keys(console);
    // Filled beforehand, so an escaped pick has to empty it.
    CountedString result = "x";
    EXPECT_EQ(Pick(result), c.code);
    EXPECT_EQ(result, c.result);
    // A queued check that was not reached would pass unnoticed; an empty script shows that they
    // all ran.
    EXPECT_TRUE(console.Script_Empty());
  }
}

TEST_F(Windows_Test, TheNoFilesPrompt) {
  // With directory changes off, a mask that matches no file leaves the list empty, which is what
  // opens the prompt.
  PickerSettings.AllowDirChange = 0;
  auto prompt_open = [&] {
    console.Then([&] { EXPECT_EQ(console.Text(24, 6, 30), "  No files  - enter filename  "); });
  };
  // A drive and a name without a wildcard: asked again. A mask that matches: the list.
  prompt_open();
  console.Type("A:X.SCN\r");
  prompt_open();
  console.Type("a:\r");  // not made "A:*.*" here
  prompt_open();
  console.Type("*.txt\r");
  console.Then([&] { EXPECT_TRUE(Listed("NOTES.TXT")); });
  console.Press(keys::Enter);
  CountedString result;
  EXPECT_EQ(Pick(result, "*.ZZZ"), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + "NOTES.TXT");
}

TEST_F(Windows_Test, WindowsNeedMemoryForTheirScreenCopy) {
  PickerSettings.AllowTyping = 1;
  // 25 rows of 80 cells at two bytes each: 4000 bytes for one screen copy.
  const int64_t copy = 25 * 80 * 2;
  platform::Reset_Memory(copy + 10 * Entry_Bytes);  // the pick's copy and its list, no more
  Remember_Screen();
  // None of the three windows can get a copy of its own, so their keys leave the screen as it was
  // and the later Esc ends the pick itself.
  console.Press(keys::F1);
  console.Press(pick_keys::Alt_C);
  console.Type("a");
  Expect_Screen_Unchanged();
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);

  // An empty list whose prompt cannot open ends the pick as if nothing was typed.
  PickerSettings.AllowDirChange = 0;
  EXPECT_EQ(Pick(result, "*.ZZZ"), Pick_No_Name);
  // Both picks, the one that ended early included, gave back all they took.
  EXPECT_EQ(platform::Max_Avail(), copy + 10 * Entry_Bytes);
}

}  // namespace
