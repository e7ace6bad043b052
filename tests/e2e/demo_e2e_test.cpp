// What a newcomer meets first: the README's picture of the main screen, and `make demo`'s script
// walked through as the README tells it, on the files the sample generator makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "tools/samples.h"

namespace {

const std::string Korvelin = KORVELIN_BINARY;
const std::string Readme_Path = std::string(KORVELIN_SOURCE_DIR) + "/README.md";
const std::string Demo_Script = std::string(KORVELIN_SOURCE_DIR) + "/tools/demo.sh";
const std::string Build_Dir = std::filesystem::path(KORVELIN_SAMPLES).parent_path();

using e2e::Read_File;

// The README's block between "<!-- NAME: begin -->" and "<!-- NAME: end -->", inside a text
// fence, if it has one; begin and end get where the fence starts and ends.
std::optional<std::string> Readme_Block(const std::string& readme, const std::string& name,
                                        size_t* begin = nullptr, size_t* end = nullptr) {
  const std::string open_mark = "<!-- " + name + ": begin -->\n";
  const size_t b = readme.find(open_mark), e = readme.find("<!-- " + name + ": end -->");
  if (b == std::string::npos || e == std::string::npos || e < b + open_mark.size())
    return std::nullopt;
  if (begin != nullptr) *begin = b + open_mark.size();
  if (end != nullptr) *end = e;
  const std::string block = readme.substr(b + open_mark.size(), e - b - open_mark.size());
  const std::string fence_open = "```text\n", fence_close = "```\n";
  if (block.size() < fence_open.size() + fence_close.size() || !block.starts_with(fence_open) ||
      !block.ends_with(fence_close))
    return std::nullopt;
  return block.substr(fence_open.size(), block.size() - fence_open.size() - fence_close.size());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Readme, TheMainScreenBlockIsWhatTheProgramDraws) {
  e2e::Tmux_Session session{{Korvelin, ""}};
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  const std::string drawn = session.Screen();
  const std::string readme = Read_File(Readme_Path);
  size_t begin = 0, end = 0;
  if (std::getenv("KORVELIN_UPDATE_README") != nullptr) {  // make readme-screen
    ASSERT_TRUE(Readme_Block(readme, "main screen", &begin, &end)) << "no block in " << Readme_Path;
    std::ofstream(Readme_Path, std::ios::binary) << readme.substr(0, begin) << "```text\n"
                                                 << drawn << "```\n"
                                                 << readme.substr(end);
    return;
  }
  const std::optional<std::string> block = Readme_Block(readme, "main screen");
  ASSERT_TRUE(block) << "no main screen block in " << Readme_Path;
  const std::vector<std::string> want = Lines(*block), got = Lines(drawn);
  EXPECT_EQ(want.size(), got.size());
  for (size_t r = 0; r < std::min(want.size(), got.size()); ++r)
    EXPECT_TRUE(want[r] == got[r]) << "row " << r + 1 << " (make readme-screen rewrites it)\n"
                                   << "  README: " << want[r] << "\n  screen: " << got[r];
}

// A block of `korvelin show` output cut into its files, each with its indented lines.
std::vector<std::string> Shown_Files(const std::string& block) {
  std::vector<std::string> files;
  for (const std::string& line : Lines(block)) {
    if (files.empty() || !line.starts_with(" ")) files.emplace_back();
    files.back() += line + "\n";
  }
  return files;
}

// Offset -> new byte of every byte that differs from the file as generated.
std::map<size_t, int> Changes(const std::string& path, const std::string& generated) {
  const std::string now = Read_File(path);
  EXPECT_EQ(now.size(), generated.size()) << path;
  std::map<size_t, int> changed;
  for (size_t i = 0; i < std::min(now.size(), generated.size()); ++i)
    if (now[i] != generated[i]) changed[i] = static_cast<uint8_t>(now[i]);
  return changed;
}

struct Demo : ::testing::Test {
  // The demo's directory goes below the session's own (its working directory), which the
  // session removes.
  e2e::Tmux_Session session{
      {"TMPDIR=\"$PWD\" " + e2e::Shell_Quote(Demo_Script) + " " + e2e::Shell_Quote(Build_Dir), ""}};

