// The program as a plain command, when it is started with arguments: help, version, a look at a
// game file, and the three operations with their values given as arguments instead of typed
// into a form. Files are named by their Linux paths; no terminal is needed and nothing but text
// is written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/reports.h"
#include "game/operation_rules.h"
#include "game/records.h"

// Exit status of a command; beside these, a failed load or save ends with its file error number.
enum Exit_Status : int {
  Exit_Done = 0,
  Exit_Usage = 64,          // not a command, option or count of arguments it takes
  Exit_Refused = 65,        // the operation's rules say no; nothing is written
  Exit_Output_Failed = 74,  // the report could not be written (sysexits' EX_IOERR)
};

struct CommandRow;  // command_table.h

struct CommandLine {
  // The command's row in the command table; none for --help and --version.
  const CommandRow* command = nullptr;
  bool version = false;  // with no command: --version, not --help
  bool json = false;
  bool dry_run = false;
  bool backup = false;              // the operations: the old bytes kept as FILE.bak first
  bool again = false;               // make-eml: also on a game made multi before
  std::vector<std::string> files;   // show: one or more; the operations: exactly one
  std::vector<GameFileKind> kinds;  // of each file, by its command or (show) its name
  // Show: of each file, why it is not read ("" when it is): named as no game file, or "-".
  std::vector<std::string> refusals;
  // The values given for the command's form fields, by what they edit; unset: as the form
  // starts (prestige and turn as loaded, start player 1).
  std::array<std::optional<int64_t>, Form_Value_Count> values{};
  const std::optional<int64_t>& Given(Form_Value value) const {
    return values[static_cast<size_t>(value)];
  }
};

struct ParsedCommandLine {
  int status = 0;     // 0, Exit_Usage or Exit_Refused
  std::string error;  // what is wrong, for "korvelin: " + error
  CommandLine line;
  // An error about the operation's file rather than the command line (its kind, "-", a value
  // out of range): with --json the file gets its line, and no usage hint follows.
  std::optional<FileFailure> file_failure;
};

// The arguments after the program's name, read by the command table (command_table.h). Numbers are
// decimal ("-" allowed, so that a negative one is refused by its range rather than taken for an
// option); a value outside the range its form field takes is refused.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs the command the arguments give, printing to `out` and its failures (one line each) to
// `err`; the result is the exit status.
int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
