// The program on a real terminal (tmux): modes on while it runs and all back afterwards, on
// every way out; suspend and continue; a terminal too small; no processor time while waiting;
// and what happens without a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/restore_checks.h"
#include "e2e/tmux_session.h"

namespace {

using namespace std::chrono_literals;

const std::string Korvelin = KORVELIN_BINARY;
const std::string Menu_Line = "F1 : Prepare a scenario.";

using e2e::Read_File;

struct Running : ::testing::Test {
  e2e::Tmux_Session session{{Korvelin, ""}};

  void SetUp() override { ASSERT_TRUE(session.Wait_For_Text(Menu_Line)) << session.Screen(); }
  pid_t Program() { return session.Find_Pid("korvelin"); }
};

TEST_F(Running, TerminalModesAreOnWhileRunningAndAllRestoredAfterExit) {
  e2e::Terminal_Modes m = session.Modes();
  EXPECT_TRUE(m.alternate_screen);
  EXPECT_TRUE(m.mouse_reporting);
  EXPECT_FALSE(m.cursor_visible);
  // Out by a file error, which ends the program at once: a scenario too short to load. (The way
  // out by Esc, through the closing animation, is App.EscPlaysTheClosingAnimation...)
  std::ofstream(session.Directory() + "/X.SCN", std::ios::binary) << std::string(10, '\0');
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  session.Send_Keys({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Exit()) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 100);
  EXPECT_NE(session.Screen().find("Runtime error 100 at reading the scenario header of "),
            std::string::npos)
      << session.Screen();
  e2e::Expect_Restored(session);
}

// Terminating signals, and a fatal fault sent from outside (abort's signal: the sanitizers
// leave it alone), restore the terminal and end the program by that very signal.
TEST(Signals, EachWayOutRestoresTheTerminalAndEndsByTheSignal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    e2e::Tmux_Session session{{Korvelin, ""}};
    ASSERT_TRUE(session.Wait_For_Text(Menu_Line));
    pid_t pid = session.Find_Pid("korvelin");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(session.Wait_For_Exit());
    EXPECT_EQ(session.Exit_Status(), 128 + sig);
    e2e::Expect_Restored(session);
  }
}

TEST(Signals, StopAndContinueInAShellRedrawsEverything) {
  // An interactive shell, so that the program is a job that can stop and be continued with fg.
  e2e::Tmux_Session session{{"PS1='$ ' sh -i", "", 80, 25, false}};
  ASSERT_TRUE(session.Wait_For_Text("$"));
  session.Send_Text(Korvelin);
  session.Send_Keys({"Enter"});
  ASSERT_TRUE(session.Wait_For_Text(Menu_Line));
  std::string before = session.Screen_With_Escapes();
  pid_t pid = session.Find_Pid("korvelin");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(session.Wait_For([&] { return !session.Modes().alternate_screen; }));
  EXPECT_FALSE(session.Modes().mouse_reporting);
  EXPECT_TRUE(session.Modes().cursor_visible);
  ASSERT_TRUE(session.Wait_For_Text("Stopped")) << session.Screen();
  session.Send_Text("fg; echo status=$?");
  session.Send_Keys({"Enter"});
  ASSERT_TRUE(session.Wait_For([&] { return session.Screen_With_Escapes() == before; }))
      << session.Screen();
  e2e::Terminal_Modes m = session.Modes();
  EXPECT_TRUE(m.alternate_screen);
  EXPECT_TRUE(m.mouse_reporting);
  // It reads keys again; it ends by a signal, which spares this test the closing animation.
  session.Send_Keys({"F5"});
  EXPECT_TRUE(session.Wait_For_Text("Made by VARNHOLT.")) << session.Screen();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(session.Wait_For_Text("status=143")) << session.Screen();
}

TEST_F(Running, TooSmallATerminalShowsTheSizeNeededAndGrowingBackRedraws) {
  std::string before = session.Screen_With_Escapes();
  session.Resize(60, 20);
  ASSERT_TRUE(session.Wait_For_Text("Please enlarge the terminal to 80x25 (now 60x20)."))
      << session.Screen();
  EXPECT_EQ(session.Screen().find(Menu_Line), std::string::npos);
  session.Resize(80, 25);
  EXPECT_TRUE(session.Wait_For([&] { return session.Screen_With_Escapes() == before; }))
      << session.Screen();
}

TEST_F(Running, ScreenIsCentredInALargerTerminal) {
  session.Resize(100, 31);
  ASSERT_TRUE(session.Wait_For([&] {
    std::istringstream lines(session.Screen());
    std::string line;
    for (int i = 0; i < 11; ++i) std::getline(lines, line);  // row 8 of the screen is row 11
    return line.rfind(std::string(10, ' ') + "░░║ " + Menu_Line, 0) == 0;
  })) << session.Screen();
}

TEST_F(Running, UsesNoProcessorTimeWhileWaitingForAKey) {
  pid_t pid = Program();
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(300ms);  // let the first frame settle
  long before = e2e::Cpu_Ticks(pid);
  std::this_thread::sleep_for(5s);  // the span measured
  long after = e2e::Cpu_Ticks(pid);
  ASSERT_GE(before, 0);
  EXPECT_EQ(after - before, 0) << "clock ticks used in 5 s of waiting";
}

TEST(Not_A_Terminal, StandardInputIsNoTerminal) {
  std::string dir = ::testing::TempDir();
  std::string out = dir + "korvelin-out", err = dir + "korvelin-err";
  int status =
      std::system((e2e::Shell_Quote(Korvelin) + " </dev/null >" + out + " 2>" + err).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Read_File(out), "") << "no escape codes, nothing at all";
  EXPECT_EQ(Read_File(err), "korvelin: a terminal is needed, but standard input is not one\n");
}

TEST(Not_A_Terminal, StandardOutputIsNoTerminal) {
  e2e::Tmux_Session session{{Korvelin + " >out", ""}};
  ASSERT_TRUE(session.Wait_For_Exit());
  EXPECT_EQ(session.Exit_Status(), 1);
  EXPECT_EQ(Read_File(session.Temporary_Directory() + "/out"), "");
  EXPECT_NE(session.Screen().find("korvelin: a terminal is needed, but standard output is not one"),
            std::string::npos)
      << session.Screen();
  EXPECT_FALSE(session.Modes().alternate_screen);
}

}  // namespace
