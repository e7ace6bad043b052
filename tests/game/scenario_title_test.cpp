// A scenario's title from the text file beside it.
#include "game/scenario_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/records.h"
#include "support/temp_dir.h"

namespace {

// Checks the title lookup piece by piece: TextLine cuts one line out of a text,
// TitleLineOfScenario takes the line number from the global scenario header, and ScenarioTitle
// finds the text on disk and returns the line asked for. A title that can't be had is nullopt, not
// an empty string.
TEST(ScenarioTitle, TheLineOfAWindows1252Text) {
  struct Case {
    std::string text;
    // Counts from zero.
    uint16_t line;
    // Expected as UTF-8 without trailing blanks: byte 0x96 becomes E2 80 93, and the unassigned
    // 0x81 becomes U+FFFD, EF BF BD.
    std::optional<std::string> title;
  };
  const std::vector<Case> cases = {
      {"Zero\r\nDrive on Alexandria\r\nTwo\r\n", 1, "Drive on Alexandria"},
      {"Zero\nOne", 1, "One"},  // LF only, no end on the last line
      {"Zero\r\nOne\r\n", 0, "Zero"},
      {"Zero\r\nOne\r\n", 2, std::nullopt},  // after the last line end: nothing
      {"Zero\r\nOne\r\n", 65535, std::nullopt},
      {"Zero\r\n  \r\nTwo", 1, std::nullopt},  // blank
      {"Zero\r\nOne  \t\r\n", 1, "One"},
      {"Zero\r\n\x1A"
       "One\r\n",
       1, std::nullopt},  // after the end-of-file mark
      {"", 0, std::nullopt},
      // Latin-1 letters, the 0x80-0x9F range of Windows-1252, and a byte it leaves unassigned.
      {"K\xf6nigsberg \x96 \x80\x81", 0, "K\xc3\xb6nigsberg \xe2\x80\x93 \xe2\x82\xac\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " line " + std::to_string(c.line));
    EXPECT_EQ(TextLine(c.text, c.line), c.title);
  }
}

TEST(ScenarioTitle, TheLineNumberIsTheHeaderWordAtOffset4) {
  InitGameFileRecords();
  // Low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300. Read the other way round, the word would
  // be 11265.
  GameFileRecords.ScenarioHeader[4] = 0x2C;
  GameFileRecords.ScenarioHeader[5] = 0x01;
  EXPECT_EQ(TitleLineOfScenario(), 300);
  // The records are global, so the 300 must not stay behind for later tests.
  InitGameFileRecords();
}

TEST(ScenarioTitle, TheTextFileOfTheSameNameInAnyCase) {
  fake::Temp_Dir dir;
  dir.Make_Dir("camp");
  dir.Make_File("camp/Alex.SCN");
  dir.Make_File("camp/ALEX.txt", "Zero\r\nDrive on Alexandria\r\n");
  dir.Make_File("camp/tobruk.scn");
  // The extension is replaced, not added to, so this file must not serve tobruk.scn.
  dir.Make_File("camp/tobruk.scn.txt", "Not this one\r\n");
  dir.Make_File("camp/my.camp.scn");
  // Only the last extension gives way: my.camp.scn keeps its inner dot.
  dir.Make_File("camp/MY.CAMP.TXT", "Zero\nMine\n");
  dir.Make_Dir("camp/dir.txt");

  EXPECT_EQ(ScenarioTitle(dir.Host("camp/Alex.SCN"), 1), "Drive on Alexandria");
  EXPECT_EQ(ScenarioTitle(dir.Host("camp/my.camp.scn"), 1), "Mine");
  EXPECT_EQ(ScenarioTitle(dir.Host("camp/Alex.SCN"), 5), std::nullopt);
  EXPECT_EQ(ScenarioTitle(dir.Host("camp/tobruk.scn"), 0), std::nullopt);
  EXPECT_EQ(ScenarioTitle(dir.Host("camp/dir.scn"), 0), std::nullopt) << "a directory";
  EXPECT_EQ(ScenarioTitle(dir.Host("none/x.scn"), 0), std::nullopt);

  fake::Scoped_Cwd cwd(dir.Host("camp"));
  EXPECT_EQ(ScenarioTitle("Alex.SCN", 0), "Zero") << "a name without a directory";
}

}  // namespace
