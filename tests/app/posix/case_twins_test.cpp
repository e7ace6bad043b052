// Names that differ only in case, which a Linux directory can hold: the one that keeps the 8.3
// name is named by it, its twin by its real name, and both find their title in either case.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/picked_entry.h"
#include "tools/samples.h"

namespace {

TEST_F(App_Test, CaseTwinsAreToldApartInTheBottomBar) {
  fake::Temp_Dir dir;
  dir.Make_File("JH3ALEX.SCN", samples::File_Bytes(samples::Scenario{
                                   .players = {{7, 1}, {8, 0}, {0, 0}, {0, 0}}, .title_line = 0}));
  dir.Make_File("jh3alex.scn",
                samples::File_Bytes(samples::Scenario{
                    .players = {{8, 0}, {23, 1}, {13, 0}, {10, 1}}, .title_line = 1}));
  dir.Make_File("JH3Alex.txt", "Alexandria\r\nDrive on Alexandria\r\n");
  EXPECT_EQ(Line_For(dir, "JH3ALEX.SCN"),
            "\"Alexandria\"  2 players: France (Allied); Germany (Axis)");
  EXPECT_EQ(Line_For(dir, Dos_Name(dir, "jh3alex.scn")),
            "jh3alex.scn  \"Drive on Alexandria\"  4 players: Germany, Italy (Axis); United K");
}

}  // namespace
