// Arbitrary key and mouse sequences against a form holding every field kind. The run must end
// cleanly when the script runs out, and afterwards every field's text must fit its field and
// every cursor stand on one of its field's input places.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/date_texts.h"
#include "forms/forms.h"
#include "platform/memory.h"
#include "screen/screen.h"
#include "support/fake_console.h"

namespace {

// The letters Q, W, Z, X and R are here because the key hook set in Build reacts to them.
constexpr KeyCode Interesting_Keys[] = {keys::Tab,
                                        keys::Enter,
                                        keys::Esc,
                                        keys::Backspace,
                                        keys::Shift_Tab,
                                        keys::Up,
                                        keys::Down,
                                        keys::Left,
                                        keys::Right,
                                        keys::Home,
                                        keys::End,
                                        keys::Ins,
                                        keys::Del,
                                        keys::Alt_D,
                                        keys::Alt_E,
                                        keys::F10,
                                        keys::Ctrl_Left,
                                        keys::Ctrl_Right,
                                        keys::F1,
                                        keys::PgUp,
                                        'y',
                                        'n',
                                        'Q',
                                        'W',
                                        'Z',
                                        'X',
                                        'R'};
constexpr char Number_Chars[] = "0123456789-.Ee/ ";

// Bytes to a script: each event takes an opcode byte and its arguments.
void Script(fake::Fake_Console& console, const uint8_t* data, size_t size) {
  // Arguments past the end read as 0, so an event cut short by the end of the input is still
  // played and nothing is read beyond the data.
  auto arg = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t op = data[i];
    // Only the low three bits choose the event, so every byte is a valid opcode: 0x0B gives 3, a
    // number character.
    switch (op & 7) {
      case 0:
      case 1:
        console.Type(std::string(1, static_cast<char>(arg(++i))));  // any byte, 0 too
        break;
      case 2:
      case 3:
        // The minus one leaves out the string's closing zero byte, so the index picks one of the
        // 16 listed characters.
        console.Type(std::string(1, Number_Chars[arg(++i) % (sizeof Number_Chars - 1)]));
        break;
      case 4:
        console.Press(Interesting_Keys[arg(++i) % std::size(Interesting_Keys)]);
        break;
      case 5:
        console.Press_Scan(arg(++i));
        break;
      case 6: {
        // The bytes are taken as signed and divided by four, which keeps each step between -32 and
        // 31: 0xF0 is -16 and moves by -4.
        const int dx = static_cast<int8_t>(arg(i + 1)) / 4,
                  dy = static_cast<int8_t>(arg(i + 2)) / 4;
        console.Mouse_Move(dx, dy);
        i += 2;
        break;
      }
      default:
        console.Mouse_Click(arg(++i) & 1);
        break;
    }
  }
}

// Some starting values lie outside the limits Build gives their fields, such as byte_right, 0
// where 1 to 31 is asked for, so the form also meets values no one typed.
struct Variables {
  uint8_t byte = 7, byte_right = 0;
  uint16_t word = 1225, word_literal = 0;
  int16_t integer = -12;
  int32_t long_int = 100000;
  CountedString name = "abc", any = "", literal_only = "x";
  double real = 12.5, real_free = 0.25;
  uint16_t date = 36524, date_right = 0, month = 36889;
};

constexpr int Field_Count = 15;
constexpr int Free_Real = 10;     // its text may be longer than its picture: a value written
                                  // with as many decimals as needed
constexpr int Literal_Only = 15;  // no input places at all

