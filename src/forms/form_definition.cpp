// Tables of field records, the operations that build and tear down a form, and the fatal
// usage-error reporter.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/forms_internal.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace forms_detail {
namespace {

// The one state all forms share. It owns the tables, and each table owns its fields.
Form_State state;

// Every record is booked against the memory limit before it is made, as the heap was checked.
template <typename Record>
std::unique_ptr<Record> New_Record() {
  // Form_Error does not return, so the record is made only once its size has been booked.
  // Free_Record gives back the same amount.
  const int64_t size = sizeof(Record);
  if (platform::Max_Avail() < size || !platform::Take_Memory(size)) Form_Error(size, 2);
  return std::make_unique<Record>();
}

// The way to drop a record: resetting the pointer alone would leave its memory booked. An empty
// slot is passed over, so freeing twice does no harm.
template <typename Record>
void Free_Record(std::unique_ptr<Record>& record) {
  if (!record) return;
  record.reset();
  platform::Give_Memory(sizeof(Record));
}

// Field_Count and Fields_Exist keep their old values, so a caller that goes on using the table
// must set them anew.
void Free_Fields(InputTable& table) {
  for (auto& field : table.Fields) Free_Record(field);
}

// Fields go before their table. Destroying the table first would destroy the fields with it, and
// their bookings would not be given back.
void Free_Tables() {
  for (auto& table : state.tables) {
    if (table) Free_Fields(*table);
    Free_Record(table);
  }
}

bool Table_Exists() {
  return state.tables_created && state.tables[state.active_table];
}

}  // namespace

Form_State& State() {
  return state;
}

InputTable& Table() {
  // Tables made with a count outside 1-10 leave no active table: treated as no tables at all.
  if (!Table_Exists()) Form_Error(0, 14);
  return *state.tables[state.active_table];
}

// The table is checked before its fields, so a program that has created nothing gets error 14 and
// not error 3.
InputTable& Table_With_Fields() {
  InputTable& table = Table();
  if (!table.Fields_Exist) Form_Error(0, 3);
  return table;
}

// Record 0 exists but is refused here. The reference holds only until the fields are freed or made
// again.
InputField& Checked_Field(int id) {
  InputTable& table = Table_With_Fields();
  if (id < 1 || id > table.Field_Count) Form_Error(id, 4);
  return *table.Fields[id];
}

// Checks the table but not the field number, so the fields must already exist.
InputField& Current() {
  return *Table().Fields[Table().Current_Field];
}

}  // namespace forms_detail

using namespace forms_detail;

// The set holding only character 0 is the mark for "no restriction". An empty set is not: as
// Allowed_Chars it counts as restricted and refuses every key.
CharSet Unrestricted_Chars() {
  return CharSet().set(0);
}
bool Is_Restricted(const CharSet& set) {
  return set != Unrestricted_Chars();
}

void No_Field_Hook(uint8_t&, uint8_t&) {}
void No_Key_Hook(KeyCode&, uint8_t&, uint8_t&) {}
void Cursor_Shape_Hook(bool insert) {
  insert ? Cursor_Normal() : Cursor_Full();
}

void Init_Form_Engine() {
  // Must come before the assignment, which would destroy the tables without giving back their
  // memory.
  Free_Tables();
  state = Form_State();
}

// A count out of range makes no table and reports nothing at this point; the error comes from
// Table() if the active slot is empty.
void Create_Tables(int count) {
  if (count >= 1 && count <= MaxInputTables) {
    for (int t = 1; t <= count; ++t) {
      // The old table's memory is given back before the new one is booked, so replacing a table
      // does not need room for both.
      if (state.tables[t]) Free_Fields(*state.tables[t]);
      Free_Record(state.tables[t]);
      state.tables[t] = New_Record<InputTable>();
    }
    state.table_count = static_cast<uint8_t>(count);
  }
  state.tables_created = true;
}

void Create_Fields(int count) {
  if (!forms_detail::Table_Exists()) Create_Tables(1);
  // Checked before the old fields are freed.
  if (count < 1 || count > MaxInputFields) Form_Error(count, 1);
  InputTable& table = Table();
  // Fields made again without Dispose_fields: the old records go rather than leak.
  Free_Fields(table);
  // One record more than asked for: a count of 3 makes records 0 to 3, while programs may name
  // only 1 to 3.
  for (int id = 0; id <= count; ++id) table.Fields[id] = New_Record<InputField>();
  table.Field_Count = static_cast<uint8_t>(count);
  table.Fields_Exist = true;
}

void Set_Colors(int active_fg, int active_bg, int inactive_fg, int inactive_bg, int message_fg,
                int message_bg) {
  InputTable& table = Table();
  table.Active_Fg = static_cast<uint8_t>(active_fg);
  table.Active_Bg = static_cast<uint8_t>(active_bg);
  table.Inactive_Fg = static_cast<uint8_t>(inactive_fg);
  table.Inactive_Bg = static_cast<uint8_t>(inactive_bg);
  table.Message_Fg = static_cast<uint8_t>(message_fg);
  table.Message_Bg = static_cast<uint8_t>(message_bg);
}

