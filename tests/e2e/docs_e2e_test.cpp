// What a user reads beside the program: the licence in its two forms, the man page as man shows
// it, and what an installation carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_dir.h"

namespace {

// Checks the documents that go with the program against the source tree, each test reading them in
// its own way. The licence test compares two texts in memory, the synopsis test has groff set the
// man page at two widths and walks its lines, and the installation test has cmake install into a
// temporary directory and compares the result with the sources. The tests share only the two paths
// and the line splitter, so they can run in any order.
const std::string Source = KORVELIN_SOURCE_DIR;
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

}  // namespace
