// Loading and saving the game-file records, one checked file step at a time.
#include "game/records.h"

#include <string>

#include "platform/dos.h"
#include "platform/signal_hold.h"
#include "platform/utf8.h"

GameFileBlocks GameFileRecords{};

namespace {
// The file the last load read, and its blocks as read: a save writes into that file only, and
// only while the bytes it changes still hold what was loaded.
struct Loaded_File {
  bool known = false;
  platform::File_Identity id;
  GameFileBlocks blocks{};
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
      : noun_(kind == GameFileKind::Scenario ? "scenario" : "e-mail game"),
        what_("the " + noun_),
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
    if (!saving_) Check(Files().Identity(handle_, opened_), opening);
  }

  // What a load opened: known to a save once the load has read every block.
  const platform::File_Identity& Opened() const { return opened_; }
  // After a failed step only, also when the stop leaves by throwing (as a test's console does
  // to end the program): the file and its lock are let go.
  ~Game_File() {
    if (handle_ >= 0) Files().Close(handle_);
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

  // A save changes the file's blocks only, and keeps its length: into a file that another
  // program has cut shorter than their end since the load, it writes nothing.
  void Require_Length(int64_t end) {
    if (!Ok()) return;
    int64_t length = 0;
    std::string place = "checking the length of " + name_ + " before saving " + what_;
    Check(Files().Length(handle_, length), place);
    if (Ok() && length < end) Fail(platform::Dos_Short_Read, place);
  }

  // The blocks, all or nothing (see File_Service::Save), each checked against its bytes as
  // loaded; with nothing loaded (a save that no load came before) none is checked.
  void Save_Blocks(const std::vector<BlockPlace>& layout) {
    if (!Ok()) return;
    std::vector<platform::Save_Span> spans;
    const auto* now = reinterpret_cast<const uint8_t*>(&GameFileRecords);
    const auto* before = reinterpret_cast<const uint8_t*>(&loaded.blocks);
    for (const BlockPlace& b : layout)
      spans.push_back({b.file_offset, loaded.known ? before + b.records_offset : nullptr,
                       now + b.records_offset, b.size});
    platform::Save_Step step = platform::Save_Step::Checking;
    const int code = Files().Save(handle_, spans, step);
    saved_ = code == platform::Dos_Ok                          ? Saved::All
             : step == platform::Save_Step::Flushing_Directory ? Saved::Perhaps
                                                               : Saved::Nothing;
    Check(code, Save_Step_Text(step));
  }

  void Seek(int64_t offset) {
    if (!Ok()) return;
    Check(Files().Seek(handle_, offset),
          "positioning to offset " + std::to_string(offset) + " in " + name_);
  }

  void Close() {
    if (!Ok()) return;
    const int handle = handle_;
    handle_ = -1;
    Check(Files().Close(handle),
          "closing " + name_ + (saving_ ? " after saving " : " after loading ") + what_);
  }

  FileResult Result() const {
    FileResult r = result_;
    r.saved = saved_;
    return r;
  }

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
  std::string Save_Step_Text(platform::Save_Step step) const {
    using platform::Save_Step;
    switch (step) {
      case Save_Step::Checking:
        return "checking that " + name_ + " still holds " + what_ + " as it was loaded";
      case Save_Step::Other_Names:
        return "checking that " + name_ + " has no other names (hard links)";
      case Save_Step::Creating:
        return "creating the new copy of " + name_ + " in its directory";
      case Save_Step::Keeping_Owner:
        return "giving the new copy of " + name_ + " the file's owner and mode";
      case Save_Step::Writing:
        return "writing the new copy of " + name_;
      case Save_Step::Flushing:
        return "flushing the new copy of " + name_ + " to disk";
      case Save_Step::Replacing:
        return "replacing " + name_ + " by its new copy";
      case Save_Step::Flushing_Directory:
        return "flushing the directory of " + name_ + " to disk";
    }
    return "saving " + name_;
  }

  void Fail(int code, std::string place) {
    // A failed save says what the file holds: a save is all or nothing.
    if (saving_)
      place += saved_ == Saved::Nothing   ? std::string(", nothing written")
               : saved_ == Saved::Perhaps ? ", the new " + noun_ + " may not be on the disk yet"
                                          : ", the new " + noun_ + " is on the disk";
    result_ = FileResult{code, place, saved_};
    if (stop_ == nullptr) return;
    stop_(result_);
  }

  std::string noun_, what_;
  bool saving_;
  FailedStepStop stop_;
  std::string name_;
  int handle_ = -1;
  platform::File_Identity opened_;
  FileResult result_;
  using Saved = FileResult::Saved;
  Saved saved_ = Saved::Nothing;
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
  loaded.known = false;  // a save after a failed load has no file to go back to
  Game_File file(kind, name, false, stop);
  if (kind == GameFileKind::Scenario) {
    for (const Block& b : Scenario_Blocks) file.Read(b);
  } else {
    for (const Block& b : Email_Blocks) file.Read(b);
    file.Seek(Eml_Prestige_Offset);
    file.Read(Prestige_Block);
  }
  file.Close();
  if (file.Result().Ok()) loaded = Loaded_File{true, file.Opened(), GameFileRecords};
  return file.Result();
}

// A save runs with the ending signals held, so that none ends the program before it has
// cleaned up after itself; it is on the disk before the file is closed.
FileResult SaveGameFile(GameFileKind kind, const GameFileName& name, FailedStepStop stop) {
  platform::Hold_Signals hold;
  Game_File file(kind, name, true, stop);
  if (kind == GameFileKind::Scenario) {
    file.Require_Length(sizeof R.ScenarioHeader + sizeof R.PlayerTable);
    file.Save_Blocks(ScenarioLayout());
  } else {
    file.Require_Length(Eml_Prestige_Offset + sizeof R.TurnPrestige);
    file.Save_Blocks(EmailGameLayout());
  }
  file.Close();
  return file.Result();
}

std::optional<GameFileBlocks> PeekGameFile(GameFileKind kind, std::string_view host_path) {
  platform::File_Service& files = platform::The_Files();
  int handle = -1;
  if (files.Open_Host_Path(host_path, platform::Open_Mode::Read, handle) != platform::Dos_Ok)
    return std::nullopt;
  GameFileBlocks blocks{};
  auto* bytes = reinterpret_cast<uint8_t*>(&blocks);
  bool whole = true;
  for (const BlockPlace& b :
       kind == GameFileKind::Scenario ? ScenarioLayout() : EmailGameLayout()) {
    int done = 0;
    whole = files.Seek(handle, b.file_offset) == platform::Dos_Ok &&
            files.Read(handle, bytes + b.records_offset, b.size, done) == platform::Dos_Ok &&
            done == b.size;
    if (!whole) break;
  }
  files.Close(handle);
  if (!whole) return std::nullopt;
  return blocks;
}

std::vector<BlockPlace> ScenarioLayout() {
  return Layout_Of({Scenario_Blocks[0], Scenario_Blocks[1]}, nullptr);
}

std::vector<BlockPlace> EmailGameLayout() {
  return Layout_Of({Email_Blocks[0], Email_Blocks[1], Email_Blocks[2], Email_Blocks[3]},
                   &Prestige_Block);
}
