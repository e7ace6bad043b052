// The command line: what the parser accepts and refuses, and how a command reports a failed file
// step, on file services with a fault at a chosen step. (The real binary on real files is in
// tests/e2e/command_line_e2e_test.cpp.)
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_table.h"
#include "game/records.h"
#include "support/fault_files.h"

namespace {

using Args = std::vector<std::string>;

// A status other than 0 comes with a message, and the test compares only a part of it, enough to
// tell which rule spoke. A status of 0 demands an empty message.
struct Parse_Case {
  Args args;
  int status;
  std::string error;  // a part of the message; empty for a good line
};

TEST(CommandLineParser, EveryErrorAndItsStatus) {
  const std::vector<Parse_Case> cases = {
      // Help and version win wherever they stand, but not after "--".
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"show", "x.txt", "--help"}, 0, ""},
      {{"-V"}, 0, ""},
      {{"make-eml", "--version", "x"}, 0, ""},
      {{"prepare", "--", "--help"}, Exit_Usage, "--help: prepare takes a scenario"},
      // Commands and options.
      {{"frob"}, Exit_Usage, "unknown command 'frob'"},
      {{"--json", "show", "a.scn"}, Exit_Usage, "unknown option '--json'"},
      {{"Show", "a.scn"}, Exit_Usage, "unknown command 'Show'"},
      {{"show", "--frob", "a.scn"}, Exit_Usage, "unknown option '--frob'"},
      {{"show", "-j", "a.scn"}, Exit_Usage, "unknown option '-j'"},
      {{"show", "--dry-run", "a.scn"}, Exit_Usage, "'--dry-run' is not an option of show"},
      {{"restore", "--again", "a.scn", "0", "0", "0", "0"},
       Exit_Usage,
       "'--again' is not an option of restore"},
      {{"make-eml", "--again=1", "a.eml", "0", "0", "0", "0"}, Exit_Usage, "takes no value"},
      {{"prepare", "--turn", "3", "a.scn"}, Exit_Usage, "'--turn' is not an option of prepare"},
      {{"restore", "--prestige=1,2,3,4", "a.scn", "0", "0", "0", "0"},
       Exit_Usage,
       "'--prestige' is not an option of restore"},
      {{"show", "--json=yes", "a.scn"}, Exit_Usage, "'--json' takes no value"},
      {{"make-eml", "x.eml", "0", "0", "0", "0", "--turn"}, Exit_Usage, "'--turn' needs a value"},
      {{"make-eml", "--turn", "2", "--turn=3", "x.eml", "0", "0", "0", "0"},
       Exit_Usage,
       "'--turn' given twice"},
      // Counts of arguments.
      {{"show"}, Exit_Usage, "show: no FILE"},
      {{"prepare"}, Exit_Usage, "prepare: no FILE"},
      {{"prepare", "a.scn", "b.scn"}, Exit_Usage, "prepare: too many arguments"},
      {{"restore", "a.scn", "1", "2", "3"}, Exit_Usage, "restore: too few arguments"},
      {{"restore", "a.scn", "1", "0", "2", "0", "5"}, Exit_Usage, "restore: too many"},
      {{"make-eml", "a.eml"}, Exit_Usage, "make-eml: too few arguments"},
      // Standard input is no file to change.
      {{"prepare", "-"}, Exit_Usage, "-: standard input is not supported"},
      {{"restore", "-", "0", "0", "0", "0"}, Exit_Usage, "-: standard input is not supported"},
      // A writing command takes only its own kind, named in any letter case.
      {{"prepare", "game.eml"}, Exit_Usage, "game.eml: prepare takes a scenario (.scn)"},
      {{"prepare", "notes.txt"}, Exit_Usage, "notes.txt: prepare takes a scenario"},
      {{"prepare", "--dry-run", "scn"}, Exit_Usage, "scn: prepare takes a scenario"},
      {{"restore", "g.EML", "0", "0", "0", "0"}, Exit_Usage, "restore takes a scenario (.scn)"},
      {{"make-eml", "big.scn", "7", "1", "12", "0"},
       Exit_Usage,
       "big.scn: make-eml takes an e-mail game (.eml)"},
      {{"make-eml", "g.eml.scn", "7", "1", "12", "0"}, Exit_Usage, "takes an e-mail game"},
      {{"prepare", "A.Scn"}, 0, ""},
      {{"restore", "a.SCN", "0", "0", "0", "0"}, 0, ""},
      {{"make-eml", "G.EmL", "7", "1", "12", "0"}, 0, ""},
      // Numbers: decimal only; a negative one is a number, refused by its range.
      {{"restore", "a.scn", "x", "0", "0", "0"}, Exit_Usage, "CODE3: 'x' is not a decimal"},
      {{"restore", "a.scn", "7", "0", "0", "+1"}, Exit_Usage, "FLAG4: '+1' is not a decimal"},
      {{"restore", "a.scn", "7", "0", "", "0"}, Exit_Usage, "CODE4: '' is not a decimal"},
      {{"restore", "a.scn", "$1F", "0", "0", "0"}, Exit_Usage, "is not a decimal"},
      {{"restore", "a.scn", "1.5", "0", "0", "0"}, Exit_Usage, "is not a decimal"},
      {{"restore", "a.scn", "-", "0", "0", "0"}, Exit_Usage, "is not a decimal"},
      {{"restore", "a.scn", "-1", "0", "0", "0"},
       Exit_Refused,
       "CODE3 must be in the range 0 to 31, not -1"},
      {{"restore", "a.scn", "32", "0", "0", "0"},
       Exit_Refused,
       "a.scn: CODE3 must be in the range 0 to 31"},
      {{"restore", "a.scn", "31", "2", "0", "0"},
       Exit_Refused,
       "FLAG3 must be in the range 0 to 1, not 2"},
      {{"restore", "a.scn", "0", "0", "99999999999999999999999", "0"},
       Exit_Refused,
       "CODE4 must be in the range 0 to 31, not a number that large"},
      {{"restore", "a.scn", "0", "-99999999999", "0", "0"},
       Exit_Refused,
       "not a number that large"},
      {{"restore", "a.scn", "031", "1", "0", "01"}, 0, ""},
      // The make-eml values.
      {{"make-eml", "--turn", "0", "a.eml", "0", "0", "0", "0"},
       Exit_Refused,
       "the turn must be in the range 1 to 99, not 0"},
      {{"make-eml", "--turn=100", "a.eml", "0", "0", "0", "0"}, Exit_Refused, "1 to 99, not 100"},
      {{"make-eml", "--turn", "x", "a.eml", "0", "0", "0", "0"}, Exit_Usage, "--turn: 'x'"},
      {{"make-eml", "--start-player", "0", "a.eml", "0", "0", "0", "0"},
       Exit_Refused,
       "the start player must be in the range 1 to 4, not 0"},
      {{"make-eml", "--start-player=5", "a.eml", "0", "0", "0", "0"},
       Exit_Refused,
       "1 to 4, not 5"},
      {{"make-eml", "--prestige", "1,2,3", "a.eml", "0", "0", "0", "0"},
       Exit_Usage,
       "'1,2,3' is not four decimal numbers"},
      {{"make-eml", "--prestige", "1,2,3,4,5", "a.eml", "0", "0", "0", "0"},
       Exit_Usage,
       "not four"},
      {{"make-eml", "--prestige", "1,,3,4", "a.eml", "0", "0", "0", "0"}, Exit_Usage, "not four"},
      {{"make-eml", "--prestige", "1,2,3,4,", "a.eml", "0", "0", "0", "0"}, Exit_Usage, "not four"},
      {{"make-eml", "--prestige", "0,65000,65001,0", "a.eml", "0", "0", "0", "0"},
       Exit_Refused,
       "the prestige of player 3 must be in the range 0 to 65000, not 65001"},
      {{"make-eml", "--prestige=-1,0,0,0", "a.eml", "0", "0", "0", "0"}, Exit_Refused, "not -1"},
      // A usage error is reported before a value out of range.
      {{"make-eml", "--turn", "0", "a.eml", "0", "0", "0"}, Exit_Usage, "too few arguments"},
      {{"make-eml", "--prestige=0,0,0,65000", "--start-player", "4", "--turn", "99", "a.eml", "31",
        "1", "31", "1"},
       0,
       ""},
  };
  for (const Parse_Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " [" + a + "]";
    SCOPED_TRACE(shown);
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.status, c.status);
    if (c.error.empty()) {
      EXPECT_EQ(parsed.error, "");
    } else {
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
  }
}

