// Editing one field's text under its picture, run through real forms with key scripts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms_fixture.h"

namespace {

using Field_Editing = Form_Test;

// Runs key scripts through real forms and compares the field's text, cursor and beeps afterwards.
// The first test walks a table: a case builds a one-field form from its picture and start text,
// queues its keys and an Esc, lets Run work them off and then reads the field record. The tests
// after it build their forms by hand to look at screen cells and colours, at Alt-D and at moving
// on from a full field. Fields are created, placed, defined and given options in that order, and
// the keys are queued before Run takes them from the console.
constexpr int Column = 10, Row = 5;

struct Edit_Case {
  const char* name;
  const char* picture;
  const char* start;  // the variable's text
  std::function<void(fake::Fake_Console&)> keys;
  const char* text;  // after the keys
  // Counts characters of the text from 1, literals left out. It is one past the text while there
  // is room, the last character when the field is full, and 0 on the free place before
  // right-aligned text.
  int position;
  // Counts screen cells from 0, literals included: in "##/##" holding 1225, position 4 is offset 4
  // but position 2 is offset 1.
  int cursor_offset;  // cursor column - field column
  int beeps;
  // Applied after String_Field, to a field that is already defined; null leaves the options as
  // they are.
  std::function<void(InputField&)> options = nullptr;
};

void Keys(fake::Fake_Console& c, std::initializer_list<KeyCode> codes) {
  for (KeyCode k : codes) c.Press(k);
}

TEST_F(Field_Editing, KeyScriptsOnOneField) {
  using namespace keys;
  // The expected offsets follow from width - length + position - 1: "12" in five places with the
  // cursor on the 2 gives 5 - 2 + 2 - 1 = 4.
  auto right = [](InputField& f) { f.Right_Aligned = true; };
  const Edit_Case cases[] = {
      {"typing 7", "##", "", [](auto& c) { c.Type("7"); }, "7", 2, 1, 0},
      {"then 3", "##", "", [](auto& c) { c.Type("73"); }, "73", 2, 1, 0},
      {"a third digit beeps", "##", "", [](auto& c) { c.Type("734"); }, "73", 2, 1, 1},
      {"overwrite", "##", "73",
       [](auto& c) {
         // A new form starts in insert mode, so Ins switches to overwriting: the 5 replaces the 7
         // and the cursor moves on to position 2.
         Keys(c, {Ins, Home}), c.Type("5");
       },
       "53", 2, 1, 0},
      {"max length 1 takes the new key", "#", "4", [](auto& c) { c.Type("6"); }, "6", 1, 0, 0},
      {"a letter in # beeps", "####", "", [](auto& c) { c.Type("a"); }, "", 1, 0, 1},
      {"# takes - . E e", "####", "", [](auto& c) { c.Type("-.Ee"); }, "-.Ee", 4, 3, 0},
      {"! upper-cases", "!!!", "", [](auto& c) { c.Type("a1"); }, "A1", 3, 2, 0},
      {"@ takes letters and umlauts", "@@@@@@@@@", "",
       [](auto& c) { c.Type("aZ ,.:;"_cp), c.Type("üß"_cp); }, "aZ ,.:;üß", 9, 8, 0},
      {"@ refuses a digit, a full field the rest", "@@@", "", [](auto& c) { c.Type("1ÄÖÜäö"_cp); },
       "ÄÖÜ", 3, 2, 3},
      {"backspace at the first position", "##", "7",
       [](auto& c) {
         Keys(c, {Home, Backspace});
       },
       "7", 1, 0, 0},
      {"del past the end", "###", "7",
       [](auto& c) {
         // End stands on the free place after the 7, where Del has no character to take; that is
         // no error and does not beep.
         Keys(c, {End, Del});
       },
       "7", 2, 1, 0},
      {"del at the cursor", "###", "123",
       [](auto& c) {
         Keys(c, {Home, Del});
       },
       "23", 1, 0, 0},
      {"backspace after the text", "####", "123", [](auto& c) { Keys(c, {Backspace}); }, "12", 3, 2,
       0},
      {"backspace on a full text", "###", "123", [](auto& c) { Keys(c, {Backspace}); }, "13", 2, 1,
       0},
      {"left and right", "#####", "12",
       [](auto& c) {
         Keys(c, {Left, Left, Right});
       },
       "12", 2, 1, 0},
      {"right stops after the text", "#####", "12",
       [](auto& c) {
         Keys(c, {Home, Right, Right, Right});
       },
       "12", 3, 2, 0},
      {"home then end", "#####", "12",
       [](auto& c) {
         Keys(c, {Home, End});
       },
       "12", 3, 2, 0},
      {"end on a full text", "#####", "12345",
       [](auto& c) {
         Keys(c, {Home, End});
       },
       "12345", 5, 4, 0},
      {"literals are skipped", "##/##", "", [](auto& c) { c.Type("1225"); }, "1225", 4, 4, 0},
      {"cursor left over a literal", "##/##", "1225",
       [](auto& c) {
         // The cursor starts on the last digit at offset 4. The first Left goes to offset 3, the
         // second passes the slash and lands on offset 1.
         Keys(c, {Left, Left});
       },
       "1225", 2, 1, 0},
      {"right-aligned typing", "#####", "", [](auto& c) { c.Type("12"); }, "12", 2, 4, 0, right},
      {"right-aligned end, left twice, overwrite 9", "#####", "12",
       [](auto& c) {
         // Two Lefts from the 2 reach position 0, the free place before the text. Overwriting
         // there replaces nothing and puts the 9 in front.
         Keys(c, {End, Left, Left, Ins}), c.Type("9");
       },
       "912", 1, 2, 0, right},
      {"right-aligned left stops at the empty place", "#####", "12",
       [](auto& c) {
         // Two Lefts already reach position 0; the other two must leave the cursor there without a
         // beep.
         Keys(c, {Left, Left, Left, Left});
       },
       "12", 0, 2, 0, right},
      {"right-aligned home on a full text", "###", "123", [](auto& c) { Keys(c, {Home}); }, "123",
       1, 0, 0, right},
      {"right-aligned insert under the cursor", "#####", "12",
       [](auto& c) { Keys(c, {Left}), c.Type("5"); }, "152", 2, 3, 0, right},
      {"right-aligned del", "#####", "123", [](auto& c) { Keys(c, {Del}); }, "12", 2, 4, 0, right},
      {"right-aligned backspace", "#####", "123", [](auto& c) { Keys(c, {Backspace}); }, "13", 2, 4,
       0, right},
      {"right-aligned full field beeps", "###", "123", [](auto& c) { c.Type("4"); }, "123", 3, 2, 1,
       right},
      {"erase on first key", "###", "73", [](auto& c) { c.Type("5"); }, "5", 2, 1, 0,
       [](InputField& f) { f.Erase_On_First_Key = true; }},
      {"erase only on the first key", "###", "73", [](auto& c) { c.Type("56"); }, "56", 3, 2, 0,
       [](InputField& f) { f.Erase_On_First_Key = true; }},
      {"refused characters are ignored silently", "###", "", [](auto& c) { c.Type("153"); }, "13",
       3, 2, 0, [](InputField& f) { f.Refused_Chars = CharSet().set('5'); }},
      {"keys not allowed beep, home too", "###", "",
       [](auto& c) { c.Type("132"), Keys(c, {Home}); }, "12", 3, 2, 2,
       [](InputField& f) { f.Allowed_Chars = CharSet().set('1').set('2'); }},
      {"editing keys pass an allowed set", "###", "12",
       [](auto& c) {
         // Left and Del work although the set holds just '1', unlike Home in the case before,
         // which beeps and leaves the cursor where it was.
         Keys(c, {Left, Del});
       },
       "1", 2, 1, 0, [](InputField& f) { f.Allowed_Chars = CharSet().set('1'); }},
      {"alt-d clears", "###", "12", [](auto& c) { Keys(c, {Alt_D}); }, "", 1, 0, 0},
  };
  for (const Edit_Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starts the case with a new table, so that an Ins from an earlier script does not carry over.
    Init_Form_Engine();
    // The console serves all the cases, so earlier tones would be counted in this case's beeps.
    console.tones.clear();
    CountedString value = k.start;
    Create_Fields(1);
    // The four links lead back to field 1, so no key can leave it or end the form through a link
    // of 0.
    Add_Field(1, 1, 1, 1, 1, Column, Row);
    String_Field(1, value, k.picture);
    if (k.options) k.options(Input_Field(1));
    k.keys(console);
    // Ends the form without storing. A script without it would run out and make Run return false.
    console.Press(keys::Esc);
    ASSERT_TRUE(Run());
    const InputField& f = Input_Field(1);
    // The expected texts are UTF-8 literals, so the field's text is converted first; the umlaut
    // cases depend on it.
    EXPECT_EQ(fake::Utf8(f.Text), k.text);
    EXPECT_EQ(f.Cursor_Position, k.position);
    EXPECT_EQ(f.Cursor_Column - Column, k.cursor_offset);
    EXPECT_EQ(console.cursor_column, f.Cursor_Column);
    EXPECT_EQ(Beeps(), k.beeps);
  }
}

}  // namespace

