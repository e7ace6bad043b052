// The picker's own pieces, shared by its files and by nobody outside the picker (tests aside): the
// key labels, the entry record and its list, the state of one pick, and the operations of each
// file. Callers drop down from the key loop (dialog) to the windows, the page, the sort, the box
// and cells, and the scan; no file calls one above it.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "picker/pick_file.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "screen/screen.h"

// A copy of the whole screen, booked against the program's memory while it is held.
class Screen_Copy {
 public:
  Screen_Copy() = default;
  Screen_Copy(const Screen_Copy&) = delete;
  Screen_Copy& operator=(const Screen_Copy&) = delete;
  ~Screen_Copy() { Release(); }

  // False, holding nothing, when the largest free block cannot take the copy.
  bool Take();
  void Put_Back() const;
  void Release();

 private:
  std::vector<uint8_t> buffer_;
  int cells_ = 0;
};

// The speaker: a tone for a while, then silence.
void Picker_Tone(int hertz, int milliseconds);

// Names per row in the short format: ShortColumns, at least 1 (0 would leave no column).
int Short_Columns();

// Set by a scan that ran out of memory; cleared when a pick starts.
extern bool OutOfMemory;

// ---- key labels shown in the header and the help window ----
inline constexpr std::string_view HelpLabel = "F1";
inline constexpr std::string_view ToggleLabel = "Space";
inline constexpr std::string_view ZoomLabel = "Alt-Z";
inline constexpr std::string_view ParentLabel = "Alt-B";
inline constexpr std::string_view ChangeDirLabel = "Alt-C";
inline constexpr std::string_view OrderLabel = "Alt-O";
inline constexpr std::string_view SizeLabel = "Alt-S";
inline constexpr std::string_view NameLabel = "Alt-N";
inline constexpr std::string_view ExtLabel = "Alt-E";
inline constexpr std::string_view TimeLabel = "Alt-T";
inline constexpr std::string_view DosLabel = "Alt-D";

// ---- one directory entry ----
// A name part of an entry, held in place: a list of a large directory is one small record per
// entry, without a text of its own on the heap. Compares, joins and prints as a text.
template <size_t N>
class Entry_Text {
 public:
  Entry_Text() = default;
  Entry_Text(std::string_view s) { *this = s; }  // cut to N
  Entry_Text& operator=(std::string_view s) {
    size_ = static_cast<uint8_t>(std::min(s.size(), N));
    std::copy_n(s.data(), size_, text_);
    return *this;
  }
  std::string_view View() const { return {text_, size_}; }
  operator std::string_view() const { return View(); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  friend bool operator==(const Entry_Text& a, const Entry_Text& b) { return a.View() == b.View(); }
  friend bool operator==(const Entry_Text& a, std::string_view b) { return a.View() == b; }
  // Unsigned bytes, a prefix before the longer text, as texts compare.
  friend std::strong_ordering operator<=>(const Entry_Text& a, const Entry_Text& b) {
    return a.View().compare(b.View()) <=> 0;
  }
  friend CountedString operator+(const Entry_Text& a, std::string_view b) {
    return CountedString(a.View()) += b;
  }
  friend CountedString operator+(CountedString a, const Entry_Text& b) { return a += b.View(); }
  friend std::ostream& operator<<(std::ostream& out, const Entry_Text& t) {
    return out << t.View();
  }

 private:
  char text_[N] = {};
  uint8_t size_ = 0;
};

// The fields before the link are the payload that sorting exchanges; the link stays in place.
// The list is walked backwards by position (Nth_Entry), so no entry needs a link back.
struct FileEntry {
  Entry_Text<8> Name;  // up to the first ".", at most 8 characters; ".." for the parent
  Entry_Text<3> Ext;   // after the first ".", at most 3; empty if none
  uint8_t Attributes = 0;
  // Size, Time and the read-only bit are still on the disk, to be read from the Listing.
  bool Pending = false;
  int32_t Size = 0;       // bytes
  uint32_t Time = 0;      // DOS packed date-time
  uint32_t DosIndex = 0;  // 1, 2, 3 ... in reading order
  // 1 + the entry's place in the pick's Listing, where its host name is; 0 for none.
  uint32_t Listed = 0;
  FileEntry* Next = nullptr;
};
// A list of a large directory is one of these per entry: the flag sits where the fields' alignment
// leaves a gap anyway.
static_assert(sizeof(FileEntry) <= 40);

// What one entry costs from the program's memory.
inline constexpr int64_t Entry_Bytes = sizeof(FileEntry);

// Where the entries of one list live: in blocks, so an entry never moves once made, and the
// i-th one is found without walking. Entries are only ever appended and the list is linked in
// the same order, so position and link order agree. A new entry is zero-filled, which is what a
// default FileEntry holds.
using Entry_Store = platform::Block_Array<FileEntry, 1024>;

// ---- one pick ----
// Counts and indexes are wider than a DOS list needs so that a host directory of any size
// keeps exact counts and a reading order that sorts back.
struct PickState {
  CountedString Spec;      // the path and mask last given
  CountedString Dir;       // the directory shown, ending in "\"
  CountedString Mask;      // the file mask
  CountedString StartDir;  // current directory when the pick started ("C:\DATA", "C:\")
  CountedString Chosen;    // path to return

