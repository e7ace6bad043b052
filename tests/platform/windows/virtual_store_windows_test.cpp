// The game's files under Program Files, where Windows' virtual store may hold the copies the game
// reads (platform/windows/virtual_store.h). Wine does not redirect anything, so the Program
// Files folder and the user's local application data are folders of the test's own, named in the
// environment as Windows names them.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/windows/arguments.h"
#include "platform/windows/virtual_store.h"
#include "platform/windows/wide.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;

struct Found {
  uint8_t attr;
  int32_t size;
  friend bool operator==(const Found&, const Found&) = default;
};

std::map<std::string, Found> Search(const std::string& path) {
  std::map<std::string, Found> out;
  Search_Rec rec;
  for (int e = Find_First(path, Attr_Directory, rec); e == Dos_Ok; e = Find_Next(rec))
    out[rec.Name] = {static_cast<uint8_t>(rec.Attr & (Attr_Directory | Attr_Read_Only)), rec.Size};
  return out;
}

// The game in PF86\PG2 below a Program Files folder of the test's own, its SAVE folder as the
// game left it there, and the store's copy of that folder: STALE.EML saved again by the game, and
// NEW.EML and the folder MAPS saved only there. OWN.EML is only in place (a file the user may
// write); INSTALL.EML too, but read-only, as an installer leaves its files to users.
class VirtualStore : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : Variables) {
      wchar_t value[1024];
      const DWORD n = GetEnvironmentVariableW(name, value, 1024);
      if (n > 0 && n < 1024) saved_[name] = std::wstring(value, n);
    }
    const std::wstring root = win::To_Wide(dir.Path());
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"})
      SetEnvironmentVariableW(name, (root + L"PF86").c_str());
    SetEnvironmentVariableW(L"LOCALAPPDATA", (root + L"LOCAL").c_str());
    win::Init_Virtual_Store();

    dir.Make_Dir("PF86/PG2/SAVE");
    dir.Make_File("SAVE.TXT", "outside");
    dir.Make_File("PF86/PG2/SAVE/STALE.EML", "old turn");
    dir.Make_File("PF86/PG2/SAVE/OWN.EML", "own turn");
    dir.Make_File("PF86/PG2/SAVE/INSTALL.EML", "installed");
    Set_Read_Only("PF86/PG2/SAVE/INSTALL.EML", true);
    // The store mirrors the path from the drive's root.
    store = "LOCAL\\VirtualStore\\" + dir.Path().substr(3) + "PF86\\PG2\\SAVE\\";
    dir.Make_Dir(store + "MAPS");
    dir.Make_File(store + "STALE.EML", "new turn!");
    dir.Make_File(store + "NEW.EML", "next turn");
    dir.Make_File(store + "MAPS\\X.EML", "x");
    save_dos = dir.Dos() + "PF86\\PG2\\SAVE\\";
  }
  void TearDown() override {
    Set_Read_Only("PF86/PG2/SAVE/INSTALL.EML", false);
    for (const wchar_t* name : Variables) {
      const auto kept = saved_.find(name);
      SetEnvironmentVariableW(name, kept == saved_.end() ? nullptr : kept->second.c_str());
    }
    win::Init_Virtual_Store();
  }
  void Set_Read_Only(const std::string& relative, bool on) {
    SetFileAttributesW(win::Long_Path(dir.Host(relative)).c_str(),
                       on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  }
  std::string Read(const std::string& dos) {
    int h = -1;
    if (int e = The_Files().Open(dos, h)) return "error " + std::to_string(e);
    std::string bytes(64, '\0');
    int done = 0;
    The_Files().Read(h, bytes.data(), 64, done);
    The_Files().Close(h);
    return bytes.substr(0, static_cast<size_t>(done));
  }
  // Loads and saves a file as the game-file records do: its first three bytes become `now`.
  int Save(const std::string& dos, const char* was, const char* now) {
    int h = -1;
    File_Identity id;
    if (int e = The_Files().Open(dos, h)) return e;
    The_Files().Identity(h, id);
    The_Files().Close(h);
    if (int e = The_Files().Open_Again(id, h)) return e;
    Save_Step step{};
    const int e = The_Files().Save(h, {{0, was, now, 3}}, step);
    The_Files().Close(h);
    return e;
  }

  static constexpr const wchar_t* Variables[] = {L"ProgramFiles", L"ProgramFiles(x86)",
                                                 L"ProgramW6432", L"LOCALAPPDATA"};
  std::map<std::wstring, std::wstring> saved_;
  fake::Temp_Dir dir;
  std::string store, save_dos;
};

