// The commands' own functions, which the command table names, and what they print through.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/reports.h"
#include "game/records.h"

// Standard output for the reports (text or JSON, as the command line asks), standard error for
// the failures, one line each. Both written through platform::Write_All: the C library's streams
// give up on a write that a signal interrupted.
class CommandOutput {
 public:
  CommandOutput(std::FILE* out, std::FILE* err, bool json) : out_(out), err_(err), json_(json) {}

  template <class Report>
  void Print(const Report& report) {
    Put(json_ ? ReportJson(report) : ReportText(report));
  }
  // Text as it is.
  void Put(std::string_view text);
  // "korvelin: FILE: what"
  void Fail(const std::string& file, const std::string& what);
  // A file the command could not do and has not begun to report: its line on standard error,
  // and with --json its line on standard output. Its status is the result.
  int Refuse(const FileFailure& failure);
  // Whether all that was printed has reached standard output.
  bool Flushed();
  // The file an operation has written: standard output failing after it does not undo it.
  void Changed(const std::string& file) { changed_file_ = file; }
  // The line on standard error when standard output has failed.
  std::string Output_Failure() const;

  std::FILE* Out() const { return out_; }

 private:
  std::FILE* out_;
  std::FILE* err_;
  bool json_;
  bool written_ = true;  // every Put so far reached standard output
  std::string changed_file_;
};

int Run_Show(const CommandLine& line, CommandOutput& output);
int Run_Prepare(const CommandLine& line, CommandOutput& output);
int Run_Restore(const CommandLine& line, CommandOutput& output);
int Run_Make_Eml(const CommandLine& line, CommandOutput& output);
