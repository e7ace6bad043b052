// The picker's box, its header and path line, and the text of each list cell.
#include <algorithm>
#include <string>

#include "picker/picker_internal.h"

namespace {

// One blank, the 12 characters of a name and one blank, as Write_Cell puts a short entry together.
constexpr int Cell_Width = 14;
constexpr auto Select_Mark = "◄┘"_cp;
constexpr auto Left_Mark = "◄"_cp;
// Where the separator under the header meets the frame, by frame style.
constexpr auto Single_Ends = "├┤"_cp, Double_Ends = "╠╣"_cp, Mixed_Single_Ends = "╟╢"_cp,
               Mixed_Double_Ends = "╞╡"_cp;

const PickerSettingsRecord& S() {
  return PickerSettings;
}

// Compute_Geometry puts the list's top line on the box's top line when there is no header and four
// rows lower when there is one, so comparing the two is enough.
bool Has_Header(const PickState& state) {
  return state.ListY != state.BoxY1;
}

ScreenAttr Box_Attr() {
  return Colour_Attr(S().BoxFg, S().BoxBg);
}
ScreenAttr Highlight_Attr() {
  return Colour_Attr(S().TitleFg, S().BoxBg);
}

int Len(std::string_view text) {
  return static_cast<int>(text.size());
}

// The size column holds 8 characters. A size of more digits is shown in kilobytes, rounded up,
// rather than cut to a smaller number than the file has.
CountedString Size_Text(int32_t size) {
  // 99999999 still fits as it is; 100000000 becomes 97657K. The sum is done in 64 bits because
  // adding 1023 to a size near the 32-bit limit would overflow.
  CountedString digits = Int_To_Str(size);
  if (digits.size() > 8)
    digits = Int_To_Str(static_cast<int32_t>((int64_t{size} + 1023) / 1024)) + "K";
  return Right_Justify(digits, 8, ' ');
}

CountedString Time_Text(int hour, int minute) {
  // 13-23 are afternoon hours; noon itself is the first of them. Midnight stays 0.
  const bool pm = hour >= 12;
  const int shown = hour > 12 ? hour - 12 : hour;
  return Right_Justify(Int_To_Str(shown), 2, ' ') + ":" +
         Right_Justify(Int_To_Str(minute), 2, '0') + (pm ? "p" : "a");
}

// Entries off the page are ignored, so callers may pass an index that has scrolled out. With
// FirstShown 11 and 3 columns, entry 15 has offset 4: second list row, second column, at BoxX1 +
// 15.
void Write_Cell(PickState& state, int32_t i, bool bar) {
  if (i < state.FirstShown || i > state.LastShown) return;
  const FileEntry* e = Nth_Entry(state, i);
  if (e == nullptr) return;
  const int offset = i - state.FirstShown;
  const int row = state.ListY + 1 + offset / state.Columns;
  const int column = state.BoxX1 + 1 + (offset % state.Columns) * Cell_Width;
  // The bar's colours replace the directory colour too, so a directory under the bar looks like a
  // file there.
  ScreenAttr attr =
      bar ? Colour_Attr(S().BarFg, S().BarBg)
          : Colour_Attr(e->Attributes & platform::Attr_Directory ? S().DirFg : S().ListFg,
                        S().ListBg);
  // Appended rather than " " + text: GCC 12 warns of overlapping copies, falsely, at a literal
  // put before a temporary string.
  CountedString cell = " ";
  cell += Format_Entry(state, *e);
  cell += ' ';
  Write_Attr(column, row, attr, cell);
}

}  // namespace

// At least 1, since the cell positions are found by dividing by the column count.
int Short_Columns() {
  return std::max<int>(1, S().ShortColumns);
}

