// Running forms with key and mouse scripts: movement along the links, storing, accepting,
// cancelling, erasing, the hooks and the fields' messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms_fixture.h"

namespace {

// Four byte fields on row 13 like the program's number box, with up/down links apart from the
// previous/next ones so that a mix-up shows.
class Form_Processing : public Form_Test {
 protected:
  uint8_t v[4] = {0, 0, 0, 0};

  void Build(uint8_t max = 31) {
    Create_Fields(4);
    Set_Colors(14, 0, 14, 1, 14, 4);
    //            id up down left right column row
    Add_Field(1, 3, 4, 4, 2, 34, 13);
    Add_Field(2, 4, 3, 1, 3, 37, 13);
    Add_Field(3, 1, 2, 2, 4, 40, 13);
    Add_Field(4, 2, 1, 3, 1, 43, 13);
    for (int id = 1; id <= 4; ++id) Byte_Field(id, v[id - 1], "##", 0, max);
  }
  int Current() { return Input_Table().Current_Field; }
};

TEST_F(Form_Processing, MovementFollowsTheLinks) {
  struct Case {
    const char* name;
    int start;
    std::function<void(fake::Fake_Console&)> act;
    int to;
  } cases[] = {
      {"Tab", 1, [](auto& c) { c.Press(keys::Tab); }, 2},
      {"Enter", 1, [](auto& c) { c.Press(keys::Enter); }, 2},
      {"Tab from the last field", 4, [](auto& c) { c.Press(keys::Tab); }, 1},
      {"Shift-Tab", 1, [](auto& c) { c.Press(keys::Shift_Tab); }, 4},
      {"Up", 1, [](auto& c) { c.Press(keys::Up); }, 3},
      {"Down", 1, [](auto& c) { c.Press(keys::Down); }, 4},
      {"Ctrl-Left", 2, [](auto& c) { c.Press(keys::Ctrl_Left); }, 1},
      {"Ctrl-Right", 2, [](auto& c) { c.Press(keys::Ctrl_Right); }, 3},
      {"mouse up", 2, [](auto& c) { c.Mouse_Move(0, -8); }, 4},
      {"mouse down", 2, [](auto& c) { c.Mouse_Move(0, 17); }, 3},
      {"mouse left", 2, [](auto& c) { c.Mouse_Move(-8, 0); }, 1},
      {"mouse right", 2, [](auto& c) { c.Mouse_Move(17, 0); }, 3},
      {"left button", 2, [](auto& c) { c.Mouse_Click(platform::Button_Left); }, 3},
      {"start field out of range", 9, [](auto&) {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Init_Form_Engine();
    Build();
    c.act(console);
    console.Press(keys::Esc);
    ASSERT_TRUE(Run(c.start));
    EXPECT_EQ(Current(), c.to);
    EXPECT_EQ(LastInputKey(), keys::Esc);
  }
}

TEST_F(Form_Processing, FieldsAreDrawnActiveAndInactive) {
  v[0] = 7;
  v[1] = 1;
  Build();
  console.Press(keys::Tab);
  EXPECT_FALSE(Run());  // waiting in field 2
  EXPECT_EQ(console.Text(34, 13, 11), "7· 1· ·· ··");
  EXPECT_EQ(console.Attr_At(34, 13), Colour_Attr(14, 1));
  EXPECT_EQ(console.Attr_At(37, 13), Colour_Attr(14, 0));
  EXPECT_EQ(console.Attr_At(40, 13), Colour_Attr(14, 1));
  EXPECT_EQ(console.cursor_column, 38);  // after the "1"
  EXPECT_EQ(console.cursor_row, 13);
}

TEST_F(Form_Processing, EscStoresNothingOfTheCurrentField) {
  Build();
  console.Type("9");
  console.Press(keys::Tab);
  console.Type("1");
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(v[0], 9);  // left earlier: stored
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(Input_Field(2).Text, "1");
  EXPECT_EQ(LastInputKey(), keys::Esc);
}

TEST_F(Form_Processing, TabFromAnInvalidFieldStays) {
  Build();
  console.Type("32");
  console.Press(keys::Tab);
  EXPECT_FALSE(Run());
  EXPECT_EQ(console.Row_Text(24),
            fake::Utf8(Centre_Justify(
                "Error value must be in the range 0 to 31 - press any key & correct", 80, ' ')));
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(v[0], 0);
}

TEST_F(Form_Processing, AcceptOnABadFieldShowsTheLineAndGoesOn) {
  Build();
  console.Type("32");
  console.Press(keys::F10);
  console.Type("x");         // answers the line: stay
  console.Press(keys::Del);  // the cursor stands on the "2"
  console.Press(keys::F10);
  ASSERT_TRUE(Run());
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(LastInputKey(), keys::F10);
  // The line's beep, and one more: the accept key that did not end the form is handled as an
  // unknown key.
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(Form_Processing, AcceptChecksOnlyTheCurrentField) {
  v[2] = 200;  // never entered: out of range, and kept
  Build();
  console.Type("5");
  console.Press(keys::F10);
  ASSERT_TRUE(Run());
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[2], 200);
  EXPECT_EQ(LastInputKey(), keys::F10);
}

TEST_F(Form_Processing, ALinkOfZeroEndsTheFormAfterStoring) {
  Build();
  Add_Field(2, 0, 0, 0, 0, 37, 13);
  console.Press(keys::Tab);
  console.Type("1");
  console.Press(keys::Enter);
  ASSERT_TRUE(Run());
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(LastInputKey(), keys::Enter);
  EXPECT_EQ(Current(), 2);
}

TEST_F(Form_Processing, EraseAllEntries) {
  struct Case {
    const char* answer;
    bool erased;
  } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Init_Form_Engine();
    console.tones.clear();
    v[0] = 7, v[1] = 1, v[2] = 12, v[3] = 0;
    Build();
    console.Press(keys::Tab);
    console.Press(keys::Tab);
    console.Press(keys::Alt_E);
    console.Type(c.answer);
    console.Press(keys::Esc);
    ASSERT_TRUE(Run());
    EXPECT_EQ(v[0], c.erased ? 0 : 7);
    EXPECT_EQ(v[2], c.erased ? 0 : 12);
    EXPECT_EQ(Current(), c.erased ? 1 : 3);
    EXPECT_EQ(console.Text(34, 13, 2), c.erased ? "··" : "7·");
    EXPECT_EQ(Beeps(), 1);
  }
  // The question itself, seen while it waits.
  Init_Form_Engine();
  Build();
  console.Press(keys::Alt_E);
  EXPECT_FALSE(Run());
  EXPECT_EQ(console.Row_Text(24),
            fake::Utf8(Centre_Justify("Erase all entries!  Are you sure? (Y/N)", 80, ' ')));
  EXPECT_EQ(console.Attr_At(40, 24), Colour_Attr(14, 4));
}

TEST_F(Form_Processing, InsSwitchesModeAndCursorShape) {
  Build();
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(console.cursor_first, 6);  // underline: inserting
  EXPECT_EQ(console.cursor_last, 7);
  console.Press(keys::Ins);
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_FALSE(Input_Table().Insert_Mode);
  EXPECT_EQ(console.cursor_first, 0);  // block: overwriting
  EXPECT_EQ(console.cursor_last, 7);
  console.Press(keys::Ins);
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_TRUE(Input_Table().Insert_Mode);
  EXPECT_EQ(console.cursor_first, 6);
}

TEST_F(Form_Processing, RightButtonEndsLikeEscButLeaves132) {
  Build();
  console.Type("5");
  console.Mouse_Click(platform::Button_Right);
  ASSERT_TRUE(Run());
  EXPECT_EQ(LastInputKey(), keys::Mouse_Right_Button);
  EXPECT_EQ(v[0], 0);
}

TEST_F(Form_Processing, EscNotAllowedBeeps) {
  Build();
  Input_Table().Esc_Allowed = false;
  console.Press(keys::Esc);
  console.Mouse_Click(platform::Button_Right);
  console.Press(keys::F10);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(LastInputKey(), keys::F10);
}

TEST_F(Form_Processing, UnknownKeysBeepControlCharactersDoNot) {
  Build();
  console.Press(keys::F1);
  console.Press(keys::PgDn);
  console.Type("\x01\x1f");
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(Form_Processing, KeysNotAllowedLeaveLastInputKey) {
  Build();
  Input_Field(1).Allowed_Chars = CharSet().set('1');
  console.Type("1");
  console.Press(keys::F1);  // refused: beep, and the key step ends at once
  EXPECT_FALSE(Run());
  EXPECT_EQ(LastInputKey(), '1');
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(Form_Processing, ASecondRunReloadsOnlyAfterDisplayFields) {
  Build();
  console.Type("5");
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Input_Field(1).Text, "5");  // not reloaded: v[0] is still 0
  Display_Fields();
  EXPECT_EQ(Input_Field(1).Text, "");
}

TEST_F(Form_Processing, KeyHookSeesEveryKeyFirst) {
  Build();
  int seen = 0;
  Input_Table().KeyHook = [&seen](KeyCode& key, uint8_t& field, uint8_t& action) {
    ++seen;
    if (key == 'q') key = keys::Esc;  // a key of the caller's own
    if (key == 'j') field = 3;        // jump
    if (key == 'r') action = 1;       // reload the current field
  };
  console.Type("5j1r");
  console.Type("q");
  ASSERT_TRUE(Run());
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(v[0], 5);  // stored when the hook moved on
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(Input_Field(3).Text, "");  // "1" was taken back by the reload
  EXPECT_EQ(LastInputKey(), keys::Esc);
}

TEST_F(Form_Processing, EnterAndLeaveHooks) {
  Build();
  std::string trail;
  Input_Table().EnterFieldHook = [&trail](uint8_t& field, uint8_t&) {
    trail += "e" + std::to_string(field);
    if (field == 2) field = 3;  // field 2 is skipped
  };
  Input_Table().LeaveFieldHook = [&trail](uint8_t& field, uint8_t&) {
    trail += "l" + std::to_string(field);
    if (field == 4) field = 0;  // field 4 is entered again
  };
  console.Press(keys::Tab);
  console.Press(keys::Tab);
  console.Press(keys::Tab);
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(trail, "e1l1e2e3l3e4l4e4");
  EXPECT_EQ(Current(), 4);
}

TEST_F(Form_Processing, HookActionsAndFieldsThatDoNotExist) {
  struct Case {
    const char* name;
    FieldHookProc enter;
    KeyHookProc key;
    int key_steps;  // keys the script gives before the form must have ended
  } cases[] = {
      {"action 99 ends the form", nullptr, [](KeyCode&, uint8_t&, uint8_t& action) { action = 99; },
       1},
      {"a key hook naming 0 ends the form", nullptr,
       [](KeyCode&, uint8_t& field, uint8_t&) { field = 0; }, 1},
      {"a key hook naming 77 ends the form", nullptr,
       [](KeyCode&, uint8_t& field, uint8_t&) { field = 77; }, 1},
      {"an enter hook naming 0 ends the form",
       [](uint8_t& field, uint8_t&) {
         if (field == 2) field = 0;
       },
       nullptr, 1},
      {"an enter hook naming 200 ends the form", [](uint8_t& field, uint8_t&) { field = 200; },
       nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Init_Form_Engine();
    v[0] = 0;
    Build();
    if (c.enter) Input_Table().EnterFieldHook = c.enter;
    if (c.key) Input_Table().KeyHook = c.key;
    for (int k = 0; k < c.key_steps; ++k) console.Press(keys::Tab);
    ASSERT_TRUE(Run());  // ended by the hook, not by the script running out
    EXPECT_GE(Current(), 1);
    EXPECT_LE(Current(), 4);
  }
}

// A hook's action that ends the form does not spare the field its leaving: it is validated,
// stored and handed to the leave hook; only the next field is never entered.
TEST_F(Form_Processing, AnEndingActionStillLeavesTheFieldProperly) {
  struct Case {
    const char* name;
    uint8_t value;      // field 1's variable
    bool auto_advance;  // field 1's
    const char* keys;   // typed after the cursor went Left and Right again
    KeyHookProc hook;
  } cases[] = {
      {"a key hook naming another field", 0, false, "j",
       [](KeyCode& key, uint8_t& field, uint8_t& action) {
         if (key == 'j') field = 3, action = 99;
       }},
      {"auto-advance after the hook", 12, true, "7",
       [](KeyCode& key, uint8_t&, uint8_t& action) {
         if (key == '7') action = 99;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Init_Form_Engine();
    v[0] = c.value;
    Build();
    Input_Field(1).Auto_Advance = c.auto_advance;
    std::string trail;
    Input_Table().EnterFieldHook = [&trail](uint8_t& field, uint8_t&) {
      trail += "e" + std::to_string(field);
    };
    Input_Table().LeaveFieldHook = [&trail](uint8_t& field, uint8_t&) {
      trail += "l" + std::to_string(field);
    };
    Input_Table().KeyHook = c.hook;
    console.Press(keys::Left);
    console.Press(keys::Right);  // a full field with the cursor on its last place
    console.Type(c.keys);
    ASSERT_TRUE(Run());
    EXPECT_EQ(trail, "e1l1");
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(LastInputKey(), c.keys[0]);
  }
}

TEST_F(Form_Processing, FieldMessageRunsOnIntoTheNextRow) {
  Build();
  Add_Message(2, 70, 22, "A long message at the end of the row");
  Fill_Box(1, 22, 80, 23, 2, 0, '-');
  console.Press(keys::Tab);
  EXPECT_FALSE(Run());  // waiting in field 2
  EXPECT_EQ(console.Text(69, 22, 12), "-A long mess");
  EXPECT_EQ(console.Text(1, 23, 26), "age at the end of the row-");
  EXPECT_EQ(console.Attr_At(25, 23), Colour_Attr(14, 4));
  EXPECT_EQ(console.Attr_At(26, 23), Colour_Attr(2, 0));
}

// The message ends just before its own field: hiding it must not put back the field as it was
// when the message came up.
TEST_F(Form_Processing, HidingAMessageRestoresOnlyTheCellsItCovered) {
  Build();
  Add_Message(1, 31, 13, "Msg");
  Fill_Box(1, 13, 80, 13, 2, 0, '-');
  console.Type("5");
  console.Press(keys::Tab);
  EXPECT_FALSE(Run());  // waiting in field 2
  EXPECT_EQ(console.Text(30, 13, 6), "----5·");
  EXPECT_EQ(console.Attr_At(34, 13), Colour_Attr(14, 1));
}

TEST_F(Form_Processing, FieldMessageShownWhileTheFieldIsCurrent) {
  Build();
  Add_Message(2, 0, 22, "Type a flag");  // 11 characters: centred from column 34
  Fill_Box(1, 22, 80, 22, 2, 0, '-');
  console.Press(keys::Tab);
  EXPECT_FALSE(Run());  // waiting in field 2
  EXPECT_EQ(console.Text(33, 22, 13), "-Type a flag-");
  EXPECT_EQ(console.Attr_At(34, 22), Colour_Attr(14, 4));
  EXPECT_EQ(Input_Field(2).Message_Column, 34);
}

TEST_F(Form_Processing, FieldMessageHiddenWhenLeftAndAtTheEnd) {
  Build();
  Add_Message(2, 70, 22, "A long message at the end of the row");
  Add_Message(3, 5, 23, "Third");
  Fill_Box(1, 22, 80, 23, 2, 0, '-');
  console.Press(keys::Tab);  // field 3: 2's message goes, 3's comes
  console.Press(keys::Esc);  // and goes with the end of the run
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(console.Row_Text(22), std::string(80, '-'));
  EXPECT_EQ(console.Row_Text(23), std::string(80, '-'));
  EXPECT_EQ(console.Attr_At(80, 22), Colour_Attr(2, 0));
}

TEST_F(Form_Processing, EraseAllLeavesAnotherFieldsMessageInPlace) {
  Build();
  Add_Message(3, 1, 22, "Three");
  Fill_Box(1, 22, 80, 22, 2, 0, '-');
  console.Press(keys::Alt_E);
  console.Type("y");  // field 1 is current now; the message of 3 is not hidden by it
  console.Press(keys::Esc);
  ASSERT_TRUE(Run(3));
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(console.Text(1, 22, 6), "Three-");
}

}  // namespace
