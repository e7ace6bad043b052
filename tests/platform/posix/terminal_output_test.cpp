#include "platform/posix/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/fake_console.h"
#include "support/posix/memory_sink.h"

namespace {

using platform::Cell;
using platform::Cursor_Look;
using platform::Frame_Cursor;
using platform::Frame_Writer;
using platform::Output_Caps;

constexpr int Rows = 25;
const Frame_Cursor Hidden{1, 1, Cursor_Look::Hidden};

// A small terminal: enough of VT100 and xterm to replay what the writer sends. Anything else
// it is sent fails the test.
struct Vt {
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  int columns, rows;
  std::vector<std::string> glyphs;
  std::vector<Pen> pens;
  int x = 0, y = 0;
  bool wrap_pending = false;
  bool cursor_visible = true;
  int shape = 0;
  Pen pen;

  Vt(int c, int r) : columns(c), rows(r), glyphs(c * r, " "), pens(c * r) {}

  void Put(const std::string& glyph) {
    if (wrap_pending) {
      x = 0;
      ++y;
      wrap_pending = false;
    }
    ASSERT_LT(y, rows) << "the writer made the terminal scroll";
    glyphs[y * columns + x] = glyph;
    pens[y * columns + x] = pen;
    if (x == columns - 1)
      wrap_pending = true;
    else
      ++x;
  }

  void Sgr(const std::vector<int>& p) {
    if (p.empty()) pen = {};
    for (int n : p) {
      if (n == 0)
        pen = {};
      else if (n == 1)
        pen.bold = true;
      else if (n == 22)
        pen.bold = false;
      else if (n == 5)
        pen.blink = true;
      else if (n == 25)
        pen.blink = false;
      else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97))
        pen.fg = n;
      else if (n >= 40 && n <= 47)
        pen.bg = n;
      else if (n == 39)
        pen.fg = -1;
      else if (n == 49)
        pen.bg = -1;
      else
        ADD_FAILURE() << "SGR " << n;
    }
  }

  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == '\a') {
        ++i;
      } else if (b == '\r') {
        x = 0, wrap_pending = false, ++i;
      } else if (b == '\n') {
        ++y, wrap_pending = false, ++i;
        ASSERT_LT(y, rows);
      } else if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        size_t j = i + 2;
        std::string params;
        while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';' ||
                                s[j] == '?' || s[j] == ' '))
          params += s[j++];
        ASSERT_LT(j, s.size());
        Csi(params, s[j]);
        i = j + 1;
      } else {
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Put(s.substr(i, n));
        i += n;
      }
    }
  }

  void Csi(const std::string& params, char final) {
    if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
      return;
    }
    if (final == 'q') {
      shape = std::stoi(params);
      return;
    }
    std::vector<int> p;
    std::string cur;
    bool any = false;
    for (char c : params + ";") {
      if (c == ';') {
        p.push_back(cur.empty() ? 0 : std::stoi(cur));
        cur.clear();
      } else {
        cur += c, any = true;
      }
    }
    if (!any) p.clear();
    auto at = [&](size_t k, int dflt) { return k < p.size() && p[k] > 0 ? p[k] : dflt; };
    wrap_pending = false;
    switch (final) {
      case 'H':
        y = at(0, 1) - 1, x = at(1, 1) - 1;
        break;
      case 'G':
        x = at(0, 1) - 1;
        break;
      case 'C':
        x += at(0, 1);
        break;
      case 'D':
        x -= at(0, 1);
        break;
      case 'B':
        y += at(0, 1);
        break;
      case 'J':
        ASSERT_EQ(params, "2");
        for (size_t k = 0; k < glyphs.size(); ++k) glyphs[k] = " ", pens[k] = pen;
        break;
      case 'm':
        Sgr(p);
        break;
      default:
        ADD_FAILURE() << "CSI " << params << final;
    }
    ASSERT_TRUE(x >= 0 && x < columns && y >= 0 && y < rows) << params << final;
  }

  std::string Row(int r) const {
    std::string s;
    for (int c = 0; c < columns; ++c) s += glyphs[r * columns + c];
    return s;
  }
};

int Ansi(int dos) {
  static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[dos & 7];
}

