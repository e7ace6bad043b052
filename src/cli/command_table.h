// The command line's one table: its commands, their options and arguments, and its exit
// statuses. The parser reads it, --help is made from it, and tests hold the bash completion's
// table, the man page's synopsis and the README's to it. A new command is a row here and the
// function that runs it; the numbers it takes are a table of form fields (game/operation_rules.h),
// each given by an argument after FILE or by an option.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "game/operation_rules.h"
#include "platform/dos.h"

enum class Option { Json, Dry_Run, Backup, Again, Prestige, Start_Player, Turn, Help, Version };

struct OptionRow {
  Option option;
  std::string_view name;        // "--prestige"
  std::string_view short_name;  // "-h"; empty when there is none
  std::string_view value;       // what follows it, as --help lists it ("LIST"); empty: a switch
  std::string_view synopsis;    // the value as the synopsis shows it ("P1,P2,P3,P4")
  std::string_view help;        // lines apart by '\n'
  // A switch of a command: what it turns on. None for help and version, and for an option with
  // a value, which gives the command's form fields of its name.
  bool CommandLine::*sets;
};
std::span<const OptionRow> Options();
const OptionRow& Row_Of(Option option);

// Help and version stand anywhere (before "--") and with any command.
inline constexpr Option Global_Options[] = {Option::Help, Option::Version};

// What the file of a command is.
enum class FileKinds { Scenario, Email_Game, By_Name };

class CommandOutput;
// Runs a parsed command; its result is the exit status.
using CommandFunction = int (*)(const CommandLine& line, CommandOutput& output);

struct CommandRow {
  std::string_view name;
  std::span<const Option> options;  // as the synopsis lists them
  bool many_files;                  // FILE...; else one FILE
  FileKinds files;
  // The form fields whose values it takes, each by the argument or option its row names: the
  // arguments after FILE in the table's order.
  std::span<const Form_Field> fields;
  std::string_view help;  // lines apart by '\n'
  CommandFunction run;
};
std::span<const CommandRow> Commands();
bool Takes(const CommandRow& command, Option option);

// Whether the field is given by an argument after FILE rather than by an option.
bool Is_Argument(const Form_Field& field);
// The command's fields that `name` (an argument or an option) gives, in the table's order.
std::vector<Form_Field> Fields_Given_By(const CommandRow& command, std::string_view name);
// "FILE...", "FILE" or "FILE CODE3 FLAG3 CODE4 FLAG4".
std::string Arguments_Of(const CommandRow& command);

// The forms of the synopsis, one line each: "korvelin", "korvelin show [--json] FILE...", ...,
// "korvelin -h|--help|-V|--version".
std::vector<std::string> Synopsis();
// The text of --help.
std::string Usage_Text();
// Every exit status --help lists, in its order.
std::vector<int> Exit_Statuses();