TEST_F(Field_Editing, TheFieldShowsItsTextUnderThePicture) {
  CountedString date = "", number = "";
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, Column, Row);
  Add_Field(2, 1, 1, 1, 1, Column, Row + 1);
  String_Field(1, date, "##/##");
  String_Field(2, number, "#####");
  Input_Field(2).Right_Aligned = true;
  // Four digits fill the four places of "##/##"; the slash comes from the picture and is not part
  // of the stored text.
  console.Type("1225");
  console.Press(keys::Tab);
  console.Type("12");
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  // The sixth cell lies beyond the picture and must stay blank.
  EXPECT_EQ(console.Text(Column, Row, 6), "12/25 ");
  EXPECT_EQ(console.Text(Column, Row + 1, 6), "···12 ");
  EXPECT_EQ(date, "1225");  // stored when left; field 2 was not
  EXPECT_EQ(number, "");
  // Inactive field 1 in the default colours, the current field active.
  EXPECT_EQ(console.Attr_At(Column, Row), Colour_Attr(1, 7));
  // Column + 4 is the last of the five places, where right-aligned text ends and the cursor waits.
  EXPECT_EQ(console.Attr_At(Column + 4, Row + 1), Colour_Attr(15, 1));
  EXPECT_EQ(console.cursor_column, Column + 4);
  EXPECT_EQ(console.cursor_row, Row + 1);
}

