// The form engine: a form of numbered input fields on the text screen, each bound to one of the
// caller's variables, linked for cursor movement, edited under a picture (edit mask), validated
// when it is left and stored back into its variable.
//
// A caller builds one form at a time, in this order:
//   Create_Fields(n); Set_Colors(...) (optional); Add_Field(...) for every field; one kind
//   operation (Byte_Field, Word_Field, ...) for every field; Process_Input(1); read
//   LastInputKey(); Dispose_fields().
//
// Misuse (a bad field number, a coordinate off the screen, fields used before they exist, no
// memory) is a programming error: Form_Error shows a numbered line and ends the program with
// exit code 10. The engine talks only to the screen toolkit, the console and the memory book.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>

#include "screen/screen.h"

inline constexpr int MaxInputFields = 60;
inline constexpr int MaxInputTables = 10;

// What a field edits. Codes 7 and 8 are not used.
enum FieldKind : uint8_t {
  Kind_Undefined = 0,
  Kind_String = 1,
  Kind_Byte = 2,
  Kind_Word = 3,
  Kind_Integer = 4,
  Kind_Long = 5,
  Kind_Real = 6,
  Kind_Date = 9,
};

// An edit mask. "#", "@", "*" and "!" are input positions (placeholders); any other character is
// a literal shown as it stands.
using PictureText = CountedString;

// A set of character codes. The set holding only code 0 means "no restriction".
using CharSet = std::bitset<256>;
CharSet Unrestricted_Chars();
bool Is_Restricted(const CharSet& set);

// The caller's variable a field edits (none until a kind operation binds it). A date field edits
// a 16-bit day number.
using FieldVariable =
    std::variant<std::monostate, CountedString*, uint8_t*, uint16_t*, int16_t*, int32_t*, double*>;

struct ByteLimits {
  uint8_t Max = 255, Min = 0;
};
struct WordLimits {
  uint16_t Max = 65535, Min = 0;
};
struct IntegerLimits {
  int16_t Max = 32767, Min = -32768;
};
struct LongLimits {
  int32_t Max = INT32_MAX, Min = INT32_MIN;
};
struct RealLimits {
  double Max = 0, Min = 0;
};
struct DateLimits {
  uint8_t Format = 1;
  uint16_t Max = 65378, Min = 0;
};
// The variant part of a field: its layout depends on the kind.
using FieldLimits = std::variant<std::monostate, ByteLimits, WordLimits, IntegerLimits, LongLimits,
                                 RealLimits, DateLimits>;

struct InputField {
  // Fields reached by the up, down, previous and next movements; 0 ends the form.
  uint8_t Up_Link = 0, Down_Link = 0, Left_Link = 0, Right_Link = 0;
  // Screen position of the picture's first character; 0 until Add_Field places the field (a
  // field that was never placed is not drawn).
  uint8_t Column = 0, Row = 0;
  CountedString Message;        // up to 80 characters
  uint8_t Message_Column = 81;  // 0 centres the message; above 80: the field has no message
  uint8_t Message_Row = 0;
  uint8_t Cursor_Column = 0;    // screen column of the cursor while the field is edited
  uint8_t Cursor_Position = 0;  // index (1-based) in Text of the character under the cursor
  uint8_t Max_Length = 0;       // number of placeholders in Picture
  CountedString Text;           // what the user sees and edits, without the literals; up to 80
  PictureText Picture;          // up to 80 characters
  bool Right_Aligned = false;   // fills the picture from the right, edited calculator-style
  uint8_t Decimals = 255;       // real fields: decimal places; 255 = as many as needed
  bool Empty_Allowed = true;    // an empty text passes validation unchecked
  bool Blank_When_Zero = true;  // zero shows as an empty text; an empty text counts as zero
  bool Erase_On_First_Key = false;
  bool Auto_Advance = false;  // a field filled in insert mode moves on to its right link
  CharSet Allowed_Chars = Unrestricted_Chars();
  CharSet Refused_Chars = Unrestricted_Chars();
  // The options (Right_Aligned and Empty_Allowed to Refused_Chars) have been given their
  // defaults. A caller that sets options before the kind operation sets this too.
  bool Options_Set = false;
  uint8_t Kind = Kind_Undefined;
  FieldVariable Variable;
  FieldLimits Limits;
};

// Hooks. action: 0 nothing; 1 reload and redraw the current field; 2 reload and redraw all
// fields; 99 reload all and end the form.
using FieldHookProc = std::function<void(uint8_t& field, uint8_t& action)>;
using KeyHookProc = std::function<void(KeyCode& key, uint8_t& field, uint8_t& action)>;
using InsertModeHookProc = std::function<void(bool insert)>;

