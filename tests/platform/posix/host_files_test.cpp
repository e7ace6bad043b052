// Host files outside the DOS view: a name found without regard to letter case, a copy made
// all or nothing.
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> Entries(const fake::Temp_Dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostFiles, TheExactNameFirstThenTheFirstInByteOrder) {
  fake::Temp_Dir dir;
  for (const char* name : {"b.txt", "B.txt", "B.TXT", "x.Txt", "x.txt.bak"}) dir.Make_File(name);
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "B.txt"), "B.txt");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "b.TxT"), "B.TXT");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "X.TXT"), "x.Txt");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "y.txt"), "");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Host("missing"), "b.txt"), "");
  fake::Scoped_Cwd cwd(dir.Path());
  EXPECT_EQ(platform::Host_Name_Ignoring_Case("", "X.txt"), "x.Txt");
}

TEST(HostFiles, ACopyTakesTheBytesAndModeAndReplacesAnOldOne) {
  fake::Temp_Dir dir;
  const std::string bytes = std::string("old\0bytes", 9) + std::string(200000, 'x');
  dir.Make_File("a.scn", bytes);
  chmod(dir.Host("a.scn").c_str(), 0640);
  dir.Make_File("a.scn~", "an older copy");
  platform::Copy_Step step{};
  EXPECT_EQ(platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step), 0);
  EXPECT_EQ(dir.Read_File("a.scn~"), bytes);
  struct stat st {};
  ASSERT_EQ(stat(dir.Host("a.scn~").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~"}));
}

TEST(HostFiles, ACopyThatCannotBeMadeLeavesNothingBehind) {
  fake::Temp_Dir dir;
  dir.Make_File("a.scn", "bytes");
  dir.Make_Dir("a.scn~");
  dir.Make_File("a.scn~/inside");
  dir.Make_Dir("d.scn");
  struct Case {
    std::string from, to;
    int code;
    platform::Copy_Step step;
  };
  const std::vector<Case> cases = {
      {"a.scn", "a.scn~", platform::Dos_Access_Denied, platform::Copy_Step::Replacing},
      {"a.scn", "none/a.scn~", platform::Dos_Path_Not_Found, platform::Copy_Step::Creating},
      {"missing.scn", "missing.scn~", platform::Dos_File_Not_Found, platform::Copy_Step::Reading},
      {"d.scn", "d.scn~", platform::Dos_Access_Denied, platform::Copy_Step::Reading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    platform::Copy_Step step{};
    EXPECT_EQ(platform::Copy_Host_File(dir.Host(c.from), dir.Host(c.to), step), c.code);
    EXPECT_EQ(step, c.step);
  }
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~", "d.scn"}));
  EXPECT_EQ(dir.Read_File("a.scn~/inside"), "");
}

}  // namespace
