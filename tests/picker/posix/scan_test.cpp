// The picker's settings, path texts, and the scan of real directories into its list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "picker/picker_internal.h"
#include "platform/memory.h"
#include "screen/screen.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

namespace {

class Picker_Test : public ::testing::Test {
 protected:
  explicit Picker_Test(int mode = platform::Mode_Colour_80x25) : console(mode), scope(console) {
    platform::Reset_Memory();
    Init_Screen_Toolkit();
    Init_Picker();
    OutOfMemory = false;
    state.BoxX1 = 13;
    state.ListY = 9;
  }
  ~Picker_Test() override {
    Free_List(state);
    platform::Reset_Memory();
  }

  void Scan(const std::string& dir, const std::string& mask) {
    Free_List(state);
    state.Dir = dir;
    state.Mask = mask;
    Scan_Directory(state);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 1; i <= state.Count; ++i) out.push_back(Entry_File_Name(state, i));
    return out;
  }

  fake::Fake_Console console;
  fake::Scoped_Console scope;
  PickState state;
};

// ---- settings ----

std::vector<uint8_t> Settings_Bytes() {
  static_assert(sizeof(PickerSettingsRecord) == 28);
  std::vector<uint8_t> b(sizeof PickerSettings);
  std::memcpy(b.data(), &PickerSettings, b.size());
  return b;
}

// BoxLeft, BoxTop, ListRows, SearchAttr, BoxFrame, BoxFg, BoxBg, TitleFg, ListBg, ListFg, DirFg,
// BarFg, BarBg, AllowEscape, StartLong, ShortColumns, ShowHeader, RestoreOnExit, AllowHelp,
// AllowToggle, AllowZoom, ZoomBottom, AllowSort, StartSortKey, StartAscending, AllowDirChange,
// SelectDirectory, AllowTyping
TEST_F(Picker_Test, ColourDefaults) {
  const std::vector<uint8_t> colour = {0, 0, 0, 49, 1, 7, 1, 14, 0, 15, 14, 0, 3, 1,
                                       1, 5, 1, 1,  1, 1, 1, 25, 1, 1,  1,  1, 0, 1};
  EXPECT_EQ(Settings_Bytes(), colour);
  EXPECT_EQ(Mouse_Step_X(), 3);
}

class Picker_Mono_Test : public Picker_Test {
 protected:
  Picker_Mono_Test() : Picker_Test(platform::Mode_Mono_80x25) {}
};

TEST_F(Picker_Mono_Test, MonochromeDefaults) {
  ASSERT_FALSE(Colour_Screen());
  const std::vector<uint8_t> mono = {0, 0, 0, 49, 1, 15, 0, 15, 0, 15, 7, 0, 7, 1,
                                     1, 5, 1, 1,  1, 1,  1, 25, 1, 1,  1, 1, 0, 1};
  EXPECT_EQ(Settings_Bytes(), mono);
  EXPECT_EQ(Mouse_Step_X(), 3);
}

// ---- path texts ----

TEST_F(Picker_Test, SplitSpec) {
  fake::Temp_Dir cwd_dir;
  fake::Scoped_Cwd cwd(cwd_dir.Path());
  struct Case {
    std::string spec, dir, mask;
  };
  const Case cases[] = {
      {"*.scn", "C:\\DATA\\", "*.scn"},
      {"C:\\DATA\\", "C:\\DATA\\", "*.*"},
      {"A:", "C:\\DATA\\", ""},  // drive A: is not ready: the start directory
      {"A:*.SCN", "C:\\DATA\\", "*.SCN"},
      {"c:*.eml", cwd_dir.Dos(), "*.eml"},  // the current directory of C:
      {"C:", cwd_dir.Dos(), ""},
      {"C:\\DATA\\SUB\\*.SCN", "C:\\DATA\\SUB\\", "*.SCN"},
      {"\\GAMES\\X.SCN", "\\GAMES\\", "X.SCN"},
      {"C:\\X\\ABCDEFGHIJKLMNOP", "C:\\X\\", "ABCDEFGHIJKL"},  // the mask part is cut to 12
  };
  for (const Case& c : cases) {
    state.StartDir = "C:\\DATA";
    state.Spec = c.spec;
    Split_Spec(state);
    EXPECT_EQ(state.Dir, c.dir) << c.spec;
    EXPECT_EQ(state.Mask, c.mask) << c.spec;
  }
  state.StartDir = "C:\\";  // a root keeps its one backslash
  state.Spec = "*.scn";
  Split_Spec(state);
  EXPECT_EQ(state.Dir, "C:\\");
}

