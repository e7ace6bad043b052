// Running a command: the file loaded through the game-file records (named by its Linux path),
// the operation's own steps on the given values, the save, and a short report as text or JSON.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/reports.h"
#include "game/operation_rules.h"
#include "game/records.h"
#include "game/version.h"
#include "platform/dos.h"
#include "platform/signal_hold.h"
#include "platform/stream_write.h"

namespace {

constexpr const char* Help_Text =
    R"(Usage: korvelin                      the full-screen program, in a terminal
       korvelin show [--json] FILE...
       korvelin prepare [--dry-run] [--json] FILE
       korvelin restore [--dry-run] [--json] FILE CODE3 FLAG3 CODE4 FLAG4
       korvelin make-eml [--dry-run] [--json] [--prestige P1,P2,P3,P4]
                         [--start-player N] [--turn N] FILE CODE3 FLAG3 CODE4 FLAG4

Commands:
  show      what a scenario (.scn) or e-mail game (.eml) holds: the players, the four
            numbers and, for an e-mail game, the turn; the file is only read
  prepare   a 3 or 4 player scenario becomes a 2 player one for play by e-mail (F1);
            prints the four numbers to remember
  restore   the four numbers back into a prepared scenario (F2)
  make-eml  the four numbers into the saved e-mail game, which then has players 3 and 4
            again, with the prestige modifiers, the start player and the turn (F3)

The four numbers: code and flag of player 3, code and flag of player 4 (codes 0-31,
flags 0-1).

Options:
  --json            one JSON object per file, one per line
  --dry-run         print what would change; open nothing for writing
  --prestige LIST   the prestige modifiers of players 1-4, 0-65000 each
                    (default: as in the file)
  --start-player N  the player who moves next, 1-4 (default 1, which also sets the
                    turn back by one)
  --turn N          the turn, 1-99 (default: as in the file)
  -h, --help        this text
  -V, --version     the version

Exit status:
  0     done
  64    usage error
  65    refused: too few or too many players, or a value out of its range;
        nothing written
  2, 3, 4, 5, 29, 30, 100, 101
        a file error: file not found, path not found, too many open files,
        access denied (also a read-only file, a directory), write fault,
        read fault, file too short, disk full
  32    changed by another program since it was read; nothing written
  33    locked by another program's save for 5 seconds; nothing written
  74    the report could not be written to standard output; nothing written

A save is all or nothing: the file holds either every old byte or the whole new
result, which is on the disk when the status is 0.
)";

const char* Meaning_Of(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 29:
      return "write fault";
    case 30:
      return "read fault";
    case 100:
      return "file too short";
    case 101:
      return "disk full";
    case 32:
      return "changed by another program";
    case 33:
      return "locked by another program";
    default:
      return "file error";
  }
}

class Command_Run {
 public:
  Command_Run(const CommandLine& line, std::FILE* out, std::FILE* err)
      : line_(line), out_(out), err_(err) {}

  int Run() {
    switch (line_.command) {
      case CommandKind::Help:
        Put(Help_Text);
        break;
      case CommandKind::Version:
        Put(std::string("korvelin ") + Program_Version + "\n");
        break;
      case CommandKind::Show:
        for (const std::string& file : line_.files) Note(Show(file));
        break;
      case CommandKind::Prepare:
      case CommandKind::Restore:
      case CommandKind::Make_Eml:
        Note(Operate(line_.files[0]));
        break;
    }
    if (!Out_Ok()) {
      platform::Write_All(err_, "korvelin: standard output: write error\n");
      if (status_ == 0) status_ = Exit_Output_Failed;
    }
    return status_;
  }

 private:
  // The report could not be written (sysexits' EX_IOERR). An operation's report reaches
  // standard output before the file changes, so then nothing was written; only its last line
  // ("written") can fail after the save, and the change stands.
  static constexpr int Exit_Output_Failed = 74;

  // Through platform::Write_All: the C library's streams give up on a write that a signal
  // interrupted.
  void Put(std::string_view text) { out_ok_ = platform::Write_All(out_, text) && out_ok_; }
  bool Out_Ok() const { return out_ok_ && std::fflush(out_) == 0 && !std::ferror(out_); }

  void Note(int status) {
    if (status_ == 0) status_ = status;
  }

  void Fail(const std::string& file, const std::string& what) {
    platform::Write_All(err_, "korvelin: " + Printable(file) + ": " + Printable(what) + "\n");
  }

  // A failed load or save step: one line, and its error number is the command's status.
  int Failed(const std::string& file, const FileResult& result) {
    Fail(file, std::string(Meaning_Of(result.code)) + " (error " + std::to_string(result.code) +
                   ", " + result.step + ")");
    return result.code;
  }

