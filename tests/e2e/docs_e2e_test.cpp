// What a user reads beside the program: the licence in its two forms, the man page as man shows
// it, what an installation carries, and the players' guides held to the numbers the program
// can end with.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "e2e/pane_operations.h"
#include "e2e/tmux_session.h"
#include "platform/dos.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

namespace {

const std::string Source = KORVELIN_SOURCE_DIR;
const std::string Korvelin = KORVELIN_BINARY;
const std::string Build_Dir = std::filesystem::path(KORVELIN_SAMPLES).parent_path();

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Docs, TheDebianCopyrightFileStatesTheLicenceOfLicense) {
  const std::string licence = e2e::Read_File(Source + "/LICENSE");
  ASSERT_NE(licence.find("Copyright (c) 2026 the KORVELIN developers\n"), std::string::npos);
  // Runs to the end of LICENSE, final newline included, so the rebuilt text has to match to the
  // last byte.
  const std::string permission = licence.substr(licence.find("Permission is hereby granted"));

  // DEP-5: the licence's paragraph under "License: Expat", each line indented, " ." between.
  const std::string copyright = e2e::Read_File(Source + "/packaging/copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 the KORVELIN developers\nLicense: Expat\n"),
            std::string::npos);
  const std::string stanza = "\nLicense: Expat\n";
  // The "Files: *" paragraph holds the same line, so the search goes backwards to reach the
  // licence's own paragraph, which has to be the last in the file.
  const size_t body = copyright.rfind(stanza);
  ASSERT_NE(body, std::string::npos);
  std::string text;
  for (const std::string& line : Lines(copyright.substr(body + stanza.size())))
    text += (line == " ." ? "" : line.substr(1)) + "\n";
  EXPECT_EQ(text, permission);
}

