// The three operations as a user runs them in an 80x25 terminal: F1, F2 or F3, the file chosen
// in the picker, the numbers typed, and the file's bytes afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "e2e/pane_cells.h"
#include "e2e/tmux_session.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;

std::string Game_File(size_t size, std::map<size_t, uint8_t> bytes) {
  std::mt19937 random(11);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  for (auto [offset, value] : bytes) s[offset] = static_cast<char>(value);
  return s;
}

struct Operations : ::testing::Test {
  e2e::Tmux_Session session{{Korvelin, ""}};
  std::string menu;  // the start screen with its colours

  void SetUp() override {
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
    menu = session.Screen_With_Escapes();
  }
  std::string Path(const std::string& name) { return session.Directory() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Offset -> new byte of every byte that differs from what the test wrote.
  std::map<size_t, int> Changes(const std::string& name, const std::string& written) {
    const std::string now = Read(name);
    EXPECT_EQ(now.size(), written.size());
    std::map<size_t, int> changed;
    for (size_t i = 0; i < std::min(now.size(), written.size()); ++i)
      if (now[i] != written[i]) changed[i] = static_cast<uint8_t>(now[i]);
    return changed;
  }
  void Press(const std::vector<std::string>& keys) { session.Send_Keys(keys); }
  // In a directory of its own the list holds ".." and the one matching file, in that order.
  void Pick_The_File(const std::string& shown) {
    ASSERT_TRUE(session.Wait_For_Text(shown)) << session.Screen();
    Press({"Right", "Enter"});
  }
  bool Back_At_The_Menu() {
    return session.Wait_For([&] { return session.Screen_With_Escapes() == menu; });
  }
};

TEST_F(Operations, EscInThePickerLeavesTheMenuAsItWas) {
  Write("X.SCN", Game_File(410, {{22, 1}, {119, 2}, {216, 3}, {313, 4}}));
  Press({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
  EXPECT_EQ(Read("X.SCN"), Game_File(410, {{22, 1}, {119, 2}, {216, 3}, {313, 4}}));
}

TEST_F(Operations, F1PreparesAFourPlayerScenario) {
  const std::string scn = Game_File(
      900, {{22, 3}, {38, 0}, {119, 5}, {135, 1}, {216, 7}, {232, 1}, {313, 12}, {329, 0}});
  Write("X.SCN", scn);
  Press({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  // The picker's box lies exactly on the pick window, whose shadow shows around it.
  e2e::Pane_Cells cells = e2e::Parse_Capture(session.Screen_With_Escapes());
  EXPECT_EQ(cells.At(33, 6).ch, "╔");
  EXPECT_EQ(cells.At(76, 20).ch, "╝");
  EXPECT_EQ(e2e::Dos_Attr(cells.At(33, 6)), 0x1F);
  for (auto [column, row] : {std::pair{77, 7}, {78, 20}, {35, 21}, {78, 21}})
    EXPECT_EQ(e2e::Dos_Attr(cells.At(column, row)), 0x00) << column << "," << row;
  EXPECT_EQ(cells.At(79, 10).ch, "░");

  Press({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text("Scenario is a 4 player scenario.")) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text("│7 │1 │12│0 │")) << session.Screen();
  EXPECT_EQ(Changes("X.SCN", scn), (std::map<size_t, int>{{216, 0}, {313, 0}}));
  Press({"Enter", "F10"});
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

TEST_F(Operations, F2RestoresAPreparedScenarioWithTheTypedNumbers) {
  const std::string scn =
      Game_File(900, {{22, 3}, {119, 5}, {216, 0}, {232, 0}, {313, 0}, {329, 1}});
  Write("X.SCN", scn);
  Press({"F2"});
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("X.SCN"));
  ASSERT_TRUE(session.Wait_For_Text("Input the 4 numbers.")) << session.Screen();
  Press({"7", "Tab", "1", "Tab", "1", "2", "Tab", "BSpace", "0", "F10"});
  ASSERT_TRUE(session.Wait_For_Text("Scenario successful saved.")) << session.Screen();
  EXPECT_EQ(Changes("X.SCN", scn),
            (std::map<size_t, int>{{216, 7}, {232, 1}, {313, 12}, {329, 0}}));
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

TEST_F(Operations, F3MakesTheEmailGameMulti) {
  const std::string eml = Game_File(12000, {{269, 0x77},
                                            {275, 0x77},
                                            {281, 0x77},
                                            {287, 0x77},
                                            {280, 0x55},
                                            {286, 0x55},
                                            {284, 0x66},
                                            {290, 0x66},
                                            {314, 3},
                                            {411, 5},
                                            {508, 0},
                                            {524, 0},
                                            {605, 0},
                                            {621, 1},
                                            {11648, 5},
                                            {11649, 0}});
  Write("GAME.EML", eml);
  Write("OTHER.SCN", Game_File(410, {}));  // not listed under *.eml
  Press({"F3"});
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("GAME.EML"));
  ASSERT_TRUE(session.Wait_For_Text("Prestige modifier player 4 :")) << session.Screen();
  Press({"7", "Tab", "1", "Tab", "1", "2", "Tab", "BSpace", "0", "F10"});
  ASSERT_TRUE(session.Wait_For_Text("EML file successful saved.")) << session.Screen();
  EXPECT_EQ(Changes("GAME.EML", eml), (std::map<size_t, int>{{508, 7},
                                                             {524, 1},
                                                             {605, 12},
                                                             {621, 0},
                                                             {280, 1},
                                                             {286, 1},
                                                             {284, 1},
                                                             {290, 0},
                                                             {269, 1},
                                                             {275, 1},
                                                             {281, 1},
                                                             {287, 1},
                                                             {11648, 4}}));
  Press({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

TEST_F(Operations, ASaveIntoAGameCutShorterWhileItsFormIsOpenStopsAndWritesNothing) {
  const std::string eml = Game_File(
      12100, {{314, 3}, {411, 5}, {508, 0}, {524, 0}, {605, 0}, {621, 1}, {11648, 5}, {11649, 0}});
  Write("GAME.EML", eml);
  Press({"F3"});
  ASSERT_NO_FATAL_FAILURE(Pick_The_File("GAME.EML"));
  ASSERT_TRUE(session.Wait_For_Text("Prestige modifier player 4 :")) << session.Screen();
  ASSERT_EQ(truncate(Path("GAME.EML").c_str(), 1000), 0);  // another program cuts it
  Press({"7", "Tab", "1", "Tab", "1", "2", "Tab", "BSpace", "0", "F10"});
  ASSERT_TRUE(session.Wait_For_Exit()) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 100);
  std::string report = session.Screen();  // the report may run on over the next line
  std::erase(report, '\n');
  const size_t at = report.find("Runtime error 100 at checking the length of C:\\");
  EXPECT_NE(at, std::string::npos) << report;
  EXPECT_NE(report.find("\\GAME.EML before saving the e-mail game.", at), std::string::npos);
  EXPECT_EQ(Read("GAME.EML"), eml.substr(0, 1000));
}

}  // namespace
