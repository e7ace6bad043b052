// Pick_File on the fake console over real temporary directories, laid out as the application
// lays it out: box at column 33, row 6, 13 rows of 3 names, no header, double frame.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "picker/pick_file.h"
#include "picker/picker_fixture.h"
#include "support/posix/child_process.h"
#include "support/temp_dir.h"

namespace {

constexpr ScreenAttr Bar = 0x30;  // BarFg 0 on BarBg 3

class Dialog_Test : public Pick_Test {
 protected:
  Dialog_Test() { App_Layout(); }

  // n files F01.SCN ... and a text file that the mask leaves out.
  void Make_Files(int n) {
    for (int i = 1; i <= n; ++i) dir.Make_File((i < 10 ? "f0" : "f") + std::to_string(i) + ".scn");
    dir.Make_File("notes.txt");
  }

  // The list as the picker reads it: directories first, then the matching files.
  std::vector<std::string> Listed(const std::string& dos_dir, const std::string& mask = "*.SCN") {
    std::vector<std::string> out = Dos_Order(dos_dir + "*.*", 16);
    for (const std::string& f : Dos_Order(dos_dir + mask, 33)) out.push_back(f);
    return out;
  }

  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The name in list cell k (0-2) of list row r (1-13).
  std::string Cell(int r, int k) const { return Trim(console.Text(35 + 14 * k, 6 + r, 12)); }

  // Where the page starts and where the bar stands, as indexes into `list`.
  struct Page {
    int first, bar;
    bool operator==(const Page&) const = default;
  };
  Page Shown(const std::vector<std::string>& list) const {
    Page p{0, 0};
    auto at = std::find(list.begin(), list.end(), Cell(1, 0));
    if (at != list.end()) p.first = int(at - list.begin()) + 1;
    for (int r = 1; r <= 13; ++r)
      for (int k = 0; k < 3; ++k)
        if (console.Attr_At(34 + 14 * k, 6 + r) == Bar) p.bar = p.first + (r - 1) * 3 + k;
    return p;
  }

  int16_t Pick(CountedString& result, std::string_view mask = "*.scn") {
    int16_t code = -7;
    Pick_File(result, mask, code);
    return code;
  }

  // Fills the screen with something to be put back.
  void Paint_Screen() {
    for (int r = 1; r <= 25; ++r)
      Write_At(1, r, r % 16, r % 8, std::string(80, static_cast<char>('A' + r)));
  }

  fake::Temp_Dir dir;
  fake::Scoped_Cwd cwd{dir.Path()};
};

TEST_F(Dialog_Test, EnterChoosesAFileAndTheScreenComesBack) {
  Make_Files(5);
  Paint_Screen();
  Set_Cursor_Shape(6, 7);
  Goto_XY(12, 3);
  const fake::Region before = console.Snapshot();
  const ScreenAttr beyond = console.Attr_At(76, 21);
  const std::vector<std::string> list = Listed(dir.Dos());
  ASSERT_EQ(list.size(), 6u);  // ".." and five files; NOTES.TXT does not match

  console.Then([&] {
    EXPECT_EQ(console.Text(33, 6, 2), "╔═");
    EXPECT_EQ(console.Text(76, 20, 1), "╝");
    EXPECT_EQ(console.Text(35, 6, int(dir.Dos().size()) + 5), dir.Dos() + "*.scn");  // in the frame
    EXPECT_EQ(console.Attr_At(35, 6), Colour_Attr(15, 1));
    EXPECT_EQ((Shown(list)), (Page{1, 1}));
    EXPECT_EQ(console.Attr_At(34, 7), Bar);
    EXPECT_EQ(console.Attr_At(48, 7), Colour_Attr(15, 1));  // a file on blue
    EXPECT_EQ(Cell(2, 2), list[5]);
    EXPECT_EQ(console.Attr_At(76, 21), beyond);  // nothing beyond the box
  });
  console.Press(keys::Down);
  console.Press(keys::Right);
  console.Then([&] { EXPECT_EQ((Shown(list)), (Page{1, 5})); });
  console.Press(keys::Enter);

  CountedString result = "old";
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + list[4]);
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_EQ(console.cursor_column, 12);
  EXPECT_EQ(console.cursor_row, 3);
  EXPECT_EQ(console.cursor_first, 6);
  EXPECT_EQ(console.cursor_last, 7);
  EXPECT_EQ(platform::Max_Avail(), platform::Default_Memory_Limit) << "all memory given back";
}