// A frame without the cursor move it starts with.
std::string Without_Move(const std::string& frame) {
  size_t end = frame.find_first_of("HGCD");
  return frame.rfind("\x1b[", 0) == 0 && end != std::string::npos ? frame.substr(end + 1) : frame;
}

// The terminal shows the screen, each cell in its colours, centred.
void Expect_Shows(const Vt& vt, const std::vector<Cell>& cells, const std::string& when) {
  int left = (vt.columns - 80) / 2, top = (vt.rows - Rows) / 2;
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      const Cell& cell = cells[r * 80 + c];
      int at = (top + r) * vt.columns + left + c;
      ASSERT_EQ(vt.glyphs[at], fake::Utf8(std::string(1, static_cast<char>(cell.ch))))
          << when << " at column " << c + 1 << " row " << r + 1;
      Vt::Pen want{((cell.attr & 8) ? 90 : 30) + Ansi(cell.attr), 40 + Ansi(cell.attr >> 4), false,
                   (cell.attr & 128) != 0};
      ASSERT_EQ(vt.pens[at], want) << when << " at column " << c + 1 << " row " << r + 1;
    }
  }
}

struct Writer_Test : ::testing::Test {
  Output_Caps caps;
  std::vector<Cell> cells = std::vector<Cell>(Rows * 80, Cell{' ', 0x07});
  fake::Memory_Sink sink;

  Cell& At(int column, int row) { return cells[(row - 1) * 80 + column - 1]; }
  std::string Frame(Frame_Writer& w, Frame_Cursor cursor = Hidden, bool bell = false) {
    size_t before = sink.writes.size();
    w.Show(cells.data(), Rows, cursor, bell, sink);
    EXPECT_LE(sink.writes.size(), before + 1) << "one write a frame";
    return sink.writes.size() > before ? sink.Last() : std::string();
  }
};

TEST_F(Writer_Test, RandomFramesAlwaysLeaveTheTerminalShowingVideoMemory) {
  std::mt19937 rng(11);
  for (auto [columns, rows] : {std::pair{80, 25}, {100, 30}, {81, 26}}) {
    Frame_Writer w(caps);
    w.Set_Size(columns, rows);
    Vt vt(columns, rows);
    for (int round = 0; round < 300; ++round) {
      int kind = static_cast<int>(rng() % 4);
      int n = kind == 0 ? 1 : kind == 1 ? 14 : kind == 2 ? 400 : 0;
      int start = static_cast<int>(rng() % cells.size());
      for (int k = 0; k < n && start + k < static_cast<int>(cells.size()); ++k) {
        // Few glyphs and colours, so that runs of equal cells come up often.
        static const uint8_t glyphs[] = {' ', 'a', 'Z', 201, 205, 250, 1, 255};
        cells[start + k] = {glyphs[rng() % 8], static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 0x17)};
      }
      Frame_Cursor cursor{static_cast<int>(rng() % 82), static_cast<int>(rng() % 27),
                          static_cast<Cursor_Look>(rng() % 4)};
      vt.Feed(Frame(w, cursor));
      Expect_Shows(vt, cells, "round " + std::to_string(round));
      bool visible = cursor.look != Cursor_Look::Hidden && cursor.column >= 1 &&
                     cursor.column <= 80 && cursor.row >= 1 && cursor.row <= Rows;
      ASSERT_EQ(vt.cursor_visible, visible);
      if (visible) {
        ASSERT_EQ(vt.x, (columns - 80) / 2 + cursor.column - 1);
        ASSERT_EQ(vt.y, (rows - Rows) / 2 + cursor.row - 1);
      }
    }
  }
}

TEST_F(Writer_Test, UnchangedFrameWritesNothingAndOneCellWritesOnlyThatCell) {
  Frame_Writer w(caps);
  Frame(w);
  EXPECT_EQ(Frame(w), "");
  EXPECT_EQ(sink.writes.size(), 1u);
  At(41, 13).ch = 'X';
  EXPECT_EQ(Frame(w), "\x1b[13;41HX");
  At(41, 13).ch = 'Y';
  At(44, 13).ch = 'Z';
  // The cursor stood after the X: one back, and the two cells between cost less than a move.
  EXPECT_EQ(Frame(w), "\x1b[DY  Z");
  At(70, 13).ch = 'W';
  EXPECT_EQ(Frame(w), "\x1b[25CW");
  At(75, 13).ch = 'V';
  EXPECT_EQ(Frame(w), "    V");
  At(1, 14).ch = 'U';
  EXPECT_EQ(Frame(w), "\r\nU");
}

