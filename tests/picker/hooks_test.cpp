// What a caller may ask of a pick beside its settings: to be told of the entry under the bar once
// the bar settles, and to have the bar start on a given entry.
#include <string>
#include <vector>

#include "picker/pick_file.h"
#include "picker_fixture.h"
#include "support/temp_dir.h"

namespace {

// What the hook was told, call by call: the entry's 8.3 and host names, "-" for no entry.
std::vector<std::string> told;
void Record(const Settled_Entry* entry) {
  told.push_back(entry == nullptr
                     ? "-"
                     : std::string(entry->dos_name) + "=" + entry->host.host_name +
                           (entry->host.alias ? " alias" : "") + (entry->directory ? " dir" : ""));
}

class Hooks_Test : public Pick_Test {
 protected:
  Hooks_Test() {
    App_Layout();
    told.clear();
    Picker_Hooks.entry_settled = Record;
    PickerSettings.StartSortKey = Sort_Name;  // a list in a known order
  }
  int16_t Pick(std::string_view mask = "*.scn") {
    CountedString result;
    int16_t code = -7;
    Pick_File(result, mask, code);
    return code;
  }
  fake::Temp_Dir dir;
  fake::Scoped_Cwd cwd{dir.Path()};
};

TEST_F(Hooks_Test, ItIsToldOfEachEntryTheBarSettlesOnAndOnlyOfThose) {
  dir.Make_File("alpha.scn");
  dir.Make_File("Battle of Crete.scn");
  dir.Make_File("CRETE.SCN");
  dir.Make_Dir("Panzer General II");
  // .., ALPHA.SCN, BATTLE~1.SCN, CRETE.SCN, PANZER~1
  console.Press(keys::Right);
  console.Press(keys::Right);
  console.Press_Together({keys::Right, keys::Right, keys::Left});  // one burst: its end counts
  console.Press(keys::Right);
  console.Press(keys::Right);  // nowhere to go: the same entry, nothing to tell
  console.Press(keys::Esc);
  EXPECT_EQ(Pick(), Pick_Escaped);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "..=.. dir", "ALPHA.SCN=alpha.scn", "BATTLE~1.SCN=Battle of Crete.scn alias",
                      "CRETE.SCN=CRETE.SCN", "PANZER~1=Panzer General II alias dir"}));
}

TEST_F(Hooks_Test, EachNewListIsToldOfAndAnEmptyOneAsNoEntry) {
  dir.Make_Dir("sub");
  dir.Make_File("sub/inner.scn");
  dir.Make_File("game.scn");
  // .., GAME.SCN, SUB
  console.Press(keys::End);
  console.Press(keys::Enter);       // into SUB: .., INNER.SCN
  console.Press(pick_keys::Alt_B);  // and back, the bar on ".." again
  console.Press(keys::Esc);
  EXPECT_EQ(Pick(), Pick_Escaped);
  EXPECT_EQ(told, (std::vector<std::string>{"..=.. dir", "SUB=sub dir", "..=.. dir", "..=.. dir"}));

  told.clear();
  PickerSettings.AllowDirChange = 0;  // no directories listed: the list is empty
  console.Press(keys::Esc);           // the "No files" prompt given up
  EXPECT_EQ(Pick("*.eml"), Pick_No_Name);
  EXPECT_EQ(told, std::vector<std::string>{"-"});
}

TEST_F(Hooks_Test, TheBarStartsOnTheStartEntryOnItsPage) {
  for (int i = 1; i <= 50; ++i) dir.Make_File("f" + std::to_string(100 + i) + ".scn");
  Picker_Hooks.start_entry = dir.Dos() + "F145.SCN";
  // .., F101 ... F150: F145 is entry 46, on the last page of 39 (entries 13-51, in rows of 3).
  console.Then([&] {
    EXPECT_EQ(console.Text(35, 7, 12), "F112.SCN    ") << "the page that holds it";
    EXPECT_EQ(console.Attr_At(34, 18), Colour_Attr(PickerSettings.BarFg, PickerSettings.BarBg))
        << "the bar on it, first in the twelfth row";
  });
  console.Press(keys::Enter);
  CountedString result;
  int16_t code = -7;
  Pick_File(result, "*.scn", code);
  EXPECT_EQ(code, Pick_Chosen);
  EXPECT_EQ(result, dir.Dos() + "F145.SCN");
  EXPECT_EQ(told.front(), "F145.SCN=f145.scn");

  // Not in the list: the first entry, as always.
  Picker_Hooks.start_entry = dir.Dos() + "NONE.SCN";
  console.Press(keys::Enter);  // ".."
  console.Press(keys::Esc);
  EXPECT_EQ(Pick(), Pick_Escaped);
}

}  // namespace