  // Loads the file by its host path, as the operation's own load does.
  int Load(const std::string& file, GameFileKind kind, platform::Open_Mode mode) {
    InitGameFileRecords();
    const FileResult loaded = LoadGameFile(kind, HostGameFile(file, mode));
    return loaded.Ok() ? 0 : Failed(file, loaded);
  }

  int Show(const std::string& file) {
    const std::string_view ext = std::string_view(file).substr(file.size() - 4);
    const GameFileKind kind =
        ext[1] == 's' || ext[1] == 'S' ? GameFileKind::Scenario : GameFileKind::Email_Game;
    if (int e = Load(file, kind, platform::Open_Mode::Read)) return e;
    Print(ShowOfRecords(file, kind));
    return 0;
  }

  template <class Report>
  void Print(const Report& report) {
    Put(line_.json ? ReportJson(report) : ReportText(report));
  }

  // Prepare, restore or make-eml: load, the operation's steps, the report up to the numbers,
  // save, and the report's last line.
  int Operate(const std::string& file) {
    const GameFileKind kind =
        line_.command == CommandKind::Make_Eml ? GameFileKind::Email_Game : GameFileKind::Scenario;
    // A dry run opens the file for reading only, but refuses what a real run could not write. A
    // real run holds the file's save lock from its load to its save: another program's save of
    // the same file waits for ours, or we for it, and then works on the result.
    const platform::Open_Mode mode = line_.dry_run ? platform::Open_Mode::Read_Where_Writable
                                                   : platform::Open_Mode::Read_Write_Held;
    struct Release {
      ~Release() { platform::The_Files().Release_Held(); }
    } release;
    if (int e = Load(file, kind, mode)) return e;

    const GameFileBlocks before = GameFileRecords;
    const uint8_t count = PlayerCount();
    FourNumbers numbers{};
    const std::string players = "a " + std::to_string(count) + " player scenario";
    switch (line_.command) {
      case CommandKind::Prepare:
        if (!CanPrepare(count)) {
          Fail(file, players + " can not be used for multiplayer, this requires 3 or 4 players");
          return Exit_Refused;
        }
        numbers = TakeOutPlayers3And4();
        break;
      case CommandKind::Restore:
        if (const RestoreCheck check = CheckRestore(count); check != RestoreCheck::Can_Restore) {
          Fail(file, players + (check == RestoreCheck::Already_Multiplayer
                                    ? " can not be restored, as it is already a multiplayer "
                                      "scenario"
                                    : " can not be restored, only a prepared 2 player "
                                      "scenario can"));
          return Exit_Refused;
        }
        Store_Numbers(RestoreValues());
        numbers = NumbersOfPlayers3And4();
        break;
      default:
        Apply_Make_Eml();
        numbers = NumbersOfPlayers3And4();
        break;
    }
    const std::vector<ByteChange> changes = ChangesSince(before, kind);
    // The numbers are the only way back to players 3 and 4: they reach standard output before
    // the file changes, or the file does not change.
    Print(OperationReport{file, kind, count, numbers, changes});
    if (!Out_Ok()) return Exit_Output_Failed;
    if (line_.dry_run) {
      Print(OperationEnd{FileResult::Saved::Nothing, true});
      return 0;
    }
    const FileResult saved =
        SaveGameFile(kind, HostGameFile(file, platform::Open_Mode::Read_Write));
    Print(OperationEnd{saved.saved, false});
    return saved.Ok() ? 0 : Failed(file, saved);
  }

  // The four numbers given, into the form's first four values. The parser has checked each
  // against its range.
  void Store_Numbers(std::span<const BoundValue> values) const {
    for (int i = 0; i < 4; ++i) values[i].Store(line_.numbers[i]);
  }

  // What the form stores when these values are entered and accepted; a value not given is one
  // the user left as the form showed it.
  void Apply_Make_Eml() const {
    uint8_t start_player = Form_Start_Player;
    const std::array<BoundValue, 10> values = MakeEmlValues(start_player);
    Store_Numbers(values);
    if (line_.prestige)
      for (int p = 0; p < 4; ++p) values[4 + p].Store((*line_.prestige)[p]);
    if (line_.start_player) values[8].Store(*line_.start_player);
    if (line_.turn) values[9].Store(*line_.turn);
    ApplyToTurnState(start_player);
  }

  const CommandLine& line_;
  std::FILE* out_;
  std::FILE* err_;
  bool out_ok_ = true;
  int status_ = 0;
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (parsed.status != 0) {
    std::string said = "korvelin: " + Printable(parsed.error) + "\n";
    if (parsed.status == Exit_Usage) said += "Try 'korvelin --help'.\n";
    platform::Write_All(err, said);
    return parsed.status;
  }
  platform::Ignore_Broken_Pipe();
  return Command_Run(parsed.line, out, err).Run();
}
