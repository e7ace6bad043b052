// The command line's one table: its commands, their options and arguments, and its exit
// statuses. The parser reads it, --help is made from it, and a test holds the bash completion and
// the man page's synopsis to it. A new command is a row here and the function that runs it.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "platform/dos.h"

enum class Option { Json, Dry_Run, Backup, Prestige, Start_Player, Turn, Help, Version };

struct OptionRow {
  Option option;
  std::string_view name;        // "--prestige"
  std::string_view short_name;  // "-h"; empty when there is none
  std::string_view value;       // what follows it, as --help lists it ("LIST"); empty: a switch
  std::string_view synopsis;    // the value as the synopsis shows it ("P1,P2,P3,P4")
  std::string_view help;        // lines apart by '\n'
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
  CommandKind kind;
  std::span<const Option> options;  // as the synopsis lists them
  bool many_files;                  // FILE...; else one FILE
  bool takes_numbers;               // FILE CODE3 FLAG3 CODE4 FLAG4
  FileKinds files;
  std::string_view help;  // lines apart by '\n'
  CommandFunction run;
};
std::span<const CommandRow> Commands();
bool Takes(const CommandRow& command, Option option);

// The names of the four numbers, in the order they are given.
inline constexpr std::string_view Number_Names[4] = {"CODE3", "FLAG3", "CODE4", "FLAG4"};
// "FILE...", "FILE" or "FILE CODE3 FLAG3 CODE4 FLAG4".
std::string Arguments_Of(const CommandRow& command);

// The forms of the synopsis, one line each: "korvelin", "korvelin show [--json] FILE...", ...,
// "korvelin -h|--help|-V|--version".
std::vector<std::string> Synopsis();
// The text of --help.
std::string Usage_Text();
