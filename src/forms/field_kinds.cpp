// Field kinds: pictures, the value as text and back, validation, and the defining operations.
#include <algorithm>
#include <limits>

#include "forms/date_texts.h"
#include "forms/forms_internal.h"
#include "platform/console.h"

namespace forms_detail {

namespace {

// A shorter text comes back whole: substr only clips the count, and starting at 0 is valid even
// for an empty text.
CountedString Cut_80(std::string_view text) {
  return CountedString(text.substr(0, 80));
}

bool Is_Letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters of the German alphabet that code page 437 has beyond ASCII.
bool Is_Umlaut(uint8_t c) {
  using platform::Cp437_Char;
  return c == Cp437_Char(U'ü') || c == Cp437_Char(U'ä') || c == Cp437_Char(U'Ä') ||
         c == Cp437_Char(U'ö') || c == Cp437_Char(U'Ö') || c == Cp437_Char(U'Ü') ||
         c == Cp437_Char(U'ß');
}

// A number field's limits as 32-bit signed values (bytes and words compare as unsigned).
struct Whole_Range {
  int32_t min, max;
};

// Each limits type is tried in turn. Widening keeps the value, so a word maximum of 65535 stays
// 65535 instead of turning into -1. Limits of another sort, such as real or date limits, give the
// range 0 to 0.
Whole_Range Whole_Limits(const FieldLimits& limits) {
  if (auto* l = std::get_if<ByteLimits>(&limits)) return {l->Min, l->Max};
  if (auto* l = std::get_if<WordLimits>(&limits)) return {l->Min, l->Max};
  if (auto* l = std::get_if<IntegerLimits>(&limits)) return {l->Min, l->Max};
  if (auto* l = std::get_if<LongLimits>(&limits)) return {l->Min, l->Max};
  return {0, 0};
}

// Reads the program's own variable through the pointer kept in the field. If the pointer is to
// another type, the result is a plain zero or empty value and no error, so the field's kind and
// variable type must agree.
template <typename T>
T Variable_Value(const InputField& field) {
  if (auto* p = std::get_if<T*>(&field.Variable)) return **p;
  return T{};
}

// The kind picks the pointer type to ask for. Dates also live in a uint16_t but are not whole
// numbers here: they give 0 and are handled apart by their callers.
int32_t Whole_Value(const InputField& field) {
  switch (field.Kind) {
    case Kind_Byte:
      return Variable_Value<uint8_t>(field);
    case Kind_Word:
      return Variable_Value<uint16_t>(field);
    case Kind_Integer:
      return Variable_Value<int16_t>(field);
    case Kind_Long:
      return Variable_Value<int32_t>(field);
    default:
      return 0;
  }
}

uint8_t Date_Format(const InputField& field) {
  if (auto* l = std::get_if<DateLimits>(&field.Limits)) return l->Format;
  return 1;
}

// The display form with the fill characters at both ends taken off: a real is read from what the
// user sees, so a literal decimal point in the picture takes part.
CountedString Shown_Number(const InputField& field) {
  // With the text "1234", the picture "#######.##" and right alignment, the display form ends in
  // "12.34" after five fill characters, and stripping leaves "12.34". Store_Value and Validate
  // both read reals this way, so the number checked is the number stored.
  const char fill = static_cast<char>(Table().FillChar);
  return Strip_Char('B', fill, Display_Form(field.Text, field.Picture, field.Right_Aligned, fill));
}

// Each bound is cut by itself, and Prompt_Line cuts the finished line again, so very long real
// bounds cost the end of the line and not the start.
CountedString Range_Line(std::string_view min, std::string_view max) {
  return "Error value must be in the range " + Cut_80(min) + " to " + Cut_80(max) +
         " - press any key & correct";
}

constexpr std::string_view Invalid_Number_Line =
    "Invalid number - press any key ... and make correction!";

}  // namespace

// Every other character in a picture is a literal: it is shown but never typed or kept in the
// text. A new placeholder needs its case in Placeholder_Accepts as well, or the default there
// refuses all keys.
bool Is_Placeholder(char c) {
  return c == '#' || c == '@' || c == '*' || c == '!';
}

// Looks at one key only, not at where it falls in the text: "1-2" can be typed into "###", and
// whether the whole text makes a number is left to Validate. A literal, or the 0 that stands for a
// cursor outside the picture, accepts nothing.
bool Placeholder_Accepts(char placeholder, uint8_t key) {
  switch (placeholder) {
    case '#':
      return (key >= '0' && key <= '9') || key == '-' || key == '.' || key == 'E' || key == 'e';
    case '@':
      return Is_Letter(key) || key == ' ' || key == ',' || key == '.' || key == ':' || key == ';' ||
             Is_Umlaut(key);
    // Both take any key. The difference lies in Character_Input, which turns a-z into capitals
    // under "!" before asking here.
    case '*':
    case '!':
      return true;
    default:
      return false;
  }
}

// Define_Field uses this count as the field's maximum text length, so literals take up none of it.
int Count_Placeholders(std::string_view picture) {
  return static_cast<int>(std::count_if(picture.begin(), picture.end(), Is_Placeholder));
}

// Finds the screen column of the k-th placeholder, counted from 1. In "##/##" at column 10 the
// third placeholder is the fourth picture character, so the result is 13. A k past the end gives
// the last placeholder, and a picture without placeholders gives the field's first column.
int Placeholder_Column(const InputField& field, int k) {
  int seen = 0, last = 0;
  for (size_t p = 0; p < field.Picture.size(); ++p) {
    if (!Is_Placeholder(field.Picture[p])) continue;
    last = static_cast<int>(p) + 1;
    if (++seen >= k) break;
  }
  return field.Column + std::max(last, 1) - 1;
}

// Lays the text over the placeholders, and the result is as long as the picture. With fill "_",
// "123" in "##/##" becomes "12/3_" left-aligned and "_1/23" right-aligned. Text that does not fit
// loses its end when left-aligned and its beginning when right-aligned.
CountedString Display_Form(std::string_view text, std::string_view picture, bool right_aligned,
                           char fill) {
  CountedString out(picture);
  if (!right_aligned) {
    size_t k = 0;
    for (char& c : out)
      if (Is_Placeholder(c)) c = k < text.size() ? text[k++] : fill;
  } else {
    size_t left = text.size();
    for (auto c = out.rbegin(); c != out.rend(); ++c)
      if (Is_Placeholder(*c)) *c = left > 0 ? text[--left] : fill;
  }
  return out;
}

// Gives the text as it is edited, without the picture's literals. Store_Value is the way back, so
// a change to one conversion needs the matching change in the other.
CountedString Value_To_Text(const InputField& field) {
  switch (field.Kind) {
    case Kind_String:
      return Variable_Value<CountedString>(field);
    case Kind_Byte:
    case Kind_Word:
    case Kind_Integer:
    case Kind_Long: {
      int32_t v = Whole_Value(field);
      return v == 0 && field.Blank_When_Zero ? CountedString() : Int_To_Str(v);
    }
    case Kind_Real: {
      double v = Variable_Value<double>(field);
      if (v == 0 && field.Blank_When_Zero) return {};
      // With two decimals 12.34 is first "12.34" and then "1234"; Shown_Number puts the point back
      // from the picture. Last_Pos counts from 1, hence the minus 1 in the erase.
      CountedString text = Real_To_Str(v, field.Decimals);
      // With fixed decimals the picture holds the point as a literal.
      if (field.Decimals != 255)
        if (int at = Last_Pos('.', text)) text.erase(at - 1, 1);
      return text;
    }
    case Kind_Date: {
      uint16_t v = Variable_Value<uint16_t>(field);
      if (v == 0 && field.Blank_When_Zero) return {};
      // Day 36524 in format 1 is "01/01/00" and becomes "010100". Day 0 gives the blank text,
      // which holds no digits, so it ends up empty even when Blank_When_Zero is off.
      return Digits_Only(Date_To_Text(v, Date_Format(field)));
    }
    default:
      return {};
  }
}

// Writes the text to the program's variable without checking limits; that is Validate's work. The
// pointer type selects the conversion, and the kind is needed only to tell a date from a word, as
// both are uint16_t. The variable must live as long as the field refers to it.
void Store_Value(InputField& field) {
  std::visit(
      [&field](auto variable) {
        using P = decltype(variable);
        if constexpr (std::is_same_v<P, std::monostate>) {
          return;  // a field no kind operation has defined edits nothing
        } else {
          using T = std::remove_pointer_t<P>;
          // The branches must be chosen at compile time, because assigning a text to a number, or
          // the reverse, would not compile for the other pointer types.
          if constexpr (std::is_same_v<T, CountedString>) {
            *variable = field.Text;
          } else if constexpr (std::is_same_v<T, double>) {
            *variable = Str_To_Real(Shown_Number(field));
          } else if (field.Kind == Kind_Date) {
            // Text_To_Date does no checking of its own, so Valid_Date has to come first. A partly
            // typed date is stored as 0, no date.
            const int format = Date_Format(field);
            *variable = Valid_Date(field.Text, format) ? Text_To_Date(field.Text, format) : 0;
          } else {
            // The low bits of the number read, as much as the variable holds.
            *variable = static_cast<T>(static_cast<uint32_t>(Str_To_Long(field.Text)));
          }
        }
      },
      field.Variable);
}

// Right-aligned, the cursor sits on the last placeholder and its position is the text length, 0
// when empty. Left-aligned, it goes one place past the text but not past the last placeholder:
// with a maximum of 6, a text of 4 gives position 5 and a text of 6 gives position 6.
void Place_Cursor_At_End(InputField& field) {
  const int length = static_cast<int>(field.Text.size());
  if (field.Right_Aligned) {
    field.Cursor_Column = static_cast<uint8_t>(Placeholder_Column(field, field.Max_Length));
    field.Cursor_Position = static_cast<uint8_t>(length);
  } else {
    field.Cursor_Position =
        static_cast<uint8_t>(length == 0 ? 1 : std::min<int>(length + 1, field.Max_Length));
    field.Cursor_Column = static_cast<uint8_t>(Placeholder_Column(field, length + 1));
  }
}

// Whatever was typed and not stored is lost. The text is set first because the cursor is placed by
// its length.
void Reload_Text(InputField& field) {
  field.Text = Cut_80(Value_To_Text(field));
  Place_Cursor_At_End(field);
}

void Beep() {
  // With the sound off the delay is skipped too, so a refused key costs no time.
  if (!Table().Sound_On) return;
  platform::Console& console = platform::The_Console();
  console.Sound(750);
  console.Delay(150);
  console.No_Sound();
}

// The text is cut before it is centred, so the line is 80 wide and starts in column 1. The key
// that ends the message goes back to the caller; Validate looks for Esc in it.
KeyCode Prompt_Line(std::string_view text) {
  Beep();
  const InputTable& table = Table();
  return Show_Message(1, table.Message_Row, table.Message_Fg, table.Message_Bg,
                      Centre_Justify(Cut_80(text), 80, ' '));
}

// Collects a complaint in line; if that stays empty the text is valid. Otherwise the user sees it,
// and the key pressed decides between Stay, with the typed text kept for correction, and Restored,
// with the variable's value back in the field. Nothing is stored here.
Validation Validate(InputField& field) {
  // This comes before any range check, so an empty field passes even when its limits exclude 0.
  if (field.Text.empty() && field.Empty_Allowed) return Validation::Valid;
  CountedString line;
  switch (field.Kind) {
    case Kind_String:
      // A string has no limits, so it fails only by being empty where that is not allowed, and
      // then with just a beep.
      if (!field.Text.empty()) return Validation::Valid;
      Beep();
      return Validation::Stay;
    case Kind_Byte:
    case Kind_Word:
    case Kind_Integer:
    case Kind_Long: {
      int32_t value = 0;
      Whole_Range range = Whole_Limits(field.Limits);
      // Empty text gets this far only when Empty_Allowed is off. With Blank_When_Zero it stands
      // for 0, skips the reading and still meets the range: with limits 1 to 10 it is refused as
      // out of range, not as an invalid number.
      if (!(field.Text.empty() && field.Blank_When_Zero) && !Read_Whole_Number(field.Text, value))
        line = Invalid_Number_Line;
      else if (value < range.min || value > range.max)
        line = Range_Line(Int_To_Str(range.min), Int_To_Str(range.max));
      break;
    }
    case Kind_Real: {
      double value = 0;
      // std::get throws if the limits are of another type, so Kind and Limits must be set
      // together, as Define_Field does.
      const auto& limits = std::get<RealLimits>(field.Limits);
      if (!Read_Real(Shown_Number(field), value))
        line = Invalid_Number_Line;
      else if (value > limits.Max || value < limits.Min)
        line = Range_Line(Real_To_Str(limits.Min, field.Decimals),
                          Real_To_Str(limits.Max, field.Decimals));
      break;
    }
    case Kind_Date: {
      const auto& limits = std::get<DateLimits>(field.Limits);
      // The day number is worked out only for a date found valid; the limits are then compared as
      // day numbers, whatever the format.
      if (!Valid_Date(field.Text, limits.Format)) {
        line = "Error format is " + CountedString(Date_Format_Name(limits.Format)) +
               "  - press any key ... and make correction!";
      } else {
        uint16_t day = Text_To_Date(field.Text, limits.Format);
        if (day < limits.Min || day > limits.Max)
          line = Range_Line(Date_To_Text(limits.Min, limits.Format),
                            Date_To_Text(limits.Max, limits.Format));
      }
      break;
    }
    default:
      break;
  }
  if (line.empty()) return Validation::Valid;
  // Any key but Esc leaves the typed text in place to be corrected.
  if (Prompt_Line(line) != keys::Esc) return Validation::Stay;
  Reload_Text(field);
  return Validation::Restored;
}

}  // namespace forms_detail

