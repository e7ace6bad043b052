// The Windows build's full-screen program under wine in an 80x25 tmux pane: wine's console draws
// the program's cells and colours in the pane and passes the pane's keys on as key events. The
// start screen cell by cell, F1 and F3 through the picker with the files' bytes afterwards, and
// the ways out.
//
// Run by `make windows-test`, which names the program and the wine prefix in KORVELIN_EXE and
// WINEPREFIX.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/operation_cases.h"
#include "e2e/pane_cells.h"
#include "e2e/pane_operations.h"
#include "e2e/tmux_session.h"
#include "support/start_screen.h"
#include "tools/samples.h"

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

// The clock ticks a waiting program uses in `span`. Wine goes on starting up for a while after
// the first frame is drawn, the longer the busier the machine: the span is measured once a
// second has gone by with no time used. -1 when that never came.
long Ticks_At_Rest(e2e::Tmux_Session& session, pid_t pid, std::chrono::seconds span) {
  long before = e2e::Cpu_Ticks(pid);
  const bool rested = session.Wait_For(
      [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = e2e::Cpu_Ticks(pid);
        return std::exchange(before, now) == now;
      },
      std::chrono::seconds(30));
  if (!rested || before < 0) return -1;
  std::this_thread::sleep_for(span);
  return e2e::Cpu_Ticks(pid) - before;
}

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
  EXPECT_TRUE(session.Wait_For([&] { return !session.Modes().cursor_visible; }))
      << "the menu shows no cursor";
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

// Home, End, Ctrl-Home and Ctrl-End as wine's console passes them on from a terminal: ESC [ H,
// ESC [ F and their Ctrl forms ESC [ 1;5 H and ESC [ 1;5 F (tmux's own ESC [ 1 ~ and ESC [ 4 ~
// reach the program with no key in them). In the picker's three columns of "..", A to E sorted by
// name, Ctrl-End puts the bar on E and Home on the first of its row, C; Ctrl-Home on "..", and End
// on the last of its row, B. Enter prepares the file under the bar.
TEST_F(Wine, HomeEndAndTheirCtrlFormsMoveThePickersBar) {
  const std::string scn = e2e::cases::Four_Player_Scenario;
  const std::vector<std::string> names = {"A.SCN", "B.SCN", "C.SCN", "D.SCN", "E.SCN"};
  for (const std::string& name : names) Write(name, scn);
  const std::string home = "\x1b[H", end = "\x1b[F", ctrl_home = "\x1b[1;5H",
                    ctrl_end = "\x1b[1;5F";
  for (const std::string& keys : {ctrl_end + home, ctrl_end + ctrl_home + end}) {
    Press({"F1"});
    ASSERT_TRUE(session.Wait_For_Text("E.SCN")) << session.Screen();
    Press({"M-n"});  // by name, ".." first, whatever order the directory gives
    session.Send_Bytes(keys);
    Press({"Enter"});
    ASSERT_TRUE(session.Wait_For_Text(e2e::cases::Numbers_Shown)) << session.Screen();
    Press({"Escape"});
    ASSERT_TRUE(session.Wait_For([&] {
      return session.Screen().find(e2e::cases::Numbers_Shown) == std::string::npos;
    })) << session.Screen();
  }
  for (const std::string& name : names)
    EXPECT_EQ(Changes(name, scn),
              name == "C.SCN" || name == "B.SCN" ? e2e::cases::Prepared : e2e::Byte_Changes{})
        << name;
}

// The console's wait is WaitForSingleObject on its input: no time is used until a key comes.
TEST_F(Wine, UsesNoProcessorTimeWhileWaitingForAKey) {
  const pid_t pid = session.Find_Pid("korvelin.exe");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Ticks_At_Rest(session, pid, std::chrono::seconds(5)), 0)
      << "clock ticks used in 5 s of waiting";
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
  EXPECT_EQ(Ticks_At_Rest(session, pid, std::chrono::seconds(3)), 0)
      << "clock ticks used in 3 s of waiting";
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

// Explorer runs "korvelin.exe C:\\...\\FILE" for a file dropped on the program or opened with it:
// the program opens in the file's folder with the file under the picker's bar.
TEST(Wine_Start, AFileDroppedOnTheProgramIsUnderTheBarInItsFolder) {
  // A legal 8.3 name: an alias would move when other tests' folders come and go beside it,
  // and the DOS path the program was started with would then name another folder or none.
  std::string pattern = e2e::Temporary_Base() + "/kvXXXXXX";
  const std::string root = std::string(mkdtemp(pattern.data())) + "/";
  const std::string folder = root + "pg2 pack/SCENARIO/";
  std::filesystem::create_directories(folder);
  const std::string scn =
      samples::File_Bytes(samples::Scenario{.players = {{2, 1}, {6, 0}, {9, 1}, {0, 0}}});
  std::ofstream(folder + "jh3viip42.scn", std::ios::binary) << scn;
  std::ofstream(folder + "jh3viip43.scn", std::ios::binary) << scn;
  // Wine's drive Z: is the Unix root.
  std::string dropped = "Z:" + folder + "jh3viip43.scn";
  std::replace(dropped.begin(), dropped.end(), '/', '\\');
  {
    e2e::Tmux_Session session({Wine_Command() + " " + e2e::Shell_Quote(dropped), root});
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.", std::chrono::seconds(60)))
        << session.Screen();
    session.Send_Keys({"F1"});
    ASSERT_TRUE(session.Wait_For_Text("jh3viip43.scn  3 players")) << session.Screen();
    session.Send_Keys({"Enter"});
    ASSERT_TRUE(session.Wait_For_Text("Scenario is a 3 player scenario.")) << session.Screen();
  }
  EXPECT_NE(e2e::Read_File(folder + "jh3viip43.scn"), scn);
  EXPECT_EQ(e2e::Read_File(folder + "jh3viip42.scn"), scn);
  std::filesystem::remove_all(root);
}

}  // namespace
