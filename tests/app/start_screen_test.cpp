/*
 * Draws the start screen on the fake console and compares it with golden text and colours, cell by
 * cell over 80 columns and 25 rows. Then it draws the banner twice, with last argument 1 for
 * English and 0 for Danish, and requires that rows 1, 2 and 4 to 25 stay equal. Row 3 is told
 * apart by its text and by how often the year occurs.
 */
#include "support/start_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/messages.h"
#include "app_fixture.h"

using golden::Start_Screen;

using Start = App_Test;

TEST_F(Start, BannerMenuAndNoteCharacterForCharacter) {
  Show_Start_Screen();
  EXPECT_EQ(console.Screen_Text(), golden::Start_Screen_Text());
}

TEST_F(Start, ColoursOfBarsWindowsShadowsAndBackground) {
  Show_Start_Screen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(console.Attr_At(c, r), golden::Start_Screen_Attr(c, r))
          << "column " << c << " row " << r;
}

TEST_F(Start, DanishNoticeDiffersOnlyOnRowThree) {
  DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 1);
  const fake::Region above = console.Snapshot(1, 1, 80, 2), below = console.Snapshot(1, 4, 80, 25);
  DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 0);
  EXPECT_EQ(console.Snapshot(1, 1, 80, 2), above);
  EXPECT_EQ(console.Snapshot(1, 4, 80, 25), below);
  std::string row3 = console.Row_Text(3);
  // Start_Screen counts from 0, so index 2 is row 3.
  EXPECT_NE(row3, std::string(Start_Screen[2]));
  size_t years = 0;
  for (size_t p = row3.find("1999"); p != std::string::npos; p = row3.find("1999", p + 1)) ++years;
  EXPECT_EQ(years, 2u);
  std::string english_row3 = Start_Screen[2];
  years = 0;
  for (size_t p = english_row3.find("1999"); p != std::string::npos;
       p = english_row3.find("1999", p + 1))
    ++years;
  EXPECT_EQ(years, 3u);
}