// Here width is the distance between the two frame columns, one more than the cells between them:
// 54 holds the 53 cells of a long line, and 3 short columns need 43. Long and short format differ
// in width, so a switch of format has to call this again before drawing.
void Compute_Geometry(PickState& state) {
  const int width = state.LongFormat ? 54 : Short_Columns() * Cell_Width + 1;
  int x1;
  // A left edge of 0 or beyond 80 centres the box: the long format then starts at column 13. Other
  // values are pulled left as far as needed to end the box at column 80.
  if (S().BoxLeft == 0 || S().BoxLeft > 80)
    x1 = (80 - width) / 2;
  else if (S().BoxLeft > 80 - width)
    x1 = 80 - width;
  else
    x1 = S().BoxLeft;
  const int rows = S().ListRows >= 1 && S().ListRows <= 23 ? S().ListRows : 8;
  const int screen_rows = Screen_Rows();
  int y1 = S().BoxTop == 0 || S().BoxTop > screen_rows - 2 ? 5 : S().BoxTop;
  // The header takes four rows above the list and is dropped when the top stands too low: on 25
  // rows it needs a top of 18 or less.
  const bool header = S().ShowHeader && y1 + 4 < screen_rows - 2;
  int list_y = header ? y1 + 4 : y1;
  int y2 = list_y + rows + 1;
  // Too tall a box is moved up with its row count kept. On 25 rows, top 10 with a header and 15
  // list rows would end at 30; it ends at 25 instead, with the list line at 9 and the top at 5.
  if (y2 > screen_rows) {
    y2 = screen_rows;
    list_y = y2 - rows - 1;
    y1 = header ? list_y - 4 : list_y;
  }
  state.BoxX1 = static_cast<uint8_t>(x1);
  state.BoxX2 = static_cast<uint8_t>(x1 + width);
  state.BoxY1 = static_cast<uint8_t>(y1);
  state.ListY = static_cast<uint8_t>(list_y);
  state.BoxY2 = static_cast<uint8_t>(y2);
  // Rows equals BoxY2 - ListY - 1, the relation by which zooming recomputes it after moving the
  // bottom edge.
  state.Rows = static_cast<uint8_t>(rows);
}

// Each step paints over the one before: background, frame, separator, then the joints where they
// meet. The inside is left blank, so the status and the page have to be drawn afterwards.
void Draw_Picker_Box(const PickState& state) {
  const int x1 = state.BoxX1, x2 = state.BoxX2, y1 = state.BoxY1, y2 = state.BoxY2;
  if (!Has_Header(state)) {
    Clear_Box(x1, y1, x2, y2, S().ListFg, S().ListBg);
  } else {
    Clear_Box(x1, y1, x2, state.ListY - 1, S().BoxFg, S().BoxBg);
    Clear_Box(x1, state.ListY, x2, y2, S().ListFg, S().ListBg);
  }
  // Styles 5 to 9 are frames 0 to 4 with a shadow added, hence the subtraction.
  if (S().BoxFrame >= 5 && S().BoxFrame <= 9) {
    Draw_Frame(x1, y1, x2, y2, S().BoxFg, S().BoxBg, S().BoxFrame - 5);
    // The shadow lies one column right of the box and one row below it; if either is off the
    // screen, it is left out altogether.
    if (y2 < Screen_Rows() && x2 < 80) {
      const char block = static_cast<char>(platform::Cp437_Char(U'█'));
      for (int r = y1 + 1; r <= y2 + 1; ++r) Write_Attr(x2 + 1, r, Shadow_Attr(), {&block, 1});
      Write_Attr(x1 + 1, y2 + 1, Shadow_Attr(), Repeat_Char(x2 - x1, block));
    }
  } else {
    Draw_Frame(x1, y1, x2, y2, S().BoxFg, S().BoxBg, S().BoxFrame);
  }
  if (Has_Header(state)) {
    Draw_HLine(x1 + 1, x2 - 1, state.ListY, S().BoxFg, S().BoxBg, S().BoxFrame);
    std::string_view ends;
    switch (S().BoxFrame) {
      case 1:
      case 6:
        ends = Single_Ends;
        break;
      case 2:
      case 7:
        ends = Double_Ends;
        break;
      case 3:
      case 8:
        ends = Mixed_Single_Ends;
        break;
      case 4:
      case 9:
        ends = Mixed_Double_Ends;
        break;
      default:
        ends = "  ";
    }
    // The ends are two single-byte characters, left joint first; frame styles without a joint get
    // blanks.
    Write_Attr(x1, state.ListY, Box_Attr(), ends.substr(0, 1));
    Write_Attr(x2, state.ListY, Box_Attr(), ends.substr(1, 1));
  }
}

void Show_Path(const PickState& state) {
  const CountedString path = (state.Dir + state.Mask).substr(0, 80);
  const int width = state.BoxX2 - state.BoxX1;
  const bool header = Has_Header(state);
  CountedString shown = path;
  // The end of a long path is kept, as it holds the mask and the innermost directory. At width 43,
  // up to 41 characters fit; a longer path in a header shows the mark and its last 39.
  if (Len(path) > width - 2) {
    const int keep = std::max(0, header ? width - 4 : width - 3);
    shown = CountedString(Left_Mark) +
            path.substr(path.size() - std::min<size_t>(path.size(), size_t(keep)));
  }
  Write_Attr(state.BoxX1 + 2, header ? state.BoxY1 + 2 : state.BoxY1, Box_Attr(), shown);
}

