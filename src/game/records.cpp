// Loading and saving the game-file records, one checked file step at a time.
#include "game/records.h"

#include <string>

#include "platform/dos.h"
#include "platform/signal_hold.h"
#include "platform/utf8.h"

GameFileBlocks GameFileRecords{};

namespace {
// The file the last load read: a save writes into that file only.
struct Loaded_File {
  bool known = false;
  platform::File_Identity id;
} loaded;
}  // namespace

void InitGameFileRecords() {
  GameFileRecords = GameFileBlocks{};
  loaded = Loaded_File{};
}

namespace {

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

// One load or save of a game file. Every step is checked; after the first that fails the others
// do nothing, and the file is closed as the object goes.
class Game_File {
 public:
  Game_File(GameFileKind kind, const GameFileName& file, bool saving, FailedStepStop stop)
      : what_(kind == GameFileKind::Scenario ? "the scenario" : "the e-mail game"),
        saving_(saving),
        stop_(stop),
        // A DOS path is plain ASCII; any other byte was typed by the user.
        name_(file.host_path ? "the file"
                             : platform::Printable_Name(file.path, platform::Name_Text::Ascii)) {
    const std::string opening = "opening " + name_ + (saving_ ? " to save " : " to load ") + what_;
    int handle = -1;
    if (saving_ && loaded.known) {
      Check(Files().Open_Again(loaded.id, handle), opening);
      if (Ok()) handle_ = handle;
      return;
    }
    const platform::Open_Mode mode = saving_ ? platform::Open_Mode::Read_Write : file.mode;
    Check(file.host_path ? Files().Open_Host_Path(file.path, mode, handle)
                         : Files().Open(file.path, handle),
          opening);
    if (!Ok()) return;
    handle_ = handle;
    platform::File_Identity id;
    Check(Files().Identity(handle_, id), opening);
    if (Ok() && !saving_) loaded = Loaded_File{true, id};
  }
  // After a failed step only. A stop that leaves by throwing (as a test's console does to end
  // the program) leaves the file open, as the ending program would.
  ~Game_File() {
    if (handle_ >= 0 && !stopping_) Files().Close(handle_);
  }
  Game_File(const Game_File&) = delete;
  Game_File& operator=(const Game_File&) = delete;

  void Read(const Block& b) {
    if (!Ok()) return;
    int done = 0;
    std::string place = std::string("reading the ") + b.name + " of " + name_;
    Check(Files().Read(handle_, b.data, b.size, done), place);
    if (Ok() && done < b.size) Fail(platform::Dos_Short_Read, place);
  }

  void Write(const Block& b) {
    if (!Ok()) return;
    int done = 0;
    std::string place = std::string("writing the ") + b.name + " of " + name_;
    Check(Files().Write(handle_, b.data, b.size, done), place);
    if (Ok() && done < b.size) Fail(platform::Dos_Short_Write, place);
  }

  // A save writes its blocks in place only: into a file that another program has cut shorter
  // than their end since the load, it would write past the end and change the file's length.
  void Require_Length(int64_t end) {
    if (!Ok()) return;
    int64_t length = 0;
    std::string place = "checking the length of " + name_ + " before saving " + what_;
    Check(Files().Length(handle_, length), place);
    if (Ok() && length < end) Fail(platform::Dos_Short_Read, place);
  }

  void Seek(int64_t offset) {
    if (!Ok()) return;
    Check(Files().Seek(handle_, offset),
          "positioning to offset " + std::to_string(offset) + " in " + name_);
  }

  void Flush() {
    if (Ok()) Check(Files().Flush(handle_), "flushing " + name_ + " to disk");
  }

  void Close() {
    if (!Ok()) return;
    const int handle = handle_;
    handle_ = -1;
    Check(Files().Close(handle),
          "closing " + name_ + (saving_ ? " after saving " : " after loading ") + what_);
  }

  const FileResult& Result() const { return result_; }

 private:
  static platform::File_Service& Files() { return platform::The_Files(); }
  bool Ok() const { return result_.Ok(); }
  void Check(int code, const std::string& place) {
    // A failing device is named by the operation it stops: every step of a save is a write
    // fault, every step of a load a read fault.
    if (code == platform::Dos_Read_Fault || code == platform::Dos_Write_Fault)
      code = saving_ ? platform::Dos_Write_Fault : platform::Dos_Read_Fault;
    if (code != platform::Dos_Ok) Fail(code, place);
  }
  void Fail(int code, const std::string& place) {
    result_ = FileResult{code, place};
    if (stop_ == nullptr) return;
    stopping_ = true;
    stop_(result_);
    stopping_ = false;
  }

  std::string what_;
  bool saving_;
  FailedStepStop stop_;
  std::string name_;
  int handle_ = -1;
  FileResult result_;
  bool stopping_ = false;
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

}  // namespace

FileResult LoadGameFile(GameFileKind kind, const GameFileName& name, FailedStepStop stop) {
  Game_File file(kind, name, false, stop);
  if (kind == GameFileKind::Scenario) {
    for (const Block& b : Scenario_Blocks) file.Read(b);
  } else {
    for (const Block& b : Email_Blocks) file.Read(b);
    file.Seek(Eml_Prestige_Offset);
    file.Read(Prestige_Block);
  }
  file.Close();
  return file.Result();
}

// A save runs with the ending signals held, so that none lands between two writes of a file;
// it reaches the disk before the file is closed.
FileResult SaveGameFile(GameFileKind kind, const GameFileName& name, FailedStepStop stop) {
  platform::Hold_Signals hold;
  Game_File file(kind, name, true, stop);
  if (kind == GameFileKind::Scenario) {
    file.Require_Length(sizeof R.ScenarioHeader + sizeof R.PlayerTable);
    for (const Block& b : Scenario_Blocks) file.Write(b);
  } else {
    file.Require_Length(Eml_Prestige_Offset + sizeof R.TurnPrestige);
    for (const Block& b : Email_Blocks) file.Write(b);
    file.Seek(Eml_Prestige_Offset);
    file.Write(Prestige_Block);
  }
  file.Flush();
  file.Close();
  return file.Result();
}

std::vector<BlockPlace> ScenarioLayout() {
  return Layout_Of({Scenario_Blocks[0], Scenario_Blocks[1]}, nullptr);
}

std::vector<BlockPlace> EmailGameLayout() {
  return Layout_Of({Email_Blocks[0], Email_Blocks[1], Email_Blocks[2], Email_Blocks[3]},
                   &Prestige_Block);
}
