// Running a form: drawing the fields, the key loop, moving along the links with validation and
// storing, accepting, erasing, and the fields' messages.
#include <algorithm>
#include <array>

#include "forms/forms_internal.h"

namespace forms_detail {

void Draw_Field(const InputField& field, bool active) {
  if (field.Column == 0) return;  // never placed by Add_Field
  const InputTable& table = Table();
  Write_At(field.Column, field.Row, active ? table.Active_Fg : table.Inactive_Fg,
           active ? table.Active_Bg : table.Inactive_Bg,
           Display_Form(field.Text, field.Picture, field.Right_Aligned,
                        static_cast<char>(table.FillChar)));
}

}  // namespace forms_detail

using namespace forms_detail;

namespace {

// Keys the field's allowed characters never refuse, extended or not.
constexpr KeyCode Editing_Keys[] = {8,   9,   13,  27,  143, 146, 160, 200,
                                    203, 205, 208, 210, 211, 243, 244};

bool Is_Editing_Key(KeyCode key) {
  return std::ranges::find(Editing_Keys, key) != std::end(Editing_Keys);
}

void Put_Cursor(const InputField& field) {
  if (field.Row != 0) Goto_XY(field.Cursor_Column, field.Row);
}

// One run of Process_Input.
class Form_Run {
 public:
  bool done = false;

  // Makes f current, giving the enter hook its say (it may name another field, or end the run).
  // A hook that names a number that is no field ends the run, the last real field staying
  // current.
  void Enter(uint8_t f) {
    InputTable& table = Table();
    do {
      table.Current_Field = f;
      uint8_t action = 0;
      table.EnterFieldHook(f, action);
      Perform(action);
      if (done) return;
      if (f < 1 || f > table.Field_Count) {
        done = true;
        return;
      }
    } while (f != table.Current_Field);
  }

  void Show_Current() {
    Draw_Field(Current(), true);
    Show_Message(Table().Current_Field);
    Put_Cursor(Current());
  }

  void Key_Step() {
    InputTable& table = Table();
    const uint8_t start_field = table.Current_Field;
    KeyCode key = Get_Key();
    const bool extended = Key_Extended();
    uint8_t f = table.Current_Field, action = 0;
    table.KeyHook(key, f, action);
    Perform(action);
    // Even after an action that ended the form, the field is left properly: validated, stored
    // and handed to the leave hook; only the entering of the new field is skipped.
    if (f != table.Current_Field) Move_To(f);

    // A typed "─" is a character, not F10: it neither accepts nor passes as an editing key.
    const bool high_char = Is_High_Char(key);
    if (key == table.AcceptKey && !high_char) {
      Accept();
    } else if ((high_char || !Is_Editing_Key(key)) && Is_Restricted(Current().Allowed_Chars) &&
               !Current().Allowed_Chars[key]) {
      if (key != 0) Beep();
      return;
    }
    if (!done && key != 0) Handle(key, extended);

    InputField& field = Current();
    Draw_Field(field, true);
    Put_Cursor(field);
    if (table.Insert_Mode && field.Auto_Advance && !State().new_field &&
        field.Text.size() == field.Max_Length && field.Cursor_Position == field.Max_Length &&
        key >= 32 && key <= 126)
      Move_To(field.Right_Link);
    State().new_field = table.Current_Field != start_field;
    State().last_input_key = key;
  }

  void Hide_Message(uint8_t id) {
    if (id != saved_field_) return;  // only what this run put up, where it put it
    Restore_Area(saved_c1_, saved_row_, saved_c2_, saved_row_, saved_.data());
    saved_field_ = 0;
  }

 private:
  // The cells a shown field message covers; a message is at most 80 characters.
  std::array<uint8_t, 2 * 80> saved_{};
  uint8_t saved_field_ = 0;
  int saved_c1_ = 0, saved_c2_ = 0, saved_row_ = 0;

  void Perform(uint8_t action) {
    switch (action) {
      case 1:
        Reload_Text(Current());
        Draw_Field(Current(), false);
        break;
      case 2:
        Display_Fields();
        break;
      case 99:
        Display_Fields();
        done = true;
        break;
      default:
        break;
    }
  }

