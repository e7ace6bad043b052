#include "cli/command_table.h"

#include <algorithm>

#include "cli/commands.h"

namespace {

constexpr OptionRow Option_Rows[] = {
    {Option::Json, "--json", "", "", "",
     "one JSON line per file named; a failure's is\n"
     "{\"file\":F,\"error\":{\"status\":N,\"message\":M,\"step\":S}}",
     &CommandLine::json},
    {Option::Dry_Run, "--dry-run", "", "", "", "print what would change; open nothing for writing",
     &CommandLine::dry_run},
    {Option::Backup, "--backup", "", "", "",
     "first keep the old bytes as FILE.bak (an old FILE.bak is\nreplaced)", &CommandLine::backup},
    {Option::Again, "--again", "", "", "",
     "also on a game made multi before (player 3 or 4 has a code),\n"
     "where start player 1 sets the turn back once more",
     &CommandLine::again},
    {Option::Prestige, "--prestige", "", "LIST", "P1,P2,P3,P4",
     "the prestige modifiers of players 1-4, 0-65000 each\n(default: as in the file)", nullptr},
    {Option::Start_Player, "--start-player", "", "N", "N",
     "the player who moves next, 1-4 (default 1, which also sets\nthe turn back by one)", nullptr},
    {Option::Turn, "--turn", "", "N", "N", "the turn, 1-99 (default: as in the file)", nullptr},
    {Option::Help, "--help", "-h", "", "", "this text", nullptr},
    {Option::Version, "--version", "-V", "", "", "the version", nullptr},
};

constexpr Option Show_Options[] = {Option::Json};
constexpr Option Operation_Options[] = {Option::Dry_Run, Option::Backup, Option::Json};
constexpr Option Make_Eml_Options[] = {Option::Dry_Run, Option::Backup,   Option::Again,
                                       Option::Json,    Option::Prestige, Option::Start_Player,
                                       Option::Turn};

constexpr CommandRow Command_Rows[] = {
    {"show",
     Show_Options,
     true,
     FileKinds::By_Name,
     {},
     "what a scenario (.scn) or e-mail game (.eml) holds: its title,\n"
     "the players by nation and side, the four numbers (or that a\n"
     "prepared scenario's players 3 and 4 are empty) and, for an\n"
     "e-mail game, the turn; the file is only read",
     Run_Show},
    {"prepare",
     Operation_Options,
     false,
     FileKinds::Scenario,
     {},
     "a 3 or 4 player scenario becomes a 2 player one for play by\n"
     "e-mail (F1); prints the four numbers to remember",
     Run_Prepare},
    {"restore", Operation_Options, false, FileKinds::Scenario, Restore_Fields,
     "the four numbers back into a prepared scenario (F2)", Run_Restore},
    {"make-eml", Make_Eml_Options, false, FileKinds::Email_Game, Make_Eml_Fields,
     "the four numbers into the saved e-mail game, which then has\n"
     "players 3 and 4 again, with the prestige modifiers, the start\n"
     "player and the turn (F3)",
     Run_Make_Eml},
};

// The exit statuses as --help lists them.
struct Exit_Row {
  // Codes that share one help text, printed in this order and separated by commas.
  std::vector<int> codes;
  std::string_view help;
};
std::vector<Exit_Row> Exit_Rows() {
  using namespace platform;
  return {
      {{Exit_Done}, "done"},
      {{Exit_Usage}, "usage error"},
      {{Exit_Refused},
       "refused: too few or too many players, already prepared, made multi\n"
       "before (see --again), or a value out of its range; nothing written"},
      {{Dos_File_Not_Found, Dos_Path_Not_Found, Dos_Too_Many_Open_Files, Dos_Access_Denied,
        Dos_Write_Fault, Dos_Read_Fault, Dos_Short_Read, Dos_Short_Write},
       "a file error: file not found, path not found, too many open files,\n"
       "access denied (also a read-only file, a directory), write fault,\n"
       "read fault, file too short, disk full"},
      {{Dos_Sharing_Violation}, "changed by another program since it was read; nothing written"},
      {{Dos_Lock_Violation}, "locked by another program's save for 5 seconds; nothing written"},
      {{Exit_Output_Failed},
       "the report could not be written to standard output; nothing written,\n"
       "unless only its last line was lost after the save: standard error\n"
       "then says that the change is written"},
  };
}

// `label` in a column `width` wide from column `indent`, then the help's lines, the later ones
// under the first; a label too wide for its column has the help on the lines below.
std::string Listed(int indent, int width, std::string_view label, std::string_view help) {
  // Later help lines start where the first one does, for example at column 12 for indent 2 and
  // width 10.
  const std::string margin(static_cast<size_t>(indent + width), ' ');
  std::string out = std::string(static_cast<size_t>(indent), ' ') + std::string(label);
  // At least two spaces must remain between label and help: with width 10, "make-eml" (8) is
  // padded by two, while a label of 9 would put its help below.
  if (static_cast<int>(label.size()) < width - 1) {
    out.append(static_cast<size_t>(width) - label.size(), ' ');
  } else {
    out += "\n" + margin;
  }
  // The margin follows every newline, so a help text must not end with one, or a line of blanks
  // would be added.
  for (char c : help) {
    out += c;
    if (c == '\n') out += margin;
  }
  return out + "\n";
}

// A command's form. From column `indent` > 0 (--help), an option that would pass column 80
// begins a new line under the first; the arguments stay together, on a line of their own when
// they would pass it.
// Texts are appended piece by piece rather than as a literal + a temporary string: there GCC 12
// warns of overlapping copies, falsely, at -O3.
std::string Form_Of(const CommandRow& command, size_t indent) {
  std::string form = "korvelin ";
  form += command.name;
  // Measured while the form is still one line: for make-eml at indent 7 this is 7 + 17 + 1 = 25,
  // just under its first option.
  const size_t hang = indent + form.size() + 1;
  size_t column = indent + form.size();
  for (Option o : command.options) {
    const OptionRow& row = Row_Of(o);
    std::string option = "[";
    option += row.name;
    if (!row.synopsis.empty()) {
      option += ' ';
      option += row.synopsis;
    }
    option += ']';
    // The 1 is the space before the option. For make-eml the column is 56 after "[--json]", and 56
    // + 1 + 24 for the prestige option makes 81, so that option wraps. Indent 0 turns wrapping
    // off.
    if (indent > 0 && column + 1 + option.size() > 80) {
      form += '\n';
      form.append(hang, ' ');
      // The hang already includes the separating space, so none is added here.
      column = hang;
    } else {
      form += " ";
      ++column;
    }
    form += option;
    column += option.size();
  }
  const std::string arguments = Arguments_Of(command);
  // The arguments come last, so the column need not be updated after them.
  if (indent > 0 && column + 1 + arguments.size() > 80) {
    form += '\n';
    form.append(hang, ' ');
  } else {
    form += ' ';
  }
  return form + arguments;
}

std::string Global_Form() {
  std::string form = "korvelin ";
  for (Option o : Global_Options) {
    const OptionRow& row = Row_Of(o);
    // Only the first option follows the space after the program's name, so it gets no bar before
    // it.
    if (form.back() != ' ') form += "|";
    form += std::string(row.short_name) + "|" + std::string(row.name);
  }
  return form;
}

}  // namespace

