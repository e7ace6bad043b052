// Drives as players meet them: a folder on a network share, which has no letter of its own, and a
// drive with no disk in it. Wine reaches \\server\share\ through the prefix's dosdevices/unc/
// folder, so a share is made there; on Windows itself those tests skip.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/windows/shares.h"
#include "platform/windows/wide.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;

std::map<std::string, uint8_t> Search(const std::string& path, int* first = nullptr) {
  std::map<std::string, uint8_t> out;
  Search_Rec rec;
  int e = Find_First(path, Attr_Directory, rec);
  if (first != nullptr) *first = e;
  for (; e == Dos_Ok; e = Find_Next(rec)) out[rec.Name] = rec.Attr & Attr_Directory;
  return out;
}

// \\<server>\share\ with GAMES\PZ2\ALEX.SCN in it, the current folder GAMES\PZ2.
class NetworkShare : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t prefix[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) GTEST_SKIP() << "shares are made in a wine prefix";
    server = L"kvshare" + std::to_wstring(GetCurrentProcessId());
    root = std::filesystem::path(L"Z:" + std::wstring(prefix)) / L"dosdevices" / L"unc" / server;
    std::filesystem::create_directories(root / L"share" / L"GAMES" / L"PZ2");
    std::FILE* f = _wfopen((root / L"share" / L"GAMES" / L"PZ2" / L"ALEX.SCN").c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fputs("alex", f);
    std::fclose(f);
    share = L"\\\\" + server + L"\\share";
    ASSERT_TRUE(SetCurrentDirectoryW((share + L"\\GAMES\\PZ2").c_str())) << GetLastError();
  }
  void TearDown() override {
    SetCurrentDirectoryW(previous.c_str());
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
    win::Init_Share_Drives();
  }
  std::wstring Previous() {
    wchar_t dir[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, dir);
    return dir;
  }
  std::wstring previous = Previous();
  std::wstring server, share;
  std::filesystem::path root;
};

TEST_F(NetworkShare, TheCurrentFolderIsShownAndUsedOnALetterOfItsOwn) {
  std::string current;
  ASSERT_EQ(Get_Current_Dir(0, current), Dos_Ok);
  ASSERT_EQ(current.size(), 12u) << current;
  const char letter = current[0];
  EXPECT_EQ(current.substr(1), ":\\GAMES\\PZ2");
  EXPECT_EQ(GetLogicalDrives() >> (letter - 'A') & 1, 0u) << letter << ": is a drive of its own";

  // The letter leads to the share, in the DOS view and in the files opened through it.
  std::string again;
  EXPECT_EQ(Get_Current_Dir(letter - 'A' + 1, again), Dos_Ok);
  EXPECT_EQ(again, current);
  const std::map<std::string, uint8_t> listed = Search(current + "\\*.*");
  EXPECT_EQ(listed, (std::map<std::string, uint8_t>{
                        {".", Attr_Directory}, {"..", Attr_Directory}, {"ALEX.SCN", 0}}));
  EXPECT_EQ(Search(std::string(1, letter) + ":\\*.*"),
            (std::map<std::string, uint8_t>{{"GAMES", Attr_Directory}}))
      << "the share's root, without dot entries";
  std::string host;
  uint8_t attr = 0;
  ASSERT_EQ(Resolve_Dos_Path(current + "\\ALEX.SCN", host, attr), Dos_Ok);
  EXPECT_EQ(win::To_Wide(host), share + L"\\GAMES\\PZ2\\ALEX.SCN");
  int h = -1;
  ASSERT_EQ(The_Files().Open("ALEX.SCN", h), Dos_Ok);
  char bytes[8] = {};
  int done = 0;
  EXPECT_EQ(The_Files().Read(h, bytes, 8, done), Dos_Ok);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(done)), "alex");
  EXPECT_EQ(The_Files().Close(h), Dos_Ok);

  // A host path on the share (a dropped file, say) has the same DOS form.
  std::string dos;
  EXPECT_EQ(Dos_Path_Of(win::To_Utf8(share) + "\\GAMES\\PZ2\\ALEX.SCN", dos), Dos_Ok);
  EXPECT_EQ(dos, current + "\\ALEX.SCN");
}

// An empty card reader or DVD drive: no "no disk" box stops the program (the error mode), and
// the search fails as for a path that is not there. Wine has a drive with nothing behind it.
TEST(EmptyDrive, GivesPathNotFoundWithoutABox) {
  Start_Host_Process();
  EXPECT_NE(GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
  const DWORD drives = GetLogicalDrives();
  char letter = 0;
  for (char d = 'Y'; d > 'C' && letter == 0; --d)
    if ((drives >> (d - 'A') & 1) == 0) letter = d;
  ASSERT_NE(letter, 0);
  const std::wstring drive = {static_cast<wchar_t>(letter), L':'};
  const std::wstring nowhere = L"C:\\korvelin-no-disk-" + std::to_wstring(GetCurrentProcessId());
  if (!DefineDosDeviceW(0, drive.c_str(), nowhere.c_str()))
    GTEST_SKIP() << "no drive could be made here";
  std::string current;
  EXPECT_EQ(Get_Current_Dir(letter - 'A' + 1, current), Dos_Ok);
  EXPECT_EQ(current, std::string(1, letter) + ":\\");
  int first = 0;
  EXPECT_TRUE(Search(current + "*.SCN", &first).empty());
  EXPECT_EQ(first, Dos_Path_Not_Found);
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
}

}  // namespace