void Build(Variables& v, uint8_t flags) {
  Create_Fields(Field_Count);
  for (int id = 1; id <= Field_Count; ++id) {
    const int prev = id == 1 ? Field_Count : id - 1;
    const int next = id == Field_Count ? 0 : id + 1;  // the last field's right link ends the form
    // The first two links jump three fields: field 7 gets 4 and 10. Fields 1 to 3 have nothing
    // three back and use prev; fields 13 to 15 go on to field 1.
    Add_Field(id, id > 3 ? id - 3 : prev, id + 3 <= Field_Count ? id + 3 : 1, prev, next,
              id % 2 ? 5 : 45, 2 + id);
  }
  // Options given before the kind operations, which then leave them as they are.
  Input_Field(2).Right_Aligned = true;
  Input_Field(2).Auto_Advance = true;
  Input_Field(3).Erase_On_First_Key = true;
  Input_Field(4).Right_Aligned = true;
  Input_Field(6).Right_Aligned = true;
  Input_Field(7).Allowed_Chars = CharSet();
  // Adding 32 to an ASCII capital gives its small letter, so both cases are let in.
  for (int c = 'A'; c <= 'Z'; ++c) Input_Field(7).Allowed_Chars.set(c).set(c + 32);
  Input_Field(8).Refused_Chars = CharSet().set('*').set(' ');
  Input_Field(8).Empty_Allowed = false;
  Input_Field(9).Right_Aligned = true;
  Input_Field(12).Right_Aligned = true;
  Input_Field(14).Blank_When_Zero = false;
  Input_Field(14).Empty_Allowed = false;
  for (int id = 1; id <= Field_Count; ++id) Input_Field(id).Options_Set = true;
  Byte_Field(1, v.byte, "###", 0, 0);
  Byte_Field(2, v.byte_right, "##", 1, 31);
  Word_Field(3, v.word, "##/##", 0, 65000);
  Word_Field(4, v.word_literal, "", 0, 0);
  Integer_Field(5, v.integer, "", -500, 500);
  Long_Field(6, v.long_int, "", INT32_MIN, INT32_MAX);
  String_Field(7, v.name, "!@@@@@");
  String_Field(8, v.any, "********");
  Real_Field(9, v.real, "#####.##", 2, -9999.99, 99999.99);
  Real_Field(Free_Real, v.real_free, "##########", 255, -9999, 9999);
  Date_Field(11, v.date, "", 1, 0, 0);
  Date_Field(12, v.date_right, "##/##/####", 6, 36524, 40000);
  Date_Field(13, v.month, "", 3, 0, 0);
  // Fields 5 and 14 are given the same variable with different limits and pictures, so two fields
  // of one form stand for one value.
  Integer_Field(14, v.integer, "####", 0, 0);
  String_Field(Literal_Only, v.literal_only, "--/--");

  Add_Message(5, 0, 23, "An integer between -500 and 500");
  Add_Message(8, 70, 22, "Anything but stars and spaces");

  InputTable& table = Input_Table();
  table.Esc_Allowed = flags & 1;
  table.Insert_Mode = flags & 2;
  table.Sound_On = flags & 4;
  if (flags & 8) {
    // The hook changes its arguments through references. Field 77 does not exist in this form of
    // fifteen, so the engine must cope with a hook that names a wrong field.
    table.KeyHook = [](KeyCode& key, uint8_t& field, uint8_t& action) {
      if (key == 'Q') action = 1;
      if (key == 'W') action = 2;
      if (key == 'R') action = 99;
      if (key == 'Z') field = 0;
      if (key == 'X') field = 77;
    };
  }
  if (flags & 16) {
    // Entering field 5 is turned into entering 6, and leaving field 3 leads to 0, the same value
    // as the link that ends the form.
    table.EnterFieldHook = [](uint8_t& field, uint8_t&) {
      if (field == 5) field = 6;
    };
    table.LeaveFieldHook = [](uint8_t& field, uint8_t& action) {
      if (field == 3) field = 0;
      if (field == 9) action = 2;
    };
  }
}

// The abort is what makes libFuzzer report the input as a crash and keep it. An id of 0 stands for
// the table as a whole, not a field.
[[noreturn]] void Violation(int id, const char* what) {
  std::fprintf(stderr, "field %d: %s\n", id, what);
  std::abort();
}

bool Is_Input_Place(char c) {
  return c == '#' || c == '@' || c == '*' || c == '!';
}

