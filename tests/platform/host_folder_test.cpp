// A folder named as a file manager names it, found in the DOS view: spaces, long names, any case.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

TEST(HostFolder, AFolderByItsHostPathInAnyCaseGetsItsDosForm) {
  fake::Temp_Dir dir;
  dir.Make_Dir("Panzer General II/SAVE");
  dir.Make_File("Panzer General II/readme.txt");
  fake::Scoped_Cwd cwd(dir.Path());
  const std::string base = dir.Dos();  // "C:\TMP\KV1234AB\"
  const std::string save = base + "PANZER~1\\SAVE";
  struct Case {
    std::string path;
    int code;
    std::string dos;
  } cases[] = {
      {dir.Host("Panzer General II/SAVE"), platform::Dos_Ok, save},
      {Upper(dir.Host("Panzer General II/save")), platform::Dos_Ok,
       save},  // as the line editor gives it
      {dir.Host("panzer general ii\\save\\"), platform::Dos_Ok, save},  // either separator
      {"panzer general ii/SAVE", platform::Dos_Ok, save},  // from the current directory
      {"./Panzer General II/SAVE/..", platform::Dos_Ok, base + "PANZER~1"},
      {dir.Host("Panzer General II/readme.txt"), platform::Dos_Path_Not_Found, ""},  // a file
      {dir.Host("Panzer General III"), platform::Dos_Path_Not_Found, ""},
      {dir.Host("Panzer General II/SAVE/more"), platform::Dos_Path_Not_Found, ""},
  };
  for (const Case& c : cases) {
    std::string dos = "unchanged";
    EXPECT_EQ(platform::Dos_Dir_Of_Host_Folder(c.path, dos), c.code) << c.path;
    EXPECT_EQ(dos, c.code == platform::Dos_Ok ? c.dos : "unchanged") << c.path;
  }
}

TEST(HostFolder, AFolderBeyondTheDosLimitIsRefused) {
  fake::Temp_Dir dir;
  std::string deep = "level 1";
  for (char level = '2'; level <= '7'; ++level) deep += std::string("/level ") + level;
  dir.Make_Dir(deep);
  std::string dos;
  EXPECT_EQ(platform::Dos_Dir_Of_Host_Folder(dir.Host(deep), dos), platform::Dos_Path_Not_Found);
}

}  // namespace