// Every option a command takes either sets its flag (a switch) or gives some of its form fields
// (an option with a value), and every field is given by an argument or by one of its options.
TEST(CommandLineParser, EveryOptionAndFieldOfACommandHasItsPlace) {
  for (const CommandRow& c : Commands()) {
    SCOPED_TRACE(std::string(c.name));
    for (Option o : c.options) {
      const OptionRow& row = Row_Of(o);
      if (row.value.empty()) {
        EXPECT_NE(row.sets, nullptr) << row.name;
      } else {
        EXPECT_FALSE(Fields_Given_By(c, row.name).empty()) << row.name;
      }
    }
    for (const Form_Field& f : c.fields) {
      const bool by_option = std::any_of(c.options.begin(), c.options.end(),
                                         [&](Option o) { return Row_Of(o).name == f.option; });
      EXPECT_TRUE(Is_Argument(f) || by_option) << f.option;
    }
  }
}

// Show goes on past a file it does not take: the parser keeps why, beside each file's kind.
TEST(CommandLineParser, ShowTellsTheKindOfEachFileByItsName) {
  // refusals and kinds run parallel to the files. "--" is dropped, leaving seven files, so index 6
  // is -x.scn, which may start with a dash because it stands after "--". The bare scn has no dot
  // and so does not count as named .scn, and a refused file still leaves the status at 0.
  const ParsedCommandLine p = ParseCommandLine(
      {"show", "A.SCN", "b.Eml", "c.eML", "notes.txt", "scn", "-", "--", "-x.scn"});
  ASSERT_EQ(p.status, 0) << p.error;
  const std::string not_named = "not named as a scenario (.scn) or an e-mail game (.eml)";
  EXPECT_EQ(p.line.refusals,
            (Args{"", "", "", not_named, not_named, "standard input is not supported", ""}));
  using K = GameFileKind;
  for (size_t i : {0u, 6u}) EXPECT_EQ(p.line.kinds[i], K::Scenario);
  for (size_t i : {1u, 2u}) EXPECT_EQ(p.line.kinds[i], K::Email_Game);
}

