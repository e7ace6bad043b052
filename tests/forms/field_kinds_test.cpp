// Field kinds: definition, the text of a value and its display form, validation and storing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms_fixture.h"

namespace {

using Field_Kinds = Form_Test;

// Checks how each kind of field turns its variable into text, shows it, and checks and stores it
// again. Some tests only define fields and read the record or the screen after Display_Fields;
// others type into a form, leave the field and look at the prompt line on row 24, the current
// field and the variable. The variables are bound to their fields for the whole run, so they have
// to outlive Run. The later tests cover Esc on a prompt line, which brings the stored value back,
// and a form with its sound off.
constexpr int Column = 20, Row = 8;

// The message row as the user sees a prompt line on it.
std::string Prompt_Row(std::string_view line) {
  // The engine centres a prompt line over the 80 columns, so the expected row is built the same
  // way and then converted to UTF-8 to match Row_Text.
  return fake::Utf8(Centre_Justify(line, 80, ' '));
}

TEST_F(Field_Kinds, ByteFieldsShowTheirValues) {
  uint8_t seven = 7, zero = 0, big = 200;
  Create_Fields(3);
  for (int id = 1; id <= 3; ++id) Add_Field(id, 0, 0, 0, 0, Column, Row + id);
  Byte_Field(1, seven, "##", 0, 31);
  Byte_Field(2, zero, "##", 0, 31);
  // A value above the max is accepted at definition and kept whole in the text; limits are checked
  // when the field is left.
  Byte_Field(3, big, "##", 0, 31);
  EXPECT_EQ(Input_Field(1).Text, "7");
  // Zero gives an empty text because blank-when-zero is on unless a field turns it off.
  EXPECT_EQ(Input_Field(2).Text, "");
  EXPECT_EQ(Input_Field(3).Text, "200");
  Display_Fields();
  EXPECT_EQ(console.Text(Column, Row + 1, 3), "7· ");
  EXPECT_EQ(console.Text(Column, Row + 2, 3), "·· ");
  EXPECT_EQ(console.Text(Column, Row + 3, 3), "20 ");  // the text is longer than the picture
  EXPECT_EQ(console.Attr_At(Column, Row + 1), Colour_Attr(1, 7));
}

TEST_F(Field_Kinds, LimitsAndDefaultPictures) {
  uint8_t b = 0;
  uint16_t w = 0;
  int16_t i = 0;
  int32_t l = 0;
  Create_Fields(6);
  // Defining a field does not need Add_Field first; this test never shows the form, so no places
  // are given.
  Byte_Field(1, b, "", 0, 0);
  Word_Field(2, w, "", 0, 0);
  // A max below the min counts as no max: it becomes 65535 while the min of 9 stays.
  Word_Field(3, w, "##", 9, 4);  // max below min
  Byte_Field(4, b, "###", 3, 30);
  // The max of 0 becomes 32767 here too, so a range of -5 to 0 cannot be asked for this way.
  Integer_Field(5, i, "", -5, 0);
  Long_Field(6, l, "", 0, 0);
  auto byte = std::get<ByteLimits>(Input_Field(1).Limits);
  EXPECT_EQ(byte.Max, 255);
  EXPECT_EQ(byte.Min, 0);
  // An empty picture is replaced by one with a place for each character of the longest value: 3
  // for 255, 5 for 65535, 6 for -32768 and 11 for -2147483648.
  EXPECT_EQ(Input_Field(1).Picture, "###");
  EXPECT_EQ(Input_Field(1).Max_Length, 3);
  EXPECT_EQ(std::get<WordLimits>(Input_Field(2).Limits).Max, 65535);
  EXPECT_EQ(Input_Field(2).Picture, "#####");
  EXPECT_EQ(Input_Field(2).Max_Length, 5);
  EXPECT_EQ(std::get<WordLimits>(Input_Field(3).Limits).Max, 65535);
  EXPECT_EQ(std::get<WordLimits>(Input_Field(3).Limits).Min, 9);
  EXPECT_EQ(std::get<ByteLimits>(Input_Field(4).Limits).Max, 30);
  EXPECT_EQ(std::get<ByteLimits>(Input_Field(4).Limits).Min, 3);
  // A max of 0 stands for no limit in every kind.
  EXPECT_EQ(std::get<IntegerLimits>(Input_Field(5).Limits).Max, 32767);
  EXPECT_EQ(std::get<IntegerLimits>(Input_Field(5).Limits).Min, -5);
  EXPECT_EQ(Input_Field(5).Picture, "######");
  EXPECT_EQ(std::get<LongLimits>(Input_Field(6).Limits).Max, INT32_MAX);
  EXPECT_EQ(Input_Field(6).Picture, "###########");
}

TEST_F(Field_Kinds, PictureWithALiteral) {
  uint16_t empty = 0, date = 1225;
  Create_Fields(2);
  Add_Field(1, 0, 0, 0, 0, Column, Row);
  Add_Field(2, 0, 0, 0, 0, Column, Row + 1);
  Word_Field(1, empty, "##/##", 0, 0);
  Word_Field(2, date, "##/##", 0, 0);
  // Counts the places to type in, so the slash of the five-character picture is left out.
  EXPECT_EQ(Input_Field(1).Max_Length, 4);
  Display_Fields();
  EXPECT_EQ(console.Text(Column, Row, 5), "··/··");
  EXPECT_EQ(console.Text(Column, Row + 1, 5), "12/25");
}

TEST_F(Field_Kinds, OptionsAreGivenOnceAndKeptByALaterDefinition) {
  uint8_t b = 0;
  Create_Fields(1);
  Byte_Field(1, b, "##", 0, 0);
  // Set between two definitions, to show that the second one leaves the options alone.
  Input_Field(1).Right_Aligned = true;
  Input_Field(1).Blank_When_Zero = false;
  // Defining again also forms the text again, now with blank-when-zero off, so the zero appears as
  // "0".
  Byte_Field(1, b, "###", 0, 0);
  EXPECT_TRUE(Input_Field(1).Right_Aligned);
  EXPECT_EQ(Input_Field(1).Text, "0");
}

TEST_F(Field_Kinds, OtherKindsShowTheirValues) {
  CountedString name = "Kurt";
  int16_t temperature = -12;
  int32_t big = -2147483647;
  double price = 12.5, ratio = 0.25;
  uint16_t day = 36889;  // 31 December 2000
  Create_Fields(6);
  for (int id = 1; id <= 6; ++id) Add_Field(id, 0, 0, 0, 0, Column, Row + id);
  String_Field(1, name, "!@@@@@");
  Integer_Field(2, temperature, "", -50, 50);
  Long_Field(3, big, "", 0, 0);
  // With 2 decimals 12.5 is written as 12.50 and its point is dropped, as the picture has one of
  // its own.
  Real_Field(4, price, "###.##", 2, 0, 999.99);
  // With 255 in place of a number of decimals the point belongs to the text: 0.25 is kept as typed
  // characters.
  Real_Field(5, ratio, "", 255, 0, 1);
  // Format 1 is month, day and two-digit year; format 6, used further down, is day, month and
  // four-digit year. An empty picture is filled in from the format.
  Date_Field(6, day, "", 1, 0, 0);
  Display_Fields();
  EXPECT_EQ(console.Text(Column, Row + 1, 6), "Kurt··");
  EXPECT_EQ(console.Text(Column, Row + 2, 6), "-12···");
  EXPECT_EQ(console.Text(Column, Row + 3, 11), "-2147483647");
  EXPECT_EQ(Input_Field(4).Text, "1250");  // the point is the picture's
  // The four digits sit at the right end of the picture's five places, so the first place shows
  // the fill character.
  EXPECT_EQ(console.Text(Column, Row + 4, 6), "·12.50");
  EXPECT_EQ(console.Text(Column, Row + 5, 10), "0.25······");
  // Like the point of a real, the slashes come from the picture and are not part of the text.
  EXPECT_EQ(Input_Field(6).Text, "123100");
  EXPECT_EQ(console.Text(Column, Row + 6, 8), "12/31/00");
}

// One field under test, then Tab: either a prompt line on row 24 (the script runs out while it
// waits) and the field stays current, or the value is stored and field 2 is current.
struct Validation_Case {
  const char* name;
  // Called after both fields are placed and before the keys are queued, so it may also set options
  // of field 1.
  std::function<void(Form_Test&)> define;  // field 1; the variables live in the case's storage
  const char* typed;
  const char* line;  // nullptr: valid
};

TEST_F(Field_Kinds, ValidationLines) {
  // Static, so that the lambdas in the table can use the variables without capturing them; the
  // loop sets them back for each case.
  static uint16_t w;
  static uint8_t b;
  static int16_t i;
  static int32_t l;
  static double r;
  static uint16_t d;
  // Shown when the text is no number of the field's kind. A text that can be read but lies outside
  // the limits gets the range line instead, so "-1" in a word field is a range error and "1.5" is
  // not.
  const char* invalid = "Invalid number - press any key ... and make correction!";
  const Validation_Case cases[] = {
      {"word -1", [](auto&) { Word_Field(1, w, "#####", 0, 0); }, "-1",
       "Error value must be in the range 0 to 65535 - press any key & correct"},
      {"word 1.5", [](auto&) { Word_Field(1, w, "#####", 0, 0); }, "1.5", invalid},
      {"word 1E2", [](auto&) { Word_Field(1, w, "#####", 0, 0); }, "1E2", invalid},
      {"word -", [](auto&) { Word_Field(1, w, "#####", 0, 0); }, "-", invalid},
      {"word 65000 of 65000", [](auto&) { Word_Field(1, w, "#####", 0, 65000); }, "65000", nullptr},
      {"word 65001 of 65000", [](auto&) { Word_Field(1, w, "#####", 0, 65000); }, "65001",
       "Error value must be in the range 0 to 65000 - press any key & correct"},
      {"byte 32 of 31", [](auto&) { Byte_Field(1, b, "##", 0, 31); }, "32",
       "Error value must be in the range 0 to 31 - press any key & correct"},
      {"byte 2 of 1", [](auto&) { Byte_Field(1, b, "##", 0, 1); }, "2",
       "Error value must be in the range 0 to 1 - press any key & correct"},
      {"byte 300 of 255", [](auto&) { Byte_Field(1, b, "###", 0, 0); }, "300",
       "Error value must be in the range 0 to 255 - press any key & correct"},
      {"byte 1 of 1..4", [](auto&) { Byte_Field(1, b, "##", 1, 4); }, "1", nullptr},
      {"byte empty, no blank when zero, no empty",
       [](auto&) {
         // With both options off an empty text is neither accepted nor taken as 0, so it counts as
         // no number at all.
         Byte_Field(1, b, "##", 0, 0);
         Input_Field(1).Empty_Allowed = false;
         Input_Field(1).Blank_When_Zero = false;
       },
       "\b", invalid},  // Backspace takes the "0" away
      {"byte empty counts as 0 with blank when zero",
       [](auto&) {
         // Blank-when-zero stays on here, so the empty text is read as 0, which then fails the min
         // of 1.
         Byte_Field(1, b, "##", 1, 4);
         Input_Field(1).Empty_Allowed = false;
       },
       "", "Error value must be in the range 1 to 4 - press any key & correct"},
      {"integer -6 of -5..5", [](auto&) { Integer_Field(1, i, "", -5, 5); }, "-6",
       "Error value must be in the range -5 to 5 - press any key & correct"},
      {"integer -5 of -5..5", [](auto&) { Integer_Field(1, i, "", -5, 5); }, "-5", nullptr},
      {"long past 32 bits", [](auto&) { Long_Field(1, l, "", 0, 0); }, "99999999999", invalid},
      {"long -2147483648", [](auto&) { Long_Field(1, l, "", INT32_MIN, 1); }, "-2147483648",
       nullptr},
      {"real 100.50 of 100", [](auto&) { Real_Field(1, r, "###.##", 2, 0, 100); }, "10050",
       "Error value must be in the range 0.00 to 100.00 - press any key & correct"},
      {"real 1.", [](auto&) { Real_Field(1, r, "########", 255, 0, 100); }, "1.", nullptr},
      {"real .5", [](auto&) { Real_Field(1, r, "########", 255, 0, 100); }, ".5", nullptr},
      {"real 1..2", [](auto&) { Real_Field(1, r, "########", 255, 0, 100); }, "1..2", invalid},
      {"date 13/31/99", [](auto&) { Date_Field(1, d, "", 1, 0, 0); }, "133199",
       "Error format is MM/DD/YY  - press any key ... and make correction!"},
      {"date partly typed", [](auto&) { Date_Field(1, d, "", 6, 0, 0); }, "3112",
       "Error format is DD/MM/YYYY  - press any key ... and make correction!"},
      {"date before its min", [](auto&) { Date_Field(1, d, "", 1, 36524, 36889); }, "123199",
       "Error value must be in the range 01/01/00 to 12/31/00 - press any key & correct"},
      {"date in range", [](auto&) { Date_Field(1, d, "", 1, 36524, 36889); }, "070400", nullptr},
  };
  for (const Validation_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Init_Form_Engine();
    // Clears what an earlier case left on row 24; the valid cases expect that row to be blank.
    Fill_Box(1, 1, 80, 25, 7, 0, ' ');
    console.tones.clear();
    // Has to come before the definition, which forms the field's text from the variable. With
    // zeros the number fields start out empty and the typed text stands alone.
    w = 0, b = 0, i = 0, l = 0, r = 0, d = 0;
    uint8_t next = 0;
    Create_Fields(2);
    Add_Field(1, 2, 2, 2, 2, Column, Row);
    Add_Field(2, 1, 1, 1, 1, Column, Row + 2);
    c.define(*this);
    Byte_Field(2, next, "##", 0, 0);
    console.Type(c.typed);
    console.Press(keys::Tab);
    // Run returns false when the script is used up while it waits for a key, so the screen is seen
    // with the prompt line still up.
    ASSERT_FALSE(Run());  // waits for a key: at the prompt line, or in field 2
    if (c.line) {
      EXPECT_EQ(console.Row_Text(24), Prompt_Row(c.line));
      EXPECT_EQ(console.Attr_At(1, 24), Colour_Attr(14, 4));
      EXPECT_EQ(Input_Table().Current_Field, 1);
      // The prompt line itself beeps once; the typed characters must not add a beep of their own.
      EXPECT_EQ(Beeps(), 1);
    } else {
      EXPECT_EQ(console.Row_Text(24), std::string(80, ' '));
      EXPECT_EQ(Input_Table().Current_Field, 2);
    }
  }
}

TEST_F(Field_Kinds, ValuesStoredFromTheirTexts) {
  uint16_t w = 9;
  int16_t i = 0;
  int32_t l = 0;
  double r = 0, e = 0;
  uint16_t d = 0;
  CountedString s = "x";
  uint8_t last = 0;
  Create_Fields(8);
  // Only the right link is set: field 1 leads to 2 and so on, and field 8 has 0. Tab and Enter
  // both follow it.
  for (int id = 1; id <= 8; ++id) Add_Field(id, 0, 0, 0, id + 1 <= 8 ? id + 1 : 0, 1, id);
  Word_Field(1, w, "", 1, 100);
  Integer_Field(2, i, "", -100, 100);
  // A min of INT32_MIN lets the lowest value through; its 11 characters just fit the default
  // picture.
  Long_Field(3, l, "", INT32_MIN, 1);
  Real_Field(4, r, "###.##", 2, -100, 100);
  Real_Field(5, e, "", 255, -100, 100);
  Date_Field(6, d, "##/##/####", 6, 0, 0);
  String_Field(7, s, "!!!!");
  Byte_Field(8, last, "##", 0, 0);
  console.Press(keys::Backspace);  // emptied: valid although min is 1, stores 0
  console.Press(keys::Tab);
  // The variable is 0 and shows as blank, so the typed text starts in an empty field.
  console.Type("-42");
  console.Press(keys::Tab);
  console.Type("-2147483648");
  console.Press(keys::Tab);
  // The last two digits fall behind the picture's point, so this is read as -12.50.
  console.Type("-1250");
  console.Press(keys::Enter);
  console.Type("-.5");
  console.Press(keys::Tab);
  // Day, month and year without slashes, as the format is 6.
  console.Type("29022000");
  console.Press(keys::Tab);
  // The cursor starts after the stored "x", so the letters are added to it. The picture raises the
  // typed ones to upper case and leaves the old one as it is.
  console.Type("abc");
  console.Press(keys::Tab);
  console.Type("5");
  console.Press(keys::Tab);  // link 0: the form ends
  // True, because the form came to its end through the link of 0 with no key left to wait for.
  ASSERT_TRUE(Run());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(l, INT32_MIN);
  EXPECT_DOUBLE_EQ(r, -12.5);
  EXPECT_DOUBLE_EQ(e, -0.5);
  EXPECT_EQ(d, 36583);  // 29 February 2000
  EXPECT_EQ(s, "xABC");
  EXPECT_EQ(last, 5);
  EXPECT_EQ(LastInputKey(), keys::Tab);
}

TEST_F(Field_Kinds, StringFieldMustNotBeEmptyWhenEmptyIsRefused) {
  CountedString s = "a";
  uint8_t next = 0;
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, Column, Row);
  Add_Field(2, 1, 1, 1, 1, Column, Row + 1);
  String_Field(1, s, "****");
  Byte_Field(2, next, "##", 0, 0);
  // For strings this option is checked without a prompt line: the field beeps, keeps the cursor
  // and goes on taking keys.
  Input_Field(1).Empty_Allowed = false;
  console.Press(keys::Backspace);
  console.Press(keys::Tab);  // one beep, no line, stays
  console.Type("b");
  console.Press(keys::Tab);
  // Field 2 is current and no key is left, so Run gives up waiting.
  ASSERT_FALSE(Run());
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(s, "b");
  EXPECT_EQ(Input_Table().Current_Field, 2);
}

