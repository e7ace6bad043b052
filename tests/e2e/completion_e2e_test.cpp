// The bash completion, in a plain bash and with the bash-completion package loaded: what it
// offers after each part of a command line, on a directory of game files in mixed case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "e2e/tmux_session.h"
#include "support/temp_dir.h"

namespace {

const std::string Script =
    std::string(KORVELIN_SOURCE_DIR) + "/share/bash-completion/completions/korvelin";
const std::string Bash_Completion = "/usr/share/bash-completion/bash_completion";

// What the completion offers for `line` (the cursor at its end), sorted, one per line. The words
// are split as bash splits them for a completion: at blanks, and an "=" a word of its own
// ("--turn=3" is "--turn" "=" "3").
std::string Offered(const std::string& dir, const std::string& line, bool with_package) {
  const std::string body =
      (with_package ? "source " + e2e::Shell_Quote(Bash_Completion) + "\n" : "") + "source " +
      e2e::Shell_Quote(Script) +
      "\n"
      "COMP_LINE=$1; COMP_POINT=${#COMP_LINE}\n"
      "read -ra COMP_WORDS <<<\"${COMP_LINE//=/ = }\"\n"
      "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_korvelin korvelin \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n";
  const std::string command = "cd " + e2e::Shell_Quote(dir) + " && bash --norc --noprofile -c " +
                              e2e::Shell_Quote(body) + " korvelin " + e2e::Shell_Quote(line) +
                              " 2>&1";
  return e2e::Run(command);
}

TEST(Completion, OffersTheSameWithAndWithoutTheBashCompletionPackage) {
  ASSERT_TRUE(std::filesystem::exists(Bash_Completion))
      << Bash_Completion << " missing: tools/deps.sh test installs bash-completion";
  fake::Temp_Dir dir;
  for (const char* name :
       {"ALEX.SCN", "Tobruk.Scn", "kiev.scn", "game.eml", "OLD.Eml", "x.txt", "[k]iev.scn"})
    dir.Make_File(name);
  dir.Make_Dir("camp");
  struct Case {
    std::string line, offered;
  };
  const std::vector<Case> cases = {
      {"korvelin ", "--help\n--version\n-V\n-h\nmake-eml\nprepare\nrestore\nshow\n"},
      {"korvelin -", "--help\n--version\n-V\n-h\n"},
      {"korvelin pr", "prepare\n"},
      {"korvelin show ", "ALEX.SCN\nOLD.Eml\nTobruk.Scn\n[k]iev.scn\ncamp\ngame.eml\nkiev.scn\n"},
      {"korvelin show ALEX.SCN T", "Tobruk.Scn\n"},
      {"korvelin show [", "[k]iev.scn\n"},  // a name as it is, not as a pattern
      {"korvelin prepare ", "ALEX.SCN\nTobruk.Scn\n[k]iev.scn\ncamp\nkiev.scn\n"},
      {"korvelin make-eml --json ", "OLD.Eml\ncamp\ngame.eml\n"},
      {"korvelin prepare --", "--backup\n--dry-run\n--help\n--json\n"},
      {"korvelin make-eml --t", "--turn\n"},
      // After FILE: nothing but what the next number is, which types nothing.
      {"korvelin prepare ALEX.SCN ", "\n"},
      {"korvelin restore ALEX.SCN ", "(nation code, 0-31)\nCODE3\n"},
      {"korvelin restore ALEX.SCN 7 ", "(side: 0 Axis, 1 Allied)\nFLAG3\n"},
      {"korvelin make-eml --turn 3 OLD.Eml 7 1 ", "(nation code, 0-31)\nCODE4\n"},
      {"korvelin restore ALEX.SCN 7 1 12 0 ", "\n"},
      {"korvelin restore ALEX.SCN 7", "\n"},
      {"korvelin make-eml --turn ", "(1-99)\nN\n"},
      {"korvelin make-eml --prestige ", "(0-65000 each)\nP1,P2,P3,P4\n"},
      // An option's value after "=" is the option's, not an argument.
      {"korvelin make-eml --turn=", "(1-99)\nN\n"},
      {"korvelin make-eml --turn=3 ", "OLD.Eml\ncamp\ngame.eml\n"},
      {"korvelin make-eml --prestige=1,2,3,4 OLD.Eml ", "(nation code, 0-31)\nCODE3\n"},
      {"korvelin show --json=", "\n"},
  };
  for (bool with_package : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((with_package ? "with bash-completion: " : "plain bash: ") + c.line);
      EXPECT_EQ(Offered(dir.Path(), c.line, with_package), c.offered);
    }
  }
}