using namespace forms_detail;

namespace {

// What every defining operation does: the field number check, the kind, the option defaults the
// first time, the variable and the limits, the picture and its max length, the text from the
// variable with the cursor after it. The field is drawn by Display_Fields.
void Define_Field(int id, FieldKind kind, FieldVariable variable, FieldLimits limits,
                  std::string_view picture, std::string_view default_picture,
                  bool right_aligned = false) {
  InputField& field = Checked_Field(id);
  field.Kind = kind;
  // Defining a field a second time keeps the options the program has changed since, and the
  // right_aligned argument then has no effect.
  if (!field.Options_Set) {
    field.Right_Aligned = right_aligned;
    field.Empty_Allowed = true;
    field.Blank_When_Zero = true;
    field.Erase_On_First_Key = false;
    field.Auto_Advance = false;
    field.Allowed_Chars = Unrestricted_Chars();
    field.Refused_Chars = Unrestricted_Chars();
    field.Options_Set = true;
  }
  field.Variable = variable;
  field.Limits = limits;
  field.Picture = CountedString((picture.empty() ? default_picture : picture).substr(0, 80));
  // Counted after the cut to 80 characters, so the result fits a byte.
  field.Max_Length = static_cast<uint8_t>(Count_Placeholders(field.Picture));
  // Must stay last: it reads the kind, variable, limits, picture, alignment and maximum length set
  // above.
  Reload_Text(field);
}

// A max of 0, or one below min, stands for the type's own maximum; then a min above max for 0.
template <typename Limits, typename T>
Limits Corrected(T min, T max, T type_max) {
  // Max is settled first because Min is compared with the corrected value. Byte limits 20 and 5
  // become 20 to 255. A date minimum of 65400 with a maximum of 0 gets 65378 as its maximum, lies
  // above it and becomes 0.
  Limits limits;
  limits.Max = max == 0 || max < min ? type_max : max;
  limits.Min = min > limits.Max ? 0 : min;
  return limits;
}

}  // namespace