TEST_F(Dialog_Test, TheLeftButtonChoosesLikeEnter) {
  Make_Files(2);
  console.Press(keys::Right);
  console.Mouse_Click(platform::Button_Left);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + Listed(dir.Dos())[1]);
}

struct Nav_Case {
  const char* name;
  int files;  // plus ".."
  std::function<void(fake::Fake_Console&)> keys;
  int first, bar;
};

void Repeat(fake::Fake_Console& c, int n, KeyCode key) {
  for (int i = 0; i < n; ++i) c.Press(key);
}

TEST_F(Dialog_Test, MovingAndPaging) {
  using namespace pick_keys;
  const Nav_Case cases[] = {
      {"first page", 39, [](auto&) {}, 1, 1},
      {"Down to the last row", 39, [](auto& c) { Repeat(c, 12, keys::Down); }, 1, 37},
      {"Down from 37 scrolls a row", 39, [](auto& c) { Repeat(c, 13, keys::Down); }, 4, 40},
      {"Down from 38 does nothing", 39,
       [](auto& c) {
         Repeat(c, 37, keys::Right);
         c.Press(keys::Down);
       },
       1, 38},
      {"Right past the page scrolls", 39, [](auto& c) { Repeat(c, 39, keys::Right); }, 4, 40},
      {"Left above the page scrolls back", 39,
       [](auto& c) {
         c.Press(Ctrl_End);
         Repeat(c, 12, keys::Up);
         c.Press(keys::Left);
       },
       1, 3},
      {"Up in the first row does nothing", 39,
       [](auto& c) {
         c.Press(keys::Right);
         c.Press(keys::Up);
         c.Press(keys::Left);
         c.Press(keys::Left);
       },
       1, 1},
      {"Ctrl-End", 39, [](auto& c) { c.Press(Ctrl_End); }, 4, 40},
      {"Ctrl-End, Ctrl-Home", 39,
       [](auto& c) {
         c.Press(Ctrl_End);
         c.Press(Ctrl_Home);
       },
       1, 1},
      {"Ctrl-End on 42", 41, [](auto& c) { c.Press(Ctrl_End); }, 4, 42},
      {"Ctrl-End on one page", 38, [](auto& c) { c.Press(Ctrl_End); }, 1, 39},
      {"PgDn on one page", 38, [](auto& c) { c.Press(keys::PgDn); }, 1, 39},
      {"PgDn", 39, [](auto& c) { c.Press(keys::PgDn); }, 4, 40},
      {"PgDn from the middle", 39,
       [](auto& c) {
         c.Press(keys::Right);
         c.Press(keys::PgDn);
       },
       4, 40},
      {"PgDn, PgUp", 39,
       [](auto& c) {
         c.Press(keys::PgDn);
         c.Press(keys::PgUp);
       },
       1, 1},
      {"PgUp on the first page", 39,
       [](auto& c) {
         Repeat(c, 5, keys::Right);
         c.Press(keys::PgUp);
       },
       1, 1},
      {"PgUp a page back", 99,
       [](auto& c) {
         Repeat(c, 2, keys::PgDn);
         c.Press(keys::Right);
         c.Press(keys::PgUp);
       },
       25, 41},
      {"Home and End in a row", 39,
       [](auto& c) {
         Repeat(c, 4, keys::Right);
         c.Press(keys::Home);
       },
       1, 4},
      {"End in a row", 39,
       [](auto& c) {
         c.Press(keys::Down);
         c.Press(keys::End);
       },
       1, 6},
      {"End in the short last row", 39,
       [](auto& c) {
         c.Press(Ctrl_End);
         c.Press(keys::End);
         c.Press(keys::Home);
       },
       4, 40},
      {"mouse down and right", 39,
       [](auto& c) {
         Mouse_Down(c);
         Mouse_Right(c);
         Mouse_Right(c);
       },
       1, 6},
      {"mouse right stops at the last column", 39,
       [](auto& c) {
         for (int i = 0; i < 3; ++i) Mouse_Right(c);
       },
       1, 3},
      {"mouse left stops at the first column", 39,
       [](auto& c) {
         c.Press(keys::Right);
         Mouse_Left(c);
         Mouse_Left(c);
       },
       1, 1},
      {"mouse up", 39,
       [](auto& c) {
         Mouse_Down(c);
         Mouse_Down(c);
         Mouse_Up(c);
       },
       1, 4},
  };
  for (const Nav_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Temp_Dir d;
    for (int i = 1; i <= c.files; ++i) d.Make_File("n" + std::to_string(1000 + i) + ".scn");
    const std::vector<std::string> list = Listed(d.Dos());
    ASSERT_EQ(int(list.size()), c.files + 1);
    c.keys(console);
    console.Then([&] { EXPECT_EQ((Shown(list)), (Page{c.first, c.bar})); });
    console.Press(keys::Esc);
    CountedString result = "x";
    EXPECT_EQ(Pick(result, d.Dos() + "*.scn"), Pick_Escaped);
    EXPECT_EQ(result, "");
  }
}