TEST_F(Writer_Test, ColoursAreExplicitAnsiWithRedAndBlueSwapped) {
  struct Case {
    uint8_t attr;
    const char* sgr;  // from light grey on black
  } cases[] = {
      {0x00, "\x1b[30m"},    {0x01, "\x1b[34m"},    {0x03, "\x1b[36m"}, {0x04, "\x1b[31m"},
      {0x06, "\x1b[33m"},    {0x08, "\x1b[90m"},    {0x0E, "\x1b[93m"}, {0x1E, "\x1b[93;44m"},
      {0x4F, "\x1b[97;41m"}, {0x70, "\x1b[30;47m"}, {0x87, "\x1b[5m"},  {0x9F, "\x1b[5;97;44m"},
  };
  for (const Case& c : cases) {
    Frame_Writer w(caps);
    cells.assign(cells.size(), Cell{' ', 0x07});
    std::string first = Frame(w);
    EXPECT_EQ(first.substr(0, 19), "\x1b[0m\x1b[2J\x1b[H\x1b[37;40m")
        << "black is ANSI black, never the terminal's default";
    At(80, 25) = {'A', 0x07};  // leaves the pen at 0x07 wherever the frame ended
    Frame(w);
    At(5, 3) = {'x', c.attr};
    EXPECT_EQ(Frame(w), std::string("\x1b[3;5H") + c.sgr + "x") << int(c.attr);
  }
}

TEST_F(Writer_Test, EightColourTerminalsShowBrightAsBold) {
  caps.colours = Output_Caps::Eight;
  Frame_Writer w(caps);
  Frame(w);
  At(1, 2) = {'a', 0x0E};
  At(3, 2) = {'b', 0x06};
  EXPECT_EQ(Frame(w), "\x1b[2H\x1b[1;33ma\x1b[C\x1b[22mb");
}

TEST_F(Writer_Test, MonochromeTerminalsUseReverseUnderlineAndBold) {
  caps.colours = Output_Caps::Mono;
  Frame_Writer w(caps);
  EXPECT_EQ(Frame(w).substr(0, 12), "\x1b[0m\x1b[2J\x1b[H ") << "light grey is the default";
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {{0x70, "\x1b[7m"}, {0x01, "\x1b[4m"}, {0x0F, "\x1b[1m"},
               {0x1F, "\x1b[1m"}, {0x30, "\x1b[7m"}, {0x87, "\x1b[5m"}};
  for (const Case& c : cases) {
    At(5, 3) = {'x', c.attr};
    EXPECT_EQ(Without_Move(Frame(w)), std::string(c.sgr) + "x") << int(c.attr);
    At(5, 3) = {' ', 0x07};
    Frame(w);
  }
  At(9, 9) = {'x', 0x00};
  EXPECT_EQ(Frame(w), "\x1b[9;9H ") << "black on black shows nothing";
}

TEST_F(Writer_Test, Cp437IsUtf8OrLineDrawingOrAscii) {
  At(1, 1) = {201, 7};
  At(2, 1) = {1, 7};
  At(3, 1) = {130, 7};
  {
    Frame_Writer w(caps);
    Vt vt(80, 25);
    vt.Feed(Frame(w));
    EXPECT_EQ(vt.Row(0).substr(0, 8), "╔☺é");
  }
  caps.utf8 = false;
  caps.acsc = "lkqqxx";
  caps.enter_acs = "\x0e";
  caps.exit_acs = "\x0f";
  Frame_Writer w(caps);
  std::string frame = Frame(w);
  EXPECT_EQ(frame.substr(0, 28), "\x1b[0m\x0f\x1b[2J\x1b[H\x1b[37;40m\x0ek\x0foe   ");
}