// An operation's file refused before it is opened: with --json it gets its line.
TEST(CommandLineParser, AnErrorAboutTheFileNamesIt) {
  // One line for each way a file is refused here: the wrong kind, standard input, and a value out
  // of range, where the 2 is player 3's flag.
  for (const Args& args : {Args{"prepare", "--json", "x.eml"}, Args{"prepare", "--json", "-"},
                           Args{"restore", "--json", "x.scn", "0", "2", "0", "0"}}) {
    const ParsedCommandLine p = ParseCommandLine(args);
    ASSERT_TRUE(p.file_failure.has_value()) << p.error;
    EXPECT_EQ(p.file_failure->status, p.status);
    // The name and the reason are also kept apart in file_failure, so that a JSON line can carry
    // them as separate values.
    EXPECT_EQ(p.error, p.file_failure->file + ": " + p.file_failure->message);
    EXPECT_TRUE(p.line.json);
  }
  EXPECT_FALSE(ParseCommandLine({"restore", "--json", "x.scn", "0"}).file_failure.has_value())
      << "a count of arguments is the command line's";
}

TEST(CommandLineParser, WhatAGoodLineHolds) {
  ParsedCommandLine p = ParseCommandLine({"make-eml", "game.eml", "--json", "7", "--turn=12", "1",
                                          "--prestige", "10,20,30,40", "12", "--dry-run", "0"});
  ASSERT_EQ(p.status, 0) << p.error;
  ASSERT_NE(p.line.command, nullptr);
  EXPECT_EQ(p.line.command->name, "make-eml");
  EXPECT_TRUE(p.line.json);
  EXPECT_TRUE(p.line.dry_run);
  EXPECT_FALSE(p.line.again);
  EXPECT_EQ(p.line.files, Args{"game.eml"});
  // Each value by what it edits, as the form's table names it.
  using V = Form_Value;
  const std::pair<V, int64_t> given[] = {{V::Code3, 7},      {V::Flag3, 1},      {V::Code4, 12},
                                         {V::Flag4, 0},      {V::Prestige1, 10}, {V::Prestige2, 20},
                                         {V::Prestige3, 30}, {V::Prestige4, 40}, {V::Turn, 12}};
  for (auto [value, number] : given) EXPECT_EQ(p.line.Given(value), number);
  EXPECT_FALSE(p.line.Given(V::Start_Player).has_value()) << "the form's 1 is the runner's default";
  EXPECT_TRUE(ParseCommandLine({"make-eml", "--again", "g.eml", "0", "0", "0", "0"}).line.again);

  p = ParseCommandLine({"show", "--", "-x.scn", "--json.eml"});
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_FALSE(p.line.json);
  EXPECT_EQ(p.line.files, (Args{"-x.scn", "--json.eml"}));
}