// The man page's synopsis as man sets it, `width` columns wide: each form on its own, a long
// one continued under its first argument, never split inside [...], never justified.
TEST(Docs, TheManPageSynopsisWrapsUnderItsCommand) {
  for (int width : {80, 60}) {
    SCOPED_TRACE("width " + std::to_string(width));
    int status = -1;
    // The options after -P turn off the terminal driver's escapes and overstriking, so that
    // columns can be counted in plain characters.
    const std::string page =
        e2e::Run("groff -man -Tascii -rLL=" + std::to_string(width) + "n -P-cbou " +
                     e2e::Shell_Quote(Source + "/doc/korvelin.1") + " 2>&1",
                 &status);
    ASSERT_EQ(status, 0) << page;
    // The heading with its two newlines is 10 characters, hence the 10 below.
    const size_t from = page.find("\nSYNOPSIS\n"), to = page.find("\nDESCRIPTION\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << page;
    size_t hang = 0;  // where the current form's arguments begin
    int forms = 0;
    for (const std::string& line : Lines(page.substr(from + 10, to - from - 10))) {
      if (line.empty()) continue;
      SCOPED_TRACE(line);
      EXPECT_LE(line.size(), static_cast<size_t>(width));
      const size_t text = line.find_first_not_of(' ');
      if (line.compare(text, 9, "korvelin ") == 0 || line.substr(text) == "korvelin") {
        EXPECT_EQ(text, 7u);
        // In "korvelin show FILE" set at column 7, the word after the program's name starts at 16
        // and the blank after it is at 20, so the arguments hang at 21; with an option there, as
        // in "korvelin --help", they hang at 16.
        const size_t command_end = line.find(' ', text + 9);
        hang =
            line[text + 9] == '-' || command_end == std::string::npos ? text + 9 : command_end + 1;
        ++forms;
      } else {
        EXPECT_EQ(text, hang) << "a continuation under the first argument";
      }
      EXPECT_EQ(line.find("  ", text), std::string::npos) << "justified";
      // A line that ends inside a bracket leaves 1, and the line with its other half -1.
      int depth = 0;
      for (char c : line) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      EXPECT_EQ(depth, 0) << "split inside [...]";
    }
    EXPECT_EQ(forms, 6);
  }
}

TEST(Docs, AnInstallationCarriesTheCopyrightFileAndTheReadme) {
  fake::Temp_Dir prefix;
  int status = -1;
  const std::string log = e2e::Run("cmake --install " + e2e::Shell_Quote(Build_Dir) + " --prefix " +
                                       e2e::Shell_Quote(prefix.Path()) + " 2>&1",
                                   &status);
  ASSERT_EQ(status, 0) << log;
  // Path() has to end in a slash for this to name a directory below the prefix.
  const std::string doc = prefix.Path() + "share/doc/korvelin/";
  EXPECT_EQ(e2e::Read_File(doc + "copyright"), e2e::Read_File(Source + "/packaging/copyright"));
  EXPECT_EQ(e2e::Read_File(doc + "README.md"), e2e::Read_File(Source + "/README.md"));
  EXPECT_TRUE(
      std::filesystem::exists(prefix.Path() + "share/bash-completion/completions/korvelin"));
}

// The text of `doc` from the line `heading` to the next line for which `next` holds.
std::string Section(const std::string& doc, const std::string& heading,
                    bool (*next)(const std::string& line)) {
  std::string out;
  bool in = false;
  for (const std::string& line : Lines(doc)) {
    if (in && next(line)) break;
    if (line == heading) in = true;
    if (in) out += line + "\n";
  }
  return out;
}

// Every number the program can end with but 0, and whether only the Linux build gives it.
struct Status {
  std::string number;
  bool linux_only = false;
};
std::vector<Status> Statuses_To_Explain() {
  const std::vector<int> statuses = Exit_Statuses();  // the command line's table
  std::set<int> codes(statuses.begin(), statuses.end());
  codes.insert(std::begin(platform::File_Error_Codes), std::end(platform::File_Error_Codes));
  codes.insert(1);   // the full-screen program without a terminal (seen below)
  codes.insert(10);  // the form engine's misuse: Form_Error
  codes.erase(0);
  std::vector<Status> out;
  for (int c : codes) out.push_back({std::to_string(c)});
  out.push_back({"128 + n", true});  // ended by a signal
  return out;
}

TEST(Docs, FileErrorCodesHoldEveryNumberAHostErrorBecomes) {
  const std::set<int> table(std::begin(platform::File_Error_Codes),
                            std::end(platform::File_Error_Codes));
  for (int err = 1; err < 200; ++err)
    for (bool parent : {true, false})
      for (bool writing : {true, false})
        EXPECT_TRUE(table.contains(platform::Dos_Error_Of(err, parent, writing)))
            << "errno " << err << " gives " << platform::Dos_Error_Of(err, parent, writing);
}

TEST(Docs, WithoutATerminalTheFullScreenProgramEndsWithOne) {
  int status = -1;
  e2e::Run(e2e::Shell_Quote(Korvelin) + " </dev/null >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 1);
}

// README.md's trouble table: "| 5 |", "| 29, 30 |", "| 128 + n |".
TEST(Docs, TheReadmesTroubleListExplainsEveryNumber) {
  const std::string trouble =
      Section(e2e::Read_File(Source + "/README.md"), "### When something goes wrong",
              [](const std::string& line) { return line.starts_with("#"); });
  ASSERT_FALSE(trouble.empty());
  std::set<std::string> listed;
  for (const std::string& row : Lines(trouble)) {
    if (!row.starts_with("| ")) continue;
    std::istringstream cell(row.substr(2, row.find(" |", 2) - 2));
    for (std::string n; std::getline(cell, n, ',');)
      listed.insert(n.substr(n.find_first_not_of(' ')));
  }
  for (const Status& s : Statuses_To_Explain())
    EXPECT_TRUE(listed.contains(s.number)) << s.number << " in README.md's trouble list";
}

// README.txt's: each number at the start of its line, its text from column 6.
TEST(Docs, TheWindowsReadmesTroubleListExplainsEveryNumber) {
  const std::string trouble =
      Section(e2e::Read_File(Source + "/packaging/windows/README.txt"), "WHEN SOMETHING GOES WRONG",
              [](const std::string& line) {
                return !line.empty() && line != "WHEN SOMETHING GOES WRONG" &&
                       line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ -") == std::string::npos;
              });
  ASSERT_FALSE(trouble.empty());
  std::set<std::string> listed;
  const std::regex entry("([0-9]+) {2,}[a-z].*");
  std::smatch m;
  for (const std::string& line : Lines(trouble))
    if (std::regex_match(line, m, entry)) listed.insert(m[1]);
  for (const Status& s : Statuses_To_Explain()) {
    if (s.linux_only) continue;
    EXPECT_TRUE(listed.contains(s.number)) << s.number << " in README.txt's trouble list";
  }
}

// The Windows players' only document is plain text for Notepad: ASCII, at most 78 columns, no
// Markdown. (The zip's copy has CR LF line ends: tests/windows/package_check.sh.)
TEST(Docs, TheWindowsReadmeIsPlainText) {
  const std::string text = e2e::Read_File(Source + "/packaging/windows/README.txt");
  ASSERT_FALSE(text.empty());
  const std::regex markdown(
      "#.*|[-=]{3,}|\\|.*|.*(`|\\*\\*|__|\\]\\(|<[a-z/!]).*|[*+] .*|\\s*```.*");
  int number = 0;
  for (std::string line : Lines(text)) {
    ++number;
    SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
    // The version as the zip's copy has it.
    if (const size_t at = line.find("@PROJECT_VERSION@"); at != std::string::npos)
      line.replace(at, 17, "1.01");
    EXPECT_LE(line.size(), 78u);
    for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "byte " << int(c);
    EXPECT_FALSE(std::regex_match(line, markdown)) << "Markdown";
    EXPECT_FALSE(line.ends_with(" ")) << "a space at the end";
  }
}

// The F3 form as the guides tell it: a field shows its value and typing adds to it (200 typed
// over 100 is 10020), Alt-D clears the field first, Tab goes on, Esc writes nothing, F10 saves.
struct Guide_Form : e2e::Pane_Operations {
  Guide_Form() : Pane_Operations({Korvelin, ""}) {}
  void Open_Form() {
    ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
    Press({"F3"});
    ASSERT_NO_FATAL_FAILURE(Pick_The_File("GAME.EML"));
    ASSERT_TRUE(session.Wait_For_Text("Prestige modifier player 2 : 100")) << session.Screen();
  }
  uint16_t Prestige(int player) {
    const std::string bytes = Read("GAME.EML");
    const size_t at = 11642 + 26 + 4 * static_cast<size_t>(player - 1);
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 static_cast<uint8_t>(bytes.at(at + 1)) << 8);
  }
};

TEST_F(Guide_Form, TypingAddsToTheValueAltDClearsItEscWritesNothing) {
  const samples::Turn_Player at_100{.present = 1, .prestige = 100};
  const std::string game =
      samples::File_Bytes(samples::Email_Game{.players = {{3, 0}, {5, 1}, {0, 1}, {0, 0}},
                                              .turn_players = {at_100, at_100, at_100, at_100}});
  Write("GAME.EML", game);
  const std::vector<std::string> to_prestige_1 = {"Tab", "Tab", "Tab", "Tab"};

  ASSERT_NO_FATAL_FAILURE(Open_Form());
  Press(to_prestige_1);
  Press({"2", "0", "0", "Tab", "Escape"});
  ASSERT_TRUE(session.Wait_For_Text("you understand what to do.")) << session.Screen();
  EXPECT_EQ(Read("GAME.EML"), game) << "Esc";

  ASSERT_NO_FATAL_FAILURE(Open_Form());
  Press(to_prestige_1);
  Press({"2", "0", "0", "Tab", "M-d", "2", "0", "0", "F10"});
  ASSERT_TRUE(session.Wait_For_Text("EML file successful saved.")) << session.Screen();
  EXPECT_EQ(Prestige(1), 10020);
  EXPECT_EQ(Prestige(2), 200);
  EXPECT_EQ(Prestige(3), 100);
}

}  // namespace
