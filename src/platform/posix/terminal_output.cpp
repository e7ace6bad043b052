/*
 * Turns a PC text screen into the terminal bytes that change the last frame sent into the new one.
 * Show compares the cells with its record of what is on the terminal, gathers moves, pen changes
 * and glyphs in out_, and hands them to the sink in one Write. The writer also mirrors the
 * terminal's pen, line-drawing state, cursor position and cursor shape, and leaves out what
 * already holds. Code that appends to out_ must keep this mirror in step, and Invalidate is needed
 * when something else may have changed the terminal.
 */
#include "platform/posix/terminal_output.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"

namespace platform {
namespace {

const std::string Csi = "\x1b[";

// ASCII stand-ins for every CP437 byte, for terminals that are neither UTF-8 nor have a
// line-drawing set for a glyph: 0-31, then 128-255 (32-126 are themselves, 127 is the house).
constexpr std::string_view Ascii_Low = " oo++++**oo????*><|!PS-|^v><L-^v";
constexpr std::string_view Ascii_High =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";

// The VT100 line-drawing character that draws each CP437 byte, 0 where none does. Double
// lines have no such form and are drawn single.
constexpr std::array<char, 256> Acs_Chars = [] {
  std::array<char, 256> t{};
  auto set = [&t](char vt, std::string_view glyphs) {
    for (char c : glyphs) t[static_cast<uint8_t>(c)] = vt;
  };
  set('l', "┌╔╓╒"_cp);
  set('k', "┐╗╖╕"_cp);
  set('m', "└╚╙╘"_cp);
  set('j', "┘╝╜╛"_cp);
  set('q', "─═"_cp);
  set('x', "│║"_cp);
  set('t', "├╠╞╟"_cp);
  set('u', "┤╣╡╢"_cp);
  set('w', "┬╦╤╥"_cp);
  set('v', "┴╩╧╨"_cp);
  set('n', "┼╬╪╫"_cp);
  set('a', "░▒▓"_cp);
  set('0', "█■"_cp);
  set('`', "♦"_cp);
  set('f', "°"_cp);
  set('g', "±"_cp);
  set('y', "≤"_cp);
  set('z', "≥"_cp);
  set('{', "π"_cp);
  set('}', "£"_cp);
  set('~', "∙·"_cp);
  return t;
}();

std::string Number(int n) {
  return std::to_string(n);
}

}  // namespace

Frame_Writer::Frame_Writer(const Output_Caps& caps) : caps_(caps) {
  for (int b = 0; b < 256; ++b) {
    Glyph& g = glyphs_[b];
    if (caps_.utf8) {
      g.bytes = Utf8_Of(Cp437_To_Unicode[b]);
      continue;
    }
    char vt = Acs_Chars[b];
    // acsc lists pairs: a VT100 character, then the byte this terminal draws it with. With `l+m*`,
    // the entry for ┌ looks up l and becomes +; an odd byte at the end is ignored.
    for (size_t i = 0; vt != 0 && i + 1 < caps_.acsc.size(); i += 2) {
      if (caps_.acsc[i] == vt) {
        g.bytes = caps_.acsc.substr(i + 1, 1);
        g.acs = true;
        break;
      }
    }
    if (g.acs) continue;
    // One character each, assigned as a character: GCC 12 warns of overlapping copies, falsely,
    // at a one-byte string assignment here.
    char c = static_cast<char>(b);
    if (b < 32)
      c = Ascii_Low[b];
    else if (b == 127)
      c = '^';
    else if (b > 127)
      c = Ascii_High[b - 128];
    g.bytes.assign(1, c);
  }
}

void Frame_Writer::Set_Size(int columns, int rows) {
  if (columns <= 0 || rows <= 0 || (columns == columns_ && rows == rows_)) return;
  columns_ = columns;
  rows_ = rows;
  valid_ = false;
}

// -1 stands for unknown, so the next Put_Cursor sends the cursor's state again. The pen and line
// set need nothing here: with valid_ false, Clear_Screen resets them before anything is drawn.
void Frame_Writer::Invalidate() {
  valid_ = false;
  cursor_known_ = false;
  visible_shown_ = -1;
  shape_shown_ = -1;
}

std::string Frame_Writer::Size_Notice(int columns, int rows, int screen_rows) {
  // Qualified, as the bare name would find this member and call it without end.
  return platform::Size_Notice(columns, rows, screen_rows);
}

// Attribute 0x1E has fg 14 and bg 1: with sixteen colours that gives 93 on 44, with eight it gives
// bold 33 on 44. Bit 7 is taken as blink, which leaves the ground three bits and no bright
// colours.
Frame_Writer::Pen Frame_Writer::Pen_Of(uint8_t attr) const {
  // DOS numbers colours blue-green-red from bit 0; ANSI red-green-blue.
  auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
  int fg = attr & 15, bg = (attr >> 4) & 7;
  Pen p;
  p.blink = (attr & 128) != 0;
  switch (caps_.colours) {
    case Output_Caps::Sixteen:
      p.fg = ((fg & 8) ? 90 : 30) + ansi(fg & 7);
      p.bg = 40 + ansi(bg);
      break;
    case Output_Caps::Eight:
      p.fg = 30 + ansi(fg & 7);
      p.bold = (fg & 8) != 0;
      p.bg = 40 + ansi(bg);
      break;
    case Output_Caps::Mono:
      // As a monochrome adapter shows colours: dark text on a light ground is reverse video,
      // blue text is underlined, the bright bit is bold.
      p.reverse = bg != 0 && ((fg & 7) == 0 || bg == 7);
      p.underline = !p.reverse && (fg & 7) == 1 && bg == 0;
      p.bold = (fg & 8) != 0;
      break;
  }
  return p;
}

const std::string& Frame_Writer::Bytes_Of(const Cell& cell) const {
  static const std::string blank = " ";
  if (caps_.colours == Output_Caps::Mono && (cell.attr & 0x77) == 0) return blank;  // invisible
  return glyphs_[cell.ch].bytes;
}

// The test must stay the same as in Bytes_Of, or the blank would go out inside the line set. The
// mask 0x77 leaves out the bright and blink bits, so 0x08 is invisible too.
bool Frame_Writer::Acs_Of(const Cell& cell) const {
  if (caps_.colours == Output_Caps::Mono && (cell.attr & 0x77) == 0) return false;
  return glyphs_[cell.ch].acs;
}

void Frame_Writer::Put_Pen(const Pen& to) {
  if (to == pen_) return;
  std::string change, reset = "0";
  auto add = [](std::string& s, int n) {
    if (!s.empty()) s += ';';
    s += Number(n);
  };
  if (to.bold != pen_.bold) add(change, to.bold ? 1 : 22);
  if (to.underline != pen_.underline) add(change, to.underline ? 4 : 24);
  if (to.blink != pen_.blink) add(change, to.blink ? 5 : 25);
  if (to.reverse != pen_.reverse) add(change, to.reverse ? 7 : 27);
  if (to.fg != pen_.fg) add(change, to.fg < 0 ? 39 : to.fg);
  if (to.bg != pen_.bg) add(change, to.bg < 0 ? 49 : to.bg);
  if (to.bold) add(reset, 1);
  if (to.underline) add(reset, 4);
  if (to.blink) add(reset, 5);
  if (to.reverse) add(reset, 7);
  if (to.fg >= 0) add(reset, to.fg);
  if (to.bg >= 0) add(reset, to.bg);
  // The shorter form wins: from 37 on 40 to 33 on 40 the change `33` beats `0;33;40`, but from
  // bold 33 on 44 to 37 on 40 the reset `0;37;40` beats `22;37;40`.
  out_ += Csi + (reset.size() < change.size() ? reset : change) + "m";
  pen_ = to;
}

void Frame_Writer::Put_Acs(bool on) {
  if (on == acs_on_) return;
  out_ += on ? caps_.enter_acs : caps_.exit_acs;
  acs_on_ = on;
}

// Leaves the position alone, so that Show can weigh a move before making it. On one line from x 10
// to 12, `CSI 2C` is a byte shorter than `CSI 13G`; relative forms need a known cursor.
std::string Frame_Writer::Move_Bytes(int x, int y) const {
  if (cursor_known_ && x == x_ && y == y_) return {};
  auto shorter = [](std::string a, std::string b) { return a.size() <= b.size() ? a : b; };
  std::string cup = y == 0 && x == 0 ? Csi + "H"
                    : x == 0         ? Csi + Number(y + 1) + "H"
                                     : Csi + Number(y + 1) + ";" + Number(x + 1) + "H";
  if (!cursor_known_) return cup;
  if (y == y_) {
    if (x == x_) return "";
    if (x == 0) return "\r";
    int n = std::abs(x - x_);
    std::string rel = Csi + (n > 1 ? Number(n) : "") + (x > x_ ? "C" : "D");
    return shorter(rel, Csi + Number(x + 1) + "G");
  }
  // Down a line to its start: the cursor is never on the last line here, so nothing scrolls.
  if (x == 0 && y == y_ + 1) return "\r\n";
  if (x == x_ && y > y_) {
    int n = y - y_;
    return shorter(Csi + (n > 1 ? Number(n) : "") + "B", cup);
  }
  return cup;
}

void Frame_Writer::Move_To(int x, int y) {
  out_ += Move_Bytes(x, y);
  x_ = x;
  y_ = y;
  cursor_known_ = true;
}

void Frame_Writer::Put_Cell(const Cell& cell) {
  Put_Pen(Pen_Of(cell.attr));
  Put_Acs(Acs_Of(cell));
  out_ += Bytes_Of(cell);
  // In the last column the terminal waits to wrap: where the cursor stands is not certain.
  if (++x_ >= columns_) cursor_known_ = false;
}

void Frame_Writer::Clear_Screen() {
  // The pen is reset before the erase because many terminals fill with the background in use.
  out_ += Csi + "0m";
  // With valid_ false acs_on_ may be wrong as well, so the line set is left in any case.
  if (acs_on_ || !valid_) out_ += caps_.exit_acs;
  out_ += Csi + "2J";
  pen_ = {};
  acs_on_ = false;
  cursor_known_ = false;
}

void Frame_Writer::Draw_Notice(int screen_rows) {
  Clear_Screen();
  std::string text = Size_Notice(columns_, rows_, screen_rows);
  Move_To(std::max(0, (columns_ - static_cast<int>(text.size())) / 2), rows_ / 2);
  out_ += text;
  cursor_known_ = false;
  out_ += Csi + "?25l";
  visible_shown_ = 0;
  shown_.clear();
  notice_ = true;
  valid_ = true;
}

// Must come after the cells, since writing them moves the cursor. The frame counts columns and
// rows from 1, the writer from 0: with left_ 20, column 1 is x 20. A cursor outside the screen is
// hidden, not clamped.
void Frame_Writer::Put_Cursor(const Frame_Cursor& cursor, int screen_rows) {
  bool visible = cursor.look != Cursor_Look::Hidden && cursor.column >= 1 &&
                 cursor.column <= Screen_Columns && cursor.row >= 1 && cursor.row <= screen_rows;
  if (!visible) {
    if (visible_shown_ != 0) out_ += Csi + "?25l";
    visible_shown_ = 0;
    return;
  }
  Move_To(left_ + cursor.column - 1, top_ + cursor.row - 1);
  auto look = static_cast<int>(cursor.look);
  if (shape_shown_ != look) {
    if (caps_.linux_console) {
      out_ += cursor.look == Cursor_Look::Underline ? Csi + "?2c"
              : cursor.look == Cursor_Look::Half    ? Csi + "?4c"
                                                    : Csi + "?6c";
    } else {
      // DECSCUSR, steady: underline, bar for the half-height cursor (no terminal has that
      // shape), block.
      out_ += cursor.look == Cursor_Look::Underline ? Csi + "4 q"
              : cursor.look == Cursor_Look::Half    ? Csi + "6 q"
                                                    : Csi + "2 q";
    }
    shape_shown_ = look;
  }
  if (visible_shown_ != 1) out_ += Csi + "?25h";
  visible_shown_ = 1;
}

void Frame_Writer::Show(const Cell* cells, int rows, const Frame_Cursor& cursor, bool bell,
                        Output_Sink& sink) {
  out_.clear();
  if (columns_ < Screen_Columns || rows_ < rows) {
    if (!valid_ || !notice_) Draw_Notice(rows);
  } else {
    const size_t count = static_cast<size_t>(rows) * Screen_Columns;
    bool full = !valid_ || notice_ || shown_.size() != count;
    if (full) {
      Clear_Screen();
      shown_.assign(count, Cell{});
      // Set only after Clear_Screen, which still needs the old value.
      valid_ = true;
      notice_ = false;
    }
    left_ = (columns_ - Screen_Columns) / 2;
    top_ = (rows_ - rows) / 2;
    for (int r = 0; r < rows; ++r) {
      const Cell* line = cells + r * Screen_Columns;
      Cell* seen = shown_.data() + r * Screen_Columns;
      for (int c = 0; c < Screen_Columns; ++c) {
        if (!full && line[c] == seen[c]) continue;
        int x = left_ + c, y = top_ + r;
        // A few unchanged cells in the pen in use cost less to write again than a move.
        if (cursor_known_ && y == y_ && x_ >= left_ && x > x_ && x - x_ <= 8) {
          std::string again;
          // With the cursor at x 13 and a change at 15, two one-byte glyphs beat the four bytes of
          // `CSI 2C`, and Move_To then adds nothing; two three-byte UTF-8 glyphs lose to it. One
          // cell in another pen or set ends the attempt.
          for (int k = x_ - left_; k < c; ++k) {
            if (Pen_Of(line[k].attr) != pen_ || Acs_Of(line[k]) != acs_on_) {
              again.clear();
              break;
            }
            again += Bytes_Of(line[k]);
          }
          if (!again.empty() && again.size() <= Move_Bytes(x, y).size()) {
            out_ += again;
            x_ = x;
          }
        }
        Move_To(x, y);
        Put_Cell(line[c]);
        seen[c] = line[c];
      }
    }
    Put_Cursor(cursor, rows);
  }
  if (bell) out_ += '\a';
  // An unchanged frame with the cursor in place sends nothing, while a bell alone is still sent.
  if (!out_.empty()) sink.Write(out_);
}

}  // namespace platform