// ---- a command on file services with a fault ----

// What a command printed, and its status.
struct Outcome {
  int status;
  std::string out, err;
};

class CommandLineFiles : public ::testing::Test {
 protected:
  CommandLineFiles() { files.bytes = std::string(12000, '\x01'); }
  // Commands load into the global game records, so they are set up afresh for the tests that
  // follow.
  ~CommandLineFiles() override { InitGameFileRecords(); }

  Outcome Run(const Args& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The initializers in braces are evaluated from left to right, so the command has finished
    // before its output is read. Arguments in parentheses would have no such guaranteed order.
    Outcome o{RunCommandLine(args, out, err), Read_All(out), Read_All(err)};
    std::fclose(out);
    std::fclose(err);
    return o;
  }
  static std::string Read_All(std::FILE* f) {
    std::rewind(f);
    std::string s;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
  }
  // The index of the first call that starts with `prefix`, or -1.
  int Call_Of(const std::string& prefix) const {
    for (size_t i = 0; i < files.calls.size(); ++i)
      if (files.calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  // Declared before installed, which refers to it and so is destroyed first.
  fake::Fault_Files files;
  fake::Scoped_Files installed{files};
};

TEST_F(CommandLineFiles, ShowAndADryRunOpenForReadingOnlyAndWriteNothing) {
  EXPECT_EQ(Run({"show", "a.eml"}).status, 0);
  EXPECT_EQ(files.calls.front(), "open a.eml to read");
  files.calls.clear();
  const Outcome o = Run({"make-eml", "--dry-run", "--again", "a.eml", "7", "1", "12", "0"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(files.calls.front(), "open a.eml to read");
  EXPECT_EQ(Call_Of("write"), -1);
  EXPECT_EQ(Call_Of("flush"), -1);
  EXPECT_NE(o.out.find("not written (dry run)"), std::string::npos) << o.out;
}

TEST_F(CommandLineFiles, AFailedStepIsOneLineWithItsNumberAndTheFileIsClosed) {
  struct Fault {
    std::string step;  // the call that fails
    int code;
    std::string line;
  };
  const std::vector<Fault> faults = {
      {"open", 2,
       "korvelin: g.eml: file not found (error 2, opening the file to load the "
       "e-mail game)\n"},
      {"read 28", 30,
       "korvelin: g.eml: read fault (error 30, reading the turn state of the "
       "file)\n"},
      {"read 42", platform::Dos_Short_Read,
       "korvelin: g.eml: file too short (error 100, reading the turn and prestige block of the "
       "file)\n"},
      {"save", 29,
       "korvelin: g.eml: write fault (error 29, writing the new copy of the file, nothing "
       "written)\n"},
      {"save", platform::Dos_Short_Write,
       "korvelin: g.eml: disk full (error 101, writing the new copy of the file, nothing "
       "written)\n"},
      {"save", platform::Dos_Sharing_Violation,
       "korvelin: g.eml: changed by another program (error 32, writing the new copy of the "
       "file, nothing written)\n"},
      {"open g.eml held", platform::Dos_Lock_Violation,
       "korvelin: g.eml: locked by another program (error 33, opening the file to load the "
       "e-mail game)\n"},
      {"close", 29,
       "korvelin: g.eml: write fault (error 29, closing the file after saving the e-mail game, "
       "the new e-mail game is on the disk)\n"},
  };
  const Args args = {"make-eml", "--again", "g.eml", "7", "1", "12", "0"};
  Run(args);
  const std::vector<std::string> all = files.calls;
  int releases = files.releases;
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.step);
    files.calls.clear();
    int step = -1;  // the first such call, but the load's close is not the save's
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].rfind(f.step, 0) == 0 && (step < 0 || f.step == "close"))
        step = static_cast<int>(i);
    ASSERT_GE(step, 0);
    files.fail_step = step;
    files.fail_code = f.code;
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, f.code);
    EXPECT_EQ(o.err, f.line);
    // A failed save has printed the numbers, then says what the file holds.
    const bool saving = f.step == "save" || f.step == "close";
    if (saving) {
      EXPECT_NE(o.out.find("  numbers: 7 1 12 0\n"), std::string::npos) << o.out;
      EXPECT_TRUE(o.out.ends_with(f.step == "close" ? "\n  written\n" : "\n  not written\n"))
          << o.out;
    } else {
      EXPECT_EQ(o.out, "") << "nothing is reported done";
    }
    EXPECT_EQ(files.releases, releases + 1) << "the hold ends with the command";
    releases = files.releases;
    // Nothing after the failed step but the close of what was opened.
    ASSERT_GE(files.calls.size(), static_cast<size_t>(step) + 1);
    if (f.step.starts_with("open") || f.step == "close") {
      EXPECT_EQ(files.calls.size(), static_cast<size_t>(step) + 1);
    } else {
      EXPECT_EQ(files.calls.size(), static_cast<size_t>(step) + 2);
      EXPECT_EQ(files.calls.back(), "close");
    }
  }
}

