// Building and tearing down forms (the misuse cases end the program: form_error_test.cpp).
#include <gtest/gtest.h>

#include "forms_fixture.h"
#include "platform/memory.h"

namespace {

using Form_Definition = Form_Test;

// Checks the records behind a form without running it: the links and places of fields, the
// defaults of new records, the reset by Dispose_fields and the memory booked. Create_Fields makes
// the table and its field records, Dispose_fields gives back the records but keeps the table, and
// Init_Form_Engine gives back both. References taken from Input_Table therefore stay good across
// Dispose_fields. In the first test a link outside 0 to 4 leaves the old one in place, so 9 for up
// keeps the 4, while 0 is a valid link and is stored.
TEST_F(Form_Definition, LinksAboveTheFieldCountAreIgnored) {
  Create_Fields(4);
  Add_Field(2, 4, 4, 4, 4, 30, 10);
  Add_Field(2, 9, 3, 1, 3, 31, 11);
  const InputField& f = Input_Field(2);
  EXPECT_EQ(f.Up_Link, 4);  // kept
  EXPECT_EQ(f.Down_Link, 3);
  EXPECT_EQ(f.Left_Link, 1);
  EXPECT_EQ(f.Right_Link, 3);
  EXPECT_EQ(f.Column, 31);
  EXPECT_EQ(f.Row, 11);
  Add_Field(2, 0, 5, -1, 0, 31, 11);
  EXPECT_EQ(f.Up_Link, 0);
  EXPECT_EQ(f.Down_Link, 3);
  EXPECT_EQ(f.Left_Link, 1);
  EXPECT_EQ(f.Right_Link, 0);
}

TEST_F(Form_Definition, NewFieldsStartEmpty) {
  Create_Fields(2);
  const InputField& f = Input_Field(1);
  EXPECT_EQ(f.Kind, Kind_Undefined);
  // One past the last screen column, so a new field has no message place on the screen.
  EXPECT_EQ(f.Message_Column, 81);
  EXPECT_EQ(f.Max_Length, 0);
  EXPECT_TRUE(f.Text.empty());
  EXPECT_FALSE(f.Options_Set);
  // A new field starts with every character allowed, as an empty set would refuse all typing.
  EXPECT_FALSE(Is_Restricted(f.Allowed_Chars));
  EXPECT_TRUE(Is_Restricted(CharSet()));  // the empty set allows nothing
}

TEST_F(Form_Definition, DisposeResetsEverySetting) {
  Create_Fields(4);
  Set_Colors(14, 0, 15, 1, 15, 4);
  InputTable& t = Input_Table();
  EXPECT_EQ(t.Active_Fg, 14);
  EXPECT_EQ(t.Inactive_Fg, 15);
  EXPECT_EQ(t.Message_Fg, 15);
  EXPECT_EQ(t.Field_Count, 4);
  // Moves these settings off their defaults by hand; otherwise the reset could not be told from
  // values that never changed.
  t.Current_Field = 3;
  t.Insert_Mode = false;
  t.Displayed = true;
  t.KeyHook = [](KeyCode&, uint8_t&, uint8_t&) {};
  Dispose_fields();
  EXPECT_EQ(t.Active_Fg, 15);
  EXPECT_EQ(t.Active_Bg, 1);
  EXPECT_EQ(t.Inactive_Fg, 1);
  EXPECT_EQ(t.Inactive_Bg, 7);
  EXPECT_EQ(t.Message_Fg, 14);
  EXPECT_EQ(t.Message_Bg, 4);
  // Back to the largest number of fields a form may have, not to 0.
  EXPECT_EQ(t.Field_Count, 60);
  EXPECT_EQ(t.Current_Field, 1);
  EXPECT_TRUE(t.Insert_Mode);
  EXPECT_FALSE(t.Displayed);
  EXPECT_FALSE(t.Fields_Exist);
  EXPECT_EQ(t.FillChar, 250);
  EXPECT_EQ(t.Message_Row, 24);
  EXPECT_EQ(t.AcceptKey, keys::F10);
  EXPECT_TRUE(t.Esc_Allowed);
  EXPECT_TRUE(t.Sound_On);
  // target gives a null pointer unless a plain function of this type is held, so a lambda left
  // over from above would fail the check.
  auto* key_hook = t.KeyHook.target<void (*)(KeyCode&, uint8_t&, uint8_t&)>();
  ASSERT_NE(key_hook, nullptr);
  EXPECT_EQ(*key_hook, &No_Key_Hook);
  // The table stays: the next form is built in it.
  Create_Fields(2);
  EXPECT_EQ(&Input_Table(), &t);
}

TEST_F(Form_Definition, RecordsAreBookedAndGivenBack) {
  // The starting point for the differences below, taken before the engine has booked anything in
  // this test.
  const int64_t all = platform::Max_Avail();
  Create_Fields(10);  // the table and 11 field records, slot 0 among them
  EXPECT_EQ(all - platform::Max_Avail(),
            static_cast<int64_t>(sizeof(InputTable) + 11 * sizeof(InputField)));
  Dispose_fields();
  EXPECT_EQ(all - platform::Max_Avail(), static_cast<int64_t>(sizeof(InputTable)));
  Create_Fields(3);
  Create_Fields(2);  // made again without Dispose_fields: the old records are given back
  // Three records for two fields, as slot 0 is booked too; had the old ones stayed, there would be
  // seven.
  EXPECT_EQ(all - platform::Max_Avail(),
            static_cast<int64_t>(sizeof(InputTable) + 3 * sizeof(InputField)));
  Init_Form_Engine();
  EXPECT_EQ(platform::Max_Avail(), all);
}

}  // namespace