  void Press(const std::vector<std::string>& keys) { session.Send_Keys(keys); }
  bool At_The_Menu() { return session.Wait_For_Text("║ Please read the help section, so that ║"); }
  // The picker lists in DOS order, which is the directory's; sorted by name (Alt-N) the bar
  // goes from ".." to the first file with Right.
  void Pick_First_By_Name(const std::string& first) {
    ASSERT_TRUE(session.Wait_For_Text(first)) << session.Screen();
    Press({"M-n"});
    ASSERT_TRUE(session.Wait_For_Text("║ ..            " + first)) << session.Screen();
    Press({"Right"});
    Press({"Enter"});
  }
};

TEST_F(Demo, TheWalkthroughOfTheReadme) {
  ASSERT_TRUE(At_The_Menu()) << session.Screen();
  Press({"F1"});
  ASSERT_NO_FATAL_FAILURE(Pick_First_By_Name("FOUR.SCN"));
  ASSERT_TRUE(session.Wait_For_Text("Scenario is a 4 player scenario.")) << session.Screen();
  EXPECT_TRUE(session.Wait_For_Text("│7 │1 │12│0 │")) << session.Screen();
  Press({"Escape"});
  ASSERT_TRUE(At_The_Menu()) << session.Screen();

  Press({"F3"});
  ASSERT_NO_FATAL_FAILURE(Pick_First_By_Name("FOUR.EML"));
  ASSERT_TRUE(session.Wait_For_Text("│··│1·│··│··│")) << "the flags came through the game";
  Press({"7", "Tab", "Tab", "1", "2", "F10"});
  ASSERT_TRUE(session.Wait_For_Text("EML file successful saved.")) << session.Screen();
  Press({"Escape"});
  ASSERT_TRUE(At_The_Menu()) << session.Screen();
  Press({"Escape"});

  ASSERT_TRUE(session.Wait_For_Exit()) << session.Screen();
  EXPECT_EQ(session.Exit_Status(), 0);
  const std::string screen = session.Screen(), said = "The demo files are in ";
  const size_t at = screen.find(said);
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string dir = screen.substr(at + said.size(), screen.find('\n', at) - at - said.size());
  EXPECT_TRUE(dir.starts_with(session.Temporary_Directory() + "/KVD")) << dir;

  std::map<std::string, std::map<size_t, int>> expected = {
      {"FOUR.SCN", {{216, 0}, {313, 0}}},
      {"FOUR.TXT", {}},
      {"THREE.SCN", {}},
      {"TWO.SCN", {}},
      {"FOUR.EML",
       {{508, 7},   // code of player 3
        {605, 12},  // code of player 4
        {280, 1},   // player 3 present
        {286, 1},   // player 4 present
        {284, 1},   // player 3's flag copied
        {275, 1},   // start player 1: all four done in the turn before...
        {281, 1},
        {287, 1},
        {11648, 0}}},  // ...which is 0
  };
  for (const samples::Sample_File& f : samples::Demo_Files())
    EXPECT_EQ(Changes(dir + "/" + f.name, f.bytes), expected.at(f.name)) << f.name;

  // What the script printed before and after the program, as the README shows it.
  const std::string printed = session.Tmux("capture-pane -p -J -S - -t e2e");
  const size_t started = printed.find("In the program:");
  const size_t ended = printed.find("What the demo files hold now:");
  ASSERT_TRUE(started != std::string::npos && ended != std::string::npos) << printed;
  const std::string readme = Read_File(Readme_Path);
  for (auto [block, output] : {std::pair{"demo show before", printed.substr(0, started)},
                               std::pair{"demo show after", printed.substr(ended)}}) {
    const std::optional<std::string> shown = Readme_Block(readme, block);
    ASSERT_TRUE(shown) << "no " << block << " block in " << Readme_Path;
    for (const std::string& file : Shown_Files(*shown))
      EXPECT_NE(output.find(file), std::string::npos) << block << ": the README has\n"
                                                      << file << "the script printed\n"
                                                      << output;
  }
}

}  // namespace
