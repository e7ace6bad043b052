// The picker as a player meets it in an 80x25 terminal: the bottom bar names the entry under the
// bar by its real name, and a file or folder named on the command line opens the program there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/run_korvelin.h"
#include "e2e/tmux_session.h"
#include "tools/samples.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;

// Nations by code: 2 Belgium, 6 Finland, 8 Germany, 9 Greece, 10 USA, 13 Italy, 23 United
// Kingdom.
const samples::Scenario Four{.players = {{8, 0}, {23, 1}, {13, 0}, {10, 1}}, .title_line = 1};
const samples::Scenario Three{.players = {{2, 1}, {6, 0}, {9, 1}, {0, 0}}};

// A scenario pack's folder, made before the program starts: two long names that the 8.3 view
// tells apart only by their aliases, and the title of one.
struct Pack {
  std::string root;  // ends in "/"
  std::string folder;
  Pack() {
    // A legal 8.3 name: an alias would move when other tests' folders come and go beside it,
    // and the DOS path the program was started with would then name another folder or none.
    std::string pattern = e2e::Temporary_Base() + "/kvXXXXXX";
    root = std::string(mkdtemp(pattern.data())) + "/";
    folder = root + "pg2 pack/SCENARIO/";
    std::filesystem::create_directories(folder);
    Write("jh3viip42.scn", samples::File_Bytes(Four));
    Write("jh3viip42.txt", "Eastern front\r\nKursk\r\n");
    Write("jh3viip43.scn", samples::File_Bytes(Three));
  }
  ~Pack() { std::filesystem::remove_all(root); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return e2e::Read_File(folder + name); }
};

// Row `row` (from 1) of the pane.
std::string Row(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int r = 1; r <= row && std::getline(lines, line); ++r) {
  }
  return line;
}

const std::string Blank_Bar = "║" + std::string(78, ' ') + "║";

TEST(Picker, TheBottomBarNamesEachLongNameWhileThePickerShows) {
  const Pack pack;
  e2e::Tmux_Session session({Korvelin, pack.folder});
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("JH3VII~2.SCN")) << session.Screen();
  EXPECT_EQ(Row(session.Screen(), 24), Blank_Bar) << "\"..\" is under the bar";
  session.Send_Keys({"M-n"});  // by name: .., JH3VII~1.SCN, JH3VII~2.SCN
  session.Send_Keys({"Right"});
  const std::string first =
      "jh3viip42.scn  \"Kursk\"  4 players: Germany, Italy (Axis); United Kingdom, USA";
  EXPECT_TRUE(session.Wait_For([&] { return Row(session.Screen(), 24).starts_with("║" + first); }))
      << session.Screen();
  session.Send_Keys({"Right"});
  const std::string second = "jh3viip43.scn  3 players: Belgium, Greece (Allied); Finland (Axis)";
  EXPECT_TRUE(session.Wait_For([&] {
    return Row(session.Screen(), 24) == "║" + second + std::string(78 - second.size(), ' ') + "║";
  })) << session.Screen();
  session.Send_Keys({"Escape"});
  EXPECT_TRUE(session.Wait_For([&] { return Row(session.Screen(), 24) == Blank_Bar; }))
      << session.Screen();
}

TEST(Picker, AFileNamedOnTheCommandLineIsUnderTheBarInItsFolder) {
  const Pack pack;
  const std::string scn = pack.Read("jh3viip43.scn");
  // Started elsewhere, as Explorer or a file manager starts a program on a file.
  e2e::Tmux_Session session(
      {Korvelin + " " + e2e::Shell_Quote(pack.folder + "jh3viip43.scn"), pack.root});
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("jh3viip43.scn  3 players")) << session.Screen();
  EXPECT_NE(session.Screen().find("\\SCENARIO\\*.scn"), std::string::npos) << session.Screen();
  session.Send_Keys({"Enter"});  // prepares the file under the bar
  ASSERT_TRUE(session.Wait_For_Text("Scenario is a 3 player scenario.")) << session.Screen();
  EXPECT_NE(pack.Read("jh3viip43.scn"), scn);
  EXPECT_EQ(pack.Read("jh3viip42.scn"), samples::File_Bytes(Four));
}

TEST(Picker, AFolderNamedOnTheCommandLineIsWhereThePickerOpens) {
  const Pack pack;
  e2e::Tmux_Session session({Korvelin + " " + e2e::Shell_Quote(pack.folder), pack.root});
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  session.Send_Keys({"F2"});
  EXPECT_TRUE(session.Wait_For_Text("JH3VII~2.SCN")) << session.Screen();
}

TEST(Picker, FilesNamedByAScriptAreStillAUsageError) {
  const Pack pack;
  const e2e::Ran ran = e2e::Run_Korvelin({pack.folder + "jh3viip43.scn"}, pack.root);
  EXPECT_EQ(ran.status, 64);
  EXPECT_NE(ran.err.find("unknown command"), std::string::npos) << ran.err;
}

}  // namespace
