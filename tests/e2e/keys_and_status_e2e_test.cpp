// What the terminal carries both ways: glyphs typed in a UTF-8 terminal reach the program as
// characters and never act as the keys whose codes they share; the status lines of long picker
// work are written to the terminal before that work, blinking.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/tmux_session.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;

struct Through_The_Terminal : ::testing::Test {
  e2e::Tmux_Session session{{Korvelin, ""}};
  std::string menu;  // the start screen with its colours
  std::string log;   // every byte the program writes to the terminal, from Record() on

  void SetUp() override {
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
    menu = session.Screen_With_Escapes();
    log = session.Temporary_Directory() + "/output.log";
  }
  void Record() {
    session.Tmux("pipe-pane -t e2e -o " + e2e::Shell_Quote("cat >> " + e2e::Shell_Quote(log)));
  }
  std::string Written() { return e2e::Read_File(log); }
  bool Written_Has(const std::string& text) {
    return session.Wait_For([&] { return Written().find(text) != std::string::npos; });
  }
  void Write_File(const std::string& name, const std::string& bytes) {
    std::ofstream(session.Directory() + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read_File(const std::string& name) {
    return e2e::Read_File(session.Directory() + "/" + name);
  }
  bool Back_At_The_Menu() {
    return session.Wait_For([&] { return session.Screen_With_Escapes() == menu; });
  }
};

// Whether the first `text` in the byte stream is written blinking, following the SGR sequences
// before it (5 on; 0, an empty list and 25 off).
bool Written_Blinking(const std::string& stream, const std::string& text, size_t& at) {
  at = stream.find(text);
  bool blink = false;
  for (size_t i = 0; i < at;) {
    if (stream.compare(i, 2, "\x1b[") != 0) {
      ++i;
      continue;
    }
    size_t end = stream.find_first_not_of("0123456789;:?<>=", i + 2);
    if (end == std::string::npos || end >= at) break;
    if (stream[end] == 'm') {
      std::istringstream params(stream.substr(i + 2, end - i - 2));
      std::string p;
      if (end == i + 2) blink = false;
      while (std::getline(params, p, ';')) {
        if (p.empty() || p == "0" || p == "25") blink = false;
        if (p == "5") blink = true;
      }
    }
    i = end + 1;
  }
  return at != std::string::npos && blink;
}

TEST_F(Through_The_Terminal, TypedGlyphsAreCharactersAndNeverCommands) {
  // A prepared two-player scenario: an accepted Restore form would write it back.
  std::string scenario(410, '\0');
  for (size_t player : {0, 1, 2, 3}) scenario[22 + 97 * player] = player < 2 ? 9 : 0;
  Write_File("X.SCN", scenario);
  Record();

  // "╗" is F1's code: at the menu it opens nothing, so F4 after it brings up the help.
  session.Send_Text("╗╝╜╛┐");
  session.Send_Keys({"F4"});
  ASSERT_TRUE(session.Wait_For_Text("Side 1 of 2")) << session.Screen();
  // "╨" is Down's: the page stays.
  const size_t mark = Written().size();
  session.Send_Text("╨");
  session.Send_Keys({"Escape"});
  ASSERT_TRUE(Back_At_The_Menu()) << session.Screen();
  EXPECT_EQ(Written().find("Side 2", mark), std::string::npos) << "the help page turned";

  // "─" is F10's: in the Restore form it is refused, and Esc then leaves without a save.
  session.Send_Keys({"F2"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  session.Send_Keys({"Right", "Enter"});
  ASSERT_TRUE(session.Wait_For_Text("Input the 4 numbers.")) << session.Screen();
  session.Send_Text("─");
  session.Send_Keys({"Escape"});
  ASSERT_TRUE(Back_At_The_Menu()) << session.Screen();
  EXPECT_EQ(Written().find("saved."), std::string::npos) << "the form was accepted";
  EXPECT_EQ(Read_File("X.SCN"), scenario);

  // Where text is taken, the glyphs arrive as the characters they are.
  session.Send_Keys({"F1"});
  ASSERT_TRUE(session.Wait_For_Text("X.SCN")) << session.Screen();
  session.Send_Keys({"M-c"});
  ASSERT_TRUE(session.Wait_For_Text("Directory of Files")) << session.Screen();
  session.Send_Text("╗─╨à");
  EXPECT_TRUE(session.Wait_For_Text("*.SCN╗─╨à·")) << session.Screen();
  session.Send_Keys({"Escape", "Escape"});
  ASSERT_TRUE(Back_At_The_Menu()) << session.Screen();
  session.Send_Keys({"Escape"});
  ASSERT_TRUE(session.Wait_For_Exit());
  EXPECT_EQ(session.Exit_Status(), 0);
}

TEST_F(Through_The_Terminal, ReadingAndSortingFilesReachTheTerminalBlinkingBeforeTheList) {
  for (int i = 0; i < 300; ++i) {
    std::string name = "F" + std::to_string(1000 + (i * 7919) % 9000) + ".SCN";
    Write_File(name, "");
  }
  Record();
  session.Send_Keys({"F1"});
  size_t at = 0;
  ASSERT_TRUE(Written_Has("Reading files"));
  EXPECT_TRUE(Written_Blinking(Written(), "Reading files", at));
  ASSERT_TRUE(session.Wait_For_Text(".SCN")) << session.Screen();
  EXPECT_LT(at, Written().find(".SCN")) << "the line came before the list";

  const size_t listed = Written().size();
  session.Send_Keys({"M-n"});  // sort by name
  ASSERT_TRUE(Written_Has("Sorting files"));
  EXPECT_TRUE(Written_Blinking(Written(), "Sorting files", at));
  EXPECT_GT(at, listed);
  session.Send_Keys({"Escape"});
  EXPECT_TRUE(Back_At_The_Menu()) << session.Screen();
}

}  // namespace
