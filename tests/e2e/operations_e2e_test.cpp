// The three operations as a user runs them in an 80x25 terminal: F1, F2 or F3, the file chosen
// in the picker, the numbers typed, and the file's bytes afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/operation_cases.h"
#include "e2e/pane_cells.h"
#include "e2e/pane_operations.h"
#include "e2e/tmux_session.h"
#include "tools/samples.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;

using samples::File_Bytes;

// Each test gets a fresh session and directory from Pane_Operations. SetUp keeps a capture of the
// start screen, and the tests compare against it to see that an operation has closed all its
// windows.
struct Operations : e2e::Pane_Operations {
  std::string menu;  // the start screen with its colours

  Operations() : Pane_Operations({Korvelin, ""}) {}
  void SetUp() override {
    // The capture must wait for this text: one taken of a half-drawn screen would be no use to
    // Back_At_The_Menu, which compares whole screens.
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
    menu = session.Screen_With_Escapes();
  }
  // Polls until the whole capture, colours included, equals the one from SetUp, so a leftover
  // window, shadow or colour makes it time out and return false.
  bool Back_At_The_Menu() {
    return session.Wait_For([&] { return session.Screen_With_Escapes() == menu; });
  }
  // F3 on a game that another program changes while the form is open, then F10: the exit
  // status and the report, on one line.
  struct Stopped_Save {
    std::optional<int> status;
    std::string report;
  };
  // Runs `meanwhile` after the form has appeared and before F10 is typed, so the change falls
  // between the program's loading of the game and its save. The program is expected to end by
  // itself, since the exit status is read afterwards.
  Stopped_Save Save_After(const std::string& eml, const std::function<void()>& meanwhile) {
    Write("GAME.EML", eml);
    Press({"F3"});
    Pick_The_File("GAME.EML");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this method
    // returns one.
    EXPECT_TRUE(session.Wait_For_Text("Prestige modifier player 4 :")) << session.Screen();
    meanwhile();
    Press(e2e::cases::Numbers_Typed);
    EXPECT_TRUE(session.Wait_For_Exit()) << session.Screen();
    std::string report = session.Screen();  // the report may run on over the next line
    // A message wrapped at column 80 is cut by a line end; with those removed the tests can search
    // for it as one string.
    std::erase(report, '\n');
    return {session.Exit_Status(), report};
  }
};

