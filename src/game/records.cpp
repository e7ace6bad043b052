// Loading and saving the game-file records, one checked file step at a time.
#include "game/records.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/signal_hold.h"

GameFileBlocks GameFileRecords{};
CountedString CurrentFileName;

namespace {
// The file the last load read: a save writes into that file only.
struct Loaded_File {
  bool known = false;
  platform::File_Identity id;
} loaded;

// How the command line names its file and hears of a failed step; unset for the screen program.
struct Host_Naming {
  bool by_host_path = false;
  std::string host_path;
  platform::Open_Mode mode = platform::Open_Mode::Read_Write;
  FileErrorReport report = nullptr;
} naming;
}  // namespace

void InitGameFileRecords() {
  GameFileRecords = GameFileBlocks{};
  loaded = Loaded_File{};
  naming = Host_Naming{};
}

void NameGameFileByHostPath(std::string host_path, platform::Open_Mode mode) {
  naming.by_host_path = true;
  naming.host_path = std::move(host_path);
  naming.mode = mode;
}

void ReportFileErrorsTo(FileErrorReport report) {
  naming.report = report;
}

namespace {

// A path as it goes into the report: DOS names are plain ASCII; any other byte (typed by the
// user) is shown as '?', so that nothing in a name can act as a terminal control sequence.
std::string Shown(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c < 32 || c > 126) c = '?';
  return out;
}

// The report of a failed file step. The real terminal is put back first so that the report
// stands on the normal screen and the shell is usable afterwards.
[[noreturn]] void Runtime_Error(int code, const std::string& place) {
  if (naming.report != nullptr) naming.report(code, place);
  platform::Console& console = platform::The_Console();
  console.Restore();
  std::printf("Runtime error %d at %s.\n", code, place.c_str());
  std::fflush(stdout);
  console.Exit(code);
  std::_Exit(code);  // not reached: Exit ends the program (or, in tests, throws)
}

// One block of the records and its name in the report.
struct Block {
  void* data;
  int size;
  const char* name;
};

auto& R = GameFileRecords;
// The blocks that lie one after the other from file offset 0, in file order.
const Block Scenario_Blocks[] = {{R.ScenarioHeader, sizeof R.ScenarioHeader, "scenario header"},
                                 {R.PlayerTable, sizeof R.PlayerTable, "player table"}};
const Block Email_Blocks[] = {{R.EmlHead, sizeof R.EmlHead, "e-mail game head"},
                              {&R.TurnState, sizeof R.TurnState, "turn state"},
                              Scenario_Blocks[0],
                              Scenario_Blocks[1]};
// And the one at Eml_Prestige_Offset.
const Block Prestige_Block = {&R.TurnPrestige, sizeof R.TurnPrestige, "turn and prestige block"};

// The file named by CurrentFileName, open for one load or save; every step is checked.
class Game_File {
 public:
  // `what` is "the scenario" or "the e-mail game".
  // A load notes which file the name opened; a save goes back to that very file, so that the
  // blocks of one file never land in another that has taken its DOS name since, and an alias
  // that moved does not lose the file either.
  Game_File(const char* what, bool saving)
      : what_(what),
        saving_(saving),
        name_(naming.by_host_path ? "the file" : Shown(CurrentFileName)),
        opening_("opening " + name_ + (saving_ ? " to save " : " to load ") + what_) {
    int handle = -1;
    if (saving_ && loaded.known) {
      Check(Files().Open_Again(loaded.id, handle), opening_);
      handle_ = handle;
      return;
    }
    const platform::Open_Mode mode = saving_ ? platform::Open_Mode::Read_Write : naming.mode;
    Check(naming.by_host_path ? Files().Open_Host_Path(naming.host_path, mode, handle)
                              : Files().Open(CurrentFileName, handle),
          opening_);
    handle_ = handle;
    platform::File_Identity id;
    Check(Files().Identity(handle_, id), opening_);
    if (!saving_) loaded = Loaded_File{true, id};
  }

  void Read(const Block& b) {
    int done = 0;
    std::string place = std::string("reading the ") + b.name + " of " + name_;
    Check(Files().Read(handle_, b.data, b.size, done), place);
    if (done < b.size) Runtime_Error(platform::Dos_Short_Read, place);
  }

