/*
 * Turns a captured string of text and escape sequences into rows of cells. Parse_Capture walks the
 * bytes once with a pen, the current colours and flags: Apply_Sgr updates the pen, and each
 * character is stored as a copy of it. At and Text then read the rows by 1-based position, and
 * Dos_Attr converts one cell's colours to a DOS attribute byte.
 */
#include "e2e/pane_cells.h"

#include <cstdlib>

namespace e2e {

namespace {
// At returns a reference, so the blank cell has to outlive the call.
const Pane_Cell Blank{};

// Expects the first byte of a character: 0xE2, which starts "│", gives 3.
int Utf8_Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

void Apply_Sgr(const std::string& params, Pane_Cell& pen) {
  std::vector<int> p;
  size_t i = 0;
  while (i <= params.size()) {
    size_t j = params.find_first_of(";:", i);
    if (j == std::string::npos) j = params.size();
    // An empty parameter counts as 0, so a bare ESC[m, whose list is empty, still resets the pen.
    p.push_back(j > i ? std::atoi(params.substr(i, j - i).c_str()) : 0);
    i = j + 1;
  }
  for (size_t k = 0; k < p.size(); ++k) {
    int v = p[k];
    if (v == 0) {
      pen = Pane_Cell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 5) {
      pen.blink = true;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = v - 30;
    } else if (v == 39) {
      pen.fg = -1;
    } else if (v >= 40 && v <= 47) {
      pen.bg = v - 40;
    } else if (v == 49) {
      pen.bg = -1;
    } else if (v >= 90 && v <= 97) {
      pen.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen.bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[k + 2];
      // Steps over the 5 and the palette number; otherwise 38;5;1 would also turn on blink and
      // bold.
      k += 2;
    }
  }
}
// tmux marks cells drawn from the VT100 line-drawing set with Shift-Out ... Shift-In; this is
// what each of that set's letters shows.
std::string Line_Drawing_Glyph(char c) {
  // Letters and glyphs pair up by position, so both lists must keep the same order and length.
  static const std::string From = "jklmnqtuvwx`a0fgyz{}~";
  static const char* const To[] = {"┘", "┐", "┌", "└", "┼", "─", "├", "┤", "┴", "┬", "│",
                                   "◆", "▒", "█", "°", "±", "≤", "≥", "π", "£", "·"};
  size_t at = From.find(c);
  return at == std::string::npos ? std::string(1, c) : To[at];
}

}  // namespace

const Pane_Cell& Pane_Cells::At(int column, int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return Blank;
  const auto& r = rows[row - 1];
  if (column < 1 || column > static_cast<int>(r.size())) return Blank;
  return r[column - 1];
}

std::string Pane_Cells::Text(int column, int row, int count) const {
  std::string out;
  for (int c = column; c < column + count; ++c) out += At(c, row).ch;
  return out;
}

Pane_Cells Parse_Capture(const std::string& s) {
  Pane_Cells out;
  out.rows.emplace_back();
  // Declared outside the loop because colours carry over line ends until a sequence changes them.
  Pane_Cell pen;
  bool line_set = false;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x0E || c == 0x0F) {
      line_set = c == 0x0E;
      ++i;
    } else if (c == '\n') {
      out.rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      if (j < s.size() && s[j] == 'm') Apply_Sgr(s.substr(i + 2, j - i - 2), pen);
      i = j + 1;
    } else if (c == 0x1B) {
      i += 2;  // other escapes (charset selection and the like) carry no cell
    } else {
      int n = Utf8_Length(c);
      Pane_Cell cell = pen;
      cell.ch = line_set && n == 1 ? Line_Drawing_Glyph(s[i]) : s.substr(i, n);
      out.rows.back().push_back(cell);
      i += n;
    }
  }
  // A line end after the last row has opened one more, empty row, which is not part of the screen.
  if (!out.rows.empty() && out.rows.back().empty()) out.rows.pop_back();
  return out;
}

int Dos_Attr(const Pane_Cell& cell) {
  auto dos = [](int ansi) {
    // Swaps bits 0 and 2 and keeps the others: ANSI blue 4 becomes DOS 1, ANSI yellow 3 becomes 6.
    return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
  };
  // Bright backgrounds have no DOS value here, since bit 7 stands for blink.
  if (cell.fg < 0 || cell.fg > 15 || cell.bg < 0 || cell.bg > 7) return -1;
  int fg = dos(cell.fg);
  if (cell.bold && fg < 8) fg += 8;
  return fg | (dos(cell.bg) << 4) | (cell.blink ? 0x80 : 0);
}

}  // namespace e2e
