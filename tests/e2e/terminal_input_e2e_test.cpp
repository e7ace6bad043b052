// What a real terminal does to the program's keyboard and mouse: releases that never arrive,
// bursts and pastes, signal characters, a terminal too small to show the screen, and one that
// cannot show a full screen at all.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pane_cells.h"
#include "e2e/tmux_session.h"
#include "tools/samples.h"

namespace {

using namespace std::chrono_literals;

const std::string Korvelin = KORVELIN_BINARY;
const std::string Menu_Line = "F1 : Prepare a scenario.";

// A paste as the terminal gives it to a program that asked for bracketed paste. (Through a file:
// a command line to tmux holds only a few kilobytes.)
void Paste(e2e::Tmux_Session& s, const std::string& text) {
  const std::string file = s.Temporary_Directory() + "/paste";
  std::ofstream(file, std::ios::binary) << text;
  s.Tmux("load-buffer " + e2e::Shell_Quote(file));
  s.Tmux("paste-buffer -p -t e2e");
}

using e2e::Read_File;

// Esc at the main menu was taken: the closing animation has begun to wipe the screen from both
// edges. The rest of it is App.EscPlaysTheClosingAnimation...'s to watch; these tests end the
// program by SIGTERM from here.
void Expect_Closing_Begun_Then_Terminate(e2e::Tmux_Session& s) {
  EXPECT_TRUE(s.Wait_For([&] {
    const e2e::Pane_Cells cells = e2e::Parse_Capture(s.Screen_With_Escapes());
    return cells.At(1, 1).ch == " " && cells.At(80, 25).ch == " " && cells.At(40, 1).ch == "═";
  })) << s.Screen();
  const pid_t pid = s.Find_Pid("korvelin");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
}

// A button press whose release never comes (the terminal stopped reporting in between), then a
// move with no button down: Esc at the main menu still ends the program.
TEST(Lost_Release, AMoveWithNoButtonDownLetsGoAndEscQuits) {
  e2e::Tmux_Session s{{Korvelin, ""}};
  ASSERT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  s.Send_Bytes("\x1b[<0;40;13M");
  s.Send_Bytes("\x1b[<35;41;13M");
  s.Send_Keys({"Escape"});
  Expect_Closing_Begun_Then_Terminate(s);
  ASSERT_TRUE(s.Wait_For_Exit()) << s.Screen();
  EXPECT_EQ(s.Exit_Status(), 128 + SIGTERM);
}

// The way there in real use: the button held down while the program is stopped (stopping turns
// mouse reporting off, so the release is never seen), then fg.
TEST(Lost_Release, StoppedWhileTheButtonWasDownAndContinuedEscQuits) {
  e2e::Tmux_Session s{{"PS1='$ ' sh -i", "", 80, 25, false}};
  ASSERT_TRUE(s.Wait_For_Text("$"));
  s.Send_Text(Korvelin);
  s.Send_Keys({"Enter"});
  ASSERT_TRUE(s.Wait_For_Text(Menu_Line));
  s.Send_Bytes("\x1b[<0;40;13M");
  pid_t pid = s.Find_Pid("korvelin");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(s.Wait_For_Text("Stopped")) << s.Screen();
  s.Send_Text("fg; echo status=$?");
  s.Send_Keys({"Enter"});
  ASSERT_TRUE(s.Wait_For([&] { return s.Modes().mouse_reporting; })) << s.Screen();
  ASSERT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  s.Send_Keys({"Escape"});
  Expect_Closing_Begun_Then_Terminate(s);
  EXPECT_TRUE(s.Wait_For_Text("status=143", 15s)) << s.Screen();
}

struct Pasting : ::testing::Test {
  e2e::Tmux_Session session{{Korvelin, ""}};

