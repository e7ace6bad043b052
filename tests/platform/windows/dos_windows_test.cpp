// The DOS view and the file services on Windows' own disk, run under wine on real files: drive
// letters, real attributes, packed local times, the aliases of the shared rule, long paths, the
// DOS codes of Windows' errors (a file another program holds included), and the save with its
// lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/windows/wide.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;

// Tests the DOS-style file layer against a real temporary directory, using direct Win32 calls to
// prepare files and to check them from outside the layer. The fixture fills the directory before a
// test; searches, opens, error codes, drive letters and long paths are then checked against what
// was put there. The save tests go through Loaded, which records a file's identity while it is
// open and later reopens the file by that identity. The lock tests change a process-wide wait and
// may leave a hold on a file after its handle is closed, so they put the wait back and end the
// hold themselves.
struct Found {
  uint8_t attr;
  uint32_t time;
  int32_t size;
};

// Runs a search to its end and keys the results by name, so the order of the listing doesn't
// matter to a test. An empty map can mean no match or a refused search; pass first to get
// Find_First's own code and tell them apart.
std::map<std::string, Found> Search(const std::string& path, uint8_t attr, int* first = nullptr) {
  std::map<std::string, Found> out;
  Search_Rec rec;
  int e = Find_First(path, attr, rec);
  if (first != nullptr) *first = e;
  for (; e == Dos_Ok; e = Find_Next(rec)) out[rec.Name] = {rec.Attr, rec.Time, rec.Size};
  return out;
}

// Direct Win32 calls on host paths go through this, so the tests can also prepare and remove paths
// beyond the old length limit.
std::wstring W(const std::string& host) {
  return win::Long_Path(host);
}