TEST_F(Writer_Test, ScreenIsCentredInALargerTerminal) {
  Frame_Writer w(caps);
  w.Set_Size(100, 31);
  Frame(w);
  At(1, 1).ch = 'X';
  EXPECT_EQ(Frame(w), "\x1b[4;11HX");
  EXPECT_EQ(Frame(w, {80, 25, Cursor_Look::Underline}), "\x1b[28;90H\x1b[4 q\x1b[?25h");
}

TEST_F(Writer_Test, SmallTerminalShowsANoticeUntilItGrows) {
  Frame_Writer w(caps);
  Frame(w);
  w.Set_Size(60, 20);
  Vt small(60, 20);
  small.Feed(Frame(w, {5, 5, Cursor_Look::Underline}));
  EXPECT_EQ(small.Row(10), "     Please enlarge the terminal to 80x25 (now 60x20).      ");
  EXPECT_FALSE(small.cursor_visible);
  At(1, 1).ch = 'X';
  EXPECT_EQ(Frame(w), "") << "nothing is drawn while it is too small";
  w.Set_Size(80, 25);
  Vt vt(80, 25);
  vt.Feed(Frame(w));
  Expect_Shows(vt, cells, "after growing");
  EXPECT_EQ(Frame_Writer::Size_Notice(30, 10, 25), "Need 80x25 (now 30x10)");
  EXPECT_EQ(Frame_Writer::Size_Notice(10, 10, 25), "Need 80x25");
}

TEST_F(Writer_Test, CursorShapesAndVisibilityAreSentOnlyWhenTheyChange) {
  Frame_Writer w(caps);
  Frame(w);
  EXPECT_EQ(Frame(w, {10, 5, Cursor_Look::Underline}), "\x1b[5;10H\x1b[4 q\x1b[?25h");
  EXPECT_EQ(Frame(w, {10, 5, Cursor_Look::Underline}), "");
  EXPECT_EQ(Frame(w, {10, 5, Cursor_Look::Half}), "\x1b[6 q");
  EXPECT_EQ(Frame(w, {10, 5, Cursor_Look::Block}), "\x1b[2 q");
  EXPECT_EQ(Frame(w, {10, 5, Cursor_Look::Hidden}), "\x1b[?25l");
  EXPECT_EQ(Frame(w, {81, 5, Cursor_Look::Block}), "") << "off the screen is hidden";
  caps.linux_console = true;
  Frame_Writer linux_console(caps);
  Frame(linux_console);
  EXPECT_EQ(Frame(linux_console, {1, 1, Cursor_Look::Half}), "\x1b[H\x1b[?4c\x1b[?25h");
}

TEST(Cursor_Look_Of, MapsScanLinesOfBothAdapters) {
  struct Case {
    int first, last;
    Cursor_Look look;
  } cases[] = {
      {6, 7, Cursor_Look::Underline},   {4, 7, Cursor_Look::Half},      {0, 7, Cursor_Look::Block},
      {12, 13, Cursor_Look::Underline}, {8, 13, Cursor_Look::Half},     {0, 13, Cursor_Look::Block},
      {7, 6, Cursor_Look::Hidden},      {0x20, 7, Cursor_Look::Hidden},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::Cursor_Look_Of(c.first, c.last), c.look) << c.first << "," << c.last;
}

TEST_F(Writer_Test, BellGoesWithTheFrame) {
  Frame_Writer w(caps);
  Frame(w);
  EXPECT_EQ(Frame(w, Hidden, true), "\a");
  At(2, 2).ch = 'q';
  EXPECT_EQ(Frame(w, Hidden, true), "\x1b[2;2Hq\a");
}

TEST_F(Writer_Test, InvalidateRedrawsEverything) {
  Frame_Writer w(caps);
  Frame(w, {3, 3, Cursor_Look::Block});
  w.Invalidate();
  Vt vt(80, 25);
  vt.Feed(Frame(w, {3, 3, Cursor_Look::Block}));
  Expect_Shows(vt, cells, "after invalidate");
  EXPECT_EQ(vt.shape, 2);
  EXPECT_TRUE(vt.cursor_visible);
}

}  // namespace
