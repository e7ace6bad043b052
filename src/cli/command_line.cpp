// Reading the command line by the command table: which command, its options and arguments, and
// whether every value is one its form field would accept; and running what it says.
#include "cli/command_line.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/reports.h"
#include "game/operation_rules.h"
#include "game/version.h"
#include "platform/signal_hold.h"
#include "platform/stream_write.h"

namespace {

// Larger than any value a field takes, so that a huge number is refused by its range.
constexpr int64_t Huge = 1'000'000'000;

// A decimal number: an optional "-" and digits, nothing else.
std::optional<int64_t> Decimal(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value >= Huge ? Huge : value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// An argument that is an option: "-" and a letter, or "--" and more. "-" alone and "-5" are not.
bool Is_Option(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

bool Ends_With_Ignoring_Case(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (size_t i = 0; i < end.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

bool Is_Global(Option option) {
  return std::find(std::begin(Global_Options), std::end(Global_Options), option) !=
         std::end(Global_Options);
}

// A file's kind by the extension of its name, in any letter case.
std::optional<GameFileKind> Kind_By_Name(std::string_view file) {
  if (Ends_With_Ignoring_Case(file, ".scn")) return GameFileKind::Scenario;
  if (Ends_With_Ignoring_Case(file, ".eml")) return GameFileKind::Email_Game;
  return std::nullopt;
}

GameFileKind Kind_Of(FileKinds files) {
  return files == FileKinds::Email_Game ? GameFileKind::Email_Game : GameFileKind::Scenario;
}

ParsedCommandLine Just(Option global) {
  ParsedCommandLine parsed;
  parsed.line.version = global == Option::Version;
  return parsed;
}

ParsedCommandLine Usage_Error(std::string error) {
  return {Exit_Usage, std::move(error), {}, std::nullopt};
}

// A file the command does not take, or an operation refused before its file is opened.
ParsedCommandLine File_Error(const CommandLine& line, int status, const std::string& message) {
  const std::string& file = line.files[0];
  return {status, file + ": " + message, line, FileFailure{file, status, message, ""}};
}

// Why a file is not taken by a command that takes `files`; empty when it is.
std::string Refusal_Of(std::string_view file, FileKinds files, std::string_view command) {
  // "-" names no file here: a game file is written in place, which a pipe cannot be.
  if (file == "-") return "standard input is not supported";
  const std::optional<GameFileKind> kind = Kind_By_Name(file);
  if (files == FileKinds::By_Name)
    return kind ? "" : "not named as a scenario (.scn) or an e-mail game (.eml)";
  const GameFileKind wants = Kind_Of(files);
  if (kind == wants) return "";
  return std::string(command) + " takes " +
         (wants == GameFileKind::Email_Game ? "an e-mail game (.eml)" : "a scenario (.scn)");
}

std::string Quoted(std::string_view arg) {
  std::string quoted(1, '\'');
  quoted.append(arg);
  return quoted += '\'';
}

// "two", "three", "four", ...: how many numbers an option's list holds.
std::string Count_Text(size_t count) {
  constexpr std::string_view Words[] = {"no", "one", "two", "three", "four", "five", "six"};
  return count < std::size(Words) ? std::string(Words[count]) : std::to_string(count);
}

// The values of `fields`, from `text` given for the argument or option `name`: a decimal number,
// or as many apart by commas as there are fields.
std::string Read_Values(CommandLine& line, std::string_view name, const std::string& text,
                        const std::vector<Form_Field>& fields, std::string_view synopsis) {
  std::vector<int64_t> numbers;
  bool decimal = true;
  for (std::string_view rest = text;;) {
    const size_t comma = std::min(rest.find(','), rest.size());
    const std::optional<int64_t> n = Decimal(rest.substr(0, comma));
    decimal = decimal && n.has_value();
    numbers.push_back(n.value_or(0));
    if (comma == rest.size()) break;
    rest.remove_prefix(comma + 1);
  }
  if (!decimal || numbers.size() != fields.size()) {
    std::string error(name);
    error += ": " + Quoted(text) + " is not ";
    if (fields.size() == 1) return error + "a decimal number";
    return error + Count_Text(fields.size()) + " decimal numbers " + std::string(synopsis);
  }
  for (size_t i = 0; i < fields.size(); ++i)
    line.values[static_cast<size_t>(fields[i].value)] = numbers[i];
  return {};
}

// The checks of the ranges, once everything has been read, in the order of the command's fields.
std::string Range_Refusal(const CommandLine& line) {
  for (const Form_Field& f : line.command->fields) {
    const std::optional<int64_t>& value = line.Given(f.value);
    if (!value || f.range.Holds(*value)) continue;
    return std::string(f.label) + " must be in the range " + std::to_string(f.range.min) + " to " +
           std::to_string(f.range.max) + ", not " +
           (*value >= Huge || *value <= -Huge ? "a number that large" : std::to_string(*value));
  }
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Help and version win wherever they stand (before "--"), help first.
  for (Option global : Global_Options) {
    const OptionRow& o = Row_Of(global);
    for (const std::string& arg : args) {
      if (arg == "--") break;
      if (arg == o.short_name || arg == o.name) return Just(global);
    }
  }
  if (args.empty()) return Usage_Error("a command is needed");

  const CommandRow* rule = nullptr;
  for (const CommandRow& r : Commands())
    if (args[0] == r.name) rule = &r;
  if (rule == nullptr) {
    if (Is_Option(args[0])) return Usage_Error("unknown option " + Quoted(args[0]));
    return Usage_Error("unknown command " + Quoted(args[0]));
  }
  const std::string command(rule->name);

  CommandLine line;
  line.command = rule;
  std::vector<std::string> positional;
  std::map<Option, std::string> values;  // of the options that take one
  bool options_end = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || !Is_Option(arg)) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* option = nullptr;
    for (const OptionRow& o : Options())
      if (name == o.name && !Is_Global(o.option)) option = &o;
    if (option == nullptr) return Usage_Error("unknown option " + Quoted(name));
    if (!Takes(*rule, option->option))
      return Usage_Error(Quoted(name) + " is not an option of " + command);
    if (option->value.empty()) {
      if (equals != std::string::npos)
        return Usage_Error("option " + Quoted(name) + " takes no value");
      line.*(option->sets) = true;
      continue;
    }
    if (values.contains(option->option))
      return Usage_Error("option " + Quoted(name) + " given twice");
    if (equals != std::string::npos) {
      values[option->option] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      values[option->option] = args[++i];
    } else {
      return Usage_Error("option " + Quoted(name) + " needs a value");
    }
  }

  if (positional.empty()) return Usage_Error(command + ": no FILE");
  std::vector<Form_Field> arguments;
  for (const Form_Field& f : rule->fields)
    if (Is_Argument(f)) arguments.push_back(f);
  const size_t wanted = 1 + arguments.size();
  if (!rule->many_files && positional.size() != wanted) {
    return Usage_Error(command + ": " + (positional.size() < wanted ? "too few" : "too many") +
                       " arguments: " + Arguments_Of(*rule) + " expected");
  }
  // The kind of each file is decided here, once. A writing command takes only the kind of file
  // it writes (as F1, F2 and F3 list only their own), so that it never changes the bytes of
  // another kind of file at its offsets; show goes on past a file it does not take.
  line.files.assign(positional.begin(),
                    rule->many_files ? positional.end() : positional.begin() + 1);
  for (const std::string& file : line.files) {
    line.refusals.push_back(Refusal_Of(file, rule->files, command));
    line.kinds.push_back(Kind_By_Name(file).value_or(Kind_Of(rule->files)));
  }
  if (rule->many_files) return {0, {}, line, std::nullopt};
  if (!line.refusals[0].empty()) return File_Error(line, Exit_Usage, line.refusals[0]);
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string error =
        Read_Values(line, arguments[i].option, positional[i + 1], {arguments[i]}, "");
    if (!error.empty()) return Usage_Error(error);
  }
  for (Option o : rule->options) {
    const auto text = values.find(o);
    if (text == values.end()) continue;
    const OptionRow& row = Row_Of(o);
    const std::string error =
        Read_Values(line, row.name, text->second, Fields_Given_By(*rule, row.name), row.synopsis);
    if (!error.empty()) return Usage_Error(error);
  }

  if (std::string refusal = Range_Refusal(line); !refusal.empty())
    return File_Error(line, Exit_Refused, refusal);
  return {0, {}, line, std::nullopt};
}

int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  platform::Ignore_Broken_Pipe();
  const ParsedCommandLine parsed = ParseCommandLine(args);
  const CommandLine& line = parsed.line;
  CommandOutput output(out, err, line.json);
  if (parsed.status != 0 && !parsed.file_failure) {
    std::string said = "korvelin: " + Printable(parsed.error) + "\n";
    if (parsed.status == Exit_Usage) said += "Try 'korvelin --help'.\n";
    platform::Write_All(err, said);
    return parsed.status;
  }
  int status = 0;
  if (parsed.file_failure) {
    status = output.Refuse(*parsed.file_failure);
  } else if (line.command != nullptr) {
    status = line.command->run(line, output);
  } else if (line.version) {
    output.Put(std::string("korvelin ") + Program_Version + "\n");
  } else {
    output.Put(Usage_Text());
  }
  if (!output.Flushed()) {
    platform::Write_All(err, output.Output_Failure());
    if (status == 0) status = Exit_Output_Failed;
  }
  return status;
}
