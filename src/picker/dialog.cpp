// The picker dialog: Pick_File and its key loop.
#include <algorithm>
#include <string>

#include "picker/picker_internal.h"

namespace {

// An entry of one list of the pick: the list's scan and the entry's place in reading order
// (DosIndex 0: no entry).
struct List_Place {
  uint32_t scan = 0, dos_index = 0;
  bool operator==(const List_Place&) const = default;
};

// What one pick keeps besides its PickState: the screen under it, the cursor it found, and the
// entry the caller's hook was last told of.
struct DialogState {
  Screen_Copy under;
  int cursor_column = 1, cursor_row = 1, cursor_first = 0, cursor_last = 0;
  List_Place told;
} dialog;

const PickerSettingsRecord& S() {
  return PickerSettings;
}

void Move_Bar(PickState& state, int32_t j) {
  Draw_Entry(state, state.Cursor);
  state.Cursor = j;
  Draw_Cursor(state, j);
}

// After Cursor stepped forward or back: scroll a row when it left the page.
void Bar_Stepped(PickState& state) {
  if (state.Cursor > state.LastShown)
    Scroll_Down(state);
  else if (state.Cursor < state.FirstShown)
    Scroll_Up(state);
  else
    Draw_Cursor(state, state.Cursor);
}

void Step_Bar(PickState& state, int32_t by) {
  Draw_Entry(state, state.Cursor);
  state.Cursor += by;
  Bar_Stepped(state);
}

void Page_Down(PickState& state) {
  const int32_t page = Page_Size(state);
  if (state.LastShown == state.Count) {
    Move_Bar(state, state.LastShown);
    return;
  }
  state.FirstShown += page;
  state.LastShown += page;
  state.Cursor += page;
  if (state.LastShown > state.Count) {
    state.LastShown = state.Count;
    Top_From_Last(state);
    while (state.Cursor < state.FirstShown) state.Cursor += state.Columns;
    if (state.Cursor > state.LastShown) state.Cursor = state.LastShown;
  }
  Redraw_Page(state);
}

void Page_Up(PickState& state) {
  const int32_t page = Page_Size(state);
  if (state.FirstShown > 1) state.FirstShown = std::max(1, state.FirstShown - page);
  Compute_Last(state);
  state.Cursor = std::max(1, state.Cursor - page);
  Redraw_Page(state);
}

// The box drawn anew over the picture under the picker, with the page of the bar.
void Redraw_Box(PickState& state) {
  Draw_Picker_Box(state);
  Show_Status(state);
  Redraw_Page(state);
}

void Switch_Format(PickState& state) {
  state.LongFormat = !state.LongFormat;
  if (state.LongFormat) Read_Entry_Details(state);
  state.Columns = static_cast<uint8_t>(state.LongFormat ? 1 : Short_Columns());
  dialog.under.Put_Back();
  Compute_Geometry(state);
  if (state.Zoomed) {
    state.BoxY2 = S().ZoomBottom;
    state.Rows = static_cast<uint8_t>(state.BoxY2 - state.ListY - 1);
  }
  Page_Of_Cursor(state);
  Redraw_Box(state);
}

void Zoom(PickState& state) {
  if (state.Zoomed) {
    dialog.under.Put_Back();
    state.Zoomed = false;
    state.BoxY2 = state.SavedY2;
    state.Rows = static_cast<uint8_t>(state.BoxY2 - state.ListY - 1);
    Compute_Last(state);
    if (state.Cursor > state.LastShown) state.Cursor = state.LastShown;
    Redraw_Box(state);
  } else if (S().ZoomBottom <= Screen_Rows() && S().ZoomBottom > state.BoxY2) {
    dialog.under.Put_Back();
    state.Zoomed = true;
    state.BoxY2 = S().ZoomBottom;
    state.Rows = static_cast<uint8_t>(state.BoxY2 - state.ListY - 1);
    Compute_Last(state);
    Redraw_Box(state);
  }
}

void Choose(PickState& state) {
  const FileEntry* e = Nth_Entry(state, state.Cursor);
  if (e == nullptr) return;
  const CountedString name = Entry_File_Name(state, state.Cursor);
  if (e->Attributes & platform::Attr_Directory) {
    state.Dir = name == ".." ? Parent_Dir(state.Dir) : Sub_Dir(state, name);
    if (S().SelectDirectory) {
      state.Done = true;
      state.Chosen = Strip_Backslash(state.Dir);
    } else {
      Free_List(state);
      Load_Directory(state);
    }
    return;
  }
  state.Done = true;
  state.Chosen = (state.Dir + name).substr(0, 80);
}

void Sort_Key(PickState& state, uint8_t key) {
  if (!S().AllowSort || key == state.SortKey) return;
  state.SortKey = key;
  Resort_List(state);
}

// One key of the list; the code for the caller when it ends the pick with Esc.
void Act_On_Key(PickState& state, KeyCode key, int16_t& code) {
  using namespace pick_keys;
  const int32_t columns = state.Columns;
  switch (key) {
    case keys::Down:
    case keys::Mouse_Down:
      if (state.Cursor + columns <= state.Count) Step_Bar(state, columns);
      break;
    case keys::Up:
    case keys::Mouse_Up:
      if (state.Cursor > columns) Step_Bar(state, -columns);
      break;
    case keys::Right:
      if (state.Cursor < state.Count) Step_Bar(state, 1);
      break;
    case keys::Left:
      if (state.Cursor > 1) Step_Bar(state, -1);
      break;
    case keys::Mouse_Right:
      if (state.Cursor % columns != 0 && state.Cursor < state.LastShown)
        Move_Bar(state, state.Cursor + 1);
      break;
    case keys::Mouse_Left:
      if (columns > 1 && state.Cursor % columns != 1) Move_Bar(state, state.Cursor - 1);
      break;
    case keys::Home:
      if (columns == 1) {
        if (state.FirstShown == 1)
          Move_Bar(state, 1);
        else
          Go_First(state);
      } else if (state.Cursor % columns != 1) {
        Move_Bar(state, state.Cursor - (state.Cursor - 1) % columns);
      }
      break;
    case keys::End:
      if (columns == 1) {
        if (state.Count <= state.LastShown)
          Move_Bar(state, state.Count);
        else
          Go_Last(state);
      } else if (state.Cursor % columns != 0) {
        Move_Bar(state, std::min(state.Cursor + columns - state.Cursor % columns, state.LastShown));
      }
      break;
    case Ctrl_Home:
      if (state.Cursor <= 1) break;
      if (state.FirstShown == 1)
        Move_Bar(state, 1);
      else
        Go_First(state);
      break;
    case Ctrl_End:
      if (state.Cursor >= state.Count) break;
      if (state.LastShown == state.Count) {
        Move_Bar(state, state.Count);
      } else {
        state.LastShown = state.Count;
        Top_From_Last(state);
        state.Cursor = state.Count;
        Redraw_Page(state);
      }
      break;
    case keys::PgUp:
      if (state.Cursor > 1) Page_Up(state);
      break;
    case keys::PgDn:
      if (state.Cursor < state.Count) Page_Down(state);
      break;
    case keys::Enter:
    case keys::Mouse_Left_Button:
      Choose(state);
      break;
    case keys::Esc:
    case keys::Mouse_Right_Button:
      if (S().AllowEscape) {
        state.Done = true;
        code = Pick_Escaped;
        state.Chosen.clear();
      }
      break;
    case ' ':
      if (S().AllowToggle) Switch_Format(state);
      break;
    case Alt_Z:
      if (S().AllowZoom) Zoom(state);
      break;
    case keys::Alt_D:
      Sort_Key(state, Sort_Dos);
      break;
    case Alt_N:
      Sort_Key(state, Sort_Name);
      break;
    case keys::Alt_E:
      Sort_Key(state, Sort_Ext);
      break;
    case Alt_S:
      Sort_Key(state, Sort_Size);
      break;
    case Alt_T:
      Sort_Key(state, Sort_Time);
      break;
    case Alt_O:
      if (S().AllowSort) Reverse_Order(state);
      break;
    case keys::F1:
      if (S().AllowHelp) Show_Pick_Help(state);
      break;
    case Alt_B:
      // Anywhere but at a root: a relative directory as short as "A\" has a parent too.
      if (S().AllowDirChange && Parent_Dir(state.Dir) != state.Dir) {
        state.Dir = Parent_Dir(state.Dir);
        Free_List(state);
        Load_Directory(state);
      }
      break;
    case Alt_C:
      if (S().AllowDirChange) Change_Directory(state);
      break;
    default:
      if (key >= 33 && key <= 126 && S().AllowTyping) Typed_Name(state, key);
  }
}

}  // namespace