TEST_F(Field_Kinds, EscOnAPromptLineRestoresTheStoredValue) {
  uint8_t code = 200, next = 0;
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, Column, Row);
  Add_Field(2, 1, 1, 1, 1, Column, Row + 1);
  Byte_Field(1, code, "##", 0, 31);
  Byte_Field(2, next, "##", 0, 0);
  // Fills row 24 with a pattern in its own colours, so that a prompt line that fails to put back
  // characters or attributes shows up at the end.
  Fill_Box(1, 24, 80, 24, 2, 0, '=');
  console.Press(keys::Tab);  // range line
  // Runs at this place in the script, after the first Tab was handled and while the prompt line is
  // still up.
  console.Then([&] {
    EXPECT_EQ(console.Row_Text(24),
              Prompt_Row("Error value must be in the range 0 to 31 - press any key & correct"));
    EXPECT_EQ(console.Attr_At(40, 24), Colour_Attr(14, 4));
    EXPECT_EQ(console.Text(Column, Row, 2), "20");
  });
  // The key is used up by the prompt line. Had it reached the field, "##" would have refused the
  // letter with a further beep.
  console.Type("x");         // any other key: stay, for correction
  console.Press(keys::Tab);  // the line again
  console.Press(keys::Esc);  // restored: "200" is back and the field stays current
  console.Press(keys::Tab);  // and cannot be left
  console.Press(keys::Esc);  // answers the line
  console.Press(keys::Esc);  // ends the form
  ASSERT_TRUE(Run());
  EXPECT_EQ(Input_Field(1).Text, "200");
  EXPECT_EQ(Input_Table().Current_Field, 1);
  // The value came from the program and lies above the max of 31, yet a refused Tab and Esc both
  // leave the variable alone.
  EXPECT_EQ(code, 200);
  // One for each of the three Tabs that brought up the range line.
  EXPECT_EQ(Beeps(), 3);
  // The prompt line put back what it covered.
  EXPECT_EQ(console.Row_Text(24), std::string(80, '='));
  EXPECT_EQ(console.Attr_At(1, 24), Colour_Attr(2, 0));
  EXPECT_EQ(LastInputKey(), keys::Esc);
}

