// Reading the command line: which command, its options and arguments, and whether every value is
// one its form field would accept.
#include "cli/command_line.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "game/operation_rules.h"

namespace {

// What each command takes.
struct Command_Rule {
  std::string_view name;
  CommandKind kind;
  bool takes_dry_run;
  bool takes_eml_options;  // --prestige, --start-player, --turn
  bool takes_numbers;      // FILE CODE3 FLAG3 CODE4 FLAG4
};
constexpr Command_Rule Commands[] = {
    {"show", CommandKind::Show, false, false, false},
    {"prepare", CommandKind::Prepare, true, false, false},
    {"restore", CommandKind::Restore, true, false, true},
    {"make-eml", CommandKind::Make_Eml, true, true, true},
};

constexpr std::string_view Number_Names[4] = {"CODE3", "FLAG3", "CODE4", "FLAG4"};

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

ParsedCommandLine Just(CommandKind kind) {
  ParsedCommandLine parsed;
  parsed.line.command = kind;
  return parsed;
}

ParsedCommandLine Usage_Error(std::string error) {
  return {Exit_Usage, std::move(error), {}};
}

std::string Quoted(std::string_view arg) {
  std::string quoted(1, '\'');
  quoted.append(arg);
  return quoted += '\'';
}

// The checks of the ranges, once everything has been read.
std::string Range_Refusal(const CommandLine& line) {
  const std::string& file = line.files.empty() ? std::string() : line.files[0];
  auto refusal = [&](std::string_view what, int64_t value, ValueRange range) {
    return file + ": " + std::string(what) + " must be in the range " + std::to_string(range.min) +
           " to " + std::to_string(range.max) + ", not " +
           (value >= Huge || value <= -Huge ? "a number that large" : std::to_string(value));
  };
  if (line.command == CommandKind::Restore || line.command == CommandKind::Make_Eml)
    for (int i = 0; i < 4; ++i)
      if (!Number_Ranges[i].Holds(line.numbers[i]))
        return refusal(Number_Names[i], line.numbers[i], Number_Ranges[i]);
  if (line.prestige)
    for (int i = 0; i < 4; ++i)
      if (!Prestige_Range.Holds((*line.prestige)[i]))
        return refusal("the prestige of player " + std::to_string(i + 1), (*line.prestige)[i],
                       Prestige_Range);
  if (line.start_player && !Start_Player_Range.Holds(*line.start_player))
    return refusal("the start player", *line.start_player, Start_Player_Range);
  if (line.turn && !Turn_Range.Holds(*line.turn))
    return refusal("the turn", *line.turn, Turn_Range);
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Help and version win wherever they stand (before "--").
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return Just(CommandKind::Help);
  }
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "-V" || arg == "--version") return Just(CommandKind::Version);
  }
  if (args.empty()) return Usage_Error("a command is needed");

  const Command_Rule* rule = nullptr;
  for (const Command_Rule& r : Commands)
    if (args[0] == r.name) rule = &r;
  if (rule == nullptr) {
    if (Is_Option(args[0])) return Usage_Error("unknown option " + Quoted(args[0]));
    return Usage_Error("unknown command " + Quoted(args[0]));
  }
  const std::string command(rule->name);

  CommandLine line;
  line.command = rule->kind;
  std::vector<std::string> positional;
  std::optional<std::string> prestige, start_player, turn;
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
    std::optional<std::string>* value_of = nullptr;
    if (name == "--json" || (name == "--dry-run" && rule->takes_dry_run)) {
      if (equals != std::string::npos)
        return Usage_Error("option " + Quoted(name) + " takes no value");
      (name == "--json" ? line.json : line.dry_run) = true;
      continue;
    }
    if (rule->takes_eml_options) {
      if (name == "--prestige") value_of = &prestige;
      if (name == "--start-player") value_of = &start_player;
      if (name == "--turn") value_of = &turn;
    }
    if (value_of == nullptr) {
      const bool known = name == "--dry-run" || name == "--prestige" || name == "--start-player" ||
                         name == "--turn";
      return Usage_Error(known ? Quoted(name) + " is not an option of " + command
                               : "unknown option " + Quoted(name));
    }
    if (value_of->has_value()) return Usage_Error("option " + Quoted(name) + " given twice");
    if (equals != std::string::npos) {
      *value_of = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      *value_of = args[++i];
    } else {
      return Usage_Error("option " + Quoted(name) + " needs a value");
    }
  }

  if (positional.empty()) return Usage_Error(command + ": no FILE");
  if (rule->kind == CommandKind::Show) {
    for (const std::string& file : positional)
      if (!Ends_With_Ignoring_Case(file, ".scn") && !Ends_With_Ignoring_Case(file, ".eml"))
        return Usage_Error(file + ": not named as a scenario (.scn) or an e-mail game (.eml)");
    line.files = positional;
    return {0, {}, line};
  }
  const size_t wanted = rule->takes_numbers ? 5 : 1;
  if (positional.size() != wanted) {
    return Usage_Error(command + ": " + (positional.size() < wanted ? "too few" : "too many") +
                       " arguments: FILE" +
                       (rule->takes_numbers ? " CODE3 FLAG3 CODE4 FLAG4" : "") + " expected");
  }
  // A writing command takes only the kind of file it writes (as F1, F2 and F3 list only their
  // own), so that it never changes the bytes of another kind of file at its offsets.
  const bool email = rule->kind == CommandKind::Make_Eml;
  if (!Ends_With_Ignoring_Case(positional[0], email ? ".eml" : ".scn"))
    return Usage_Error(positional[0] + ": " + command + " takes " +
                       (email ? "an e-mail game (.eml)" : "a scenario (.scn)"));
  line.files = {positional[0]};
  for (size_t i = 0; i + 1 < wanted; ++i) {
    std::optional<int64_t> n = Decimal(positional[i + 1]);
    if (!n) {
      return Usage_Error(std::string(Number_Names[i]) + ": " + Quoted(positional[i + 1]) +
                         " is not a decimal number");
    }
    line.numbers[i] = *n;
  }
  if (prestige) {
    std::array<int64_t, 4> values{};
    std::string_view rest = *prestige;
    int count = 0;
    bool numbers = true;
    for (;;) {
      const size_t comma = std::min(rest.find(','), rest.size());
      std::optional<int64_t> n = Decimal(rest.substr(0, comma));
      if (!n) numbers = false;
      if (n && count < 4) values[count] = *n;
      ++count;
      if (comma == rest.size()) break;
      rest.remove_prefix(comma + 1);
    }
    if (!numbers || count != 4)
      return Usage_Error("--prestige: " + Quoted(*prestige) +
                         " is not four decimal numbers P1,P2,P3,P4");
    line.prestige = values;
  }
  for (auto [text, into, name] : {std::tuple{&start_player, &line.start_player, "--start-player"},
                                  std::tuple{&turn, &line.turn, "--turn"}}) {
    if (!*text) continue;
    std::optional<int64_t> n = Decimal(**text);
    if (!n)
      return Usage_Error(std::string(name) + ": " + Quoted(**text) + " is not a decimal number");
    *into = n;
  }

  if (std::string refusal = Range_Refusal(line); !refusal.empty())
    return {Exit_Refused, refusal, {}};
  return {0, {}, line};
}
