// The pick-and-load step without a real pick: the picker's layout, and a pick that returns no
// file. Picks that choose a file run end to end (tests/e2e/operations_e2e_test.cpp).
#include "app/pick.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "app/picker_layout.h"
#include "app/records.h"
#include "app_fixture.h"
#include "picker/picker.h"
#include "support/temp_dir.h"

namespace {

using Pick = App_Test;

TEST_F(Pick, TheLayoutSetsItsEighteenSettingsAndNoOther) {
  struct Setting {
    size_t offset;
    uint8_t value;
  } layout[] = {
#define AT(field, value) {offsetof(PickerSettingsRecord, field), value}
      AT(BoxLeft, 33),        AT(BoxTop, 6),      AT(ListRows, 13),   AT(BoxFrame, 2),
      AT(BoxFg, 15),          AT(BoxBg, 1),       AT(TitleFg, 14),    AT(ListBg, 1),
      AT(DirFg, 14),          AT(AllowEscape, 1), AT(StartLong, 0),   AT(ShortColumns, 3),
      AT(ShowHeader, 0),      AT(AllowHelp, 1),   AT(AllowToggle, 0), AT(AllowZoom, 0),
      AT(SelectDirectory, 0), AT(AllowTyping, 0),
#undef AT
  };
  std::memset(&PickerSettings, 0xAA, sizeof PickerSettings);
  SetPickerLayout();
  auto* bytes = reinterpret_cast<uint8_t*>(&PickerSettings);
  for (const Setting& s : layout) {
    EXPECT_EQ(bytes[s.offset], s.value) << "setting at offset " << s.offset;
    bytes[s.offset] = 0xAA;
  }
  for (size_t i = 0; i < sizeof PickerSettings; ++i)
    EXPECT_EQ(bytes[i], 0xAA) << "setting at offset " << i << " keeps what it held";
}

bool loaded = false;
void Record_Load() {
  loaded = true;
}

TEST_F(Pick, APickWithoutAFileLoadsNothingAndPutsTheScreenBack) {
  fake::Temp_Dir dir;
  fake::Scoped_Cwd cwd(dir.Path());
  Show_Start_Screen();
  const auto before = console.Cells();
  Set_PickResult(0);  // an earlier pick had loaded a file
  loaded = false;
  console.Press(keys::Esc);  // leaves the picker
  PickGameFile("*.scn", Record_Load);
  EXPECT_EQ(PickResult(), 1);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(console.Cells(), before);
}

}  // namespace