Settled_Entry Settled_Entry_Of(PickState& state, int32_t i, CountedString& name) {
  const FileEntry& e = *Nth_Entry(state, i);
  name = Entry_File_Name(state, i);
  Settled_Entry settled{
      state.Dir, name, (e.Attributes & platform::Attr_Directory) != 0, {}, &state.Listing};
  if (state.Listing != nullptr && e.Listed != 0)
    settled.host = platform::Listed_Entry_Of(state.Listing, e.Listed - 1);
  return settled;
}

namespace {

// The caller's hook, once the bar rests on an entry it was not told of. Only the highlighted
// entry is looked at, and nothing is done while keys wait: a burst of keys tells of its end.
void Tell_Settled(PickState& state) {
  if (Picker_Hooks.entry_settled == nullptr || Key_Waiting()) return;
  const FileEntry* e = state.Count > 0 ? Nth_Entry(state, state.Cursor) : nullptr;
  const List_Place here{state.Scans, e != nullptr ? e->DosIndex : 0};
  if (here == dialog.told) return;
  dialog.told = here;
  if (e == nullptr) {
    Picker_Hooks.entry_settled(nullptr);
    return;
  }
  CountedString name;
  const Settled_Entry settled = Settled_Entry_Of(state, state.Cursor, name);
  Picker_Hooks.entry_settled(&settled);
}

// The bar onto the caller's start entry, when the first list holds it.
void Start_At_Entry(PickState& state) {
  const std::string& wanted = Picker_Hooks.start_entry;
  if (wanted.empty()) return;
  for (int32_t i = 1; i <= state.Count; ++i) {
    if (state.Dir + Entry_File_Name(state, i) != wanted) continue;
    if (i == state.Cursor) return;
    state.Cursor = i;
    Page_Of_Cursor(state);
    Redraw_Page(state);
    return;
  }
}

int16_t Key_Loop(PickState& state) {
  int16_t code = Pick_Chosen;
  while (!state.Done) {
    // An empty list asks for a name, a mask or a directory until it has entries or the user
    // gives up.
    while (state.Count == 0) {
      Tell_Settled(state);
      const int answer = No_Files_Prompt(state);
      if (answer == No_Files_Chosen) {
        state.Done = true;
        return Pick_Chosen;
      }
      if (answer == No_Files_Gave_Up) {
        state.Done = true;
        state.Chosen.clear();
        return Pick_No_Name;
      }
    }
    Tell_Settled(state);
    KeyCode key = Get_Key();
    // Characters 128-255 share their codes with the extended keys and the mouse; only the
    // real keys and mouse actions move anything here.
    if (Is_High_Char(key)) continue;
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 32);
    Act_On_Key(state, key, code);
  }
  return code;
}