TEST_F(VirtualStore, AFolderIsListedAsTheGameSeesIt) {
  EXPECT_EQ(Search(save_dos + "*.*"),
            (std::map<std::string, Found>{{".", {Attr_Directory, 0}},
                                          {"..", {Attr_Directory, 0}},
                                          {"INSTALL.EML", {Attr_Read_Only, 9}},
                                          {"MAPS", {Attr_Directory, 0}},
                                          {"NEW.EML", {0, 9}},
                                          {"OWN.EML", {0, 8}},
                                          {"STALE.EML", {0, 9}}}));
  // A folder only the store has is entered as any other.
  EXPECT_EQ(Search(save_dos + "MAPS\\*.EML"), (std::map<std::string, Found>{{"X.EML", {0, 1}}}));
}

// What the picker's bottom line reads of a listed entry is the copy the game reads, too.
TEST_F(VirtualStore, AListedEntryNamesTheCopyTheGameReads) {
  std::map<std::string, std::string> paths;
  Search_Rec rec;
  Dir_Listing listing;
  for (int e = Find_First(save_dos + "*.EML", 0, rec, Search_Details::Now, &listing); e == Dos_Ok;
       e = Find_Next(rec))
    paths[rec.Name] = Listed_Entry_Of(listing, rec.Entry).host_path;
  const std::string stored = dir.Path() + store;
  EXPECT_EQ(paths, (std::map<std::string, std::string>{
                       {"INSTALL.EML", dir.Host("PF86\\PG2\\SAVE\\INSTALL.EML")},
                       {"NEW.EML", stored + "NEW.EML"},
                       {"OWN.EML", dir.Host("PF86\\PG2\\SAVE\\OWN.EML")},
                       {"STALE.EML", stored + "STALE.EML"}}));
}

TEST_F(VirtualStore, AFileIsReadAndSavedWhereTheGameReadsIt) {
  EXPECT_EQ(Read(save_dos + "STALE.EML"), "new turn!");
  EXPECT_EQ(Read(save_dos + "NEW.EML"), "next turn");
  EXPECT_EQ(Read(save_dos + "OWN.EML"), "own turn");

  EXPECT_EQ(Save(save_dos + "STALE.EML", "new", "NEW"), Dos_Ok);
  EXPECT_EQ(dir.Read_File(store + "STALE.EML"), "NEW turn!");
  EXPECT_EQ(dir.Read_File("PF86/PG2/SAVE/STALE.EML"), "old turn")
      << "the copy the game no longer reads";
  EXPECT_EQ(Save(save_dos + "OWN.EML", "own", "OWN"), Dos_Ok);
  EXPECT_EQ(dir.Read_File("PF86/PG2/SAVE/OWN.EML"), "OWN turn");
  EXPECT_EQ(GetFileAttributesW(win::Long_Path(dir.Host(store + "OWN.EML")).c_str()),
            INVALID_FILE_ATTRIBUTES)
      << "a file the store has no copy of is saved in place";
}

// No copy in the store, and one the user may not change: refused as any read-only file, and no
// copy is made for the game (it might never read it).
TEST_F(VirtualStore, AFileOnlyProgramFilesHoldsAndNoOneMayWriteIsRefused) {
  EXPECT_EQ(Read(save_dos + "INSTALL.EML"), "error 5");
  EXPECT_EQ(GetFileAttributesW(win::Long_Path(dir.Host(store + "INSTALL.EML")).c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(dir.Read_File("PF86/PG2/SAVE/INSTALL.EML"), "installed");
}

// The command line's files: a wildcard lists the game's names, and a file named under Program
// Files is the copy the game reads; a folder, a name that is no file and one outside stay.
TEST_F(VirtualStore, TheCommandLineNamesTheGamesCopies) {
  fake::Scoped_Cwd in_save(dir.Host("PF86/PG2/SAVE"));
  const std::string stored = dir.Path() + store;
  const std::string outside = dir.Host("SAVE.TXT");
  EXPECT_EQ(
      Game_Copies(win::Expanded_Arguments({"show", "STALE.EML", "*.EML", "MAPS", "7", outside})),
      (std::vector<std::string>{"show", stored + "STALE.EML", "INSTALL.EML", stored + "NEW.EML",
                                "OWN.EML", stored + "STALE.EML", "MAPS", "7", outside}));
}

}  // namespace