  void SetUp() override { ASSERT_TRUE(session.Wait_For_Text(Menu_Line)) << session.Screen(); }
  std::string Path(const std::string& name) { return session.Directory() + "/" + name; }
};

// Letters pasted into a number field are refused, each with a beep; a beep with the next key
// already waiting costs no time, so the Esc pressed right after a paste of 100 000 letters
// closes the form, and the file is left alone. Afterwards the program waits without using the
// processor.
TEST_F(Pasting, AHugePasteIntoAFormFieldLeavesEscWorkingAndTheProgramIdle) {
  std::string scn(900, '\0');
  std::mt19937 random(5);
  for (char& c : scn) c = static_cast<char>(random() & 0xFF);
  for (auto [offset, value] : std::map<size_t, char>{{22, 3}, {119, 5}, {216, 0}, {313, 0}})
    scn[offset] = value;
  std::ofstream(Path("X.SCN"), std::ios::binary) << scn;
  session.Send_Keys({"F2"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  session.Send_Keys({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text("Input the 4 numbers.")) << session.Screen();
  Paste(session, std::string(100000, 'a'));
  session.Send_Keys({"Escape"});
  EXPECT_TRUE(session.Wait_For([&] {
    return session.Screen().find("Input the 4 numbers.") == std::string::npos;
  })) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text(Menu_Line)) << session.Screen();
  EXPECT_EQ(Read_File(Path("X.SCN")), scn);
  const pid_t pid = session.Find_Pid("korvelin");
  ASSERT_TRUE(e2e::Settled(pid));
  const long before = e2e::Cpu_Ticks(pid);
  std::this_thread::sleep_for(3s);  // the span measured
  EXPECT_EQ(e2e::Cpu_Ticks(pid) - before, 0) << "clock ticks used in 3 s of waiting";
}

// The line editor of Alt-C, emptied (Alt-D): what it shows once the keys have been read.
struct Line_Editor : Pasting {
  void SetUp() override {
    Pasting::SetUp();
    session.Send_Keys({"F1"});
    ASSERT_TRUE(session.Wait_For_Text("*.scn")) << session.Screen();
    session.Send_Keys({"M-c"});
    ASSERT_TRUE(session.Wait_For_Text("Directory of Files")) << session.Screen();
    session.Send_Keys({"M-d"});
    ASSERT_TRUE(session.Wait_For_Text(Dots(53))) << session.Screen();
  }
  // The field's 53 places: the text, then the pad character.
  static std::string Dots(size_t n) {
    std::string dots;
    for (size_t i = 0; i < n; ++i) dots += "\xc2\xb7";
    return dots;
  }
};

// Letters typed faster than anyone reads them (one write, as from a fast link or a tool that
// types) all arrive: the field holds 53, and shows all 53.
TEST_F(Line_Editor, EveryKeyOfABurstIsRead) {
  const std::string letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      "abcdefghijklmnopqrstuvwxyz"
      "0";
  session.Send_Text(letters);
  EXPECT_TRUE(session.Wait_For_Text("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ0"))
      << session.Screen();
}

// A paste is entered whole, as typing it would be, without its line ends and tabs (a pasted
// line end is not Enter): the field fills, then each later character takes its last place,
// and the keys typed after the paste are read too.
TEST_F(Line_Editor, APasteIsEnteredWholeAndTheKeysAfterItAreRead) {
  std::string path = "C:\\GAMES\\PANZER2\\";
  while (path.size() < 200) path += "SCENARIO\\";
  path.resize(200);
  std::string pasted = path;
  pasted.insert(30, "\n").insert(10, "\t\r");
  Paste(session, pasted);
  session.Send_Text("xy");
  EXPECT_TRUE(session.Wait_For_Text(path.substr(0, 52) + "Y")) << session.Screen();
}

// A terminal smaller than the screen shows the size notice only; keys pressed behind it do
// nothing — no pick, no save, no way out — and once the terminal is large enough again the
// program carries on where it was.
TEST(Size_Notice, KeysBehindItActOnNothingAndTheProgramCarriesOnAfterIt) {
  e2e::Tmux_Session s{{Korvelin, "", 60, 20}};
  const std::string scn =
      samples::File_Bytes(samples::Scenario{.players = {{3, 0}, {5, 1}, {7, 1}, {12, 0}}});
  std::ofstream(s.Directory() + "/FOUR.SCN", std::ios::binary) << scn;
  ASSERT_TRUE(s.Wait_For_Text("Please enlarge the terminal to 80x25 (now 60x20).")) << s.Screen();
  for (const char* key : {"F1", "Right", "Enter", "Escape", "Escape"}) s.Send_Keys({key});
  const pid_t pid = s.Find_Pid("korvelin");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(e2e::Settled(pid)) << "the keys were taken in";
  EXPECT_EQ(s.Tmux("display -p -t e2e '#{window_bell_flag}'"), "1\n") << "the bell rang";
  s.Resize(80, 25);
  EXPECT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  EXPECT_EQ(Read_File(s.Directory() + "/FOUR.SCN"), scn);
  EXPECT_FALSE(s.Exit_Status().has_value()) << "still running";
  s.Send_Keys({"F1"});
  EXPECT_TRUE(s.Wait_For_Text("FOUR.SCN")) << s.Screen();
}

// Ctrl-C, Ctrl-\ and Ctrl-Z inside a paste are dropped with its other control characters;
// typed, Ctrl-Z stops the program as a job of the shell and Ctrl-C ends it (status 130), the
// terminal restored.
TEST(Signal_Keys, PastedTheyAreDroppedTypedTheyStopAndInterrupt) {
  e2e::Tmux_Session s{{"PS1='$ ' sh -i", "", 80, 25, false}};
  ASSERT_TRUE(s.Wait_For_Text("$"));
  s.Send_Text(Korvelin);
  s.Send_Keys({"Enter"});
  ASSERT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  Paste(s,
        "a\x03"
        "b\x1c"
        "c\x1a"
        "d");
  s.Send_Keys({"F5"});
  ASSERT_TRUE(s.Wait_For_Text("Made by VARNHOLT.")) << s.Screen();
  s.Send_Keys({"Escape"});
  ASSERT_TRUE(s.Wait_For([&] { return s.Screen().find("Made by VARNHOLT.") == std::string::npos; }))
      << s.Screen();
  s.Send_Keys({"C-z"});
  ASSERT_TRUE(s.Wait_For_Text("Stopped")) << s.Screen();
  EXPECT_FALSE(s.Modes().alternate_screen);
  s.Send_Text("fg");
  s.Send_Keys({"Enter"});
  ASSERT_TRUE(s.Wait_For_Text(Menu_Line)) << s.Screen();
  s.Send_Keys({"C-c"});
  // The shell, seeing its job end by SIGINT, drops the rest of that command line: the status
  // is asked for on the next.
  ASSERT_TRUE(s.Wait_For([&] {
    const std::string screen = s.Screen();
    const size_t fg = screen.rfind("$ fg");
    return fg != std::string::npos && screen.find("\n$", fg + 4) != std::string::npos;
  })) << s.Screen();
  s.Send_Text("echo status=$?");
  s.Send_Keys({"Enter"});
  EXPECT_TRUE(s.Wait_For_Text("status=130")) << s.Screen();
  EXPECT_FALSE(s.Modes().alternate_screen);
  EXPECT_FALSE(s.Modes().mouse_reporting);
}

// A terminal that cannot place its cursor: one line on the error output, no screen, status 1.
TEST(Dumb_Terminal, IsRefusedWithOneLineAndNoScreen) {
  e2e::Tmux_Session s{{"TERM=dumb " + e2e::Shell_Quote(Korvelin) + " 2>err", ""}};
  ASSERT_TRUE(s.Wait_For_Exit()) << s.Screen();
  EXPECT_EQ(s.Exit_Status(), 1);
  EXPECT_EQ(Read_File(s.Temporary_Directory() + "/err"),
            "korvelin: TERM=dumb cannot place the cursor; a full-screen terminal is needed\n");
  EXPECT_EQ(s.Screen().find_first_not_of(" \n"), std::string::npos) << s.Screen();
  EXPECT_FALSE(s.Modes().alternate_screen);
}

}  // namespace
