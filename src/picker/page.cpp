// The page of entries the picker shows: which entries are on it, drawing it, the moves that
// change it, and the loading and re-ordering of the list under it. The key loop, the sort keys
// and the windows all come here; nothing here calls back up.
#include <algorithm>

#include "picker/picker_internal.h"

namespace {

const PickerSettingsRecord& S() {
  return PickerSettings;
}

}  // namespace

int32_t Page_Size(const PickState& state) {
  return int32_t{state.Rows} * state.Columns;
}

void Compute_Last(PickState& state) {
  state.LastShown = std::min(state.FirstShown + Page_Size(state) - 1, state.Count);
}

void Top_From_Last(PickState& state) {
  if (state.Columns == 1)
    state.FirstShown = state.LastShown - state.Rows + 1;
  else
    state.FirstShown = state.LastShown - (state.LastShown - 1) % state.Columns -
                       (state.Rows - 1) * int32_t{state.Columns};
}

void Redraw_Page(PickState& state) {
  if (state.LastShown == state.Count && state.Columns > 1)
    Clear_Box(state.BoxX1 + 1, state.BoxY2 - 1, state.BoxX2 - 1, state.BoxY2 - 1, S().ListFg,
              S().ListBg);
  for (int32_t i = state.FirstShown; i <= state.LastShown && i <= state.Count; ++i)
    if (i != state.Cursor) Draw_Entry(state, i);
  Draw_Cursor(state, state.Cursor);
}

void Scroll_Down(PickState& state) {
  state.FirstShown += state.Columns;
  Compute_Last(state);
  Redraw_Page(state);
}

void Scroll_Up(PickState& state) {
  state.FirstShown -= state.Columns;
  Compute_Last(state);
  Redraw_Page(state);
}

void Go_First(PickState& state) {
  state.FirstShown = 1;
  Compute_Last(state);
  state.Cursor = 1;
  Redraw_Page(state);
}

void Go_Last(PickState& state) {
  state.FirstShown = state.Count - state.Rows + 1;
  state.LastShown = state.Count;
  state.Cursor = state.Count;
  Redraw_Page(state);
}

void Page_Of_Cursor(PickState& state) {
  // The last page starts on a row boundary, as after Ctrl-End, so that every row of it starts
  // at an entry of the first column and Home, End and the sideways mouse moves keep to the row
  // shown.
  const int32_t page = Page_Size(state);
  for (int32_t start = 1; start <= state.Count; start += page) {
    state.FirstShown = start;
    state.LastShown = start + page - 1;
    if (state.LastShown > state.Count) {
      state.LastShown = state.Count;
      Top_From_Last(state);
      if (state.FirstShown < 1) state.FirstShown = start;
    }
    if (state.FirstShown <= state.Cursor && state.Cursor <= state.LastShown) break;
  }
}

void Load_Directory(PickState& state) {
  Draw_Picker_Box(state);
  Scan_Directory(state);
  Show_Status(state);
  if (state.SortKey != Sort_Dos) Sort_List(state);
  if (state.Count > 0)
    Go_First(state);
  else
    Write_At(state.BoxX1 + 2, state.ListY + 1, S().ListFg, S().ListBg, "No files ... ");
}

void Resort_List(PickState& state) {
  Clear_Box(state.BoxX1 + 1, state.ListY + 1, state.BoxX2 - 1, state.BoxY2 - 1, S().ListFg,
            S().ListBg);
  Write_Attr(state.BoxX1 + 2, state.ListY + 1, Colour_Attr(S().ListFg + 128, S().ListBg),
             "Sorting files");
  Show_Now();  // the sort does not wait, so nothing else would show the line
  Sort_List(state);
  state.FirstShown = 1;
  state.Cursor = 1;
  Compute_Last(state);
  Redraw_Page(state);
}

void Reverse_Order(PickState& state) {
  state.Ascending = !state.Ascending;
  state.FirstShown = 1;
  state.Cursor = 1;
  Compute_Last(state);
  Redraw_Page(state);
}
