// Running a command: the file loaded through the game-file records (named by its Linux path),
// the operation's own steps on the given values, the save, and a short report as text or JSON.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "game/operation_rules.h"
#include "game/records.h"
#include "game/version.h"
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
  74    the report could not be written to standard output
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
    default:
      return "file error";
  }
}

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when there is none.
size_t Utf8_At(std::string_view text, size_t i, char32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) {
    code = b;
    return 1;
  }
  const size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (length == 0 || b > 0xF4 || i + length > text.size()) return 0;
  code = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool Is_Control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// A name as it goes to the terminal: UTF-8 as it is, but a control character or a byte that is
// no UTF-8 becomes '?', so that no name can send a terminal control sequence.
std::string Printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const size_t length = Utf8_At(text, i, code);
    if (length == 0 || Is_Control(code)) {
      out += '?';
      i += length == 0 ? 1 : length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// A JSON string; a byte that is no UTF-8 becomes U+FFFD.
std::string Json_String(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const size_t length = Utf8_At(text, i, code);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (Is_Control(code)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
      out += escaped;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

std::string Joined(const FourNumbers& numbers, char between) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += between;
    out += std::to_string(numbers[i]);
  }
  return out;
}
std::string Json_Numbers(const FourNumbers& numbers) {
  std::string out(1, '[');
  out += Joined(numbers, ',');
  return out += ']';
}
std::string Text_Numbers(const FourNumbers& numbers) {
  return Joined(numbers, ' ');
}

const char* Kind_Text(GameFileKind kind) {
  return kind == GameFileKind::Scenario ? "scenario" : "e-mail game";
}
const char* Kind_Json(GameFileKind kind) {
  return kind == GameFileKind::Scenario ? "scenario" : "email";
}

struct Change {
  int64_t offset;
  uint8_t old_value, new_value;
};

// Every byte of the file's blocks that differs between `before` and the records now.
std::vector<Change> Changes_Since(const GameFileBlocks& before, GameFileKind kind) {
  const auto* old_bytes = reinterpret_cast<const uint8_t*>(&before);
  const auto* new_bytes = reinterpret_cast<const uint8_t*>(&GameFileRecords);
  std::vector<Change> changes;
  for (const BlockPlace& b : kind == GameFileKind::Scenario ? ScenarioLayout() : EmailGameLayout())
    for (int i = 0; i < b.size; ++i) {
      const size_t at = b.records_offset + static_cast<size_t>(i);
      if (old_bytes[at] != new_bytes[at])
        changes.push_back({b.file_offset + i, old_bytes[at], new_bytes[at]});
    }
  return changes;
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
    if (!out_ok_ || std::fflush(out_) != 0 || std::ferror(out_)) {
      platform::Write_All(err_, "korvelin: standard output: write error\n");
      if (status_ == 0) status_ = Exit_Output_Failed;
    }
    return status_;
  }

 private:
  // The report could not be written (sysexits' EX_IOERR); what was done to the file stands.
  static constexpr int Exit_Output_Failed = 74;

  void Put(std::string_view text) { out_ok_ = platform::Write_All(out_, text) && out_ok_; }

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
    const GameFileBlocks& r = GameFileRecords;
    const bool email = kind == GameFileKind::Email_Game;
    std::string text;
    if (line_.json) {
      text =
          "{\"file\":" + Json_String(file) + ",\"kind\":\"" + Kind_Json(kind) + "\",\"players\":[";
      for (int p = 0; p < 4; ++p) {
        text += std::string(p ? "," : "") + "{\"code\":" + std::to_string(r.PlayerTable[p].code) +
                ",\"flag\":" + std::to_string(r.PlayerTable[p].flag);
        if (email) {
          const TurnEntry& t = r.TurnState.players[p];
          text += ",\"present\":" + std::to_string(t.present) +
                  ",\"done\":" + std::to_string(t.done) +
                  ",\"flag_copy\":" + std::to_string(t.flagCopy) +
                  ",\"prestige\":" + std::to_string(r.TurnPrestige.players[p].prestige);
        }
        text += "}";
      }
      text += "],\"player_count\":" + std::to_string(PlayerCount()) +
              ",\"numbers\":" + Json_Numbers(NumbersOfPlayers3And4());
      if (email) text += ",\"turn\":" + std::to_string(r.TurnPrestige.turn);
      text += "}\n";
    } else {
      text = Printable(file) + ": " + Kind_Text(kind) + ", " + std::to_string(PlayerCount()) +
             " players";
      if (email) text += ", turn " + std::to_string(r.TurnPrestige.turn);
      text += "\n";
      for (int p = 0; p < 4; ++p) {
        text += "  player " + std::to_string(p + 1) + ": code " +
                std::to_string(r.PlayerTable[p].code) + ", flag " +
                std::to_string(r.PlayerTable[p].flag);
        if (email) {
          const TurnEntry& t = r.TurnState.players[p];
          text += ", present " + std::to_string(t.present) + ", done " + std::to_string(t.done) +
                  ", flag copy " + std::to_string(t.flagCopy) + ", prestige " +
                  std::to_string(r.TurnPrestige.players[p].prestige);
        }
        text += "\n";
      }
      text += "  numbers: " + Text_Numbers(NumbersOfPlayers3And4()) + "\n";
    }
    Put(text);
    return 0;
  }

  // Prepare, restore or make-eml: load, the operation's steps, save, report.
  int Operate(const std::string& file) {
    const GameFileKind kind =
        line_.command == CommandKind::Make_Eml ? GameFileKind::Email_Game : GameFileKind::Scenario;
    // A dry run opens the file for reading only, but refuses what a real run could not write.
    const platform::Open_Mode mode =
        line_.dry_run ? platform::Open_Mode::Read_Where_Writable : platform::Open_Mode::Read_Write;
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
    const std::vector<Change> changes = Changes_Since(before, kind);
    if (!line_.dry_run) {
      const FileResult saved =
          SaveGameFile(kind, HostGameFile(file, platform::Open_Mode::Read_Write));
      if (!saved.Ok()) return Failed(file, saved);
    }
    Report(file, kind, count, numbers, changes);
    return 0;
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

  void Report(const std::string& file, GameFileKind kind, uint8_t count, const FourNumbers& numbers,
              const std::vector<Change>& changes) {
    const bool written = !line_.dry_run;
    std::string text;
    if (line_.json) {
      text = "{\"file\":" + Json_String(file) + ",\"kind\":\"" + Kind_Json(kind) +
             "\",\"player_count\":" + std::to_string(count) +
             ",\"numbers\":" + Json_Numbers(numbers) + ",\"changes\":[";
      for (size_t i = 0; i < changes.size(); ++i)
        text += std::string(i ? "," : "") + "{\"offset\":" + std::to_string(changes[i].offset) +
                ",\"old\":" + std::to_string(changes[i].old_value) +
                ",\"new\":" + std::to_string(changes[i].new_value) + "}";
      text += std::string("],\"written\":") + (written ? "true" : "false") + "}\n";
    } else {
      text = Printable(file) + ": " + Kind_Text(kind) + ", " + std::to_string(count) +
             " players\n  numbers: " + Text_Numbers(numbers) + "\n";
      for (const Change& c : changes)
        text += "  offset " + std::to_string(c.offset) + ": " + std::to_string(c.old_value) +
                " -> " + std::to_string(c.new_value) + "\n";
      if (changes.empty()) text += "  no byte changes\n";
      text += written ? "  written\n" : "  not written (dry run)\n";
    }
    Put(text);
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
  return Command_Run(parsed.line, out, err).Run();
}