TEST_F(Dialog_Test, EnteringADirectoryAndGoingBack) {
  dir.Make_Dir("sub");
  dir.Make_File("sub/inner.scn");
  Make_Files(1);
  const std::vector<std::string> list = Listed(dir.Dos());
  const int sub = int(std::find(list.begin(), list.end(), "SUB") - list.begin()) + 1;
  ASSERT_EQ(console.Attr_At(1, 1), 7);

  ASSERT_EQ(sub, 2);  // directories first
  console.Then([&] { EXPECT_EQ(console.Attr_At(48, 7), Colour_Attr(14, 1)) << "a directory"; });
  console.Press(keys::Right);
  console.Press(keys::Enter);
  console.Then([&] {
    EXPECT_EQ(console.Text(35, 6, int(dir.Dos().size()) + 9), dir.Dos() + "SUB\\*.scn");
    EXPECT_EQ(Cell(1, 0), "..");
    EXPECT_EQ(Cell(1, 1), "INNER.SCN");
    EXPECT_EQ((Shown(Listed(dir.Dos() + "SUB\\"))), (Page{1, 1}));
  });
  console.Press(keys::Enter);  // ".."
  console.Then([&] {
    EXPECT_EQ(console.Text(35, 6, int(dir.Dos().size()) + 5), dir.Dos() + "*.scn");
    EXPECT_EQ((Shown(list)), (Page{1, 1}));
  });
  console.Press(pick_keys::Alt_B);  // the parent by key
  console.Then([&] {
    std::string parent = Parent_Dir(dir.Dos());
    EXPECT_EQ(console.Text(35, 6, int(parent.size()) + 5), parent + "*.scn");
  });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

TEST_F(Dialog_Test, TheRootHasNoParentToGoTo) {
  fake::Scoped_Cwd root("/");
  console.Press(pick_keys::Alt_B);
  console.Then([&] { EXPECT_EQ(console.Text(35, 6, 8), "C:\\*.QQQ"); });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result, "*.QQQ"), Pick_Escaped);
}

TEST_F(Dialog_Test, EscAndTheRightButtonEndThePickOnlyWhenAllowed) {
  Make_Files(3);
  console.Mouse_Click(platform::Button_Right);
  CountedString result = "kept";
  EXPECT_EQ(Pick(result), Pick_Escaped);
  EXPECT_EQ(result, "");

  PickerSettings.AllowEscape = 0;
  console.Press(keys::Esc);
  console.Mouse_Click(platform::Button_Right);
  console.Press(keys::Right);
  console.Press(keys::Enter);
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + Listed(dir.Dos())[1]);
}

TEST_F(Dialog_Test, KeysThatAreOffDoNothing) {
  Make_Files(3);
  // Typing, the format switch, zoom and a character whose code is that of Down.
  console.Type("f ");
  console.Press(pick_keys::Alt_Z);
  console.Press(keys::Right);
  console.Type("\xD0");
  console.Then([&] {
    EXPECT_EQ(console.Attr_At(48, 7), Bar);
    EXPECT_EQ(console.Text(76, 20, 1), "╝");
  });
  console.Press(keys::Enter);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + Listed(dir.Dos())[1]);
}