TEST_F(Picker_Test, PathOperations) {
  EXPECT_EQ(Add_Backslash("C:\\DATA"), "C:\\DATA\\");
  EXPECT_EQ(Add_Backslash("C:\\DATA\\"), "C:\\DATA\\");
  EXPECT_EQ(Add_Backslash(""), "\\");
  EXPECT_EQ(Add_Backslash(std::string(80, 'A')), std::string(80, 'A'));  // cut to 80
  EXPECT_EQ(Strip_Backslash("C:\\"), "C:");
  EXPECT_EQ(Strip_Backslash("C:\\DATA\\"), "C:\\DATA");
  EXPECT_EQ(Strip_Backslash("C:\\DATA"), "C:\\DATA");
  const struct {
    const char* dir;
    const char* parent;
  } parents[] = {
      {"C:\\DATA\\SUB\\", "C:\\DATA\\"},
      {"C:\\DATA\\", "C:\\"},
      {"C:\\", "C:\\"},  // a root stays
      {"X:\\", "X:\\"},
      {"\\", "\\"},
      {"\\GAMES\\", "\\"},
      {"DATA", ""},
      {"SUB\\", ""},  // relative: the current directory
      {"SUB\\INNER\\", "SUB\\"},
      {"C:SUB\\", "C:"},
      {"", "..\\"},  // above the current directory, and on up
      {"..\\", "..\\..\\"},
      {"SUB\\.\\", "SUB\\.\\..\\"},
      {"C:", "C:..\\"},
  };
  for (const auto& p : parents) EXPECT_EQ(Parent_Dir(p.dir), p.parent) << p.dir;
  state.Dir = "C:\\DATA\\";
  EXPECT_EQ(Sub_Dir(state, "SUB"), "C:\\DATA\\SUB\\");
  state.Dir = "C:\\" + std::string(76, 'D');
  EXPECT_EQ(Sub_Dir(state, "SUB").size(), 80u);
}

// ---- the scan of a real directory ----

class Picker_Scan_Test : public Picker_Test {
 protected:
  void SetUp() override {
    dir.Make_Dir("alpha");
    dir.Make_Dir("beta");
    dir.Make_Dir(".git");
    dir.Make_Dir("empty");
    dir.Make_File("a.scn", std::string(10, 'a'));
    dir.Make_File("B.SCN", std::string(20, 'b'));
    dir.Make_File("c.txt", std::string(5, 'c'));
    dir.Make_File("readonly.scn", std::string(7, 'r'));
    chmod(dir.Host("readonly.scn").c_str(), 0444);
    dir.Make_File(".hidden.scn", "h");
  }

  // Names as DOS gives them for a search, in its order.
  std::vector<std::string> Dos_Order(const std::string& path, uint8_t attr) {
    std::vector<std::string> out;
    platform::Search_Rec rec;
    for (int e = platform::Find_First(path, attr, rec); e == 0; e = platform::Find_Next(rec))
      if (rec.Name != "." && (attr != 16 || rec.Attr == 16)) out.push_back(rec.Name);
    return out;
  }

  fake::Temp_Dir dir;
};

TEST_F(Picker_Scan_Test, DirectoriesFirstInReadingOrderThenTheMatchingFiles) {
  Scan(dir.Dos(), "*.SCN");
  std::vector<std::string> expected = Dos_Order(dir.Dos() + "*.*", 16);
  for (const std::string& f : Dos_Order(dir.Dos() + "*.SCN", 33)) expected.push_back(f);
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()),
            (std::set<std::string>{"..", "ALPHA", "BETA", "GIT~1", "EMPTY", "A.SCN", "B.SCN",
                                   "READONLY.SCN"}));
  EXPECT_EQ(state.Count, 8);
  EXPECT_EQ(state.DirCount, 5);
  EXPECT_EQ(state.TotalBytes, 37);
  for (int i = 1; i <= state.Count; ++i) EXPECT_EQ(Nth_Entry(state, i)->DosIndex, uint32_t(i));

  FileEntry* up = nullptr;
  for (int i = 1; i <= state.Count; ++i)
    if (Nth_Entry(state, i)->Name == "..") up = Nth_Entry(state, i);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->Ext, "");
  EXPECT_EQ(up->Attributes, 16);

  // The blinking line while reading, on the screen before each pass (a scan does not wait).
  EXPECT_EQ(console.Row_Text(10).substr(14, 13), "Reading files");
  EXPECT_EQ(console.Attr_At(15, 10), Colour_Attr(15 + 128, 0));
  ASSERT_EQ(console.flushed.size(), 2u);
  for (const auto& frame : console.flushed) {
    EXPECT_EQ(fake::Fake_Console::Frame_Bytes(frame, 15, 10, 13), "Reading files");
    EXPECT_EQ(frame[9 * 80 + 14].attr, Colour_Attr(15 + 128, 0));
  }
}