// The field keeps the variable's address, not a copy. The default pictures of the whole-number
// fields are just wide enough for the type's longest value, here "255".
void Byte_Field(int id, uint8_t& variable, std::string_view picture, uint8_t min, uint8_t max) {
  Define_Field(id, Kind_Byte, &variable, Corrected<ByteLimits, uint8_t>(min, max, 255), picture,
               "###");
}

void Word_Field(int id, uint16_t& variable, std::string_view picture, uint16_t min, uint16_t max) {
  Define_Field(id, Kind_Word, &variable, Corrected<WordLimits, uint16_t>(min, max, 65535), picture,
               "#####");
}

void Integer_Field(int id, int16_t& variable, std::string_view picture, int16_t min, int16_t max) {
  // Six places, since "-32768" needs one for the sign.
  Define_Field(id, Kind_Integer, &variable, Corrected<IntegerLimits, int16_t>(min, max, INT16_MAX),
               picture, "######");
}

void Long_Field(int id, int32_t& variable, std::string_view picture, int32_t min, int32_t max) {
  // Eleven places hold "-2147483648".
  Define_Field(id, Kind_Long, &variable, Corrected<LongLimits, int32_t>(min, max, INT32_MAX),
               picture, "###########");
}

void String_Field(int id, CountedString& variable, std::string_view picture) {
  Define_Field(id, Kind_String, &variable, std::monostate(), picture, "********************");
}

