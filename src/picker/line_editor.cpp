// The line editor: one field, overwrite or insert mode, the text always upper case.
#include "picker/line_editor.h"

#include <algorithm>

#include "picker/picker_internal.h"

// Edits one line of text in place on the screen. Edit_Line brings the position and text within
// bounds, then works on its own copy in LineEditState, handing keys to Extended_Key or
// Character_Key, which change the copy, redraw and may set done. Only an end key writes the copy
// back to the caller's text, so cancelling needs no undo. Edit_Last_Key then tells the caller how
// the edit ended.
KeyCode Edit_Last_Key = 0;

namespace {

// The values the editor's start-up sets; held here too, so that an editor used before it
// still accepts with Enter.
struct LineEditorSettings {
  char Pad_Char = static_cast<char>(platform::Cp437_Char(U'·'));  // after the end of the text
  bool Beep_On = true;
  bool Start_Insert = false;
  KeyCode End_Keys[2] = {keys::Enter, keys::Mouse_Left_Button};  // accept the edit
  int Field_Fg = Black, Field_Bg = LightGray;                    // 112 on any screen
} settings;

// Put_Char, Del and Backspace index the text with cursor - 1, so each change must keep the cursor
// within the range below.
struct LineEditState {
  int column = 1, row = 1, width = 1;
  CountedString text;
  int cursor = 1;  // 1 <= cursor <= width, cursor <= length + 1
  bool insert = false;
  bool done = false;
  KeyCode key = 0;
};

void Beep() {
  if (settings.Beep_On) Picker_Tone(500, 50);
}

int Length(const LineEditState& e) {
  return static_cast<int>(e.text.size());
}

void Draw_Text(const LineEditState& e, std::string_view text) {
  CountedString shown(text);
  // Padding fills the rest of the field, so characters left over from a longer text vanish: 3
  // characters in a width of 10 get 7 pads.
  if (static_cast<int>(shown.size()) < e.width)
    shown.append(static_cast<size_t>(e.width) - shown.size(), settings.Pad_Char);
  Write_Attr(e.column, e.row, Colour_Attr(settings.Field_Fg, settings.Field_Bg), shown);
}

void Draw_Field(const LineEditState& e) {
  Draw_Text(e, e.text);
  Goto_XY(e.column + e.cursor - 1, e.row);
}

void Put_Char(LineEditState& e, char c) {
  const size_t at = static_cast<size_t>(e.cursor - 1);
  if (e.insert) {
    if (Length(e) >= e.width) return;  // a full field takes nothing, silently
    e.text.insert(at, 1, c);
  } else if (e.cursor == Length(e) + 1) {
    e.text.push_back(c);
  } else {
    e.text[at] = c;
  }
  // In the last column the cursor stays put: with width 5, a sixth character typed in overwrite
  // mode replaces the fifth.
  if (e.cursor < e.width) ++e.cursor;
  Draw_Field(e);
}

bool Is_End_Key(KeyCode key) {
  // Character 133 is a letter, not the left button.
  if (Is_High_Char(key)) return false;
  return std::find(std::begin(settings.End_Keys), std::end(settings.End_Keys), key) !=
         std::end(settings.End_Keys);
}

void Extended_Key(LineEditState& e) {
  switch (e.key) {
    case keys::Right:
    case keys::Mouse_Right:
      if (e.cursor <= Length(e) && e.cursor < e.width) ++e.cursor;
      Goto_XY(e.column + e.cursor - 1, e.row);
      break;
    case keys::Left:
    case keys::Mouse_Left:
      if (e.cursor > 1) --e.cursor;
      Goto_XY(e.column + e.cursor - 1, e.row);
      break;
    case keys::Home:
      e.cursor = 1;
      Goto_XY(e.column, e.row);
      break;
    case keys::End:
      if (e.cursor < e.width) e.cursor = Length(e) < e.width ? Length(e) + 1 : e.width;
      Goto_XY(e.column + e.cursor - 1, e.row);
      break;
    case keys::Ins:
      e.insert = !e.insert;
      if (e.insert)
        Cursor_Half();
      else
        Cursor_Normal();
      break;
    case keys::Del:
      if (e.cursor <= Length(e)) e.text.erase(static_cast<size_t>(e.cursor - 1), 1);
      Draw_Field(e);
      break;
    case keys::Alt_D:
      e.text.clear();
      e.cursor = 1;
      Draw_Field(e);
      break;
    case keys::Mouse_Right_Button:
      e.done = true;
      break;
    case keys::Mouse_Up:
    case keys::Mouse_Down:
      break;
    default:
      Beep();
  }
}

void Character_Key(LineEditState& e) {
  if (e.key == keys::Backspace) {
    if (e.cursor > 1) {
      --e.cursor;
      // The cursor has already moved left: from 4 in ABC it is now 3, and index 2, the C, goes.
      e.text.erase(static_cast<size_t>(e.cursor - 1), 1);
    }
    Draw_Field(e);
  } else if (e.key == keys::Esc) {
    e.done = true;
  } else if (e.key >= 32) {
    Put_Char(e, static_cast<char>(e.key));
  }
  // Other control characters, Tab among them, are ignored without a beep.
}

}  // namespace

void Init_Line_Editor() {
  settings = LineEditorSettings{};
  Edit_Last_Key = 0;
}

void Edit_Line(int column, int row, int width, CountedString& text) {
  text = Upper_Str(std::string_view(text).substr(0, 80));

  LineEditState e;
  e.width = std::clamp(width, 1, 79);
  e.row = row < 1 || row > Screen_Rows() ? 2 : row;
  e.column = column < 1 ? 2 : column;
  // Keeps the field's last cell at column 79 or less: column 60 with width 30 moves to 50. The
  // width limit of 79 keeps the result at 1 or more.
  if (e.column + e.width > 80) e.column = 80 - e.width;
  e.text = text.substr(0, static_cast<size_t>(e.width));

  int saved_column, saved_row, saved_first, saved_last;
  // Taken before Cursor_Normal and Draw_Field change the cursor's shape and place.
  Get_Cursor(saved_column, saved_row, saved_first, saved_last);

  e.insert = settings.Start_Insert;
  Cursor_Normal();
  e.cursor = Length(e) < e.width ? Length(e) + 1 : e.width;
  Draw_Field(e);

  while (!e.done) {
    e.key = Get_Key();
    if (e.key >= 'a' && e.key <= 'z') e.key = static_cast<KeyCode>(e.key - 32);
    // Tested before the split by key kind: Character_Key would ignore Enter, and Extended_Key has
    // no case for the left button.
    if (Is_End_Key(e.key)) {
      text = e.text;
      e.done = true;
    } else if (Key_Extended()) {
      Extended_Key(e);
    } else {
      Character_Key(e);
    }
  }
  Edit_Last_Key = e.key;

  Draw_Text(e, text);
  Goto_XY(saved_column, saved_row);
  Set_Cursor_Shape(saved_first, saved_last);
}
