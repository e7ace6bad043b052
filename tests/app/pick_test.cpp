// The pick-and-load step: the picker's layout, a chosen file loaded, a pick left with Esc.
#include "app/pick.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app_fixture.h"
#include "game/records.h"
#include "picker/app_layout.h"
#include "picker/pick_file.h"
#include "support/temp_dir.h"

namespace {

using Pick = App_Test;

TEST_F(Pick, TheLayoutSetsItsEighteenSettingsAndNoOther) {
  std::memset(&PickerSettings, 0xAA, sizeof PickerSettings);
  SetPickerLayout();
  auto* bytes = reinterpret_cast<uint8_t*>(&PickerSettings);
  for (const Picker_Setting& s : App_Picker_Layout) {
    EXPECT_EQ(bytes[s.offset], s.value) << "setting at offset " << s.offset;
    bytes[s.offset] = 0xAA;
  }
  for (size_t i = 0; i < sizeof PickerSettings; ++i)
    EXPECT_EQ(bytes[i], 0xAA) << "setting at offset " << i << " keeps what it held";
}

// What the loader saw when the pick called it.
struct Load_Seen {
  bool called = false;
  CountedString name;
  uint8_t window_corner = 0;  // (33, 6): the pick window's top left corner
} seen;
fake::Fake_Console* shown = nullptr;
// A plain function without arguments carries no state of its own, so the console comes in through
// shown and the result goes out through seen.
void Record_Load() {
  seen = {true, CurrentFileName, shown->Char_At(33, 6)};
}

class Pick_And_Load : public App_Test {
 protected:
  Pick_And_Load() : cwd(dir.Path()) {
    Show_Start_Screen();
    // seen outlives a test; without the reset the Esc test could find the call of an earlier one.
    seen = {};
    shown = &console;
  }
  // Declared before cwd, whose constructor needs the path of the finished directory.
  fake::Temp_Dir dir;
  fake::Scoped_Cwd cwd;
};

TEST_F(Pick_And_Load, AChosenFileIsLoadedWithThePickWindowStillUp) {
  dir.Make_File("X.SCN", std::string(410, '\1'));
  const auto before = console.Snapshot();
  // Runs when the picker asks for its first key, before Right and Enter, so the box and the shadow
  // are seen with no file chosen yet.
  console.Then([&] {
    EXPECT_EQ(console.Char_At(33, 6), platform::Cp437_Char(U'╔'))
        << "the picker's box on the window";
    EXPECT_EQ(console.Attr_At(77, 7), 0x00) << "the window's shadow";
  });
  console.Press(keys::Right);  // from ".." to the file
  console.Press(keys::Enter);
  PickGameFile("*.scn", Record_Load);
  EXPECT_TRUE(console.Script_Empty());
  EXPECT_EQ(PickResult(), 0);
  EXPECT_TRUE(seen.called);
  EXPECT_EQ(seen.name, dir.Dos() + "X.SCN");
  EXPECT_EQ(seen.window_corner, platform::Cp437_Char(U'╔'));
  EXPECT_EQ(console.Snapshot(), before);
}

TEST_F(Pick_And_Load, APickWithoutAFileLoadsNothingAndPutsTheScreenBack) {
  dir.Make_File("X.SCN", std::string(410, '\1'));
  const auto before = console.Snapshot();
  Set_PickResult(0);         // an earlier pick had loaded a file
  console.Press(keys::Esc);  // leaves the picker
  PickGameFile("*.scn", Record_Load);
  EXPECT_TRUE(console.Script_Empty());
  // 1 means that nothing was loaded; starting from 0 proves that this pick set it.
  EXPECT_EQ(PickResult(), 1);
  EXPECT_FALSE(seen.called);
  EXPECT_EQ(console.Snapshot(), before);
}

// A backup a command kept, the copy it was making, and a save's hidden copy left by a kill are
// never offered as games: F1 and F3 list the games alone.
TEST_F(Pick_And_Load, BackupsAndLeftCopiesAreNeverListed) {
  for (const std::string game : {"ALEX.SCN", "Battle of Crete.scn", "G.EML"}) {
    dir.Make_File(game, std::string(11684, '\1'));
    for (const std::string& made :
         {game + ".bak", game + ".bak.korvelin-scn123", "." + game + ".korvelin-save"})
      dir.Make_File(made, std::string(11684, '\1'));
  }
  PickerSettings.StartSortKey = Sort_Name;
  auto listed = [&](const char* names) {
    console.Then([&, names] { EXPECT_EQ(console.Text(34, 7, 42), names); });
    console.Press(keys::Esc);
  };
  listed(" ..            ALEX.SCN      BATTLE~1.SCN ");
  PickGameFile("*.scn", Record_Load);
  listed(" ..            G.EML                      ");
  PickGameFile("*.eml", Record_Load);
  EXPECT_FALSE(seen.called);
}

}  // namespace