  FileEntry* FirstEntry = nullptr;
  FileEntry* LastEntry = nullptr;
  Entry_Store Entries;
  // The reading of Dir that the list came from: both passes of a scan search the same one,
  // details left pending are read from it, and it names each entry as the host does. Kept as
  // long as the list.
  platform::Dir_Listing Listing;
  uint32_t Scans = 0;      // lists read so far in this pick
  int32_t Count = 0;       // entries in the list
  int32_t DirCount = 0;    // of which directories (attribute byte exactly 16)
  int64_t TotalBytes = 0;  // sum of Size

  uint8_t SortKey = 1;
  bool Ascending = true;

  bool LongFormat = false;
  uint8_t Columns = 1;
  uint8_t BoxX1 = 1, BoxX2 = 1, BoxY1 = 1, BoxY2 = 1, ListY = 1, Rows = 1;
  bool Zoomed = false;
  uint8_t SavedY2 = 1;
  int32_t FirstShown = 1, LastShown = 0, Cursor = 1;
  bool Done = false;
};

// ---- the list and its paths ----
void Split_Spec(PickState& state);
CountedString Add_Backslash(std::string_view text);
CountedString Strip_Backslash(std::string_view text);
CountedString Parent_Dir(std::string_view dir);
CountedString Sub_Dir(const PickState& state, std::string_view name);

void Scan_Directory(PickState& state);
void Read_Files(PickState& state, std::string_view mask, uint8_t attr);
void Add_Entry(PickState& state, const platform::Search_Rec& item, uint8_t passAttr);
void Free_List(PickState& state);
// A scan reads sizes, times and the read-only bit only when the pick shows them or sorts by
// them (the header's total, the long format, a sort by size or time); otherwise they are read
// here, when they come into view.
void Read_Entry_Details(PickState& state);
// The i-th entry (from 1) in the current direction; below 2 the first; none past the end.
FileEntry* Nth_Entry(PickState& state, int32_t i);
CountedString Entry_File_Name(PickState& state, int32_t i);

// ---- key codes of the picker beyond the toolkit's (scan code + 128) ----
namespace pick_keys {
inline constexpr KeyCode Alt_T = 148, Alt_O = 152, Alt_S = 159, Alt_Z = 172, Alt_C = 174,
                         Alt_B = 176, Alt_N = 177, Ctrl_End = 245, Ctrl_Home = 247;
}  // namespace pick_keys

// ---- sorting: the list stays ascending in link order; descending walks it backwards ----
// True when a must come after b under the pick's SortKey.
bool Entry_Greater(const PickState& state, const FileEntry& a, const FileEntry& b);
// Exchanges everything but the links.
void Swap_Payload(FileEntry& a, FileEntry& b);
void Sort_List(PickState& state);

// ---- the box and the list cells ----
void Compute_Geometry(PickState& state);
void Draw_Picker_Box(const PickState& state);
void Show_Status(const PickState& state);
void Show_Path(const PickState& state);
// 12 characters in the short format, 51 in the long one.
CountedString Format_Entry(const PickState& state, const FileEntry& entry);
void Draw_Entry(PickState& state, int32_t i);
void Draw_Cursor(PickState& state, int32_t i);

// ---- the page: which entries show, and the moves and loads that change it ----
// Rows times columns: the entries a full page holds.
int32_t Page_Size(const PickState& state);
// Draws the box, scans Dir for Mask, sorts by the current key and shows page 1.
void Load_Directory(PickState& state);
// The user chose another key (already stored in SortKey): sort with the message, page 1.
void Resort_List(PickState& state);
void Reverse_Order(PickState& state);
void Compute_Last(PickState& state);
void Top_From_Last(PickState& state);
void Redraw_Page(PickState& state);
void Scroll_Down(PickState& state);
void Scroll_Up(PickState& state);
void Go_First(PickState& state);
void Go_Last(PickState& state);
// FirstShown and LastShown of the page that holds Cursor, counted in pages from the first entry;
// the last page ends with the list and starts on a row boundary.
void Page_Of_Cursor(PickState& state);

// Entry i (there must be one) as the caller's hook is told of it; `name` holds its 8.3 name.
Settled_Entry Settled_Entry_Of(PickState& state, int32_t i, CountedString& name);

// ---- the pop-up windows ----
void Show_Pick_Help(PickState& state);
void Change_Directory(PickState& state);
// No first character: the "No files" title and an empty field. Empty when cancelled.
inline constexpr int No_First_Char = -1;
CountedString Enter_File_Name(PickState& state, int first);
void Typed_Name(PickState& state, KeyCode key);
// What the "No files" prompt answers: a name was chosen (in Chosen); ask again, or a new list
// came; nothing was typed.
inline constexpr int No_Files_Chosen = 0, No_Files_Again = 1, No_Files_Gave_Up = 99;
int No_Files_Prompt(PickState& state);