// The words, one per line in the shell's C-locale order, as Offered gives them.
std::string Lines(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  std::string out;
  for (const std::string& w : words) out += w + "\n";
  return out;
}

// The completion is written by hand; it offers what the command table holds: the commands, each
// command's options (help with every one), the kinds of file it takes, what an option's value
// and the four numbers are.
TEST(Completion, OffersWhatTheCommandTableHolds) {
  fake::Temp_Dir dir;
  dir.Make_File("a.scn");
  dir.Make_File("b.eml");
  const OptionRow& help = Row_Of(Option::Help);
  std::vector<std::string> first;
  for (const CommandRow& c : Commands()) first.emplace_back(c.name);
  for (Option o : Global_Options)
    first.insert(first.end(), {std::string(Row_Of(o).short_name), std::string(Row_Of(o).name)});
  EXPECT_EQ(Offered(dir.Path(), "korvelin ", false), Lines(first));
  for (const CommandRow& c : Commands()) {
    const std::string command = "korvelin " + std::string(c.name) + " ";
    SCOPED_TRACE(command);
    std::vector<std::string> options = {std::string(help.short_name), std::string(help.name)};
    for (Option o : c.options) options.emplace_back(Row_Of(o).name);
    EXPECT_EQ(Offered(dir.Path(), command + "-", false), Lines(options));
    const std::string files = c.files == FileKinds::Scenario     ? "a.scn\n"
                              : c.files == FileKinds::Email_Game ? "b.eml\n"
                                                                 : "a.scn\nb.eml\n";
    EXPECT_EQ(Offered(dir.Path(), command, false), files);
    for (Option o : c.options) {
      const OptionRow& row = Row_Of(o);
      if (row.value.empty()) continue;
      const std::string offered = Offered(dir.Path(), command + std::string(row.name) + " ", false);
      EXPECT_NE(offered.find("\n" + std::string(row.synopsis) + "\n"), std::string::npos)
          << row.name << ": " << offered;
    }
    const std::string file = c.files == FileKinds::Email_Game ? "b.eml" : "a.scn";
    const std::string after_file = Offered(dir.Path(), command + file + " ", false);
    const auto argument = std::find_if(c.fields.begin(), c.fields.end(), Is_Argument);
    if (argument != c.fields.end()) {
      EXPECT_NE(after_file.find("\n" + std::string(argument->option) + "\n"), std::string::npos)
          << after_file;
    } else if (!c.many_files) {
      EXPECT_EQ(after_file, "\n");
    }
  }
}

// The script's table, as the command table gives it: a new command, option or argument there
// is one here too.
std::string Script_Table() {
  std::string table = "# command table: begin\n_korvelin_global='";
  for (Option o : Global_Options)
    table += std::string(table.back() == '\'' ? "" : " ") + std::string(Row_Of(o).short_name) +
             " " + std::string(Row_Of(o).name);
  const OptionRow& help = Row_Of(Option::Help);
  table += "'\n_korvelin_help='" + std::string(help.short_name) + " " + std::string(help.name) +
           "'\n_korvelin_commands=(\n";
  for (const CommandRow& c : Commands()) {
    table += "    '" + std::string(c.name) + "|";
    for (Option o : c.options) {
      const OptionRow& row = Row_Of(o);
      table += std::string(table.back() == '|' ? "" : " ") + std::string(row.name) +
               (row.value.empty() ? "" : "=");
    }
    table += c.files == FileKinds::Scenario     ? "|scn|"
             : c.files == FileKinds::Email_Game ? "|eml|"
                                                : "|scn eml|";
    table += Arguments_Of(c) + "'\n";
  }
  return table + ")\n# command table: end\n";
}

TEST(Completion, TheScriptsTableIsTheCommandTable) {
  const std::string script = e2e::Read_File(Script);
  const size_t from = script.find("# command table: begin\n");
  const size_t to = script.find("# command table: end\n");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  EXPECT_EQ(script.substr(from, to + 21 - from), Script_Table())
      << "share/bash-completion/completions/korvelin: write the table above in place of its own";
}

}  // namespace
