// The picker's pop-up windows: key help, change of directory, and the file name windows.
#include <algorithm>
#include <string>

#include "picker/line_editor.h"
#include "picker/picker_internal.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// Draws the picker's pop-ups over a saved copy of the screen and puts that copy back when they
// close. Typed text takes one of two paths: a wildcard or a trailing backslash makes it a new
// spec, which reloads the list, while a plain name becomes the chosen file. The windows share the
// picker's state and the last key of the line editor, which tells a cancelled edit from an
// accepted one.
constexpr int Window_Width = 55;
constexpr int Field_Width = 53;

const PickerSettingsRecord& S() {
  return PickerSettings;
}

// Every window is 55 columns wide: over the box when it fits there, else from column 11.
int Window_Column(const PickState& state) {
  // BoxX1 25 gives 80 and stays, with column 79 as the window's last; 26 gives 81, so the window
  // moves to columns 11 to 65.
  return state.BoxX1 + Window_Width <= 80 ? state.BoxX1 : 11;
}

bool Cancelled() {
  // Tells only of the latest edit, so ask before another Edit_Line can run.
  return Edit_Last_Key == keys::Esc || Edit_Last_Key == keys::Mouse_Right_Button;
}

bool Has_Wildcard_Or_Dir_End(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos ||
         (!name.empty() && name.back() == '\\');
}

bool Has_Drive_Or_Dir(std::string_view name) {
  return name.find_first_of(":\\") != std::string_view::npos;
}

// Whether a typed directory and mask are one DOS can take: a directory that its view of the disk
// has (none: the current one; a drive alone: that drive's current one), and a mask of the
// characters of 8.3 names and wildcards.
bool Is_Dos_Spec(std::string_view text) {
  size_t k = text.rfind('\\');
  if (k == std::string_view::npos && text.size() >= 2 && text[1] == ':') k = 1;
  const std::string_view dir = k == std::string_view::npos ? "" : text.substr(0, k + 1);
  const std::string_view mask = text.substr(dir.size());
  if (mask != "." && mask != ".." &&
      (std::count(mask.begin(), mask.end(), '.') > 1 ||
       !std::all_of(mask.begin(), mask.end(), [](char c) {
         return c == '.' || c == '?' || c == '*' || platform::Is_Legal_Dos_Name(std::string(1, c));
       })))
    return false;
  if (dir.empty()) return true;
  std::string current;
  if (dir.size() == 2)
    return platform::Get_Current_Dir(static_cast<unsigned char>(Upper_Str(dir)[0]) - 64, current) ==
           platform::Dos_Ok;
  std::string host;
  uint8_t attr = 0;
  return platform::Resolve_Dos_Path(dir, host, attr) == platform::Dos_Ok &&
         (attr & platform::Attr_Directory);
}

// A folder as a file manager names it ("C:\Games\Panzer General II\SAVE", "/home/me/pg2/SAVE"),
// which no DOS path can name: its DOS path, with the mask kept. Any other text, each DOS path
// among them, stays as it is.
CountedString Host_Folder_Spec(const CountedString& text, std::string_view mask) {
  if (Is_Dos_Spec(text)) return text;
  std::string utf8, dos_dir;
  for (const char c : text)
    utf8 += platform::Utf8_Of(platform::Cp437_To_Unicode[static_cast<uint8_t>(c)]);
  if (platform::Dos_Dir_Of_Host_Folder(utf8, dos_dir) != platform::Dos_Ok) return text;
  return Add_Backslash(dos_dir) + CountedString(mask);
}

void Load_Spec(PickState& state, std::string_view spec) {
  state.Spec = CountedString(spec.substr(0, 80));
  Split_Spec(state);
  Free_List(state);
  Load_Directory(state);
}

// A three-row window on the box's top row, titled, with a line editor in it.
void Edit_In_Window(const PickState& state, std::string_view title, CountedString& text) {
  const int w = Window_Column(state);
  Draw_Box(w, state.BoxY1, w + Window_Width - 1, state.BoxY1 + 2, S().BoxFg, S().BoxBg, 2);
  Write_Between(w, w + Window_Width, state.BoxY1, S().TitleFg, S().BoxBg, title);
  Edit_Line(w + 1, state.BoxY1 + 1, Field_Width, text);
}

struct Help_Line {
  int row;  // below the window's top
  // Names the settings byte that gates the line; when it is 0 the row is left blank and the others
  // keep their places.
  const uint8_t PickerSettingsRecord::*shown_when;
  std::string_view label, text;
};

constexpr Help_Line Help_Lines[] = {
    {2, &PickerSettingsRecord::AllowSort, DosLabel, "sort in native DOS order"},
    {3, &PickerSettingsRecord::AllowSort, NameLabel, "sort alphabetically by file Name"},
    {4, &PickerSettingsRecord::AllowSort, ExtLabel, "sort alphabetically by file Extension"},
    {5, &PickerSettingsRecord::AllowSort, SizeLabel, "sort by file Size"},
    {6, &PickerSettingsRecord::AllowSort, TimeLabel, "sort by date/Time of file"},
    {7, &PickerSettingsRecord::AllowSort, OrderLabel, "sort in ascending or descending Order"},
    {9, &PickerSettingsRecord::AllowZoom, ZoomLabel, "toggle long/short box size"},
    {11, &PickerSettingsRecord::AllowDirChange, ChangeDirLabel, "change to new drive/directory"},
    {12, &PickerSettingsRecord::AllowDirChange, ParentLabel, "backup to parent directory"},
};

}  // namespace

