// The program under each common terminal type, in a UTF-8 and in a plain locale: frames come out
// as lines, the keys of that terminal's family work, and the character set is as it was after.
// tmux is the terminal here; TERM inside the pane decides what the program sends it. The runs end
// by SIGTERM, which leaves the terminal by the same steps as Esc without the closing animation
// (App.EscPlaysTheClosingAnimation... sees that one through).
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <tuple>

#include "e2e/pane_cells.h"
#include "e2e/restore_checks.h"
#include "e2e/tmux_session.h"
#include "support/start_screen.h"

namespace {

using namespace std::chrono_literals;

const std::string Korvelin = KORVELIN_BINARY;
const std::string Menu_Line = "F1 : Prepare a scenario.";

// What the start screen looks like without UTF-8: the line-drawing set has single lines only,
// and its checkerboard stands for the shaded background.
std::string Without_Utf8(std::string text) {
  static const std::pair<const char*, const char*> Folds[] = {
      {"╔", "┌"}, {"╗", "┐"}, {"╚", "└"}, {"╝", "┘"}, {"═", "─"}, {"║", "│"}, {"░", "▒"}};
  for (auto [from, to] : Folds)
    for (size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, std::string(from).size(), to);
  return text;
}

size_t Utf8_Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

struct Terminal_Type {
  const char* term;
  const char* f4;   // the F4 key as this family sends it
  const char* esc;  // and Esc
};

const Terminal_Type Matrix[] = {
    {"xterm", "\x1bOS", "\x1b"},           {"xterm-256color", "\x1bOS", "\x1b"},
    {"screen", "\x1bOS", "\x1b"},          {"tmux-256color", "\x1bOS", "\x1b"},
    {"linux", "\x1b[[D", "\x1b"},          {"rxvt-unicode", "\x1b[14~", "\x1b"},
    {"xterm-kitty", "\x1b[S", "\x1b[27u"}, {"vt100", "\x1bOS", "\x1b"},
};

void PrintTo(const Terminal_Type& t, std::ostream* os) {
  *os << t.term;
}

struct Terminal_Matrix : ::testing::TestWithParam<std::tuple<Terminal_Type, bool>> {};

TEST_P(Terminal_Matrix, FramesAreLinesKeysDecodeAndTheCharacterSetIsPutBack) {
  const auto& [t, utf8] = GetParam();
  std::string command = std::string("TERM=") + t.term + " LC_ALL=" + (utf8 ? "C.UTF-8" : "C") +
                        " " + e2e::Shell_Quote(Korvelin) +
                        "; echo status=$?; printf 'after\\016q\\017end\\n'; exec sleep 100000";
  e2e::Tmux_Session s{{command, "", 80, 25, false}};
  ASSERT_TRUE(s.Wait_For_Text("you understand what to do.")) << s.Screen();
  e2e::Pane_Cells cells = e2e::Parse_Capture(s.Screen_With_Escapes());
  const bool mono = std::string(t.term) == "vt100";
  for (int r = 1; r <= 25; ++r) {
    std::string want =
        utf8 ? golden::Start_Screen[r - 1] : Without_Utf8(golden::Start_Screen[r - 1]);
    // Without colours, dark grey on black (the shadows) is black on black, as on a monochrome
    // adapter: blank.
    std::string shown;
    for (int c = 1, at = 0; c <= 80; ++c) {
      size_t n = Utf8_Length(static_cast<unsigned char>(want[at]));
      shown += mono && (golden::Start_Screen_Attr(c, r) & 0x77) == 0 ? " " : want.substr(at, n);
      at += static_cast<int>(n);
    }
    EXPECT_EQ(cells.Text(1, r, 80), shown) << "row " << r;
  }

  s.Send_Bytes(t.f4);
  EXPECT_TRUE(s.Wait_For_Text("Side 1 of 2")) << s.Screen();
  s.Send_Bytes(t.esc);
  EXPECT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  const pid_t pid = s.Find_Pid("korvelin");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(s.Wait_For_Text("status=143", 15s)) << s.Screen();
  EXPECT_FALSE(s.Modes().alternate_screen);
  // Shift-Out, q, Shift-In: tmux shows a line-drawing cell between Shift-Out and Shift-In in its
  // capture when the line set is still G1; a plain q when the sets are as they were.
  ASSERT_TRUE(s.Wait_For_Text("end")) << s.Screen();
  EXPECT_NE(s.Screen_With_Escapes().find("afterqend"), std::string::npos)
      << s.Screen_With_Escapes();
}

std::string Case_Name(const ::testing::TestParamInfo<std::tuple<Terminal_Type, bool>>& info) {
  std::string name = std::get<0>(info.param).term;
  for (char& c : name)
    if (c == '-') c = '_';
  return name + (std::get<1>(info.param) ? "_utf8" : "_plain");
}

INSTANTIATE_TEST_SUITE_P(Terms, Terminal_Matrix,
                         ::testing::Combine(::testing::ValuesIn(Matrix), ::testing::Bool()),
                         Case_Name);

// A terminal terminfo does not know, or no TERM at all: the plain ANSI screen.
TEST(Terminal_Types, UnknownOrUnsetTermGetsThePlainAnsiScreen) {
  for (const char* setting : {"TERM=no-such-terminal", "-u TERM"}) {
    SCOPED_TRACE(setting);
    e2e::Tmux_Session s{{std::string("env ") + setting + " " + e2e::Shell_Quote(Korvelin), ""}};
    ASSERT_TRUE(s.Wait_For_Text("you understand what to do.")) << s.Screen();
    EXPECT_EQ(e2e::Parse_Capture(s.Screen_With_Escapes()).Text(1, 8, 30),
              "░░║ F1 : Prepare a scenario. ║");
    const pid_t pid = s.Find_Pid("korvelin");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(s.Wait_For_Exit()) << s.Screen();
    EXPECT_EQ(s.Exit_Status(), 128 + SIGTERM);
    e2e::Expect_Restored(s);
  }
}

}  // namespace
