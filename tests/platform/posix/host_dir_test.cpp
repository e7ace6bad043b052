// Finding a host name without regard to letter case, among names that differ only in case (a
// file system that tells them apart).
#include "platform/host_dir.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(HostDir, TheExactNameFirstThenTheFirstInByteOrder) {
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

}  // namespace