TEST_F(Picker_Scan_Test, EntriesCarryTheSearchResult) {
  Scan(dir.Dos(), "READONLY.SCN");
  const FileEntry* e = Nth_Entry(state, state.Count);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Name, "READONLY");
  EXPECT_EQ(e->Ext, "SCN");
  EXPECT_EQ(e->Size, 7);
  EXPECT_EQ(e->Attributes, platform::Attr_Archive | platform::Attr_Read_Only);
  EXPECT_GT(platform::Unpack_Date_Time(e->Time).year, 2000);
}

TEST_F(Picker_Scan_Test, ListWalksBothWays) {
  Scan(dir.Dos(), "*.SCN");
  std::vector<FileEntry*> forward;
  for (FileEntry* e = state.FirstEntry; e != nullptr; e = e->Next) forward.push_back(e);
  ASSERT_EQ(forward.size(), size_t(state.Count));
  EXPECT_EQ(forward.back(), state.LastEntry);
  for (int i = 1; i <= state.Count; ++i) EXPECT_EQ(Nth_Entry(state, i), forward[i - 1]);
  EXPECT_EQ(Nth_Entry(state, 0), state.FirstEntry);
  EXPECT_EQ(Nth_Entry(state, state.Count + 1), nullptr);

  state.Ascending = false;
  for (int i = 1; i <= state.Count; ++i) EXPECT_EQ(Nth_Entry(state, i), forward[state.Count - i]);
  EXPECT_EQ(Entry_File_Name(state, 1), Names().front());

  int count = state.Count;
  Free_List(state);
  EXPECT_EQ(state.FirstEntry, nullptr);
  EXPECT_EQ(state.Count, count);  // left for the next scan to reset
  EXPECT_EQ(Nth_Entry(state, 1), nullptr);
  EXPECT_EQ(platform::Max_Avail(), platform::Default_Memory_Limit);  // all given back
}

TEST_F(Picker_Scan_Test, ASubdirectoryWithoutMatchesListsOnlyItsParent) {
  Scan(dir.Dos() + "EMPTY\\", "*.SCN");
  EXPECT_EQ(Names(), std::vector<std::string>{".."});
  EXPECT_EQ(state.Count, 1);
  EXPECT_EQ(state.DirCount, 1);
  EXPECT_EQ(state.Count - state.DirCount, 0);
}

TEST_F(Picker_Scan_Test, TheRootHasNoParentEntry) {
  Scan("C:\\", "*.QQQ");
  for (const std::string& n : Names()) EXPECT_NE(n, "..");
  EXPECT_GT(state.DirCount, 0);
  PickerSettings.AllowDirChange = 0;
  Scan("C:\\", "*.QQQ");
  EXPECT_EQ(state.Count, 0);
}

TEST_F(Picker_Scan_Test, SettingsDecideThePasses) {
  PickerSettings.SearchAttr = 16;  // directories only: no file pass
  Scan(dir.Dos(), "*.*");
  EXPECT_EQ(state.Count, 5);
  EXPECT_EQ(state.DirCount, 5);

  PickerSettings.SearchAttr = 49;
  PickerSettings.AllowDirChange = 0;  // no directory at all, not even ".."
  Scan(dir.Dos(), "*.*");
  EXPECT_EQ(Names(), Dos_Order(dir.Dos() + "*.*", 33));
  EXPECT_EQ(state.DirCount, 0);
  EXPECT_EQ(state.Count, 4);

  PickerSettings.SelectDirectory = 1;  // choosing directories lists them again
  Scan(dir.Dos(), "*.*");
  EXPECT_EQ(state.DirCount, 5);

  PickerSettings.SearchAttr = 49 | 2 | 8 | 64;  // hidden asked for; label and high bits dropped
  Scan(dir.Dos(), "*.SCN");
  EXPECT_EQ(state.Count, 5 + 4);
}

