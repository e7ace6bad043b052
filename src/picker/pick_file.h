// The file picker as the application sees it: the settings a caller may change before a pick, and
// Pick_File, a framed list of a directory's entries that match a mask, moved over with keys and
// mouse, that returns the chosen path or why nothing was chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "screen/screen.h"

// ---- settings: module-level, defaults from Init_Picker; every field 0-255, flags 0 = off ----
struct PickerSettingsRecord {
  uint8_t BoxLeft;          // left column of the box; 0 or over 80 centres it
  uint8_t BoxTop;           // top row; below 1 or over Screen_Rows - 2 gives row 5
  uint8_t ListRows;         // rows of entries; 1-23, else 8
  uint8_t SearchAttr;       // DOS attribute mask of the search
  uint8_t BoxFrame;         // frame style; 5-9 are styles 0-4 with a shadow
  uint8_t BoxFg, BoxBg;     // frame, header and status text
  uint8_t TitleFg;          // key labels and window titles, on BoxBg
  uint8_t ListBg;           // background of the list area
  uint8_t ListFg;           // file entries and list messages
  uint8_t DirFg;            // directory entries
  uint8_t BarFg, BarBg;     // the cursor bar
  uint8_t AllowEscape;      // Esc and the right button end the pick
  uint8_t StartLong;        // start in the long format
  uint8_t ShortColumns;     // columns of names in the short format
  uint8_t ShowHeader;       // the four-row header above the list
  uint8_t RestoreOnExit;    // put the screen back when the pick ends
  uint8_t AllowHelp;        // F1 shows the key help
  uint8_t AllowToggle;      // Space switches long and short format
  uint8_t AllowZoom;        // Alt-Z switches the box height
  uint8_t ZoomBottom;       // bottom row of the zoomed box
  uint8_t AllowSort;        // the sort keys work
  uint8_t StartSortKey;     // sort key when a pick starts, one of the Sort_ keys below
  uint8_t StartAscending;   // ascending at the start when exactly 1
  uint8_t AllowDirChange;   // directories are listed and can be entered; Alt-B and Alt-C work
  uint8_t SelectDirectory;  // Enter on a directory returns it
  uint8_t AllowTyping;      // a printable key opens the file name window
};
extern PickerSettingsRecord PickerSettings;

// ---- what a caller may ask of a pick beside its settings ----
// The entry under the bar, for a caller that tells more of it than its 8.3 name.
struct Settled_Entry {
  std::string_view dos_dir;   // the directory shown, "C:\PG2\"
  std::string_view dos_name;  // "JH3VII~1.SCN"; ".." for the parent
  bool directory;
  platform::Listed_Entry host;           // its name and path as the host has them
  const platform::Dir_Listing* listing;  // the directory's reading, for the names beside it
};
// Called once the bar has settled on an entry (no key is waiting, so a burst of keys calls it
// once, at its end) and that entry is not the one the last call had: with the entry, or with
// nullptr when the list has no entries. What it draws outside the box goes with the rest of
// the picker's picture when the pick puts the screen back.
using Entry_Settled_Hook = void (*)(const Settled_Entry* entry);

struct Picker_Hook_Record {
  Entry_Settled_Hook entry_settled = nullptr;
  // A DOS path ("C:\PG2\ALEX.SCN"): when the pick's first list holds that entry, the bar starts
  // on it instead of on the first entry. Empty: the first entry.
  std::string start_entry;
};
// Empty at Init_Picker; the caller sets it before a pick, as it sets PickerSettings.
extern Picker_Hook_Record Picker_Hooks;

// Sort keys: the order DOS gave the entries; by name then extension; by extension then name; by
// size; by date and time.
inline constexpr uint8_t Sort_Dos = 1, Sort_Name = 2, Sort_Ext = 3, Sort_Size = 4, Sort_Time = 5;

// Defaults of PickerSettings for the screen found at start (Colour_Screen), and the mouse's
// horizontal step. The screen toolkit must be initialised first.
void Init_Picker();

// Result codes.
inline constexpr int16_t Pick_Chosen = 0;
inline constexpr int16_t Pick_Escaped = 1;
inline constexpr int16_t Pick_No_Memory = 2;
inline constexpr int16_t Pick_No_Name = 3;
inline constexpr int16_t Pick_No_Directory = 99;

// Only the first 80 characters of the mask are used; the result holds at most 80 characters.
void Pick_File(CountedString& result, std::string_view mask, int16_t& code);