// A failed file does not end show: it gets a line on the error stream and an error object among
// the JSON lines, and c.scn is still loaded. Each file has a line of its own, which the leading
// line breaks in the searches check; the exit status is the failure's number, 5.
TEST_F(CommandLineFiles, ShowGoesOnAfterAFailedFileAndEndsWithItsNumber) {
  files.fail_step = 4;  // the second file's open: after open, two reads and close of the first
  files.fail_code = platform::Dos_Access_Denied;
  const Outcome o = Run({"show", "--json", "a.scn", "b.scn", "c.scn"});
  EXPECT_EQ(o.status, platform::Dos_Access_Denied);
  EXPECT_EQ(o.err,
            "korvelin: b.scn: access denied (error 5, opening the file to load the "
            "scenario)\n");
  EXPECT_NE(o.out.find("\n{\"file\":\"b.scn\",\"error\":{\"status\":5,"), std::string::npos);
  EXPECT_NE(o.out.find("{\"file\":\"a.scn\""), std::string::npos);
  EXPECT_NE(o.out.find("\n{\"file\":\"c.scn\""), std::string::npos);
}

TEST_F(CommandLineFiles, NamesAreShownWithoutControlsAndJsonStaysValid) {
  files.fail_step = 0;
  files.fail_code = platform::Dos_File_Not_Found;
  Outcome o = Run({"prepare", "a\x1b[2Jb\xff\xc3\xa6.scn"});
  EXPECT_EQ(o.err.rfind("korvelin: a?[2Jb?\xc3\xa6.scn: file not found", 0), 0u) << o.err;
  // -1 matches no call index, so the second command runs without a fault.
  files.fail_step = -1;
  o = Run({"show", "--json", "q\"\\\x01\xff\xc3\xa6.SCN"});
  // A name that is no UTF-8 also comes as its bytes, a way back to the file.
  EXPECT_EQ(o.out.rfind("{\"file\":\"q\\\"\\\\\\u0001\\ufffd\xc3\xa6.SCN\","
                        "\"file_bytes\":\"71225c01ffc3a62e53434e\",\"kind\"",
                        0),
            0u)
      << o.out;
}

}  // namespace