void Show_Pick_Help(PickState& state) {
  Screen_Copy under;
  if (!under.Take()) return;
  const int h = Window_Column(state);
  // The window takes 14 rows. When it would not fit below the box's top on a 25-row screen, v is
  // 11 / 2 - 1 = 4 and it covers rows 4 to 17.
  const int v = state.BoxY1 + 14 <= Screen_Rows() ? state.BoxY1 : (Screen_Rows() - 14) / 2 - 1;
  Draw_Box(h, v, h + Window_Width - 1, v + 13, S().BoxFg, S().BoxBg, 1);

  static constexpr std::string_view Key_Names[] = {" DOS", " NAME", " EXT", " SIZE", " TIME"};
  CountedString status = " Current: ";
  // The check keeps the index inside Key_Names; with another sort key the status shows just the
  // order and zoom.
  if (state.SortKey >= Sort_Dos && state.SortKey <= Sort_Time)
    status += Key_Names[state.SortKey - Sort_Dos];
  status += state.Ascending ? " in ASCENDING order" : " in DESCENDING order";
  status += state.Zoomed ? " (Zoomed) " : " (not zoomed) ";
  Write_Between(h, h + Window_Width, v + 13, S().TitleFg, S().BoxBg, status);

  for (const Help_Line& line : Help_Lines) {
    if (!(S().*line.shown_when)) continue;
    Write_Attr(h + 4, v + line.row, Colour_Attr(S().TitleFg, S().BoxBg), line.label);
    Write_Attr(h + 7 + static_cast<int>(line.label.size()), v + line.row,
               Colour_Attr(S().BoxFg, S().BoxBg), line.text);
  }
  // Row 3 is free here, because the lines on rows 2 to 7 are shown only when AllowSort is set.
  if (!S().AllowSort)
    Write_Between(h, h + Window_Width, v + 3, S().BoxFg, S().BoxBg, "SORTING DISABLED");
  Write_Between(h, h + Window_Width, v, S().BoxFg + 128, S().BoxBg, " press any key ... ");
  Get_Key();
  under.Put_Back();
}

void Change_Directory(PickState& state) {
  Screen_Copy under;
  if (!under.Take()) return;
  const CountedString kept_dir = state.Dir, kept_mask = state.Mask;
  CountedString text = state.Dir + state.Mask;
  Edit_In_Window(state, "  Directory of Files  ", text);
  under.Put_Back();
  under.Release();  // the scan below may want the memory
  if (Cancelled()) return;
  Load_Spec(state, Host_Folder_Spec(text, kept_mask));
  if (state.Count == 0) {
    // Nothing there: say so and go back to where the window was opened.
    Picker_Tone(800, 200);
    state.Dir = kept_dir;
    state.Mask = kept_mask;
    Free_List(state);
    Load_Directory(state);
  }
}

// Gives an empty text for a cancelled edit, an empty entry or a screen copy that could not be
// taken; callers treat all three as no name.
CountedString Enter_File_Name(PickState& state, int first) {
  Screen_Copy under;
  if (!under.Take()) return {};
  CountedString text;
  std::string_view title = "  No files  - enter filename  ";
  if (first != No_First_Char) {
    title = "  Enter filename (or Esc)  ";
    text.assign(1, static_cast<char>(first));
  }
  Edit_In_Window(state, title, text);
  under.Put_Back();
  return Cancelled() ? CountedString() : text;
}

void Typed_Name(PickState& state, KeyCode key) {
  state.Chosen = Enter_File_Name(state, key).substr(0, 80);
  if (state.Chosen.empty()) return;
  // A bare drive such as "A:" becomes "A:*.*", so the wildcard test below sends it to Load_Spec.
  if (state.Chosen.back() == ':') state.Chosen += "*.*";
  if (Has_Wildcard_Or_Dir_End(state.Chosen)) {
    // Done stays unset on this path: the text only changed the list, and no file is picked yet.
    Load_Spec(state, state.Chosen);
    return;
  }
  // With Dir "C:\DATA\", "X.SCN" becomes "C:\DATA\X.SCN"; a name with its own drive or directory
  // is kept as typed.
  if (!Has_Drive_Or_Dir(state.Chosen)) state.Chosen = (state.Dir + state.Chosen).substr(0, 80);
  state.Done = true;
}

// The result tells the caller how to go on: No_Files_Chosen leaves the full name in Chosen, while
// No_Files_Again can follow a reload or a refused name, so the list may still be empty.
int No_Files_Prompt(PickState& state) {
  state.Chosen = Enter_File_Name(state, No_First_Char);
  if (state.Chosen.empty()) return No_Files_Gave_Up;
  if (Has_Wildcard_Or_Dir_End(state.Chosen)) {
    Load_Spec(state, state.Chosen);
    return No_Files_Again;
  }
  if (!Has_Drive_Or_Dir(state.Chosen)) {
    state.Chosen = (state.Dir + state.Chosen).substr(0, 80);
    return No_Files_Chosen;
  }
  return No_Files_Again;  // a drive or directory with a name but no wildcard: ask again
}
