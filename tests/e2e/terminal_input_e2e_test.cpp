// What a real terminal does to the program's keyboard and mouse: releases that never arrive,
// pastes, and a terminal that cannot show a full screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "e2e/pane_cells.h"
#include "e2e/tmux_session.h"

namespace {

using namespace std::chrono_literals;

const std::string Korvelin = KORVELIN_BINARY;
const std::string Menu_Line = "F1 : Prepare a scenario.";

// A paste as the terminal gives it to a program that asked for bracketed paste.
void Paste(e2e::Tmux_Session& s, const std::string& text) {
  s.Tmux("set-buffer -- " + e2e::Shell_Quote(text));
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
// already waiting costs no time, so the Esc pressed right after the paste closes the form, and
// the file is left alone.
TEST_F(Pasting, ALongPasteIntoAFormFieldLeavesEscWorking) {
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
  Paste(session, std::string(1000, 'a'));
  session.Send_Keys({"Escape"});
  EXPECT_TRUE(session.Wait_For([&] {
    return session.Screen().find("Input the 4 numbers.") == std::string::npos;
  })) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text(Menu_Line)) << session.Screen();
  EXPECT_EQ(Read_File(Path("X.SCN")), scn);
}

// A paste types what the PC's keyboard buffer holds, 15 keys, and no more; its line end does
// not act as Enter. The keys typed after it are read (the line editor shows letters in capitals).
TEST_F(Pasting, APasteTypesAtMostFifteenKeysAndTheKeysAfterItAreRead) {
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("*.scn")) << session.Screen();
  session.Send_Keys({"M-c"});
  ASSERT_TRUE(session.Wait_For_Text("Directory of Files")) << session.Screen();
  Paste(session, "ABCDEFG\nHIJKLMNOPQRSTUVWXYZ0123456789");
  session.Send_Text("xy");
  EXPECT_TRUE(session.Wait_For_Text("*.SCNABCDEFGHIJKLMNOXY\xc2\xb7")) << session.Screen();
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