TEST_F(Dialog_Test, AnEmptyListAsksForAName) {
  PickerSettings.AllowDirChange = 0;  // no "..": the directory shows nothing at all
  struct Case {
    const char* name;
    std::function<void(fake::Fake_Console&)> keys;
    int16_t code;
    std::string result;  // after the directory
  };
  const Case cases[] = {
      {"Enter on nothing", [](auto& c) { c.Press(keys::Enter); }, Pick_No_Name, ""},
      {"Esc", [](auto& c) { c.Press(keys::Esc); }, Pick_No_Name, ""},
      {"a name", [](auto& c) { c.Type("new.scn\r"); }, Pick_Chosen, "NEW.SCN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Then([&] { EXPECT_EQ(console.Text(24, 6, 30), "  No files  - enter filename  "); });
    c.keys(console);
    CountedString result = "x";
    EXPECT_EQ(Pick(result), c.code);
    EXPECT_EQ(result, c.result.empty() ? "" : dir.Dos() + c.result);
  }
}

TEST_F(Dialog_Test, OutOfMemory) {
  Make_Files(3);
  Paint_Screen();
  const fake::Region before = console.Snapshot();
  const int64_t copy = 25 * 80 * 2;
  for (int64_t limit : {copy - 1, copy + Entry_Bytes}) {
    SCOPED_TRACE(limit);
    platform::Reset_Memory(limit);
    CountedString result = "kept";
    EXPECT_EQ(Pick(result), Pick_No_Memory);
    // No screen copy: nothing drawn and the result untouched; no room for the list: emptied.
    EXPECT_EQ(result, limit < copy ? "kept" : "");
    EXPECT_TRUE(OutOfMemory);
    EXPECT_EQ(console.Snapshot(), before);
    EXPECT_EQ(platform::Max_Avail(), limit);
  }
}

TEST_F(Dialog_Test, AListCutByMemoryIsShownOnceItFillsItsFirstPage) {
  Make_Files(60);  // and "..": 61 entries; a page holds 39
  const std::vector<std::string> list = Listed(dir.Dos());
  const int64_t copy = 25 * 80 * 2;
  for (int room : {30, 50}) {
    SCOPED_TRACE(room);
    platform::Reset_Memory(copy + room * Entry_Bytes);
    if (room > 39) {
      console.Press(pick_keys::Ctrl_End);
      console.Then([&] { EXPECT_EQ(Shown(list).bar, room) << "the list ends where memory did"; });
      console.Press(keys::Esc);
    }
    CountedString result;
    EXPECT_EQ(Pick(result), room > 39 ? Pick_Escaped : Pick_No_Memory);
    EXPECT_TRUE(OutOfMemory);
    EXPECT_EQ(platform::Max_Avail(), copy + room * Entry_Bytes);
  }
}

// Memory that ran out in one directory says nothing of the next: once the cut list is left, a
// directory that fits is listed whole.
TEST_F(Dialog_Test, AfterACutListTheNextDirectoryIsListedWhole) {
  dir.Make_Dir("sub");
  for (const char* f : {"sub/a.scn", "sub/b.scn", "sub/c.scn"}) dir.Make_File(f);
  Make_Files(60);
  const int64_t copy = 25 * 80 * 2;
  platform::Reset_Memory(copy + 50 * Entry_Bytes);
  console.Press(keys::Right);  // SUB
  console.Press(keys::Enter);
  console.Press(pick_keys::Ctrl_End);
  console.Then([&] {
    EXPECT_EQ(Shown(Listed(dir.Dos() + "SUB\\")).bar, 4) << "\"..\" and its three files";
  });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
  EXPECT_TRUE(OutOfMemory) << "memory ran out in the pick";
}

TEST_F(Dialog_Test, AnUnreadableCurrentDirectory) {
  Paint_Screen();
  Goto_XY(5, 5);
  const fake::Region before = console.Snapshot();
  fake::Temp_Dir gone;
  fake::Scoped_Cwd in(gone.Path());
  ASSERT_EQ(rmdir(gone.Path().c_str()), 0);
  CountedString result = "kept";
  EXPECT_EQ(Pick(result), Pick_No_Directory);
  EXPECT_EQ(result, "kept");
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_EQ(console.cursor_column, 5);
  EXPECT_EQ(platform::Max_Avail(), platform::Default_Memory_Limit);
}

TEST_F(Dialog_Test, ADirectoryCanBeTheResult) {
  PickerSettings.SelectDirectory = 1;
  dir.Make_Dir("sub");
  console.Press(keys::Right);
  console.Press(keys::Enter);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + "SUB");

  // Listed even with changing directories off; the root has no "..", so its first entry is a
  // directory of C:\.
  fake::Scoped_Cwd root("/");
  PickerSettings.AllowDirChange = 0;
  console.Press(keys::Enter);
  EXPECT_EQ(Pick(result, "*.QQQ"), Pick_Chosen);
  EXPECT_EQ(result, "C:\\" + Dos_Order("C:\\*.*", 16).front());
}