void Add_Field(int id, int up, int down, int left, int right, int column, int row) {
  InputField& field = Checked_Field(id);
  // The position is checked before anything in the field changes. The width is fixed at 80, while
  // the number of rows is asked of the screen.
  if (row > Screen_Rows() || row < 1 || column > 80 || column < 1) Form_Error(id, 6);
  const int count = Table().Field_Count;
  auto link = [count](uint8_t& slot, int to) {
    // A link to a field that does not exist is ignored and the slot keeps its value: with 5
    // fields, 6 is dropped, while 0 is accepted.
    if (to >= 0 && to <= count) slot = static_cast<uint8_t>(to);
  };
  link(field.Up_Link, up);
  link(field.Down_Link, down);
  link(field.Left_Link, left);
  link(field.Right_Link, right);
  field.Column = static_cast<uint8_t>(column);
  field.Row = static_cast<uint8_t>(row);
}

void Add_Message(int id, int column, int row, std::string_view text) {
  InputTable& table = Table();
  if (!table.Fields_Exist) Form_Error(0, 7);
  // Checked here and not through Checked_Field, so that the error names Add_Message.
  if (id < 1 || id > table.Field_Count) Form_Error(id, 8);
  InputField& field = *table.Fields[id];
  // Add_Field refuses columns below 1, so column 0 shows that it has not yet run for this field.
  if (field.Column == 0) Form_Error(0, 7);
  // Unlike in Add_Field, column 0 is accepted.
  if (column < 0 || column > 80 || row < 1 || row > Screen_Rows()) Form_Error(id, 9);
  field.Message = CountedString(text.substr(0, 80));
  field.Message_Column = static_cast<uint8_t>(column);
  field.Message_Row = static_cast<uint8_t>(row);
}

void Dispose_fields() {
  InputTable& table = Table();
  if (!table.Fields_Exist) Form_Error(0, 10);
  // Freed first, because the assignment below would drop the records with their memory still
  // booked. The table itself stays, with its colours and other settings back at their defaults.
  Free_Fields(table);
  table = InputTable();
}

InputTable& Input_Table() {
  return Table();
}
InputField& Input_Field(int id) {
  return Checked_Field(id);
}

KeyCode LastInputKey() {
  return state.last_input_key;
}

namespace {

// What value means depends on the code: a count, a size in bytes or a field number. Some messages
// leave it out.
std::string Form_Error_Line(int64_t value, int code) {
  const std::string n = std::to_string(value);
  switch (code) {
    case 1:
      return "Error 1: Invalid value of " + n + " in Create_Fields with a MaxInputFields of " +
             std::to_string(MaxInputFields);
    case 2:
      return "Error 2 : Insufficient Memory on Heap. Available " +
             std::to_string(platform::Max_Avail()) + ". Required " + n;
    case 3:
      return "Error 3 : Field operation not allowed before before Create_Fields";
    case 4:
      return "Error 4 : Field ID: " + n + " out of range";
    case 5:
      return "Error 5 : cannot change fields, invalid target field ID: " + n;
    case 6:
      return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + n;
    case 7:
      return "Error 7 : Cannot Add_message before calling Add_Field";
    case 8:
      return "Error 8 : Cannot Add_Message, invalid Field ID: " + n;
    case 9:
      return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + n;
    case 10:
      return "Error 10 : Cannot Dispose_fields, no fields exist";
    case 11:
      return "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
    case 12:
      return "Error 12 : Use Create_Tables before Activate_Table";
    case 13:
      return "Error 13 : Cannot Activate_Table - Table outside range";
    case 14:
      return "Error 14 : call Create_Tables or Create_Fields first";
    default:
      return "Aborting";
  }
}

}  // namespace

// Never returns, and callers rely on that: Checked_Field, for one, uses the record right after its
// test. The colours are fixed because Table() reports its own failure through here, so asking it
// for the message colours could call this again without end.
void Form_Error(int64_t value, int code) {
  const std::string line = Form_Error_Line(value, code).substr(0, 80);
  Write_At(1, 12, Black, LightGray, line);
  // Wait for a key press without taking the key: the keyboard test, blocking between tests.
  // Mouse changes wake the wait too; reading the mouse settles them.
  platform::Console& console = platform::The_Console();
  while (!console.Key_Available()) {
    console.Wait_Input();
    if (!console.Key_Available() && Mouse_Present()) console.Mouse_Read();
  }
  // The alternate screen goes with the terminal's restore: repeat the line where it stays.
  console.Restore();
  std::fprintf(stderr, "%s\n", line.c_str());
  console.Exit(10);
  std::abort();  // Exit never returns; the compiler cannot see that through the virtual call
}
