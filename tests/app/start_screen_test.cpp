#include <gtest/gtest.h>

#include <string>

#include "app/messages.h"
#include "app_fixture.h"

namespace {

// The start screen as the user sees it (attributes are checked separately below).
const char* const Start_Screen[25] = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║ Ver 1.01                         KORVELIN.                     Dato 11/04/99 ║",
    "║    KORVELIN, written by VARNHOLT in 1999. Freeware 1999, copyright 1999.     ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░╔════════ Main Menu ═══════╗░░░░╔═══════════════ Note !! ═══════════════╗░░░░░",
    "░░║                          ║═╗░░║ Please read the help section, so that ║═╗░░░",
    "░░║ F1 : Prepare a scenario. ║ ║░░║ you understand what to do.            ║ ║░░░",
    "░░║ F2 : Restore a scenario. ║ ║░░╚═══════════════════════════════════════╝ ║░░░",
    "░░║ F3 : Make EML multi.     ║ ║░░░░╚═══════════════════════════════════════╝░░░",
    "░░║ F4 : Help.               ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░║ F5 : About.              ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░║                          ║ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░╚═══════ ESC : Exit ═══════╝ ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░╚══════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝"};

std::string Start_Screen_Text() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += (r ? "\n" : "") + std::string(Start_Screen[r]);
  return s;
}

}  // namespace

using Start = App_Test;

TEST_F(Start, BannerMenuAndNoteCharacterForCharacter) {
  Show_Start_Screen();
  EXPECT_EQ(console.Screen_Text(), Start_Screen_Text());
}

TEST_F(Start, ColoursOfBarsWindowsShadowsAndBackground) {
  Show_Start_Screen();
  struct Case {
    int c1, c2, row;
    uint8_t attr;
  } cases[] = {
      {1, 80, 1, 0x1F},  {1, 80, 2, 0x1F},   {1, 80, 4, 0x1F},   // top bar
      {1, 80, 23, 0x1F}, {1, 80, 24, 0x1F},  {1, 80, 25, 0x1F},  // bottom bar, row 24 empty
      {1, 80, 5, 0x0F},  {1, 2, 10, 0x0F},   {33, 34, 10, 0x0F}, {1, 80, 22, 0x0F},
      {3, 30, 6, 0x1F},  {5, 28, 8, 0x1E},   {5, 15, 12, 0x1E},  {16, 29, 12, 0x1F},
      {31, 32, 7, 0x00}, {31, 32, 15, 0x00}, {5, 32, 15, 0x00},  {3, 4, 15, 0x0F},  // shadow
      {35, 75, 6, 0x1F}, {37, 73, 7, 0x1E},  {37, 62, 8, 0x1E},  {63, 74, 8, 0x1F},
      {76, 77, 7, 0x00}, {37, 77, 10, 0x00}, {35, 36, 10, 0x0F}, {78, 80, 7, 0x0F},
  };
  for (const Case& k : cases)
    for (int c = k.c1; c <= k.c2; ++c)
      EXPECT_EQ(console.Attr_At(c, k.row), k.attr) << "column " << c << " row " << k.row;
}

TEST_F(Start, DanishNoticeDiffersOnlyOnRowThree) {
  DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 1);
  auto english = console.Cells();
  DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 0);
  auto danish = console.Cells();
  for (int i = 0; i < 25 * 80; ++i) {
    if (i / 80 == 2) continue;
    EXPECT_EQ(english[i], danish[i]) << "cell " << i;
  }
  std::string row3 = console.Row_Text(3);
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
