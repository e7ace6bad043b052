// The command table against what is written about it by hand: the man page's synopsis and the
// README's have exactly the table's forms, both name every option and exit status --help gives,
// and the page's header has the program's version. (--help is made from the table; the bash
// completion is held to it in tests/e2e/completion_e2e_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "game/version.h"

namespace {

std::string Source_File(const std::string& name) {
  std::ifstream file(std::string(KORVELIN_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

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

// --help's usage lines are the same forms, wrapped within 80 columns.
TEST(Usage, TheHelpsUsageIsTheSynopsisWrapped) {
  const std::string help = Usage_Text();
  for (size_t at = 0, end; at < help.size(); at = end + 1) {
    end = help.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
  }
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

namespace {

// The README's synopsis block, a line that begins with spaces continuing the form above it.
std::vector<std::string> Readme_Forms(const std::string& readme) {
  const std::string begin = "<!-- synopsis: begin -->\n```text\n";
  const size_t from = readme.find(begin), to = readme.find("```\n<!-- synopsis: end -->");
  if (from == std::string::npos || to == std::string::npos) return {};
  std::vector<std::string> forms;
  std::istringstream in(readme.substr(from + begin.size(), to - from - begin.size()));
  for (std::string line; std::getline(in, line);) {
    const size_t text = line.find_first_not_of(' ');
    if (text > 0 && !forms.empty()) {
      forms.back() += " " + line.substr(text);
    } else {
      forms.push_back(line);
    }
  }
  return forms;
}

// The numbers of --help's "Exit status:" section.
std::vector<std::string> Help_Exit_Codes() {
  const std::string help = Usage_Text();
  const size_t from = help.find("\nExit status:\n");
  std::vector<std::string> codes;
  std::istringstream in(help.substr(from + 14, help.find("\n\n", from + 14) - from - 14));
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 3 || line[2] < '0' || line[2] > '9') continue;  // a help's next line
    std::istringstream words(line.substr(2));
    for (std::string n; words >> n;) {
      if (n.back() == ',') n.pop_back();
      if (n.find_first_not_of("0123456789") != std::string::npos) break;
      codes.push_back(n);
    }
  }
  return codes;
}

TEST(Usage, TheReadmeAndTheManPageSayWhatHelpSays) {
  const std::string readme = Source_File("README.md"), page = Source_File("doc/korvelin.1");
  EXPECT_EQ(Readme_Forms(readme), Synopsis()) << "README.md's synopsis block";

  for (const OptionRow& o : Options()) {
    std::string roff;  // "--dry-run" as the page writes it: \-\-dry\-run
    for (char c : o.name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(readme.find(std::string(o.name)), std::string::npos) << o.name << " in README.md";
    EXPECT_NE(page.find(roff), std::string::npos) << o.name << " in doc/korvelin.1";
  }

  const std::vector<std::string> codes = Help_Exit_Codes();
  EXPECT_GE(codes.size(), 10u) << Usage_Text();
  const std::string readme_codes = readme.substr(readme.find("## Exit codes"));
  const std::string page_codes = page.substr(page.find(".SH EXIT STATUS"));
  for (const std::string& code : codes) {
    SCOPED_TRACE("exit status " + code);
    // A row of the README's table: "| 64 |" or one of "| 2, 3, 4, ... |".
    bool in_readme = false;
    std::istringstream rows(readme_codes);
    for (std::string row; std::getline(rows, row);) {
      if (!row.starts_with("| ")) continue;
      const std::string cell = row.substr(2, row.find(" |", 2) - 2);
      in_readme |= (", " + cell + ",").find(" " + code + ",") != std::string::npos;
    }
    EXPECT_TRUE(in_readme);
    EXPECT_TRUE(page_codes.find("\n.B " + code + "\n") != std::string::npos ||
                page_codes.find(" " + code + ",") != std::string::npos ||
                page_codes.find(", " + code + "\n") != std::string::npos)
        << "in the man page's EXIT STATUS";
  }
}

}  // namespace