  void Write(const Block& b) {
    int done = 0;
    std::string place = std::string("writing the ") + b.name + " of " + name_;
    Check(Files().Write(handle_, b.data, b.size, done), place);
    if (done < b.size) Runtime_Error(platform::Dos_Short_Write, place);
  }

  // A save writes its blocks in place only: into a file that another program has cut shorter
  // than their end since the load, it would write past the end and change the file's length.
  void Require_Length(int64_t end) {
    int64_t length = 0;
    std::string place = "checking the length of " + name_ + " before saving " + what_;
    Check(Files().Length(handle_, length), place);
    if (length < end) Runtime_Error(platform::Dos_Short_Read, place);
  }

  void Seek(int64_t offset) {
    Check(Files().Seek(handle_, offset),
          "positioning to offset " + std::to_string(offset) + " in " + name_);
  }

  void Flush() { Check(Files().Flush(handle_), "flushing " + name_ + " to disk"); }

  void Close() {
    const int handle = handle_;
    handle_ = -1;
    Check(Files().Close(handle),
          "closing " + name_ + (saving_ ? " after saving " : " after loading ") + what_);
  }

 private:
  static platform::File_Service& Files() { return platform::The_Files(); }
  void Check(int code, const std::string& place) const {
    // A failing device is named by the operation it stops: every step of a save is a write
    // fault, every step of a load a read fault.
    if (code == platform::Dos_Read_Fault || code == platform::Dos_Write_Fault)
      code = saving_ ? platform::Dos_Write_Fault : platform::Dos_Read_Fault;
    if (code != platform::Dos_Ok) Runtime_Error(code, place);
  }

  std::string what_;
  bool saving_;
  std::string name_;
  std::string opening_;
  int handle_ = -1;

  // A report that returns to its caller by throwing leaves the file open; it is closed as the
  // step unwinds, from the constructor too.
  struct Close_On_Unwind {
    const int& handle;
    ~Close_On_Unwind() {
      if (handle >= 0 && naming.report != nullptr) Files().Close(handle);
    }
  } closing_{handle_};
};

std::vector<BlockPlace> Layout_Of(std::initializer_list<Block> from_start, const Block* more) {
  std::vector<BlockPlace> places;
  int64_t offset = 0;
  auto place = [&](const Block& b) {
    const size_t in_records = static_cast<size_t>(
        static_cast<const uint8_t*>(b.data) - reinterpret_cast<const uint8_t*>(&GameFileRecords));
    places.push_back({offset, in_records, b.size});
    offset += b.size;
  };
  for (const Block& b : from_start) place(b);
  if (more != nullptr) {
    offset = Eml_Prestige_Offset;
    place(*more);
  }
  return places;
}

constexpr const char* Scenario = "the scenario";
constexpr const char* Email_Game = "the e-mail game";

}  // namespace

void LoadScenario() {
  Game_File file(Scenario, false);
  for (const Block& b : Scenario_Blocks) file.Read(b);
  file.Close();
}

void LoadEmailGame() {
  Game_File file(Email_Game, false);
  for (const Block& b : Email_Blocks) file.Read(b);
  file.Seek(Eml_Prestige_Offset);
  file.Read(Prestige_Block);
  file.Close();
}

// A save runs with the ending signals held, so that none lands between two writes of a file;
// it reaches the disk before the file is closed.
void SaveScenario() {
  platform::Hold_Signals hold;
  Game_File file(Scenario, true);
  file.Require_Length(sizeof R.ScenarioHeader + sizeof R.PlayerTable);
  for (const Block& b : Scenario_Blocks) file.Write(b);
  file.Flush();
  file.Close();
}

void SaveEmailGame() {
  platform::Hold_Signals hold;
  Game_File file(Email_Game, true);
  file.Require_Length(Eml_Prestige_Offset + sizeof R.TurnPrestige);
  for (const Block& b : Email_Blocks) file.Write(b);
  file.Seek(Eml_Prestige_Offset);
  file.Write(Prestige_Block);
  file.Flush();
  file.Close();
}

std::vector<BlockPlace> ScenarioLayout() {
  return Layout_Of({Scenario_Blocks[0], Scenario_Blocks[1]}, nullptr);
}

std::vector<BlockPlace> EmailGameLayout() {
  return Layout_Of({Email_Blocks[0], Email_Blocks[1], Email_Blocks[2], Email_Blocks[3]},
                   &Prestige_Block);
}