TEST_F(Operations, EscInThePickerLeavesTheMenuAsItWas) {
  const std::string scn =
      File_Bytes(samples::Scenario{.players = {{1, 0}, {2, 0}, {3, 0}, {4, 0}}});
  Write("X.SCN", scn);
  Press({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
  EXPECT_EQ(Read("X.SCN"), scn);
}

TEST_F(Operations, F1PreparesAFourPlayerScenario) {
  const std::string scn = e2e::cases::Four_Player_Scenario;
  Write("X.SCN", scn);
  Press({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  // The picker's box lies exactly on the pick window, whose shadow shows around it.
  e2e::Pane_Cells cells = e2e::Parse_Capture(session.Screen_With_Escapes());
  EXPECT_EQ(cells.At(33, 6).ch, "╔");
  EXPECT_EQ(cells.At(76, 20).ch, "╝");
  EXPECT_EQ(e2e::Dos_Attr(cells.At(33, 6)), 0x1F);
  // The box spans columns 33 to 76 and rows 6 to 20. Its shadow is two columns wide on the right
  // (77 and 78) and one row deep below (21), starting two columns in at 35. Attribute 0x00 is
  // black on black.
  for (auto [column, row] : {std::pair{77, 7}, {78, 20}, {35, 21}, {78, 21}})
    EXPECT_EQ(e2e::Dos_Attr(cells.At(column, row)), 0x00) << column << "," << row;
  EXPECT_EQ(cells.At(79, 10).ch, "░");

  Press({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text("Scenario is a 4 player scenario.")) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text(e2e::cases::Numbers_Shown)) << session.Screen();
  // Changes also expects the file's length to be the same. The codes 7 and 12 of players 3 and 4
  // become 0, and a write to any other offset that altered a byte would show as an extra entry.
  EXPECT_EQ(Changes("X.SCN", scn), e2e::cases::Prepared);
  Press({"Enter", "F10"});
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

TEST_F(Operations, F2RestoresAPreparedScenarioWithTheTypedNumbers) {
  const std::string scn =
      File_Bytes(samples::Scenario{.players = {{3, 0}, {5, 0}, {0, 0}, {0, 1}}, .size = 900});
  Write("X.SCN", scn);
  Press({"F2"});
  // An ASSERT that fails inside Pick_The_File leaves only that helper; this wrapper ends the test
  // as well, before keys go to the wrong screen.
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("X.SCN"));
  ASSERT_TRUE(session.Wait_For_Text("Input the 4 numbers.")) << session.Screen();
  Press(e2e::cases::Numbers_Typed);
  ASSERT_TRUE(session.Wait_For_Text("Scenario successful saved.")) << session.Screen();
  // The typed 7, 1, 12 and 0 land at 216, 232, 313 and 329. The last shows up only because player
  // 4 starts with 1 there: a byte rewritten with its old value is not a change.
  EXPECT_EQ(Changes("X.SCN", scn),
            (std::map<size_t, int>{{216, 7}, {232, 1}, {313, 12}, {329, 0}}));
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

TEST_F(Operations, F3MakesTheEmailGameMulti) {
  const std::string eml = e2e::cases::Email_Game;
  Write("GAME.EML", eml);
  Write("OTHER.SCN", File_Bytes(samples::Scenario{}));  // not listed under *.eml
  Press({"F3"});
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("GAME.EML"));
  ASSERT_TRUE(session.Wait_For_Text("Prestige modifier player 4 :")) << session.Screen();
  Press(e2e::cases::Numbers_Typed);
  ASSERT_TRUE(session.Wait_For_Text("EML file successful saved.")) << session.Screen();
  EXPECT_EQ(Changes("GAME.EML", eml), e2e::cases::Made_Multi);
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

const std::string Game_Eml = File_Bytes(samples::Email_Game{
    .players = {{3, 0}, {5, 0}, {0, 0}, {0, 1}}, .turn_players = {}, .turn = 5, .size = 12100});

TEST_F(Operations, ASaveIntoAGameCutShorterWhileItsFormIsOpenStopsAndWritesNothing) {
  // The ASSERT in the lambda leaves only the lambda; Save_After still types the numbers and waits
  // for the exit.
  const Stopped_Save s = Save_After(Game_Eml, [&] {
    ASSERT_EQ(truncate(Path("GAME.EML").c_str(), 1000), 0);  // another program cuts it
  });
  EXPECT_EQ(s.status, 100);
  const size_t at = s.report.find("Runtime error 100 at checking the length of C:\\");
  EXPECT_NE(at, std::string::npos) << s.report;
  // Searching from `at` makes the two parts count only in this order. If the first was not found,
  // `at` is npos and this search fails too.
  EXPECT_NE(s.report.find("\\GAME.EML before saving the e-mail game, nothing written.", at),
            std::string::npos);
  // The file must be exactly the 1000 bytes left by the cut, neither grown back to 12100 nor
  // altered within them.
  EXPECT_EQ(Read("GAME.EML"), Game_Eml.substr(0, 1000));
}

TEST_F(Operations, AGameTheCommandLineSavedWhileItsFormIsOpenIsNotOverwritten) {
  std::string saved_by_script;
  const Stopped_Save s = Save_After(Game_Eml, [&] {
    const std::string command =
        Korvelin + " make-eml " + e2e::Shell_Quote(Path("GAME.EML")) + " 9 1 14 0 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    saved_by_script = Read("GAME.EML");
  });
  EXPECT_EQ(s.status, 32);
  const size_t at = s.report.find("Runtime error 32 at opening C:\\");
  EXPECT_NE(at, std::string::npos) << s.report;
  EXPECT_NE(s.report.find("\\GAME.EML to save the e-mail game, nothing written.", at),
            std::string::npos);
  // Proves that the command really changed the game; otherwise the comparison below would hold
  // even if nothing had been saved in between.
  EXPECT_NE(saved_by_script, Game_Eml);
  EXPECT_EQ(Read("GAME.EML"), saved_by_script);
}

}  // namespace