  void Show_Message(uint8_t id) {
    InputField& field = *Table().Fields[id];
    if (field.Message_Column > 80 || field.Message_Row < 1 || field.Message_Row > Screen_Rows())
      return;
    const int length = static_cast<int>(field.Message.size());
    // Centred once, then kept; a message of 79 or 80 characters starts at column 1.
    if (field.Message_Column == 0)
      field.Message_Column = static_cast<uint8_t>(std::max(1, (80 - length) / 2));
    Hide_Message(saved_field_);
    saved_c1_ = field.Message_Column;
    // Past column 80 the message runs on into the next row, as every write does; the save area
    // follows it there.
    saved_c2_ = saved_c1_ + length - 1;
    saved_row_ = field.Message_Row;
    Save_Area(saved_c1_, saved_row_, saved_c2_, saved_row_, saved_.data());
    saved_field_ = id;
    const InputTable& table = Table();
    Write_At(saved_c1_, saved_row_, table.Message_Fg, table.Message_Bg, field.Message);
  }

  void Move_To(uint8_t target) {
    InputTable& table = Table();
    InputField& field = Current();
    if (Validate(field) != Validation::Valid) return;
    Store_Value(field);
    Draw_Field(field, false);
    Hide_Message(table.Current_Field);
    uint8_t f = table.Current_Field, action = 0;
    table.LeaveFieldHook(f, action);
    if (f == 0)
      target = table.Current_Field;
    else if (f != table.Current_Field)
      target = f;
    Perform(action);
    if (done) return;
    // A link of 0 ends the form, the field having been validated and stored; so does a hook's
    // number that is no field.
    if (target == 0 || target > table.Field_Count) {
      done = true;
      return;
    }
    Enter(target);
    if (done) return;
    Show_Current();
  }

  // Esc and the mouse's right button: the form ends with nothing validated or stored.
  void End_Or_Beep() {
    if (Table().Esc_Allowed)
      done = true;
    else
      Beep();
  }

  void Accept() {
    InputField& field = Current();
    if (Validate(field) != Validation::Valid) return;
    Store_Value(field);
    done = true;
  }

  void Erase_All() {
    const KeyCode answer = Prompt_Line("Erase all entries!  Are you sure? (Y/N)");
    if (answer != 'Y' && answer != 'y') return;
    InputTable& table = Table();
    for (int id = 1; id <= table.Field_Count; ++id) Clear_Field(*table.Fields[id]);
    Display_Fields();
    table.Current_Field = 1;
  }

  void Handle(KeyCode key, bool extended) {
    InputTable& table = Table();
    InputField& field = Current();
    if (extended) {
      switch (key) {
        case keys::Up:
        case keys::Mouse_Up:
          return Move_To(field.Up_Link);
        case keys::Down:
        case keys::Mouse_Down:
          return Move_To(field.Down_Link);
        case keys::Shift_Tab:
        case keys::Ctrl_Left:
        case keys::Mouse_Left:
          return Move_To(field.Left_Link);
        case keys::Ctrl_Right:
        case keys::Mouse_Right:
        case keys::Mouse_Left_Button:
          return Move_To(field.Right_Link);
        case keys::Mouse_Right_Button:
          return End_Or_Beep();
        case keys::Left:
          return Cursor_Left(field);
        case keys::Right:
          return Cursor_Right(field);
        case keys::Home:
          return Cursor_Home(field);
        case keys::End:
          return Place_Cursor_At_End(field);
        case keys::Del:
          return Delete_At_Cursor(field);
        case keys::Ins:
          table.Insert_Mode = !table.Insert_Mode;
          return table.InsertModeHook(table.Insert_Mode);
        case keys::Alt_D:
          return Clear_Field(field);
        case keys::Alt_E:
          return Erase_All();
        default:
          return Beep();
      }
    }
    switch (key) {
      case keys::Esc:
        return End_Or_Beep();
      case keys::Backspace:
        return Delete_Before_Cursor(field);
      case keys::Tab:
      case keys::Enter:
        return Move_To(field.Right_Link);
      default:
        if (key >= 32) Character_Input(field, key);  // other control characters: ignored
    }
  }
};

}  // namespace

void Display_Fields() {
  InputTable& table = Table_With_Fields();
  for (int id = 1; id <= table.Field_Count; ++id) {
    Reload_Text(*table.Fields[id]);
    Draw_Field(*table.Fields[id], false);
  }
  table.Displayed = true;
}

void Process_Input(int start_field) {
  InputTable& table = Table_With_Fields();
  if (!table.Displayed) Display_Fields();
  if (start_field < 1 || start_field > table.Field_Count) start_field = 1;
  Form_Run run;
  run.Enter(static_cast<uint8_t>(start_field));
  if (run.done) return;
  run.Show_Current();
  State().new_field = true;
  table.InsertModeHook(table.Insert_Mode);
  while (!run.done) run.Key_Step();
  run.Hide_Message(table.Current_Field);
}