TEST_F(Dialog_Test, SortKeysAndReversal) {
  for (const char* n : {"b.scn", "c.scn", "a.scn"}) dir.Make_File(n);
  std::vector<std::string> order = Listed(dir.Dos());
  console.Press(pick_keys::Alt_N);
  console.Then([&] {
    EXPECT_EQ(Cell(1, 0), "..");
    EXPECT_EQ(Cell(1, 1), "A.SCN");
    EXPECT_EQ(Cell(2, 0), "C.SCN");
  });
  console.Press(keys::Right);
  console.Press(pick_keys::Alt_O);
  console.Then([&] {
    EXPECT_EQ(Cell(1, 0), "C.SCN");
    EXPECT_EQ(Cell(2, 0), "..");
    EXPECT_EQ(console.Attr_At(34, 7), Bar) << "the bar on the first of the reversed order";
  });
  console.Press(keys::Right);
  console.Press(pick_keys::Alt_N);  // the current key: nothing
  console.Then([&] { EXPECT_EQ(console.Attr_At(48, 7), Bar); });
  console.Press(keys::Alt_D);
  console.Then([&] {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Cell(1 + (3 - i) / 3, (3 - i) % 3), order[i]);
  });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

TEST_F(Dialog_Test, WithSortingOffTheStartKeyStillSorts) {
  for (const char* n : {"b.scn", "c.scn", "a.scn"}) dir.Make_File(n);
  PickerSettings.AllowSort = 0;
  PickerSettings.StartSortKey = Sort_Name;
  PickerSettings.StartAscending = 0;
  console.Then([&] {
    EXPECT_EQ(Cell(1, 0), "C.SCN");
    EXPECT_EQ(Cell(1, 2), "A.SCN");
  });
  console.Press(keys::Alt_D);
  console.Press(pick_keys::Alt_O);
  console.Then([&] { EXPECT_EQ(Cell(1, 0), "C.SCN"); });
  console.Press(keys::Enter);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + "C.SCN");
}

TEST_F(Dialog_Test, TheLongFormatShowsWhatTheNamesLeftOnTheDisk) {
  // The application's pick lists names only; switched to the long format it reads the rest.
  dir.Make_File("locked.scn", "1234567");
  chmod(dir.Host("locked.scn").c_str(), 0444);
  dir.Make_File("open.scn", std::string(12345, 'x'));
  PickerSettings.AllowToggle = 1;
  console.Press(' ');
  console.Then([&] {
    auto row_of = [&](const std::string& name) {
      for (int r = 1; r <= 25; ++r) {
        std::string row = console.Bytes(1, r, 80);
        if (row.find(name) != std::string::npos) return row;
      }
      return std::string();
    };
    EXPECT_NE(row_of("LOCKED.SCN         7").find("R  A"), std::string::npos);
    EXPECT_NE(row_of("OPEN.SCN       12345").find("   A"), std::string::npos);
    EXPECT_NE(row_of("..             <DIR>"), "");
  });
  console.Press(keys::Esc);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Escaped);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Under_Address_Sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Under_Address_Sanitizer = true;
#else
constexpr bool Under_Address_Sanitizer = false;
#endif
#else
constexpr bool Under_Address_Sanitizer = false;
#endif