// The default hooks: the field and key hooks do nothing; the insert-mode hook sets the cursor
// shape, an underline (Cursor_Normal) when inserting and a block (Cursor_Full) when overwriting.
void No_Field_Hook(uint8_t& field, uint8_t& action);
void No_Key_Hook(KeyCode& key, uint8_t& field, uint8_t& action);
void Cursor_Shape_Hook(bool insert);

struct InputTable {
  std::array<std::unique_ptr<InputField>, MaxInputFields + 1> Fields;  // slot 0 is never a field
  uint8_t Active_Fg = White, Active_Bg = Blue;
  uint8_t Inactive_Fg = Blue, Inactive_Bg = LightGray;
  uint8_t Message_Fg = Yellow, Message_Bg = Red;
  uint8_t Field_Count = MaxInputFields;
  uint8_t Current_Field = 1;
  bool Esc_Allowed = true;
  bool Fields_Exist = false;
  bool Displayed = false;
  bool Sound_On = true;
  uint8_t FillChar = platform::Cp437_Char(U'·');
  uint8_t Message_Row = 24;
  bool Insert_Mode = true;
  FieldHookProc LeaveFieldHook = No_Field_Hook;           // the current field has been left
  FieldHookProc EnterFieldHook = No_Field_Hook;           // a field is about to become current
  KeyHookProc KeyHook = No_Key_Hook;                      // every key, before the engine sees it
  InsertModeHookProc InsertModeHook = Cursor_Shape_Hook;  // a run starts, or Ins flipped the mode
  KeyCode AcceptKey = keys::F10;
};

// ---- start-up ----
void Init_Form_Engine();  // no tables; active table 1; LastInputKey 0

// ---- definition ----
void Create_Tables(int count);  // 1-10 tables with default settings
void Create_Fields(int count);  // fields 1..count (1-60) in the active table
void Set_Colors(int active_fg, int active_bg, int inactive_fg, int inactive_bg, int message_fg,
                int message_bg);
// Places field id at (column, row) and sets its links; a link above the field count is ignored.
void Add_Field(int id, int up, int down, int left, int right, int column, int row);
// Gives field id a message shown while it is current: column 0 centres it on the row.
void Add_Message(int id, int column, int row, std::string_view text);
void Dispose_fields();  // frees the fields; settings back to their defaults

// The active table's settings (hooks, sound, FillChar, ...) and one field's record, for callers
// that change what the defaults give. Both report misuse through Form_Error.
InputTable& Input_Table();
InputField& Input_Field(int id);

// ---- field kinds ----
// min/max: a max of 0, or one below min, means the type's own maximum. An empty picture gets the
// kind's default: "###" (byte), "#####" (word), "######" (integer), "###########" (long),
// twenty "*" (string), "#######" then "." and one "#" per decimal (real; ten "#" with decimals
// 255), the format's own layout (date, e.g. "##/##/##"). The picture is cut to 80 characters.
void Byte_Field(int id, uint8_t& variable, std::string_view picture, uint8_t min, uint8_t max);
void Word_Field(int id, uint16_t& variable, std::string_view picture, uint16_t min, uint16_t max);
void String_Field(int id, CountedString& variable, std::string_view picture);
void Integer_Field(int id, int16_t& variable, std::string_view picture, int16_t min, int16_t max);
void Long_Field(int id, int32_t& variable, std::string_view picture, int32_t min, int32_t max);
// decimals 255: as many as needed; otherwise the picture is expected to hold the point as a
// literal (the text holds only the digits) and the field starts right-aligned.
void Real_Field(int id, double& variable, std::string_view picture, int decimals, double min,
                double max);
// format 1-6 (date_texts.h); another code is taken as 1. min/max are day numbers.
void Date_Field(int id, uint16_t& variable, std::string_view picture, int format, uint16_t min,
                uint16_t max);

// ---- processing ----
void Display_Fields();  // reload every text from its variable and draw all fields inactive
void Process_Input(int start_field);
// The key of the last completed key step: 27 cancelled, AcceptKey (F10) accepted, anything else
// left through a link of 0, a hook, or the mouse's right button (132).
KeyCode LastInputKey();

// ---- fatal usage errors ----
// Shows the line of the code (1-14, "Aborting" for others) at column 1, row 12, black on light
// grey; waits for a key press and leaves the key unread; ends the program with exit code 10.
[[noreturn]] void Form_Error(int64_t value, int code);
