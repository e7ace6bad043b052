// The bash completion, in a plain bash and with the bash-completion package loaded: what it
// offers after each part of a command line, on a directory of game files in mixed case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_dir.h"

namespace {

const std::string Script =
    std::string(KORVELIN_SOURCE_DIR) + "/share/bash-completion/completions/korvelin";
const std::string Bash_Completion = "/usr/share/bash-completion/bash_completion";

// What the completion offers for `line` (the cursor at its end), sorted, one per line.
std::string Offered(const std::string& dir, const std::string& line, bool with_package) {
  const std::string body =
      (with_package ? "source " + e2e::Shell_Quote(Bash_Completion) + "\n" : "") + "source " +
      e2e::Shell_Quote(Script) +
      "\n"
      "COMP_LINE=$1; COMP_POINT=${#COMP_LINE}\n"
      "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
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
  for (const char* name : {"ALEX.SCN", "Tobruk.Scn", "kiev.scn", "game.eml", "OLD.Eml", "x.txt"})
    dir.Make_File(name);
  dir.Make_Dir("camp");
  struct Case {
    std::string line, offered;
  };
  const std::vector<Case> cases = {
      {"korvelin ", "--help\n--version\n-V\n-h\nmake-eml\nprepare\nrestore\nshow\n"},
      {"korvelin -", "--help\n--version\n-V\n-h\n"},
      {"korvelin pr", "prepare\n"},
      {"korvelin show ", "ALEX.SCN\nOLD.Eml\nTobruk.Scn\ncamp\ngame.eml\nkiev.scn\n"},
      {"korvelin show ALEX.SCN T", "Tobruk.Scn\n"},
      {"korvelin prepare ", "ALEX.SCN\nTobruk.Scn\ncamp\nkiev.scn\n"},
      {"korvelin make-eml --json ", "OLD.Eml\ncamp\ngame.eml\n"},
      {"korvelin prepare --", "--dry-run\n--help\n--json\n"},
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
  };
  for (bool with_package : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((with_package ? "with bash-completion: " : "plain bash: ") + c.line);
      EXPECT_EQ(Offered(dir.Path(), c.line, with_package), c.offered);
    }
  }
}

}  // namespace