TEST_F(Field_Editing, AltDStoresTheEmptyFieldAtOnce) {
  uint8_t value = 17;
  Create_Fields(1);
  Add_Field(1, 0, 0, 0, 0, Column, Row);
  Byte_Field(1, value, "##", 0, 31);
  console.Press(keys::Alt_D);
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  // Esc stores nothing, so the change from 17 to 0 can come from Alt-D alone.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(console.Text(Column, Row, 2), "··");
}

TEST_F(Field_Editing, AutoAdvanceMovesOnWhenTheFieldIsFull) {
  uint8_t a = 0, b = 0;
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, Column, Row);
  Add_Field(2, 1, 1, 1, 1, Column + 3, Row);
  Byte_Field(1, a, "##", 0, 0);
  Byte_Field(2, b, "##", 0, 0);
  Input_Field(1).Auto_Advance = true;
  console.Type("1");
  // The cursor already stands after the 1, so Right has nowhere to go in the text either.
  console.Press(keys::Right);  // no advance: the field is not full
  console.Type("2");           // full, cursor on the last place: on to field 2
  console.Type("34");          // field 2 has no auto-advance
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  // Moving on by itself stores the field just as Tab does; field 2 was ended by Esc, so b stays 0.
  EXPECT_EQ(a, 12);
  EXPECT_EQ(Input_Table().Current_Field, 2);
  EXPECT_EQ(Input_Field(2).Text, "34");
  EXPECT_EQ(b, 0);
}

TEST_F(Field_Editing, AutoAdvanceNeedsInsertMode) {
  uint8_t a = 10, b = 0;
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, Column, Row);
  Add_Field(2, 1, 1, 1, 1, Column + 3, Row);
  Byte_Field(1, a, "##", 0, 0);
  Byte_Field(2, b, "##", 0, 0);
  Input_Field(1).Auto_Advance = true;
  console.Press(keys::Ins);
  // The text "10" is full with the cursor on its 0, which the 5 replaces. Field and cursor then
  // meet the condition for moving on, but in overwrite mode the form stays in field 1.
  console.Type("5");
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Input_Table().Current_Field, 1);
  EXPECT_EQ(Input_Field(1).Text, "15");
}