// Esc on any of the three lines, reached by leaving the field or by the accept key, puts the
// stored value back with the cursor after it; the form goes on in that field.
TEST_F(Field_Kinds, EscOnEveryPromptLineRestores) {
  // Static for the same reason as in the validation test: the definitions in the table capture
  // nothing.
  static uint16_t w;
  static uint16_t d;
  struct Case {
    const char* name;
    std::function<void()> define;
    const char* typed;
    KeyCode leave;
    const char* restored;
    // One past the text for "42", which leaves room in five places; the last place for the date,
    // whose six digits fill the field.
    int position;
  } cases[] = {
      {"invalid number, Tab", [] { Word_Field(1, w, "#####", 0, 0); }, "1.5", keys::Tab, "42", 3},
      {"invalid number, F10", [] { Word_Field(1, w, "#####", 0, 0); }, "-", keys::F10, "42", 3},
      {"range, F10", [] { Word_Field(1, w, "#####", 0, 100); }, "0", keys::F10, "42", 3},
      {"date format, Tab", [] { Date_Field(1, d, "", 1, 0, 0); }, "\b", keys::Tab, "010100", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Init_Form_Engine();
    console.tones.clear();
    // The values to be restored, set before the definition so that the field starts with them.
    w = 42, d = 36524;
    uint8_t next = 0;
    Create_Fields(2);
    Add_Field(1, 2, 2, 2, 2, Column, Row);
    Add_Field(2, 1, 1, 1, 1, Column, Row + 1);
    c.define();
    Byte_Field(2, next, "##", 0, 0);
    // Puts the cursor after the stored text, so the typed keys extend it: "42" and "1.5" give
    // "421.5", and "42" and "0" give 420, above the max of 100. In the date, Backspace leaves five
    // digits, too few for the format.
    console.Press(keys::End);
    console.Type(c.typed);
    console.Press(c.leave);
    // This Esc must only answer the line; if it ended the form as well, the key after it would
    // stay unused.
    console.Press(keys::Esc);  // answers the line
    console.Press(keys::Esc);  // ends the form
    ASSERT_TRUE(Run());
    const InputField& f = Input_Field(1);
    EXPECT_EQ(f.Text, c.restored);
    EXPECT_EQ(f.Cursor_Position, c.position);
    EXPECT_EQ(console.cursor_column, f.Cursor_Column);
    EXPECT_EQ(Input_Table().Current_Field, 1);
    EXPECT_EQ(w, 42);
    EXPECT_EQ(d, 36524);
    // The line's beep; an accept key that did not end the form beeps once more.
    EXPECT_EQ(Beeps(), c.leave == keys::F10 ? 2 : 1);
    EXPECT_EQ(LastInputKey(), keys::Esc);
  }
}

TEST_F(Field_Kinds, NoBeepsWithSoundOff) {
  uint8_t code = 0;
  Create_Fields(1);
  Add_Field(1, 1, 1, 1, 1, Column, Row);
  Byte_Field(1, code, "##", 0, 0);
  // The setting belongs to the table, so it can be changed only once Create_Fields has made one.
  Input_Table().Sound_On = false;
  // A letter in "##" is refused, which beeps while the sound is on.
  console.Type("a");
  console.Press(keys::F1);
  console.Press(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_TRUE(console.tones.empty());
}

}  // namespace
