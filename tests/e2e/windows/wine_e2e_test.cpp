// The Windows build's full-screen program under wine in an 80x25 tmux pane: wine's console draws
// the program's cells and colours in the pane and passes the pane's keys on as key events. The
// start screen cell by cell, F1 and F3 through the picker with the files' bytes afterwards, and
// the ways out.
//
// Run by `make windows-test`, which names the program and the wine prefix in KORVELIN_EXE and
// WINEPREFIX.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "e2e/operation_cases.h"
#include "e2e/pane_cells.h"
#include "e2e/pane_operations.h"
#include "e2e/tmux_session.h"
#include "support/start_screen.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Wine's terminal sends a typed Ctrl-C as SIGINT to the pane's process group, which wine passes
// on to the program as a Ctrl-C event: the shell around it only notes the signal, and goes on to
// record the program's exit status. Under wine the console is the program's alone, as one that
// Explorer opens; unless `own_window`, the program is told not to wait for a key at its end.
std::string Wine_Command(const std::string& arguments = "", bool own_window = false) {
  return "trap : INT; WINEDEBUG=-all WINEPREFIX=" + e2e::Shell_Quote(Environment("WINEPREFIX")) +
         (own_window ? "" : " KORVELIN_NO_PAUSE=1") + " wine " +
         e2e::Shell_Quote(Environment("KORVELIN_EXE")) + arguments;
}

const std::string Pause_Text = "Press any key to close this window.";

// The DOS attribute a cell shows. Wine's console draws light grey text and a black ground in the
// terminal's default colours.
int Attr(e2e::Pane_Cell cell) {
  if (cell.fg < 0) cell.fg = 7;
  if (cell.bg < 0) cell.bg = 0;
  return e2e::Dos_Attr(cell);
}

struct Wine : e2e::Pane_Operations {
  Wine() : Pane_Operations({Wine_Command(), ""}) {}
  void SetUp() override {
    ASSERT_FALSE(Environment("KORVELIN_EXE").empty()) << "KORVELIN_EXE names korvelin.exe";
    // Wine's first start in a prefix takes a while.
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.", std::chrono::seconds(60)))
        << session.Screen();
  }
  e2e::Pane_Cells Cells() { return e2e::Parse_Capture(session.Screen_With_Escapes()); }
};

TEST_F(Wine, StartScreenCharactersAndColoursCellByCell) {
  auto right = [](const e2e::Pane_Cells& cells) {
    for (int r = 1; r <= 25; ++r) {
      if (cells.Text(1, r, 80) != golden::Start_Screen[r - 1]) return false;
      for (int c = 1; c <= 80; ++c)
        if (Attr(cells.At(c, r)) != golden::Start_Screen_Attr(c, r)) return false;
    }
    return true;
  };
  // Wine's console draws in the terminal in its own time, a part at a time.
  e2e::Pane_Cells cells;
  session.Wait_For([&] { return right(cells = Cells()); });
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(cells.Text(1, r, 80), golden::Start_Screen[r - 1]) << "row " << r;
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(Attr(cells.At(c, r)), golden::Start_Screen_Attr(c, r))
          << "column " << c << " row " << r << " fg " << cells.At(c, r).fg << " bg "
          << cells.At(c, r).bg;
  }
}

TEST_F(Wine, F1PreparesAFourPlayerScenario) {
  const std::string scn = e2e::cases::Four_Player_Scenario;
  Write("X.SCN", scn);
  Press({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  EXPECT_TRUE(session.Wait_For([&] {
    e2e::Pane_Cells cells = Cells();
    return cells.At(33, 6).ch == "╔" && Attr(cells.At(33, 6)) == 0x1F;
  })) << "the picker's box lies on the pick window\n"
      << session.Screen();
  Press({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text("Scenario is a 4 player scenario.")) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text(e2e::cases::Numbers_Shown)) << session.Screen();
  EXPECT_EQ(Changes("X.SCN", scn), e2e::cases::Prepared);
}

TEST_F(Wine, F3MakesTheEmailGameMulti) {
  const std::string eml = e2e::cases::Email_Game;
  Write("GAME.EML", eml);
  Press({"F3"});
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("GAME.EML"));
  ASSERT_TRUE(session.Wait_For_Text("Prestige modifier player 4 :")) << session.Screen();
  Press(e2e::cases::Numbers_Typed);
  ASSERT_TRUE(session.Wait_For_Text("EML file successful saved.")) << session.Screen();
  EXPECT_EQ(Changes("GAME.EML", eml), e2e::cases::Made_Multi);
}

// The console's wait is WaitForSingleObject on its input: no time is used until a key comes.
TEST_F(Wine, UsesNoProcessorTimeWhileWaitingForAKey) {
  const pid_t pid = session.Find_Pid("korvelin.exe");
  ASSERT_GT(pid, 0);
  // Wine goes on starting up for a while after the first frame is drawn, the longer the busier
  // the machine: the span is measured once a second has gone by with no time used.
  long before = e2e::Cpu_Ticks(pid);
  ASSERT_TRUE(session.Wait_For(
      [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = e2e::Cpu_Ticks(pid);
        return std::exchange(before, now) == now;
      },
      std::chrono::seconds(30)))
      << "the program went on using time after its start";
  std::this_thread::sleep_for(std::chrono::seconds(5));  // the span measured
  const long after = e2e::Cpu_Ticks(pid);
  ASSERT_GE(before, 0);
  EXPECT_EQ(after - before, 0) << "clock ticks used in 5 s of waiting";
}

TEST_F(Wine, EscPlaysTheClosingAnimationAndEndsWithStatusZero) {
  Press({"Escape"});
  // The bars meet in column 40 of an empty screen, then the sign crosses the dot where they met.
  EXPECT_TRUE(session.Wait_For(
      [&] {
        e2e::Pane_Cells cells = Cells();
        for (int c = 1; c <= 80; ++c)
          if (cells.At(c, 12).ch == "∞") return true;
        return false;
      },
      std::chrono::seconds(10)))
      << session.Screen();
  ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(30))) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 0);
}