TEST_F(Picker_Scan_Test, TheDirectoryPassKeepsOnlyPlainDirectories) {
  state.Count = 0;
  platform::Search_Rec item;
  item.Error = 0;
  const struct {
    const char* name;
    uint8_t attr, pass;
    bool kept;
  } cases[] = {
      {"PLAIN", 16, 16, true},    {"ARCHIVE", 48, 16, false},  {"LOCKED", 17, 16, false},
      {"HIDDEN", 18, 16, false},  {"FILE.SCN", 32, 16, false}, {".", 16, 16, false},
      {"FILE.SCN", 32, 33, true}, {"DIR48", 48, 33, true},
  };
  for (const auto& c : cases) {
    int before = state.Count;
    item.Name = c.name;
    item.Attr = c.attr;
    Add_Entry(state, item, c.pass);
    EXPECT_EQ(state.Count - before, c.kept ? 1 : 0) << c.name << " " << int(c.attr);
  }
  EXPECT_EQ(state.DirCount, 1);  // only the entry whose byte is exactly 16
  item.Error = platform::Dos_No_More_Files;
  item.Name = "AFTER";
  item.Attr = 32;
  Add_Entry(state, item, 33);
  EXPECT_EQ(state.Count, 3) << "nothing is added once the search has ended";
}

TEST_F(Picker_Scan_Test, ALongPathIsSearchedWholeNeverCut) {
  // 76 characters of directory and a 5-character mask: cut to 79 the mask would be "*.S".
  std::string padded = dir.Dos();
  while (padded.size() < 76) padded += ".\\";
  ASSERT_EQ(padded.size(), 76u);
  Scan(padded, "*.SCN");
  EXPECT_EQ(state.Count - state.DirCount, 3);
}

TEST_F(Picker_Scan_Test, NamesFirstAndTheRestWhenItIsShown) {
  // The application's pick shows names only: the scan then leaves sizes, times and the
  // read-only bit on the disk until the list is sorted by them or shown long.
  dir.Make_File("sub.scn");  // entries whose kind the directory read leaves open: links
  symlink("B.SCN", dir.Host("link.scn").c_str());
  symlink("alpha", dir.Host("dirlink").c_str());
  symlink("nowhere", dir.Host("dead.scn").c_str());
  mkfifo(dir.Host("pipe.scn").c_str(), 0644);
  struct Entry {
    std::string name;
    uint8_t attr;
    uint32_t time, index;
    int32_t size;
    bool operator==(const Entry&) const = default;
  };
  auto entries = [&] {
    std::vector<Entry> out;
    for (int i = 1; i <= state.Count; ++i) {
      const FileEntry* e = Nth_Entry(state, i);
      out.push_back({Entry_File_Name(state, i), e->Attributes, e->Time, e->DosIndex, e->Size});
    }
    return out;
  };
  Scan(dir.Dos(), "*.SCN");  // the default settings show the header: all is read at once
  const std::vector<Entry> full = entries();
  const int64_t total = state.TotalBytes;
  const int dirs = state.DirCount;
  ASSERT_EQ(state.Count, 11);  // with DIRLINK and LINK.SCN; never PIPE.SCN or DEAD.SCN

  PickerSettings.ShowHeader = 0;
  Scan(dir.Dos(), "*.SCN");
  EXPECT_EQ(state.Count, int32_t(full.size()));
  EXPECT_EQ(state.DirCount, dirs);
  for (size_t i = 0; i < full.size(); ++i) {
    const FileEntry* e = Nth_Entry(state, int32_t(i) + 1);
    EXPECT_EQ(Entry_File_Name(state, int32_t(i) + 1), full[i].name);
    EXPECT_EQ(e->DosIndex, full[i].index);
    // What the name and kind tell is there already.
    EXPECT_EQ(e->Attributes & ~platform::Attr_Read_Only, full[i].attr & ~platform::Attr_Read_Only)
        << full[i].name;
  }
  state.SortKey = Sort_Size;  // Alt-S: the sizes are read first
  Sort_List(state);
  std::vector<Entry> by_size = full;
  std::sort(by_size.begin(), by_size.end(), [](const Entry& a, const Entry& b) {
    return a.size != b.size ? a.size < b.size : a.index < b.index;
  });
  std::vector<Entry> sorted = entries();
  std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    return a.size != b.size ? a.size < b.size : a.index < b.index;
  });
  EXPECT_EQ(sorted, by_size) << "the same entries with the same details";
  for (int i = 2; i <= state.Count; ++i)
    EXPECT_LE(Nth_Entry(state, i - 1)->Size, Nth_Entry(state, i)->Size);
  EXPECT_EQ(state.TotalBytes, total);
  state.SortKey = Sort_Dos;
  Sort_List(state);
  EXPECT_EQ(entries(), full);
}