std::span<const OptionRow> Options() {
  return Option_Rows;
}

// The result of the search is dereferenced unchecked, so every option passed in must have a row in
// the table.
const OptionRow& Row_Of(Option option) {
  return *std::find_if(std::begin(Option_Rows), std::end(Option_Rows),
                       [&](const OptionRow& r) { return r.option == option; });
}

std::span<const CommandRow> Commands() {
  return Command_Rows;
}

// The global options stand in no command's list, so this is false for them; the parser deals with
// them before it reads a command.
bool Takes(const CommandRow& command, Option option) {
  return std::find(command.options.begin(), command.options.end(), option) != command.options.end();
}

bool Is_Argument(const Form_Field& field) {
  return !field.option.starts_with('-');
}

std::vector<Form_Field> Fields_Given_By(const CommandRow& command, std::string_view name) {
  std::vector<Form_Field> fields;
  for (const Form_Field& f : command.fields)
    if (f.option == name) fields.push_back(f);
  return fields;
}

std::string Arguments_Of(const CommandRow& command) {
  if (command.many_files) return "FILE...";
  std::string arguments = "FILE";
  for (const Form_Field& f : command.fields)
    if (Is_Argument(f)) {
      arguments += ' ';  // appended, as in Form_Of
      arguments += f.option;
    }
  return arguments;
}

// Indent 0 keeps each form on a single line, one per element: the bare program, the commands in
// table order, then the global options.
std::vector<std::string> Synopsis() {
  std::vector<std::string> forms = {"korvelin"};
  for (const CommandRow& c : Command_Rows) forms.push_back(Form_Of(c, 0));
  forms.push_back(Global_Form());
  return forms;
}

std::string Usage_Text() {
  std::string text =
      "Usage: korvelin                      the full-screen program, in a terminal\n";
  for (const CommandRow& c : Command_Rows) {
    text += "       ";  // appended, as in Form_Of
    text += Form_Of(c, 7);
    text += '\n';
  }
  text += "\nCommands:\n";
  for (const CommandRow& c : Command_Rows) text += Listed(2, 10, c.name, c.help);
  text +=
      "\nThe four numbers: code and flag of player 3, code and flag of player 4\n"
      "(codes 0-31, the stock game's nations; flags 0 Axis, 1 Allied).\n\nOptions:\n";
  for (const OptionRow& o : Option_Rows) {
    std::string label = o.short_name.empty() ? "" : std::string(o.short_name) + ", ";
    label += o.name;
    if (!o.value.empty()) {
      label += ' ';  // appended, as in Form_Of
      label += o.value;
    }
    text += Listed(2, 18, label, o.help);
  }
  text += "\nExit status:\n";
  for (const Exit_Row& e : Exit_Rows()) {
    std::string codes;
    for (int code : e.codes) codes += (codes.empty() ? "" : ", ") + std::to_string(code);
    text += Listed(2, 6, codes, e.help);
  }
  return text +
         "\nshow goes on past a file it cannot show, with one line for it; its status is\n"
         "then the first failure's. A file named - is refused: standard input is not\n"
         "supported.\n"
         "\nFiles named without a command open the full-screen program in their folder when\n"
         "it runs in a terminal; from a script (no terminal) they are a usage error (64).\n"
         "\nA save is all or nothing: the file holds either every old byte or the whole new\n"
         "result, which is on the disk when the status is 0.\n";
}

std::vector<int> Exit_Statuses() {
  std::vector<int> codes;
  for (const Exit_Row& e : Exit_Rows()) codes.insert(codes.end(), e.codes.begin(), e.codes.end());
  return codes;
}
