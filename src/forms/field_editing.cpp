// Editing the current field's text under its picture: cursor moves, deletion, typing in insert and
// overwrite mode, clearing.
//
// Left-aligned, the cursor position runs 1..max length and names the placeholder under the
// cursor (it may stand one place after the text). Right-aligned (calculator style), it runs
// 0..text length and names the character under the cursor, 0 being the empty place left of the
// text; typing then pushes the text left under a cursor that keeps its column.
#include <algorithm>

#include "forms/forms_internal.h"

namespace forms_detail {

namespace {

// Picture position (1-based) under the cursor.
int Picture_Position(const InputField& field) {
  return field.Cursor_Column - field.Column + 1;
}

char Picture_Char_Under_Cursor(const InputField& field) {
  const int p = Picture_Position(field);
  if (p < 1 || p > static_cast<int>(field.Picture.size())) return 0;
  return field.Picture[p - 1];
}

// The column of the next placeholder in a direction (+1 right, -1 left), literals skipped; the
// same column when there is none.
uint8_t Next_Placeholder_Column(const InputField& field, int direction) {
  for (int p = Picture_Position(field) + direction;
       p >= 1 && p <= static_cast<int>(field.Picture.size()); p += direction)
    if (Is_Placeholder(field.Picture[p - 1])) return static_cast<uint8_t>(field.Column + p - 1);
  return field.Cursor_Column;
}

int Length(const InputField& field) {
  return static_cast<int>(field.Text.size());
}

// Index into the text of the character under the cursor (0-based), for inserting and removing.
size_t Index(const InputField& field) {
  return static_cast<size_t>(field.Cursor_Position > 0 ? field.Cursor_Position - 1 : 0);
}

void Insert_At(InputField& field, size_t index, uint8_t key) {
  field.Text.insert(std::min(index, field.Text.size()), 1, static_cast<char>(key));
}

}  // namespace

void Cursor_Right(InputField& field) {
  const int pos = field.Cursor_Position, length = Length(field);
  if (pos >= field.Max_Length || (field.Right_Aligned ? pos >= length : pos > length)) return;
  field.Cursor_Position = static_cast<uint8_t>(pos + 1);
  field.Cursor_Column = Next_Placeholder_Column(field, +1);
  if (field.Row != 0) Goto_XY(field.Cursor_Column, field.Row);
}

void Cursor_Left(InputField& field) {
  const int pos = field.Cursor_Position;
  const bool allowed =
      pos > 1 || (field.Right_Aligned && Length(field) < field.Max_Length && pos > 0);
  if (!allowed) return;
  field.Cursor_Position = static_cast<uint8_t>(pos - 1);
  field.Cursor_Column = Next_Placeholder_Column(field, -1);
}

void Cursor_Home(InputField& field) {
  for (;;) {
    const uint8_t before = field.Cursor_Column;
    Cursor_Left(field);
    if (field.Cursor_Column == before) return;
  }
}

void Delete_At_Cursor(InputField& field) {
  if (field.Cursor_Position == 0 || field.Cursor_Position > Length(field)) return;
  field.Text.erase(Index(field), 1);
  // Right-aligned, the text moves right under the cursor: the same column names one less.
  if (field.Right_Aligned) --field.Cursor_Position;
}

void Delete_Before_Cursor(InputField& field) {
  if (field.Cursor_Position <= 1) return;
  if (field.Right_Aligned) {
    field.Text.erase(field.Cursor_Position - 2, 1);
    --field.Cursor_Position;
  } else {
    Cursor_Left(field);
    if (field.Cursor_Position <= Length(field)) field.Text.erase(Index(field), 1);
  }
}

void Character_Input(InputField& field, uint8_t key) {
  const char placeholder = Picture_Char_Under_Cursor(field);
  if (placeholder == '!' && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  // The field's own character sets refuse silently; the picture refuses with a beep.
  if (Is_Restricted(field.Refused_Chars) && field.Refused_Chars[key]) return;
  if (Is_Restricted(field.Allowed_Chars) && !field.Allowed_Chars[key]) return;
  if (!Placeholder_Accepts(placeholder, key)) {
    Beep();
    return;
  }
  Form_State& state = State();
  if (state.new_field) {
    if (field.Erase_On_First_Key) Clear_Field(field);
    state.new_field = false;
  }
  const int length = Length(field);
  if (Table().Insert_Mode) {
    if (length < field.Max_Length) {
      if (field.Right_Aligned) {
        ++field.Cursor_Position;
        Insert_At(field, Index(field), key);
      } else {
        Insert_At(field, Index(field), key);
        Cursor_Right(field);
      }
    } else if (field.Max_Length == 1) {
      field.Text = CountedString(1, static_cast<char>(key));
    } else {
      Beep();
    }
    return;
  }
  // Overwrite. Only a key put in front of, or after, the text makes it longer: never past the
  // max length.
  const bool in_front = field.Right_Aligned && field.Cursor_Position == 0;
  const bool grows = in_front || static_cast<int>(Index(field)) >= length;
  if (grows && length >= field.Max_Length) {
    Beep();
    return;
  }
  if (in_front) {
    Insert_At(field, 0, key);
    field.Cursor_Position = 1;
    return;
  }
  if (!grows) field.Text.erase(Index(field), 1);
  Insert_At(field, Index(field), key);
  Cursor_Right(field);
}

void Clear_Field(InputField& field) {
  field.Text.clear();
  Store_Value(field);
  Place_Cursor_At_End(field);
}

}  // namespace forms_detail