// What the process uses now of what a limit counts: its address space, or its data.
int64_t Usage_Of(int resource) {
  std::ifstream statm("/proc/self/statm");
  int64_t pages[6] = {};
  for (int64_t& p : pages) statm >> p;
  return (resource == RLIMIT_AS ? pages[0] : pages[5]) * sysconf(_SC_PAGESIZE);
}

TEST_F(Dialog_Test, MemoryTheProcessCannotGetIsMemoryItMayNotTake) {
  // Under a lowered address-space or data limit the large directory's list is cut, or the pick ends
  // with the out-of-memory code; the picker still works afterwards, and what Max_Avail
  // promises can be taken.
  if (Under_Address_Sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the space";
  // Larger than what earlier tests of the process may have left free in its heap.
  const int n = 20000;
  dir.Make_Dir("big");
  for (int i = 0; i < n; ++i) dir.Make_File("big/Long Campaign Name " + std::to_string(i) + ".scn");
  Make_Files(2);
  int ended = 0, whole = 0;
  std::vector<std::pair<int, int64_t>> limits;  // resource, room in KB
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    for (int64_t kb = 512; kb <= 8192; kb += 1024) limits.push_back({resource, kb});
    limits.push_back({resource, 65536});
  }
  for (const auto& [resource, room_kb] : limits) {
    SCOPED_TRACE((resource == RLIMIT_AS ? "address space, room " : "data, room ") +
                 std::to_string(room_kb) + " KB");
    const fake::Child_Result child = fake::In_Child([&] {
      std::string out;
      rlimit limit{};
      getrlimit(resource, &limit);
      limit.rlim_cur = static_cast<rlim_t>(Usage_Of(resource) + room_kb * 1024);
      if (setrlimit(resource, &limit) != 0) return std::string("no limit");
      platform::Reset_Memory();
      // What Max_Avail promises can be taken, in blocks of the size the modules take.
      const int64_t promised = platform::Max_Avail();
      std::vector<void*> blocks;
      bool kept = true;
      for (int64_t got = 0; kept && got + 4096 <= promised; got += 4096) {
        blocks.push_back(std::malloc(4096));
        kept = blocks.back() != nullptr;
      }
      for (void* b : blocks) std::free(b);
      out += kept ? "kept " : "broken ";
      try {
        int16_t code = -7;
        CountedString result;
        console.Press(keys::Esc);
        Pick_File(result, "big\\*.scn", code);
        out += std::to_string(code) + " " + std::to_string(OutOfMemory) + " ";
        if (console.Script_Empty()) console.Press(keys::Esc);
        Pick_File(result, "*.scn", code);  // a small directory: the picker works
        out += std::to_string(code);
      } catch (const std::bad_alloc&) {
        out += "bad_alloc";
      }
      return out;
    });
    ASSERT_TRUE(child.exited && child.code == 0) << child.code << " " << child.out;
    const std::string& out = child.out;
    // The big list cut, or the pick ended for want of memory; or all of it. Either way the
    // small directory is listed afterwards, unless there is too little for any list.
    const std::string escaped = std::to_string(Pick_Escaped);
    const std::string no_memory = std::to_string(Pick_No_Memory);
    if (out == "kept " + no_memory + " 1 " + escaped)
      ++ended;
    else if (out == "kept " + escaped + " 0 " + escaped)
      ++whole;
    else if (out != "kept " + escaped + " 1 " + escaped &&
             out != "kept " + no_memory + " 1 " + no_memory)
      ADD_FAILURE() << out;
  }
  EXPECT_GT(ended, 0);
  EXPECT_GT(whole, 0);
}

