// The program's two number forms as they are built: byte fields "##" 0-31 and 0-1, word fields
// "#####" 0-65000, a "##" word field 1-99, linked in one ring, accepted with F10.
#include <gtest/gtest.h>

#include <string>

#include "forms_fixture.h"

namespace {

// The ten fields of the e-mail game form: four numbers, four prestige modifiers, the start
// player and the turn.
class Program_Forms : public Form_Test {
 protected:
  uint8_t code3 = 0, flag3 = 0, code4 = 0, flag4 = 0, start_player = 1;
  uint16_t prestige[4] = {100, 200, 300, 400};
  uint16_t turn = 5;

  void Build() {
    Create_Fields(10);
    Set_Colors(14, 0, 15, 1, 15, 4);
    const int columns[] = {34, 37, 40, 43, 51, 51, 51, 51, 37, 49};
    const int rows[] = {10, 10, 10, 10, 13, 14, 15, 16, 18, 18};
    for (int id = 1; id <= 10; ++id) {
      const int prev = id == 1 ? 10 : id - 1, next = id == 10 ? 1 : id + 1;
      Add_Field(id, prev, next, prev, next, columns[id - 1], rows[id - 1]);
    }
    Byte_Field(1, code3, "##", 0, 31);
    Byte_Field(2, flag3, "##", 0, 1);
    Byte_Field(3, code4, "##", 0, 31);
    Byte_Field(4, flag4, "##", 0, 1);
    for (int p = 0; p < 4; ++p) Word_Field(5 + p, prestige[p], "#####", 0, 65000);
    Byte_Field(9, start_player, "##", 1, 4);
    Word_Field(10, turn, "##", 1, 99);
  }
};

TEST_F(Program_Forms, EnteredValuesAreStoredAndF10Accepts) {
  Build();
  console.Type("7\t1\t12\t\t");  // field 4 left empty: 0
  console.Press(keys::Alt_D);    // prestige of player 1 cleared
  console.Press(keys::Down);
  console.Press(keys::End);
  console.Press(keys::Backspace);
  console.Press(keys::Backspace);
  console.Press(keys::Backspace);
  console.Type("65000");
  console.Press(keys::Tab);
  console.Press(keys::Tab);
  console.Press(keys::Tab);
  console.Press(keys::Backspace);  // start player emptied: stores 0 below its minimum
  console.Press(keys::Tab);
  console.Press(keys::Backspace);
  console.Type("99");
  console.Press(keys::F10);
  ASSERT_TRUE(Run());
  EXPECT_EQ(code3, 7);
  EXPECT_EQ(flag3, 1);
  EXPECT_EQ(code4, 12);
  EXPECT_EQ(flag4, 0);
  EXPECT_EQ(prestige[0], 0);
  EXPECT_EQ(prestige[1], 65000);
  EXPECT_EQ(prestige[2], 300);
  EXPECT_EQ(start_player, 0);
  EXPECT_EQ(turn, 99);
  EXPECT_EQ(LastInputKey(), keys::F10);
  EXPECT_EQ(Input_Table().Current_Field, 10);
  Dispose_fields();
}

TEST_F(Program_Forms, TheRingAndTheRangeLines) {
  Build();
  console.Press(keys::Shift_Tab);  // field 1 back to field 10
  console.Press(keys::End);
  console.Press(keys::Backspace);
  console.Type("0");  // "0": below the turn's minimum
  console.Press(keys::Tab);
  console.Then([&] {
    EXPECT_EQ(console.Row_Text(24),
              fake::Utf8(Centre_Justify("Error value must be in the range 1 to 99 - press any "
                                        "key & correct",
                                        80, ' ')));
    EXPECT_EQ(console.Attr_At(20, 24), Colour_Attr(15, 4));
  });
  console.Press(keys::Esc);  // the stored 5 comes back
  console.Press(keys::Tab);  // on to field 1 through the ring
  console.Mouse_Click(platform::Button_Right);
  ASSERT_TRUE(Run());
  EXPECT_EQ(turn, 5);
  EXPECT_EQ(Input_Table().Current_Field, 1);
  EXPECT_EQ(LastInputKey(), keys::Mouse_Right_Button);
  EXPECT_EQ(console.Text(49, 18, 2), "5·");
  EXPECT_EQ(console.Attr_At(49, 18), Colour_Attr(15, 1));
  EXPECT_EQ(console.Text(51, 13, 5), "100··");
}

}  // namespace