// The last-write time of a file, set from a local date-time.
void Set_Local_Time(const std::string& host, const Date_Time& t) {
  // SYSTEMTIME puts the day of the week between month and day, hence the 0 in third place; the
  // conversion to a file time ignores it.
  SYSTEMTIME local{static_cast<WORD>(t.year),
                   static_cast<WORD>(t.month),
                   0,
                   static_cast<WORD>(t.day),
                   static_cast<WORD>(t.hour),
                   static_cast<WORD>(t.minute),
                   static_cast<WORD>(t.second),
                   0};
  SYSTEMTIME utc;
  FILETIME ft;
  // File times are kept in UTC, so the local time is converted first; the null zone means the
  // machine's current one. A failed ASSERT here leaves this helper but not the test that called
  // it.
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
  // Changing a time needs no more than the right to write attributes, and the backup flag would
  // let a directory be opened as well.
  HANDLE h = CreateFileW(W(host).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
}

// The test framework builds a new fixture for each test, so changes one test makes to its
// directory don't reach the next. SetUp leaves six entries at the top level, a number the save
// test relies on when it counts names.
class WindowsDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Make_File("game.scn", "GAME");
    dir.Make_File("My Campaign.eml", "campaign");
    dir.Make_File("Caf\xC3\xA9 Plan.scn", "cafe");  // UTF-8 and a space
    dir.Make_File("locked.scn", "locked");
    dir.Make_File("secret.scn", "secret");
    dir.Make_Dir("sub");
    dir.Make_File("sub/inner.scn", "inner");
    // This replaces the whole attribute set, so the archive bit Windows gives a new file is
    // dropped here. The next call names that bit, because a test checks that it comes through.
    SetFileAttributesW(W(dir.Host("locked.scn")).c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(W(dir.Host("secret.scn")).c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    Set_Local_Time(dir.Host("game.scn"), {2001, 2, 3, 4, 5, 6});
  }
  void TearDown() override {
    // Windows refuses to delete a read-only file, so the attribute has to go before the directory
    // is cleaned up.
    SetFileAttributesW(W(dir.Host("locked.scn")).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fake::Temp_Dir dir;
};

TEST_F(WindowsDisk, ASearchGivesTheRealAttributesTimesAndTheSharedAliases) {
  auto all = Search(dir.Dos() + "*.*", Attr_Hidden | Attr_System | Attr_Directory);
  std::map<std::string, uint8_t> attrs;
  // The archive bit is masked out because it differs between the files for reasons of their setup;
  // it gets its own check on SECRET.SCN below.
  for (const auto& [name, f] : all) attrs[name] = f.attr & ~Attr_Archive;
  // Comparing whole maps also catches an unexpected extra entry. In the aliases the space is
  // dropped and the two-byte é becomes one underscore: "Café Plan" gives CAF_PL, then ~1, and "My
  // Campaign" gives MYCAMP, then ~1.
  const std::map<std::string, uint8_t> want = {{".", Attr_Directory},
                                               {"..", Attr_Directory},
                                               {"GAME.SCN", 0},
                                               {"MYCAMP~1.EML", 0},
                                               {"CAF_PL~1.SCN", 0},
                                               {"LOCKED.SCN", Attr_Read_Only},
                                               {"SECRET.SCN", Attr_Hidden | Attr_System},
                                               {"SUB", Attr_Directory}};
  EXPECT_EQ(attrs, want);
  EXPECT_EQ(all["SECRET.SCN"].attr & Attr_Archive, Attr_Archive) << "the archive bit as it is";
  EXPECT_EQ(all["MYCAMP~1.EML"].size, 8);
  EXPECT_EQ(all["GAME.SCN"].time, Pack_Date_Time({2001, 2, 3, 4, 5, 6}));

  // Without the hidden and system bits those entries stay out, as DOS has it.
  auto plain = Search(dir.Dos() + "*.SCN", 0);
  EXPECT_EQ(plain.count("SECRET.SCN"), 0u);
  EXPECT_EQ(plain.count("GAME.SCN"), 1u);
  EXPECT_EQ(plain.count("SUB"), 0u);
}

// Checks the way back from alias to file: a name the search reports must open the file with that
// content, not just look right in a list.
TEST_F(WindowsDisk, AListedNameOpensTheFileItNames) {
  for (const auto& [dos, bytes] : std::map<std::string, std::string>{
           {"GAME.SCN", "GAME"}, {"MYCAMP~1.EML", "campaign"}, {"CAF_PL~1.SCN", "cafe"}}) {
    SCOPED_TRACE(dos);
    int h = -1;
    ASSERT_EQ(The_Files().Open(dir.Dos() + dos, h), Dos_Ok);
    // The buffer is longer than the contents, so a read past the end must succeed with a short
    // count: "campaign" asks for 16 and gets 8.
    std::string got(16, '\0');
    int done = 0;
    EXPECT_EQ(The_Files().Read(h, got.data(), 16, done), Dos_Ok);
    EXPECT_EQ(got.substr(0, static_cast<size_t>(done)), bytes);
    EXPECT_EQ(The_Files().Close(h), Dos_Ok);
  }
}

TEST_F(WindowsDisk, ErrorsAreTheDosCodes) {
  // Another program holds held.scn open and shares nothing.
  dir.Make_File("held.scn", "held");
  // The share mode of 0 is what makes later opens of held.scn fail, so this handle must stay open
  // while the cases run.
  HANDLE other = CreateFileW(W(dir.Host("held.scn")).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  const struct {
    std::string path;
    int dos, host;  // Open with the DOS path, Open_Host_Path with the host path
  } cases[] = {
      {"missing.scn", Dos_File_Not_Found, Dos_File_Not_Found},
      {"nodir/x.scn", Dos_Path_Not_Found, Dos_Path_Not_Found},
      {"game.scn/x.scn", Dos_Path_Not_Found, Dos_Path_Not_Found},
      {"locked.scn", Dos_Access_Denied, Dos_Access_Denied},
      {"sub", Dos_Access_Denied, Dos_Access_Denied},
      {"held.scn", Dos_Access_Denied, Dos_Access_Denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string dos = c.path;
    // The table is written with host slashes; the DOS side gets "nodir\x.scn" for "nodir/x.scn",
    // while the host call takes the path as written.
    for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
    int h = -1;
    EXPECT_EQ(The_Files().Open(dir.Dos() + dos, h), c.dos);
    EXPECT_EQ(The_Files().Open_Host_Path(dir.Host(c.path), Open_Mode::Read_Write, h), c.host);
  }
  // A read-only file opens for reading only.
  int h = -1;
  ASSERT_EQ(The_Files().Open_Host_Path(dir.Host("locked.scn"), Open_Mode::Read, h), Dos_Ok);
  EXPECT_EQ(The_Files().Close(h), Dos_Ok);
  CloseHandle(other);

  CloseHandle(other);
}

// The game's own file list on Windows matches "*.scn" against a file's short name too: the names
// KORVELIN makes beside a game (a backup, its copy on the way, a save's copy left by a kill) get
// short names that are no game's, where the volume makes short names at all.
TEST(WindowsShortNames, BackupsAndCopiesHaveNoGameShortName) {
  fake::Temp_Dir dir;
  for (const std::string game : {"ALEX.SCN", "Battle of Crete.scn", "Turn 5.eml"}) {
    for (const std::string& made :
         {game + ".bak", game + ".bak.korvelin-1234-0", "." + game + ".korvelin-save"}) {
      dir.Make_File(made);
      wchar_t short_path[MAX_PATH];
      const DWORD n = GetShortPathNameW(win::To_Wide(dir.Host(made)).c_str(), short_path, MAX_PATH);
      ASSERT_GT(n, 0u) << made;
      ASSERT_LT(n, static_cast<DWORD>(MAX_PATH)) << made;
      const std::string short_name = win::To_Utf8(short_path);
      const std::string last = short_name.substr(short_name.find_last_of("\\/") + 1);
      if (last == made) continue;  // a volume that makes no short names: the long name only
      EXPECT_FALSE(Mask_Matches("*.scn", last) || Mask_Matches("*.eml", last))
          << made << " is " << last;
    }
  }
}

TEST(WindowsErrors, WindowsCodesAreDosCodes) {
  const struct {
    DWORD error;
    // The two columns part where the direction matters: a full disk is 5 while loading but 101
    // while saving, and a CRC error is 30 while loading but 29 while saving.
    int load, save;  // while loading (reading), while saving (writing)
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2, 2},      {ERROR_PATH_NOT_FOUND, 3, 3},
      {ERROR_INVALID_NAME, 3, 3},        {ERROR_FILENAME_EXCED_RANGE, 3, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4, 4}, {ERROR_ACCESS_DENIED, 5, 5},
      {ERROR_SHARING_VIOLATION, 5, 5},   {ERROR_LOCK_VIOLATION, 5, 5},
      {ERROR_WRITE_PROTECT, 5, 5},       {ERROR_DISK_FULL, 5, 101},
      {ERROR_HANDLE_DISK_FULL, 5, 101},  {ERROR_CRC, 30, 29},
      {ERROR_NOT_READY, 3, 3},           {ERROR_INVALID_PARAMETER, 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::Dos_Error_Of_Windows(c.error, false), c.load) << c.error;
    EXPECT_EQ(win::Dos_Error_Of_Windows(c.error, true), c.save) << c.error;
  }
}

TEST_F(WindowsDisk, DrivesAreTheRealLetters) {
  std::string current;
  // Drive 0 asks for the current drive; 1 is A, 2 is B and so on. The answer starts with the
  // letter, so the colon and backslash sit at positions 1 and 2.
  ASSERT_EQ(Get_Current_Dir(0, current), Dos_Ok);
  EXPECT_EQ(current.substr(1, 2), ":\\");
  const DWORD drives = GetLogicalDrives();
  int missing = 0;
  // Bit 0 of the mask is A, so drive d is bit d - 1. Counting down from 26 finds the highest
  // unused letter: if Z is free, missing is 26 and the letter is 'A' + 25. The test needs at least
  // one free letter.
  for (int d = 26; d >= 1 && missing == 0; --d)
    if ((drives >> (d - 1) & 1) == 0) missing = d;
  ASSERT_NE(missing, 0);
  const std::string letter(1, static_cast<char>('A' + missing - 1));
  EXPECT_EQ(Get_Current_Dir(missing, current), Dos_Invalid_Drive);
  int first = 0;
  // The same absent drive gives a different code here: a search reports a missing path, where
  // asking for the current directory reports an invalid drive.
  Search(letter + ":\\*.*", Attr_Directory, &first);
  EXPECT_EQ(first, Dos_Path_Not_Found);
  // The temporary directory is reached from its own drive's root, "\" or "/" alike.
  const std::string dos = dir.Dos();
  // Swaps just the character at position 2, the root's backslash, for a slash and keeps the rest
  // of the path.
  auto by_slash = Search(dos.substr(0, 2) + "/" + dos.substr(3) + "*.SCN", 0);
  EXPECT_EQ(by_slash.count("GAME.SCN"), 1u);
  std::string host;
  uint8_t attr = 0;
  ASSERT_EQ(Resolve_Dos_Path(dos + "SUB\\INNER.SCN", host, attr), Dos_Ok);
  EXPECT_EQ(fake::Temp_Dir::Read_Host(host), "inner");
}

TEST_F(WindowsDisk, APathLongerThanWindowsOldLimitWorks) {
  std::string relative;
  for (int i = 0; i < 12; ++i) {
    // Ten parts of 31 characters and two of 32 make 374, well beyond the classic limit of 260 even
    // before the file name. The trailing slash lets the next part be appended directly, and each
    // parent exists before its child is made.
    relative += "a directory with a long name " + std::to_string(i) + "/";
    ASSERT_TRUE(CreateDirectoryW(W(dir.Host(relative)).c_str(), nullptr)) << relative;
  }
  const std::string path = dir.Host(relative + "deep game.eml");
  ASSERT_GT(path.size(), 300u);
  HANDLE make = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(make, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  WriteFile(make, "deep", 4, &put, nullptr);
  // The handle was opened without sharing, so it must be closed before the file layer can open the
  // same file.
  CloseHandle(make);

  int h = -1;
  ASSERT_EQ(The_Files().Open_Host_Path(path, Open_Mode::Read_Write, h), Dos_Ok);
  char got[4] = {};
  int done = 0;
  EXPECT_EQ(The_Files().Read(h, got, 4, done), Dos_Ok);
  EXPECT_EQ(std::string(got, 4), "deep");
  EXPECT_EQ(The_Files().Close(h), Dos_Ok);
  // Beyond what DOS can name, the DOS view refuses it whole rather than cut.
  std::string dos;
  EXPECT_EQ(Dos_Path_Of(path, dos), Dos_Path_Not_Found);

  EXPECT_TRUE(DeleteFileW(W(path).c_str()));
  // Removes the deepest directory first, since Windows removes only empty ones. Searching from end
  // - 2 skips the trailing slash: "a/b/" goes from 4 to 2. When no slash is left, rfind gives
  // npos, and adding 1 wraps to 0, which ends the loop.
  for (size_t end = relative.size(); end > 0; end = relative.rfind('/', end - 2) + 1)
    EXPECT_TRUE(RemoveDirectoryW(W(dir.Host(relative.substr(0, end))).c_str()));
}

// A file as a load leaves it: its identity, and a save's two spans.
struct Loaded {
  File_Identity id;
  // The order of these members matters, as the later ones are built from the earlier. The file on
  // disk is expected to hold these 4000 bytes already; the constructor doesn't read it.
  std::string old_bytes = std::string(4000, 'o'), new_bytes;
  std::string a_loaded = old_bytes.substr(100, 10), a_saved = "0123456789";
  // A span carries the offset, the bytes expected there, the bytes to put there and the length. It
  // points into the two strings above, so a copied Loaded would still point into the original.
  std::vector<Save_Span> spans = {{100, a_loaded.data(), a_saved.data(), 10}};

  explicit Loaded(const std::string& host_path) {
    new_bytes = old_bytes;
    new_bytes.replace(100, 10, a_saved);
    int h = -1;
    EXPECT_EQ(Host_Files().Open_Host_Path(host_path, Open_Mode::Read_Write, h), Dos_Ok);
    // The identity is taken while the file is open and kept after closing; Save depends on it
    // rather than on the path.
    EXPECT_EQ(Host_Files().Identity(h, id), Dos_Ok);
    EXPECT_EQ(Host_Files().Close(h), Dos_Ok);
  }
  // Returns the first error of reopening, saving and closing. The handle is closed even when the
  // save fails, so the file can be rewritten or saved again afterwards.
  int Save() {
    int h = -1;
    if (int e = Host_Files().Open_Again(id, h)) return e;
    Save_Step step = Save_Step::Checking;
    const int e = Host_Files().Save(h, spans, step);
    const int closed = Host_Files().Close(h);
    return e != Dos_Ok ? e : closed;
  }
};

// Lists names straight from Windows, so files the DOS view would hide or rename are seen too. The
// directory must end with a separator, because the star is appended as it is; a failed search
// gives an empty list.
std::vector<std::string> Names_In(const std::string& host_dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW d;
  HANDLE find = FindFirstFileW((W(host_dir) + L"*").c_str(), &d);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = win::To_Utf8(d.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &d));
  FindClose(find);
  return names;
}

TEST_F(WindowsDisk, ASaveReplacesTheFileWholeAndKeepsItsAttributes) {
  dir.Make_File("g.eml", std::string(4000, 'o'));
  SetFileAttributesW(W(dir.Host("g.eml")).c_str(), FILE_ATTRIBUTE_HIDDEN);
  dir.Make_File(".g.eml.korvelin-save", "left by a save that was killed");
  Loaded file(dir.Host("g.eml"));
  EXPECT_EQ(file.Save(), Dos_Ok);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both 4000-byte strings.
  EXPECT_TRUE(dir.Read_File("g.eml") == file.new_bytes);
  EXPECT_NE(GetFileAttributesW(W(dir.Host("g.eml")).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  const std::vector<std::string> names = Names_In(dir.Path());
  EXPECT_EQ(std::count(names.begin(), names.end(), "g.eml"), 1);
  // Seven is the fixture's six top-level entries plus g.eml.
  EXPECT_EQ(names.size(), 7u) << "no copy left beside it, the old one gone too";
}

TEST_F(WindowsDisk, ASaveOfAFileReplacedMeanwhileWritesNothing) {
  dir.Make_File("g.eml", std::string(4000, 'o'));
  Loaded file(dir.Host("g.eml"));
  // Another program puts a new file in its place, with the same bytes even.
  dir.Make_File("new.eml", std::string(4000, 'o'));
  ASSERT_TRUE(MoveFileExW(W(dir.Host("new.eml")).c_str(), W(dir.Host("g.eml")).c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // The content matches byte for byte, so the refusal can come only from the identity.
  EXPECT_EQ(file.Save(), Dos_Sharing_Violation);
  EXPECT_TRUE(dir.Read_File("g.eml") == file.old_bytes);

  // A changed byte where the save writes, or a file cut short: nothing written either.
  Loaded again(dir.Host("g.eml"));
  dir.Make_File("g.eml", std::string(105, 'o'));  // rewritten in place: the same file
  // The span needs bytes 100 to 109 but the file now ends after 104, so the check finds 5 of 10.
  EXPECT_EQ(again.Save(), Dos_Short_Read);
  dir.Make_File("g.eml", std::string(100, 'o') + "X" + std::string(3899, 'o'));
  // The length is 4000 again, but byte 100 is X where the load saw o, so the comparison fails
  // rather than the read.
  EXPECT_EQ(again.Save(), Dos_Sharing_Violation);
  EXPECT_EQ(dir.Read_File("g.eml")[100], 'X');
}

// Whether another program could take a save lock of the file now.
bool Lockable(const std::string& path) {
  // Sharing everything leaves the byte-range lock as the thing under test, not a clash of share
  // modes.
  HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED at{};
  // The zeroed OVERLAPPED starts the range at 0 and the two MAXDWORD halves stretch it over nearly
  // the whole 64-bit space, so it meets a lock even past the end of the file. It fails at once
  // instead of waiting.
  const bool free = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                               MAXDWORD, &at);
  CloseHandle(h);
  return free;
}

TEST_F(WindowsDisk, TwoSavesOfOneFileExcludeEachOther) {
  dir.Make_File("g.eml", std::string(4000, 'o'));
  const std::string path = dir.Host("g.eml");
  Loaded file(path);
  // Shortens the wait for a lock, since the second open below is meant to run out of time. The
  // setting outlives this test, so it is restored once that part is done.
  dos_detail::Save_Lock_Wait() = 200;
  int first = -1, second = -1;
  ASSERT_EQ(Host_Files().Open_Again(file.id, first), Dos_Ok);
  EXPECT_FALSE(Lockable(path));
  // Two handles of one program exclude each other as two programs do.
  EXPECT_EQ(Host_Files().Open_Again(file.id, second), Dos_Lock_Violation);
  // The lock keeps other savers out, not readers.
  EXPECT_TRUE(dir.Read_File("g.eml") == file.old_bytes);
  EXPECT_EQ(Host_Files().Close(first), Dos_Ok);
  EXPECT_TRUE(Lockable(path));
  dos_detail::Save_Lock_Wait() = Save_Lock_Wait_Ms;

  // A hold from the load to the save: the save goes through it, and lets go of it.
  int h = -1;
  ASSERT_EQ(Host_Files().Open_Host_Path(path, Open_Mode::Read_Write_Held, h), Dos_Ok);
  ASSERT_EQ(Host_Files().Close(h), Dos_Ok);  // the load is over; the hold is not
  EXPECT_FALSE(Lockable(path));
  // Save reopens by identity while the hold is still in place, so the program's own hold must not
  // count as another saver's lock.
  EXPECT_EQ(file.Save(), Dos_Ok);
  EXPECT_TRUE(dir.Read_File("g.eml") == file.new_bytes);
  EXPECT_TRUE(Lockable(path));
  // Let go without a save.
  ASSERT_EQ(Host_Files().Open_Host_Path(path, Open_Mode::Read_Write_Held, h), Dos_Ok);
  ASSERT_EQ(Host_Files().Close(h), Dos_Ok);
  EXPECT_FALSE(Lockable(path));
  // Takes no handle, as the one from the load is already closed; the hold is ended on its own.
  Host_Files().Release_Held();
  EXPECT_TRUE(Lockable(path));
}

TEST_F(WindowsDisk, TheIdentityIsTheFileNotItsName) {
  File_Identity a, b, c;
  int h = -1;
  // Windows compares names without regard to case, so the first two spellings reach one file and
  // must give equal identities; the third is a different file.
  for (auto [path, id] : {std::pair{"game.scn", &a}, {"GAME.SCN", &b}, {"sub/inner.scn", &c}}) {
    ASSERT_EQ(Host_Files().Open_Host_Path(dir.Host(path), Open_Mode::Read, h), Dos_Ok);
    ASSERT_EQ(Host_Files().Identity(h, *id), Dos_Ok);
    ASSERT_EQ(Host_Files().Close(h), Dos_Ok);
  }
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  int64_t length = 0;
  ASSERT_EQ(Host_Files().Open_Host_Path(dir.Host("game.scn"), Open_Mode::Read, h), Dos_Ok);
  EXPECT_EQ(Host_Files().Length(h, length), Dos_Ok);
  EXPECT_EQ(length, 4);
  // Windows flushes a file only through a handle with write access, so the refusal must come back
  // as a DOS code rather than pass as success.
  EXPECT_EQ(Host_Files().Flush(h), Dos_Access_Denied) << "opened for reading only";
  EXPECT_EQ(Host_Files().Close(h), Dos_Ok);
}

}  // namespace
