// The commands: the file loaded through the game-file records (named by its Linux path), the
// operation's own steps on the given values, the save, and a short report as text or JSON.
#include "cli/commands.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "game/operation_rules.h"
#include "game/records.h"
#include "platform/dos.h"
#include "platform/host_files.h"
#include "platform/stream_write.h"

void CommandOutput::Put(std::string_view text) {
  written_ = platform::Write_All(out_, text) && written_;
}

void CommandOutput::Fail(const std::string& file, const std::string& what) {
  platform::Write_All(err_, "korvelin: " + Printable(file) + ": " + Printable(what) + "\n");
}

int CommandOutput::Refuse(const FileFailure& failure) {
  Fail(failure.file, ReportText(failure));
  if (json_) Print(failure);
  return failure.status;
}

bool CommandOutput::Flushed() {
  return written_ && std::fflush(out_) == 0 && !std::ferror(out_);
}

std::string CommandOutput::Output_Failure() const {
  std::string line = "korvelin: standard output: write error";
  if (!changed_file_.empty()) line += "; the change to " + Printable(changed_file_) + " is written";
  return line + "\n";
}

namespace {

const char* Meaning_Of(int code) {
  using namespace platform;
  switch (code) {
    case Dos_File_Not_Found:
      return "file not found";
    case Dos_Path_Not_Found:
      return "path not found";
    case Dos_Too_Many_Open_Files:
      return "too many open files";
    case Dos_Access_Denied:
      return "access denied";
    case Dos_Write_Fault:
      return "write fault";
    case Dos_Read_Fault:
      return "read fault";
    case Dos_Short_Read:
      return "file too short";
    case Dos_Short_Write:
      return "disk full";
    case Dos_Sharing_Violation:
      return "changed by another program";
    case Dos_Lock_Violation:
      return "locked by another program";
    default:
      return "file error";
  }
}

FileFailure Failure_Of(const std::string& file, int code, const std::string& step) {
  return {file, code, Meaning_Of(code), step};
}

// Loads the file by its host path, as the operation's own load does.
int Load(CommandOutput& output, const std::string& file, GameFileKind kind,
         platform::Open_Mode mode) {
  InitGameFileRecords();
  const FileResult loaded = LoadGameFile(kind, HostGameFile(file, mode));
  return loaded.Ok() ? 0 : output.Refuse(Failure_Of(file, loaded.code, loaded.step));
}

// "making the copy a.scn~" and the like, as the file steps of a load or save say it.
std::string Copy_Step_Text(platform::Copy_Step step, const std::string& copy) {
  switch (step) {
    case platform::Copy_Step::Reading:
      return "reading the file for its copy " + copy;
    case platform::Copy_Step::Creating:
      return "creating the copy " + copy;
    case platform::Copy_Step::Writing:
      return "writing the copy " + copy;
    case platform::Copy_Step::Flushing:
      return "flushing the copy " + copy + " to disk";
    case platform::Copy_Step::Replacing:
      break;
  }
  return "putting the copy in place as " + copy;
}

// The end of an operation's report after a failure, and its line on standard error.
int End_Failed(CommandOutput& output, const OperationEnd& end) {
  output.Print(end);
  output.Fail(end.failure->file, ReportText(*end.failure));
  return end.failure->status;
}

// An operation's own step on the loaded records: the four numbers it reports, or a refusal.
using Operation_Step = int (*)(const CommandLine& line, CommandOutput& output,
                               const std::string& file, uint8_t count, FourNumbers& numbers);

// Prepare, restore or make-eml: load, the operation's step, the report up to the numbers, save,
// and the report's last line.
int Operate(const CommandLine& line, CommandOutput& output, Operation_Step step) {
  const std::string& file = line.files[0];
  const GameFileKind kind = line.kinds[0];
  // A dry run opens the file for reading only, but refuses what a real run could not write. A
  // real run holds the file's save lock from its load to its save: another program's save of
  // the same file waits for ours, or we for it, and then works on the result.
  const platform::Open_Mode mode = line.dry_run ? platform::Open_Mode::Read_Where_Writable
                                                : platform::Open_Mode::Read_Write_Held;
  struct Release {
    ~Release() { platform::The_Files().Release_Held(); }
  } release;
  if (int e = Load(output, file, kind, mode)) return e;

  const GameFileBlocks before = GameFileRecords;
  const ShowReport shown_before = ShowOfRecords(file, kind);
  const uint8_t count = PlayerCount();
  FourNumbers numbers{};
  if (int refused = step(line, output, file, count, numbers)) return refused;
  const std::vector<ByteChange> changes = ChangesSince(before, kind);
  // The numbers are the only way back to players 3 and 4: they reach standard output before
  // the file changes, or the file does not change. The report could not be written: nothing
  // was; only its last line ("written") can fail after the save, and the change stands.
  std::optional<int> start_player;
  for (const Form_Field& f : line.command->fields)
    if (f.value == Form_Value::Start_Player)
      start_player = line.Given(f.value).value_or(Form_Start_Player);
  output.Print(OperationReport{file, kind, count, numbers, start_player, shown_before,
                               ShowOfRecords(file, kind), changes});
  if (!output.Flushed()) return Exit_Output_Failed;
  if (line.dry_run) {
    output.Print(OperationEnd{FileResult::Saved::Nothing, true, {}, {}});
    return 0;
  }
  // The copy is on the disk before the file changes; without it the file does not change. The
  // file's save lock is held, so that it is the file as the save finds it. Its name is the whole
  // name with ".bak" after it, so that no backup is ever listed or taken as a game file: by its
  // name, its 8.3 alias (ALEX.SCN.bak is ALEX_S~1.BAK) and a Windows short name (ALEXSC~1.BAK)
  // it is a .BAK file.
  std::optional<std::string> backup;
  if (line.backup) {
    backup = file + ".bak";
    platform::Copy_Step at{};
    if (const int e = platform::Copy_Host_File(file, *backup, at))
      return End_Failed(output, {FileResult::Saved::Nothing, false, std::nullopt,
                                 Failure_Of(file, e, Copy_Step_Text(at, *backup))});
  }
  const FileResult saved = SaveGameFile(kind, HostGameFile(file, platform::Open_Mode::Read_Write));
  if (!saved.Ok())
    return End_Failed(output,
                      {saved.saved, false, backup, Failure_Of(file, saved.code, saved.step)});
  output.Changed(file);
  output.Print(OperationEnd{saved.saved, false, backup, std::nullopt});
  return 0;
}

std::string Players(uint8_t count) {
  return "a " + std::to_string(count) + " player scenario";
}

// The values given for the command's form fields, stored as the form stores them; a value not
// given is one the user left as the form showed it. The parser has checked each against its
// range.
void Store_Given(const CommandLine& line, uint8_t& start_player) {
  for (const Form_Field& f : line.command->fields)
    if (const std::optional<int64_t>& value = line.Given(f.value))
      Bound(f, start_player).Store(*value);
}

int Prepare_Step(const CommandLine&, CommandOutput& output, const std::string& file, uint8_t count,
                 FourNumbers& numbers) {
  switch (Check_Prepare(count)) {
    case Prepare_Check::Can_Prepare:
      break;
    case Prepare_Check::Already_Prepared:
      return output.Refuse({file, Exit_Refused,
                            "already prepared: players 3 and 4 are empty; restore takes the four "
                            "numbers you wrote down",
                            ""});
    case Prepare_Check::Too_Few_Players:
      return output.Refuse(
          {file, Exit_Refused,
           Players(count) + " can not be used for multiplayer, this requires 3 or 4 players", ""});
  }
  numbers = TakeOutPlayers3And4();
  return 0;
}

int Restore_Step(const CommandLine& line, CommandOutput& output, const std::string& file,
                 uint8_t count, FourNumbers& numbers) {
  if (const RestoreCheck check = CheckRestore(count); check != RestoreCheck::Can_Restore) {
    return output.Refuse({file, Exit_Refused,
                          Players(count) + (check == RestoreCheck::Already_Multiplayer
                                                ? " can not be restored, as it is already a "
                                                  "multiplayer scenario"
                                                : " can not be restored, only a prepared 2 player "
                                                  "scenario can"),
                          ""});
  }
  uint8_t start_player = Form_Start_Player;  // restore takes none
  Store_Given(line, start_player);
  numbers = NumbersOfPlayers3And4();
  return 0;
}

// What the form stores when these values are entered and accepted. Done twice on one game, start
// player 1 would set the turn back twice (5 -> 4 -> 3): a game made multi before is refused when
// the turn would go back from the file's own, unless --again says so. With --turn given, the
// turn comes out the same however often it is done.
int Make_Eml_Step(const CommandLine& line, CommandOutput& output, const std::string& file,
                  uint8_t count, FourNumbers& numbers) {
  const uint16_t turn = GameFileRecords.TurnPrestige.turn;
  const bool turn_back = line.Given(Form_Value::Start_Player).value_or(Form_Start_Player) == 1 &&
                         !line.Given(Form_Value::Turn) && turn > 0;
  if (turn_back && Made_Multi_Before() && !line.again)
    return output.Refuse({file, Exit_Refused,
                          "already has " + std::to_string(count) +
                              " players (made multi before): start player 1 would set the turn "
                              "back again, from " +
                              std::to_string(turn) + " to " + std::to_string(turn - 1) +
                              "; give --again to do so, or the turn with --turn",
                          ""});
  uint8_t start_player = Form_Start_Player;
  Store_Given(line, start_player);
  ApplyToTurnState(start_player);
  numbers = NumbersOfPlayers3And4();
  return 0;
}

}  // namespace

int Run_Show(const CommandLine& line, CommandOutput& output) {
  int status = 0;
  for (size_t i = 0; i < line.files.size(); ++i) {
    const std::string& file = line.files[i];
    const int e = !line.refusals[i].empty()
                      ? output.Refuse({file, Exit_Usage, line.refusals[i], ""})
                      : Load(output, file, line.kinds[i], platform::Open_Mode::Read);
    if (e == 0) output.Print(ShowOfRecords(file, line.kinds[i]));
    if (status == 0) status = e;
  }
  return status;
}

int Run_Prepare(const CommandLine& line, CommandOutput& output) {
  return Operate(line, output, Prepare_Step);
}

int Run_Restore(const CommandLine& line, CommandOutput& output) {
  return Operate(line, output, Restore_Step);
}

int Run_Make_Eml(const CommandLine& line, CommandOutput& output) {
  return Operate(line, output, Make_Eml_Step);
}