void Real_Field(int id, double& variable, std::string_view picture, int decimals, double min,
                double max) {
  // Decimals must be known before the text is made from the value.
  Checked_Field(id).Decimals = static_cast<uint8_t>(std::clamp(decimals, 0, 255));
  // 255 means no fixed decimals: ten places, left-aligned, with the point typed as a key. Two
  // decimals give "#######.##", where the point is a literal and nine characters can be typed;
  // none gives "#######".
  const int places = Checked_Field(id).Decimals;
  CountedString default_picture(places == 255 ? 10 : 7, '#');
  if (places != 255 && places > 0) {
    // Appended rather than "." + text: GCC 12 warns of overlapping copies, falsely, at a literal
    // put before a temporary string.
    default_picture += '.';
    default_picture.append(places, '#');
  }
  // Fixed decimals fill the picture around its literal point from the right, as on a calculator.
  Define_Field(id, Kind_Real, &variable,
               Corrected<RealLimits, double>(min, max, std::numeric_limits<double>::max()), picture,
               default_picture, places != 255);
}

void Date_Field(int id, uint16_t& variable, std::string_view picture, int format, uint16_t min,
                uint16_t max) {
  // An unknown format becomes 1 without an error, which also keeps the index into Date_Pictures in
  // range. Entry 0 there only lets the format number serve as the index.
  if (format < 1 || format > 6) format = 1;
  static constexpr std::string_view Date_Pictures[] = {"",        "##/##/##", "##/##/####", "##/##",
                                                       "##/####", "##/##/##", "##/##/####"};
  // The maximum is the last day a date text can name, not the largest uint16_t.
  auto limits = Corrected<DateLimits, uint16_t>(min, max, Last_Day_Number);
  // Has to be set before Define_Field, which already turns the variable into text by this format.
  limits.Format = static_cast<uint8_t>(format);
  Define_Field(id, Kind_Date, &variable, limits, picture, Date_Pictures[format]);
}