// ---- memory running out ----

TEST_F(Picker_Scan_Test, TheScanStopsWhenMemoryRunsOut) {
  struct Case {
    int64_t limit;  // in entries
    int count;
  };
  // Directory pass (5 entries) and file pass (3 more): two entries must fit when a pass starts,
  // one before each further search step.
  const Case cases[] = {{1, 0}, {2, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {8, 8}, {9, 8}};
  for (const Case& c : cases) {
    platform::Reset_Memory(c.limit * Entry_Bytes);
    OutOfMemory = false;
    Scan(dir.Dos(), "*.SCN");
    EXPECT_EQ(state.Count, c.count) << c.limit;
    EXPECT_EQ(OutOfMemory, c.limit < 9) << c.limit;  // 8: no room to look for a ninth
    Free_List(state);
    EXPECT_EQ(platform::Max_Avail(), c.limit * Entry_Bytes);
  }

  // Once it has run out, a later scan of the same pick keeps only the first result of each
  // pass; the directory pass starts with ".", which is never listed.
  platform::Reset_Memory(3 * Entry_Bytes);
  OutOfMemory = false;
  Scan(dir.Dos(), "*.SCN");
  ASSERT_TRUE(OutOfMemory);
  platform::Reset_Memory();
  Scan(dir.Dos(), "*.SCN");
  EXPECT_EQ(Names(), std::vector<std::string>{Dos_Order(dir.Dos() + "*.SCN", 33).front()});
  EXPECT_EQ(state.DirCount, 0);
}

// ---- a large directory ----

TEST_F(Picker_Test, ALargeDirectoryIsListedWhole) {
  // Every entry listed with a name of its own, its memory booked exactly; with less memory the
  // list is cut exactly where the limit says. (bench/scan.cpp reads 100 000 entries.)
  fake::Temp_Dir big;
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    std::string name = (i % 2 ? "Campaign Map " : "m") + std::to_string(i) + ".scn";
    int fd = open(big.Host(name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    if (i % 100 == 0) {
      ASSERT_EQ(write(fd, "xyz", 3), 3);
    }
    close(fd);
  }
  Scan(big.Dos(), "*.SCN");
  EXPECT_FALSE(OutOfMemory);
  EXPECT_EQ(state.Count, n + 1);  // and ".."
  EXPECT_EQ(state.DirCount, 1);
  EXPECT_EQ(state.TotalBytes, 3 * (n / 100));
  EXPECT_EQ(state.LastEntry->DosIndex, uint32_t(n + 1));
  EXPECT_EQ(Nth_Entry(state, n + 1), state.LastEntry);
  std::set<std::string> names;
  for (FileEntry* e = state.FirstEntry; e != nullptr; e = e->Next)
    names.insert(e->Name + "." + e->Ext);
  EXPECT_EQ(names.size(), size_t(n + 1)) << "every entry has a name of its own";
  EXPECT_EQ(names.count("M2998.SCN"), 1u);
  EXPECT_EQ(platform::Default_Memory_Limit - platform::Max_Avail(), (n + 1) * Entry_Bytes);

  const int64_t limit = 1000;
  platform::Reset_Memory(limit * Entry_Bytes);
  OutOfMemory = false;
  Scan(big.Dos(), "*.SCN");
  EXPECT_TRUE(OutOfMemory);
  EXPECT_EQ(state.Count, limit);
  EXPECT_EQ(platform::Max_Avail(), 0);
}

}  // namespace