// Puts the screen under the picker and the cursor back, frees the list and the screen copy.
void Close_Picker(PickState& state) {
  if (S().RestoreOnExit) dialog.under.Put_Back();
  Set_Cursor_Pos(dialog.cursor_column, dialog.cursor_row);
  Set_Cursor_Shape(dialog.cursor_first, dialog.cursor_last);
  Free_List(state);
  dialog.under.Release();
}

}  // namespace

void Pick_File(CountedString& result, std::string_view mask, int16_t& code) {
  PickState state;
  state.Spec = CountedString(mask.substr(0, 80));
  state.FirstEntry = nullptr;
  OutOfMemory = false;
  state.Zoomed = false;
  state.LongFormat = S().StartLong != 0;
  state.Ascending = S().StartAscending == 1;
  state.SortKey = S().StartSortKey;
  state.Columns = static_cast<uint8_t>(state.LongFormat ? 1 : Short_Columns());

  if (!dialog.under.Take()) {
    OutOfMemory = true;
    code = Pick_No_Memory;
    return;
  }
  Get_Cursor(dialog.cursor_column, dialog.cursor_row, dialog.cursor_first, dialog.cursor_last);
  Cursor_Off();

  if (platform::Get_Current_Dir(0, state.StartDir) != platform::Dos_Ok) {
    dialog.under.Put_Back();
    Close_Picker(state);
    code = Pick_No_Directory;
    return;
  }

  code = Pick_Chosen;
  dialog.told = {};
  Split_Spec(state);
  Compute_Geometry(state);
  state.SavedY2 = state.BoxY2;
  Load_Directory(state);
  Start_At_Entry(state);
  // A list cut where memory ran out is shown once it fills its first page; with less than that
  // there is no list to speak of, and the pick ends.
  if (OutOfMemory && state.Count < Page_Size(state)) {
    Close_Picker(state);
    code = Pick_No_Memory;
    result.clear();
    return;
  }
  // A cut list is its own directory's: the flag, kept, would cut every later scan of the pick
  // after its first entry, in directories that fit. Once the pick is over it says again whether
  // memory ran out in it.
  const bool cut = OutOfMemory;
  OutOfMemory = false;
  code = Key_Loop(state);
  OutOfMemory = OutOfMemory || cut;
  Close_Picker(state);
  result = state.Chosen.substr(0, 80);
}