void Show_Status(const PickState& state) {
  if (!Has_Header(state)) {
    Show_Path(state);
    return;
  }
  const int x1 = state.BoxX1, x2 = state.BoxX2, y1 = state.BoxY1;
  const CountedString files = Int_To_Str(state.Count - state.DirCount);
  if (!state.LongFormat && state.Columns < 3) {
    // Too narrow for the whole header: the select hint and the file count.
    Show_Path(state);
    Write_Attr(x1 + 2, y1 + 1, Highlight_Attr(), Select_Mark);
    Write_Attr(x1 + 5, y1 + 1, Box_Attr(), "Select");
    Write_Attr(x1 + 2, y1 + 3, Box_Attr(), "Files: ");
    Write_Attr(x1 + 9, y1 + 3, Box_Attr(), files);
    return;
  }
  // Wipes the path row as well, so Show_Path has to come after it; it also removes longer numbers
  // left from an earlier list.
  Clear_Box(x1 + 1, y1 + 1, x2 - 1, state.ListY - 1, S().BoxFg, S().BoxBg);
  Write_Attr(x1 + 2, y1 + 3, Box_Attr(), "Matching files: ");
  Write_Attr(x1 + 18, y1 + 3, Box_Attr(), files);
  const CountedString total = "Total bytes: " + std::to_string(state.TotalBytes);
  // Right-aligned to end at x2 - 2, the column where the toggle hint above it ends too.
  Write_Attr(x2 - Len(total) - 1, y1 + 3, Box_Attr(), total);
  if (S().AllowHelp) {
    Write_Attr(x1 + 2, y1 + 1, Highlight_Attr(), HelpLabel);
    Write_Attr(x1 + 3 + Len(HelpLabel), y1 + 1, Box_Attr(), "Help");
  }
  // Starts left of the middle by half the toggle hint's width (label, blank and "Toggle"), whether
  // or not that hint is shown. In the 54-wide box a label of 5 characters gives x1 + 20.
  const int c = x1 - 1 + (x2 - x1) / 2 - (Len(ToggleLabel) + 7) / 2;
  Write_Attr(c, y1 + 1, Highlight_Attr(), Select_Mark);
  Write_Attr(c + 3, y1 + 1, Box_Attr(), "Select");
  if (S().AllowToggle) {
    const int d = x2 - Len(ToggleLabel) - 8;
    Write_Attr(d, y1 + 1, Highlight_Attr(), ToggleLabel);
    Write_Attr(d + 1 + Len(ToggleLabel), y1 + 1, Box_Attr(), "Toggle");
  }
  Show_Path(state);
}

// Columns have fixed widths so that entries line up and a redrawn cell covers the old one. A long
// line is normally 51 characters, 53 with the blanks Write_Cell adds.
CountedString Format_Entry(const PickState& state, const FileEntry& entry) {
  const CountedString name = Left_Justify(
      entry.Ext.empty() ? CountedString(entry.Name.View()) : entry.Name + "." + entry.Ext, 12, ' ');
  if (!state.LongFormat) return name;

  static constexpr std::string_view Months[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                                "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  const platform::Date_Time t = platform::Unpack_Date_Time(entry.Time);
  CountedString line = name;
  line += entry.Attributes & platform::Attr_Directory ? Right_Justify("<DIR>", 8, ' ')
                                                      : Size_Text(entry.Size);
  line += "    ";
  // A month outside 1 to 12 would index past the table, so its name is left out and the line is
  // four characters shorter.
  if (t.month >= 1 && t.month <= 12) line += Months[t.month - 1];
  line += Right_Justify(Int_To_Str(t.day), 2, '0') + "," + Int_To_Str(t.year) + "    ";
  line += Time_Text(t.hour, t.minute) + "  ";
  // Each attribute has its own position, blank when not set, so a read-only file with the archive
  // bit ends in "R  A".
  line += entry.Attributes & platform::Attr_Read_Only ? 'R' : ' ';
  line += entry.Attributes & platform::Attr_Hidden ? 'H' : ' ';
  line += entry.Attributes & platform::Attr_System ? 'S' : ' ';
  line += entry.Attributes & platform::Attr_Archive ? 'A' : ' ';
  return line;
}

// Repaints an entry without the bar. Callers do this for the old entry before changing Cursor;
// otherwise two bars would show.
void Draw_Entry(PickState& state, int32_t i) {
  Write_Cell(state, i, false);
}

// Only paints: the caller sets Cursor itself, and the entry must be on the page for anything to
// appear.
void Draw_Cursor(PickState& state, int32_t i) {
  Write_Cell(state, i, true);
}
