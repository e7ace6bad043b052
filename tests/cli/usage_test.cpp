// The command table against what is written about it by hand: the man page's synopsis has
// exactly the table's forms, and its header the program's version. (--help is made from the
// table; the bash completion is held to it in tests/e2e/completion_e2e_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "game/version.h"

namespace {

// A macro line's arguments, "..." quoting one with spaces.
std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> out;
  for (size_t i = line.find(' '); i != std::string::npos && i < line.size();) {
    i = line.find_first_not_of(' ', i);
    if (i == std::string::npos) break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end == std::string::npos ? end : end + 1;
    } else {
      const size_t end = line.find(' ', i);
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// Roff's escapes as text: \- a hyphen, \~ a space, font changes nothing.
std::string Plain(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
    } else if (text[i + 1] == '-') {
      out += '-', ++i;
    } else if (text[i + 1] == '~') {
      out += ' ', ++i;
    } else if (text[i + 1] == 'f' && i + 2 < text.size()) {
      i += 2;
    }
  }
  return out;
}

// The forms of the SYNOPSIS section, one line each: .SY starts one, .YS ends it; the
// alternating-font macros join their arguments, the others stand apart by a space.
std::vector<std::string> Man_Page_Forms(const std::string& page) {
  std::vector<std::string> forms;
  std::istringstream in(page);
  bool synopsis = false;
  std::string form;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) synopsis = line == ".SH SYNOPSIS";
    if (!synopsis || line.starts_with(".SH")) continue;
    const std::string macro = line.substr(0, line.find(' '));
    std::string words;
    if (macro == ".SY" || macro == ".I" || macro == ".B") {
      for (const std::string& a : Arguments(line)) words += (words.empty() ? "" : " ") + a;
    } else if (macro == ".RB" || macro == ".BR" || macro == ".IR" || macro == ".RI") {
      for (const std::string& a : Arguments(line)) words += a;
    } else if (macro == ".YS") {
      forms.push_back(Plain(form));
      form.clear();
      continue;
    } else {
      words = line;
    }
    form += (form.empty() ? "" : " ") + words;
  }
  return forms;
}

TEST(Usage, TheManPageSynopsisHasTheTablesForms) {
  std::ifstream file(std::string(KORVELIN_SOURCE_DIR) + "/doc/korvelin.1");
  ASSERT_TRUE(file) << "doc/korvelin.1";
  std::stringstream page;
  page << file.rdbuf();
  EXPECT_EQ(Man_Page_Forms(page.str()), Synopsis());
  EXPECT_NE(page.str().find("\"KORVELIN " + std::string(Program_Version) + "\""), std::string::npos)
      << "the page's version";
}

// --help's usage lines are the same forms, wrapped.
TEST(Usage, TheHelpsUsageIsTheSynopsisWrapped) {
  const std::string help = Usage_Text();
  const std::string usage = help.substr(0, help.find("\n\n"));
  std::string unwrapped;
  for (size_t i = 0; i < usage.size(); ++i) {
    if (usage[i] != '\n') {
      unwrapped += usage[i];
      continue;
    }
    while (i + 1 < usage.size() && usage[i + 1] == ' ') ++i;
    unwrapped += ' ';
  }
  unwrapped += ' ';
  for (const std::string& form : Synopsis()) {
    if (form == "korvelin" || form.find("--help") != std::string::npos) continue;
    EXPECT_NE(unwrapped.find(" " + form + " "), std::string::npos) << form;
  }
}

}  // namespace
