// What the form engine's own files share: the module state and the steps one file does for
// another. Not for callers of the engine (they use forms.h).
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "forms/forms.h"

namespace forms_detail {

struct Form_State {
  std::array<std::unique_ptr<InputTable>, MaxInputTables + 1> tables;  // 1-10
  uint8_t table_count = 0;
  bool tables_created = false;
  uint8_t active_table = 1;
  KeyCode last_input_key = 0;
  // The next character typed is the first one in a field just entered.
  bool new_field = false;
};

Form_State& State();

// The active table. No table yet: Form_Error 14. With fields: also Form_Error 3 when the table
// has none.
InputTable& Table();
InputTable& Table_With_Fields();
// The field number check of the operations that take an id.
InputField& Checked_Field(int id);
InputField& Current();

// ---- pictures, conversion, validation ----
bool Is_Placeholder(char c);
bool Placeholder_Accepts(char placeholder, uint8_t key);
int Count_Placeholders(std::string_view picture);
// Screen column of the k-th placeholder (1-based); the field's column when there is none.
int Placeholder_Column(const InputField& field, int k);
CountedString Display_Form(std::string_view text, std::string_view picture, bool right_aligned,
                           char fill);
CountedString Value_To_Text(const InputField& field);
void Store_Value(InputField& field);
void Place_Cursor_At_End(InputField& field);
// Loads the text from the variable (cut to 80) and places the cursor after it.
void Reload_Text(InputField& field);

enum class Validation { Valid, Stay, Restored };
Validation Validate(InputField& field);

void Beep();
KeyCode Prompt_Line(std::string_view text);

// ---- editing the current field ----
void Cursor_Right(InputField& field);
void Cursor_Left(InputField& field);
void Cursor_Home(InputField& field);
void Delete_At_Cursor(InputField& field);
void Delete_Before_Cursor(InputField& field);
void Character_Input(InputField& field, uint8_t key);
void Clear_Field(InputField& field);

// ---- drawing ----
void Draw_Field(const InputField& field, bool active);

}  // namespace forms_detail
