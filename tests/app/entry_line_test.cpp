// The bottom bar while a file is picked: the entry under the bar as the player knows it.
#include "app/entry_line.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/pick.h"
#include "app_fixture.h"
#include "picked_entry.h"
#include "picker/pick_file.h"
#include "platform/dos.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

namespace {

using samples::Email_Game;
using samples::Scenario;

// Nations by code: 2 Belgium, 6 Finland, 7 France, 8 Germany, 9 Greece, 10 USA, 13 Italy,
// 23 United Kingdom; flag 0 Axis, 1 Allied.
const Scenario Four{.players = {{8, 0}, {23, 1}, {13, 0}, {10, 1}}, .title_line = 1};
const Scenario Three{.players = {{2, 1}, {6, 0}, {9, 1}, {0, 0}}};
const Scenario Two{.players = {{7, 1}, {8, 0}, {0, 0}, {0, 0}}, .title_line = 0};
Email_Game Game(uint16_t turn, bool made_multi) {
  Email_Game game{.players = {{8, 0}, {23, 1}, {0, 1}, {0, 0}}, .turn_players = {}, .turn = turn};
  if (made_multi) game.players[2].code = 13, game.players[3] = {10, 1};
  return game;
}

class Entry_Line : public App_Test {
 protected:
  Entry_Line() {
    dir.Make_File("jh3viip42.scn", samples::File_Bytes(Four));
    dir.Make_File("jh3viip42.txt", "Eastern front\r\nOp\xE9ration Citadelle\r\n");  // Windows-1252
    dir.Make_File("jh3viip43.scn", samples::File_Bytes(Three));
    dir.Make_File("JH3ALEX.SCN", samples::File_Bytes(Two));
    dir.Make_File("JH3Alex.txt", "Alexandria\r\nDrive on Alexandria\r\n");
    dir.Make_File("jh3viip4 the long road to kursk 42.scn", samples::File_Bytes(Three));
    dir.Make_File(
        "Gr\xC3\xB6\xC3\x9F"
        "e.scn",
        samples::File_Bytes(Two));  // UTF-8
    dir.Make_File("Game of the week.eml", samples::File_Bytes(Game(5, true)));
    dir.Make_File("FOUR.EML", samples::File_Bytes(Game(1, false)));
    dir.Make_File("BAD.SCN", std::string(100, '\1'));  // too short to load
    dir.Make_File("broken scenario.scn", std::string(100, '\1'));
    dir.Make_File("read me.txt", "not a game");
    dir.Make_Dir("Panzer General II");
    dir.Make_Dir("SAVE");
  }

  fake::Temp_Dir dir;
};

TEST_F(Entry_Line, NamesTheEntryAsThePlayerKnowsIt) {
  struct Case {
    std::string host_name, line;
  } cases[] = {
      // Each line is cut where the bar's inside ends, 78 characters.
      {"jh3viip42.scn",
       "jh3viip42.scn  \"Opération Citadelle\"  4 players: Germany, Italy (Axis); United"},
      {"jh3viip43.scn", "jh3viip43.scn  3 players: Belgium, Greece (Allied); Finland (Axis)"},
      {"JH3ALEX.SCN", "\"Alexandria\"  2 players: France (Allied); Germany (Axis)"},
      {"jh3viip4 the long road to kursk 42.scn",
       "jh3viip4 t...ursk 42.scn  3 players: Belgium, Greece (Allied); Finland (Axis)"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e.scn",
       "Größe.scn  2 players: France (Allied); Germany (Axis)"},
      {"Game of the week.eml",
       "Game of the week.eml  turn 5  players 3 and 4 already set (made multi)  4 play"},
      {"FOUR.EML", "turn 1  2 players: Germany (Axis); United Kingdom (Allied)"},
      {"Panzer General II", "Panzer General II"},
      {"SAVE", ""},
      {"BAD.SCN", ""},
      {"broken scenario.scn", "broken scenario.scn"},
      {"read me.txt", "read me.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Line_For(dir, Dos_Name(dir, c.host_name)), c.line) << c.host_name;
  }
  EXPECT_EQ(Line_For(dir, ".."), "");
}

// Columns 2-79 of row 24 as UTF-8, for a text that fills them from the left.
std::string Bar_Of(const std::string& utf8) {
  size_t characters = 0;
  for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return utf8 + std::string(78 - characters, ' ');
}

// One row of a snapshot of the whole screen.
fake::Region Row_Of(const fake::Region& screen, int row) {
  const auto from = screen.cells.begin() + (row - 1) * 80;
  return fake::Region{80, std::vector<platform::Cell>(from, from + 80)};
}

// The picker as F1 opens it, the bar moved over the entries: the bottom bar names each while the
// picker shows, in its own colours, and nothing else on the screen changes for it.
TEST_F(App_Test, TheBottomBarNamesTheEntryUnderThePickersBar) {
  fake::Temp_Dir dir;
  dir.Make_File("jh3viip42.scn", samples::File_Bytes(Four));
  dir.Make_File("jh3viip42.txt", "Eastern front\r\nKursk\r\n");
  dir.Make_File("jh3viip43.scn", samples::File_Bytes(Three));
  dir.Make_Dir("SAVE");
  fake::Scoped_Cwd cwd(dir.Path());
  Show_Start_Screen();
  const fake::Region start = console.Snapshot();
  PickerSettings.StartSortKey = Sort_Name;  // kept by the layout: .., JH3VII~1, JH3VII~2, SAVE
  fake::Region shown;
  auto bar_reads = [&](const std::string& text) {
    console.Then([&, text] {
      EXPECT_EQ(console.Text(2, 24, 78), Bar_Of(text));
      for (int c = 2; c <= 79; ++c) EXPECT_EQ(console.Attr_At(c, 24), 0x1F) << "column " << c;
      if (!text.empty() && shown.cells.empty()) shown = console.Snapshot();
    });
  };
  bar_reads("");
  console.Press(keys::Right);
  bar_reads("jh3viip42.scn  \"Kursk\"  4 players: Germany, Italy (Axis); United Kingdom, USA");
  console.Press(keys::Right);
  bar_reads("jh3viip43.scn  3 players: Belgium, Greece (Allied); Finland (Axis)");
  console.Press(keys::Right);
  bar_reads("");
  console.Press(keys::Esc);
  PickGameFile("*.scn", [] {});
  EXPECT_EQ(PickResult(), Pick_Escaped);
  EXPECT_EQ(console.Snapshot(), start) << "the bar's inside blank again";

  // The same pick without the line: every cell but the bar's inside is the same.
  console.Press(keys::Right);
  console.Then([&] {
    for (int row = 1; row <= 25; ++row) {
      if (row == 24) continue;
      EXPECT_EQ(console.Snapshot(1, row, 80, row), Row_Of(shown, row)) << row;
    }
    EXPECT_EQ(console.Snapshot(1, 24, 80, 24), Row_Of(start, 24));
  });
  console.Press(keys::Esc);
  Save_Screen(4);
  FramedWindow(33, 6, 76, 20, White, Blue, 2, Shadow_Right_Below);
  SetPickerLayout();
  Picker_Hooks = Picker_Hook_Record{};
  CountedString path;
  int16_t code = -7;
  Pick_File(path, "*.scn", code);
  EXPECT_EQ(code, Pick_Escaped);
}

}  // namespace