TEST_F(Wine, CtrlCEndsTheProgramAsWindowsEndsAnyOther) {
  Press({"F4"});
  ASSERT_TRUE(session.Wait_For_Text("Side 1 of 2")) << session.Screen();
  Press({"C-c"});
  ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(30))) << session.Screen();
  // STATUS_CONTROL_C_EXIT, of which wine passes on the low byte.
  EXPECT_EQ(session.Exit_Status(), 0xC000013A & 0xFF);
}

// Started from Explorer, the console is the program's own and closes with it: a report or an
// error waits for a key there, without using the processor; what the player ended does not wait.
struct WineOwnWindow : ::testing::Test {
  void SetUp() override {
    ASSERT_FALSE(Environment("KORVELIN_EXE").empty()) << "KORVELIN_EXE names korvelin.exe";
  }
};

TEST_F(WineOwnWindow, ARuntimeErrorWaitsForAKeyWithoutUsingTime) {
  e2e::Tmux_Session session({Wine_Command("", true), ""});
  const std::string file = session.Directory() + "/LOCKED.SCN";
  std::ofstream(file, std::ios::binary) << e2e::cases::Four_Player_Scenario;
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.", std::chrono::seconds(60)))
      << session.Screen();
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("LOCKED.SCN")) << session.Screen();
  session.Send_Keys({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text(Pause_Text)) << session.Screen();
  EXPECT_NE(session.Screen().find("Runtime error 5 at opening"), std::string::npos)
      << session.Screen();

  const pid_t pid = session.Find_Pid("korvelin.exe");
  ASSERT_GT(pid, 0);
  long before = e2e::Cpu_Ticks(pid);
  ASSERT_TRUE(session.Wait_For(
      [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = e2e::Cpu_Ticks(pid);
        return std::exchange(before, now) == now;
      },
      std::chrono::seconds(30)))
      << "the program went on using time while it waited";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(e2e::Cpu_Ticks(pid) - before, 0) << "clock ticks used in 3 s of waiting";
  EXPECT_FALSE(session.Exit_Status().has_value()) << "it waits for the key";

  session.Send_Keys({"x"});
  ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(30))) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 5);
}

TEST_F(WineOwnWindow, EscAtTheMenuClosesWithoutWaiting) {
  e2e::Tmux_Session session({Wine_Command("", true), ""});
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.", std::chrono::seconds(60)))
      << session.Screen();
  session.Send_Keys({"Escape"});
  ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(30))) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 0);
  EXPECT_EQ(session.Screen().find(Pause_Text), std::string::npos) << session.Screen();
}

// A command's report waits as well, but not with the variable set, nor with its output going
// elsewhere than the console.
TEST_F(WineOwnWindow, ACommandWaitsOnlyInAConsoleOfItsOwnWithoutTheVariable) {
  {
    e2e::Tmux_Session session({Wine_Command(" --version", true), ""});
    ASSERT_TRUE(session.Wait_For_Text(Pause_Text, std::chrono::seconds(60))) << session.Screen();
    EXPECT_NE(session.Screen().find("korvelin 1.01"), std::string::npos) << session.Screen();
    EXPECT_FALSE(session.Exit_Status().has_value()) << "it waits for the key";
    session.Send_Keys({"Enter"});
    ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(30))) << session.Screen();
    EXPECT_EQ(session.Exit_Status(), 0);
  }
  for (const std::string& command :
       {Wine_Command(" --version"), Wine_Command(" --version > out.txt", true)}) {
    SCOPED_TRACE(command);
    e2e::Tmux_Session session({command, ""});
    ASSERT_TRUE(session.Wait_For_Exit(std::chrono::seconds(60))) << session.Screen();
    EXPECT_EQ(session.Exit_Status(), 0);
    EXPECT_EQ(session.Screen().find(Pause_Text), std::string::npos) << session.Screen();
  }
}

}  // namespace