// Screen column of the k-th input place of the field's picture (1-based), 0 when it has fewer.
int Input_Place_Column(const InputField& f, int k) {
  // Literals in the picture take a column but do not count as places. For "##/##" at column 5, k =
  // 3 skips the slash and gives column 8.
  for (size_t p = 0; p < f.Picture.size(); ++p)
    if (Is_Input_Place(f.Picture[p]) && --k == 0) return f.Column + static_cast<int>(p);
  return 0;
}

void Check_Fields() {
  const InputTable& table = Input_Table();
  if (table.Current_Field < 1 || table.Current_Field > Field_Count) Violation(0, "current field");
  for (int id = 1; id <= Field_Count; ++id) {
    const InputField& f = Input_Field(id);
    const int length = static_cast<int>(f.Text.size());
    const int pos = f.Cursor_Position, max = f.Max_Length;
    if (length > 80) Violation(id, "text past 80 characters");
    if (max == 0) {
      // The one character allowed is the "x" the variable starts with. Any other field with no
      // places is an error, so an empty picture must still have given its field some.
      if (id != Literal_Only || length > 1) Violation(id, "text in a field without input places");
      if (f.Cursor_Column != f.Column) Violation(id, "cursor off the field");
      continue;
    }
    const bool fits = id != Free_Real;
    if (fits && length > max) Violation(id, "text longer than its field");
    int place;  // the input place the cursor must stand on
    // Here the position counts the characters left of the cursor, and the text ends at the last
    // place. With "7" in "##", position 1 gives place 2 - (1 - 1) = 2, and position 0 gives place
    // 1.
    if (f.Right_Aligned) {
      if (pos > length) Violation(id, "cursor past the text");
      place = max - (length - pos);
    } else {
      // Here the position is itself the place, counted from 1. "abc" in six places allows 1 to 4;
      // a full field stops at its last place, not one after it.
      if (pos < 1 || pos > max) Violation(id, "cursor position outside the field");
      if (pos > length + 1) Violation(id, "cursor beyond the place after the text");
      place = pos;
    }
    if (fits && (place < 1 || f.Cursor_Column != Input_Place_Column(f, place)))
      Violation(id, "cursor column and position disagree");
    bool on_place = false;
    // This also covers the field left out of the test above: its text may outgrow the picture, but
    // its cursor must still stand on some input place.
    for (int k = 1; k <= max; ++k) on_place |= f.Cursor_Column == Input_Place_Column(f, k);
    if (!on_place) Violation(id, "cursor not on an input place");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte holds the flags for Build, the second the starting field and the redraw bit,
  // and the rest is the script. With exactly two bytes the form is only built and checked.
  if (size < 2) return 0;
  fake::Fake_Console console;
  fake::Scoped_Console scope(console);
  platform::Reset_Memory();
  Init_Screen_Toolkit();
  Init_Date_Texts();
  Init_Form_Engine();
  Variables v;
  Build(v, data[0]);
  Script(console, data + 2, size - 2);
  // A form that ends (Esc, F10, a link of 0, a hook) is run again while keys are left.
  for (int run = 0; run < 64 && !console.Script_Empty(); ++run) {
    try {
      // The remainder by 17 gives starting fields 1 to 17, so 16 and 17 try a start on a field
      // that does not exist. The limit of 64 runs stops a form that keeps ending without using up
      // keys.
      Process_Input(1 + data[1] % (Field_Count + 2));
    } catch (const fake::Script_Exhausted&) {
      // Running out of keys is the normal end. It skips the check in the loop, so the one after
      // the loop looks at the state the interrupted run left.
      break;
    }
    Check_Fields();
    if (data[1] & 0x80) Display_Fields();
  }
  Check_Fields();
  // libFuzzer calls this function many times in one process, so the form is taken down before v
  // goes out of scope and the engine set up again for the next input.
  Dispose_fields();
  Init_Form_Engine();
  return 0;
}