TEST_F(Dialog_Test, UnderAProcessLimitALargeDirectoryIsCutRatherThanThePickEnded) {
  // The directory's reading is small beside its list, so from a little more room than the
  // reading takes the list is cut where memory ends; a pick ended for want of memory comes only
  // below that, and never once a smaller room showed a list.
  if (Under_Address_Sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the space";
  const int n = 20000;
  dir.Make_Dir("big");
  for (int i = 0; i < n; ++i) dir.Make_File("big/Long Campaign Name " + std::to_string(i) + ".scn");
  std::vector<std::string> outcomes;
  for (int64_t room_kb = 256; room_kb <= 6144; room_kb += 256) {
    const fake::Child_Result child = fake::In_Child([&] {
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = static_cast<rlim_t>(Usage_Of(RLIMIT_AS) + room_kb * 1024);
      if (setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
      platform::Reset_Memory();
      try {
        int16_t code = -7;
        CountedString result;
        console.Press(keys::Esc);
        Pick_File(result, "big\\*.scn", code);
        if (code == Pick_No_Memory) return std::string("ended");
        return std::string(OutOfMemory ? "cut" : "whole");
      } catch (const std::bad_alloc&) {
        return std::string("bad_alloc");
      }
    });
    ASSERT_TRUE(child.exited && child.code == 0) << room_kb << " KB: " << child.code;
    outcomes.push_back(child.out);
  }
  std::string seen;
  for (const std::string& o : outcomes) seen += o + " ";
  const auto first_cut = std::find(outcomes.begin(), outcomes.end(), "cut");
  ASSERT_NE(first_cut, outcomes.end()) << seen;
  EXPECT_EQ(std::count(first_cut, outcomes.end(), "ended"), 0) << seen;
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "bad_alloc"), 0) << seen;
  EXPECT_EQ(outcomes.back(), "whole") << seen;
}

// The default settings: long format with a header, Space and Alt-Z allowed.
TEST_F(Dialog_Test, FormatSwitchAndZoom) {
  Init_Picker();
  for (int i = 1; i <= 42; ++i) dir.Make_File("n" + std::to_string(1000 + i) + ".scn");
  const std::vector<std::string> list = Listed(dir.Dos());
  ASSERT_EQ(list.size(), 43u);
  auto long_name = [&](int row) { return Trim(console.Text(15, row, 12)); };
  auto short_name = [&](int row, int k) { return Trim(console.Text(6 + 14 * k, row, 12)); };

  console.Press(pick_keys::Ctrl_End);
  console.Then([&] {
    EXPECT_EQ(long_name(10), list[35]);  // 36-43 on 8 rows
    EXPECT_EQ(console.Attr_At(14, 17), Bar);
  });
  // Short: five columns from column 4. The last page ends with the list and starts on a row
  // boundary: entries 6-43, the bar on 43 in the fourth column of the last row.
  console.Press(' ');
  console.Then([&] {
    EXPECT_EQ(console.Text(4, 5, 1), "┌");
    EXPECT_EQ(console.Text(75, 5, 1), "┐");
    EXPECT_EQ(short_name(10, 0), list[5]);
    EXPECT_EQ(short_name(17, 2), list[42]);
    EXPECT_EQ(console.Attr_At(5 + 28, 17), Bar);
    EXPECT_EQ(short_name(17, 3), "") << "the rest of the last row is empty";
  });
  console.Press(keys::Home);  // the first of the row shown
  console.Then([&] { EXPECT_EQ(console.Attr_At(5, 17), Bar); });
  // Zoomed: down to row 25, 15 rows.
  console.Press(pick_keys::Alt_Z);
  console.Then([&] {
    EXPECT_EQ(console.Text(4, 25, 1), "└");
    EXPECT_EQ(short_name(10, 0), list[5]);
    EXPECT_EQ(console.Attr_At(5, 17), Bar);
  });
  // Back to long, still zoomed: the page of the bar (entry 41) among pages of 15.
  console.Press(' ');
  console.Then([&] {
    EXPECT_EQ(console.Text(13, 25, 1), "└");
    EXPECT_EQ(long_name(10), list[28]);  // 29-43
    EXPECT_EQ(console.Attr_At(14, 22), Bar);
  });
  // Unzoomed: 8 rows from 29, the bar brought up onto the page.
  console.Press(pick_keys::Alt_Z);
  console.Then([&] {
    EXPECT_EQ(console.Text(13, 18, 1), "└");
    EXPECT_EQ(console.Text(13, 19, 5), "     ") << "the screen under the zoomed box is back";
    EXPECT_EQ(long_name(10), list[28]);
    EXPECT_EQ(console.Attr_At(14, 17), Bar);
  });
  console.Press(keys::Enter);
  CountedString result;
  EXPECT_EQ(Pick(result), Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + list[35]);
}

}  // namespace
