// Characters 128-255 share their codes with the extended keys and the mouse actions. Typed, they
// are text: in every loop of the program, each glyph below has the code of one of that loop's
// commands, and none of them may act.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app_fixture.h"
#include "game/records.h"
#include "picker/pick_file.h"
#include "support/start_screen.h"
#include "support/temp_dir.h"

namespace {

constexpr KeyCode Alt_C = 174;  // the picker's key for another directory

struct Loop_Case {
  const char* loop;
  std::vector<uint8_t> open;   // real keys from the main menu that bring the loop up
  std::string glyphs;          // typed, one CP437 byte each
  int text_row;                // where a loop that takes text shows them; 0: nothing may change
  std::vector<uint8_t> close;  // real keys back to the main menu
  bool saves = false;          // the real keys that open the loop write the file
  bool no_dir_change = false;  // an empty list then opens the "No files" prompt
};

void PrintTo(const Loop_Case& c, std::ostream* os) {
  *os << c.loop;
}

// The glyphs sharing codes with the keys of the form and the picker: F10, the mouse's buttons and
// moves, the arrows, Home, End, PgUp, PgDn, Ctrl-Home, Ctrl-End, Ctrl-Left, Ctrl-Right, Shift-Tab,
// Ins, Del, F1, and Alt-B, -C, -D, -E, -N, -O, -S, -T, -Z.
const std::string Form_Keys = "─Çüéâäà╚╨╦═╟╧Å≤⌠╥╙áÆ"_cp;
const std::string Picker_Keys = "Çüéâäà╚╨╦═╟╧╔╤≈⌡╗░«áÆ▒ÿƒö¼"_cp;

const Loop_Case Loops[] = {
    {"main menu (F1-F5)", {}, "╗╝╜╛┐"_cp, 0, {}},
    {"help, page 2 (Down, Up)", {keys::F4, keys::Down}, "╨╚"_cp, 0, {keys::Esc}},
    {"About box", {keys::F5}, "äà─"_cp, 0, {keys::Esc}},
    {"Prepare's wait for Esc",
     {keys::F1, keys::Right, keys::Right, keys::Enter},
     "äà─"_cp,
     0,
     {keys::Esc}},
    {"Restore form", {keys::F2, keys::Right, keys::Right, keys::Enter}, Form_Keys, 0, {keys::Esc}},
    {"saved message box",
     {keys::F2, keys::Right, keys::Right, keys::Enter, keys::F10},
     "äà─"_cp,
     0,
     {keys::Esc},
     true},
    {"picker list", {keys::F1}, Picker_Keys, 0, {keys::Esc}},
    {"line editor (Alt-C)", {keys::F1, Alt_C}, "àäá╙╥╦═╟╧"_cp, 7, {keys::Esc, keys::Esc}},
    {"No files prompt", {keys::F3}, "àäá╙╥╦═╟╧"_cp, 7, {keys::Esc}, false, true},
};

class Typed_Characters : public App_Test, public ::testing::WithParamInterface<Loop_Case> {
 protected:
  Typed_Characters() : cwd(dir.Path()) {
    InitGameFileRecords();
    Show_Start_Screen();
  }

  struct Look {
    std::vector<platform::Cell> cells;
    int column, row, first, last;
    bool operator==(const Look&) const = default;
  };
  Look Now() const {
    return {console.Cells(), console.cursor_column, console.cursor_row, console.cursor_first,
            console.cursor_last};
  }

  fake::Temp_Dir dir;
  fake::Scoped_Cwd cwd;
};

TEST_P(Typed_Characters, AreNeverCommands) {
  const Loop_Case& c = GetParam();
  // A two-player scenario beside a directory: the picker lists "..", SUB and X.SCN, so a
  // command in any loop would change the screen, the file or the way out.
  std::string scenario(410, '\0');
  scenario[22] = 3;
  scenario[22 + 97] = 5;
  dir.Make_File("X.SCN", scenario);
  dir.Make_Dir("SUB");
  if (c.no_dir_change) PickerSettings.AllowDirChange = 0;

  for (uint8_t key : c.open) console.Press(key);
  Look before;
  console.Then([&] { before = Now(); });
  console.Type(c.glyphs);
  console.Then([&] {
    if (c.text_row == 0) {
      EXPECT_TRUE(Now() == before) << "a typed character acted:\n" << console.Screen_Text();
    } else {
      EXPECT_NE(console.Row_Text(c.text_row).find(fake::Utf8(c.glyphs)), std::string::npos)
          << "typed as text:\n"
          << console.Screen_Text();
    }
  });
  for (uint8_t key : c.close) console.Press(key);
  console.Then([&] { EXPECT_EQ(console.Screen_Text(), golden::Start_Screen_Text()); });
  console.Press(keys::Esc);

  Main_Key_Loop();
  EXPECT_TRUE(console.Script_Empty()) << "the loop was left by its own keys only";
  EXPECT_EQ(MenuKey(), keys::Esc);
  if (!c.saves) {
    EXPECT_EQ(dir.Read_File("X.SCN"), scenario) << "nothing was written";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLoop, Typed_Characters, ::testing::ValuesIn(Loops),
                         [](const ::testing::TestParamInfo<Loop_Case>& info) {
                           std::string name;
                           for (const char* p = info.param.loop; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
