// Loading and saving the game-file records, one checked file step at a time.
#include "app/records.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/signal_hold.h"

GameFileBlocks GameFileRecords{};
CountedString CurrentFileName;

void InitGameFileRecords() {
  GameFileRecords = GameFileBlocks{};
}

namespace {

// A path as the user's terminal shows it: code page 437 made UTF-8, so no byte of a name can
// act as a control sequence.
std::string Shown(std::string_view cp437) {
  std::string out;
  for (unsigned char b : cp437) {
    char32_t u = platform::Cp437_To_Unicode[b];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The report of a failed file step. The real terminal is put back first so that the report
// stands on the normal screen and the shell is usable afterwards.
[[noreturn]] void Runtime_Error(int code, const std::string& place) {
  platform::Console& console = platform::The_Console();
  console.Restore();
  std::printf("Runtime error %d at %s.\n", code, place.c_str());
  std::fflush(stdout);
  console.Exit(code);
  std::_Exit(code);  // not reached: Exit ends the program (or, in tests, throws)
}

// The file named by CurrentFileName, open for one load or save; every step is checked.
class Game_File {
 public:
  // `what` is "the scenario" or "the e-mail game".
  Game_File(const char* what, bool saving)
      : what_(what), saving_(saving), name_(Shown(CurrentFileName)) {
    Check(Files().Open(CurrentFileName, handle_),
          "opening " + name_ + (saving_ ? " to save " : " to load ") + what_);
  }

  void Read(void* buffer, int count, const char* block) {
    int done = 0;
    std::string place = std::string("reading the ") + block + " of " + name_;
    Check(Files().Read(handle_, buffer, count, done), place);
    if (done < count) Runtime_Error(platform::Dos_Short_Read, place);
  }

  void Write(const void* buffer, int count, const char* block) {
    int done = 0;
    std::string place = std::string("writing the ") + block + " of " + name_;
    Check(Files().Write(handle_, buffer, count, done), place);
    if (done < count) Runtime_Error(platform::Dos_Short_Write, place);
  }

  void Seek(int64_t offset) {
    Check(Files().Seek(handle_, offset),
          "positioning to offset " + std::to_string(offset) + " in " + name_);
  }

  void Flush() { Check(Files().Flush(handle_), "flushing " + name_ + " to disk"); }

  void Close() {
    Check(Files().Close(handle_),
          "closing " + name_ + (saving_ ? " after saving " : " after loading ") + what_);
  }

 private:
  static platform::File_Service& Files() { return platform::The_Files(); }
  static void Check(int code, const std::string& place) {
    if (code != platform::Dos_Ok) Runtime_Error(code, place);
  }

  std::string what_;
  bool saving_;
  std::string name_;
  int handle_ = -1;
};

constexpr const char* Scenario = "the scenario";
constexpr const char* Email_Game = "the e-mail game";
constexpr const char* Head = "e-mail game head";
constexpr const char* Turn = "turn state";
constexpr const char* Header = "scenario header";
constexpr const char* Players = "player table";
constexpr const char* Prestige = "turn and prestige block";

}  // namespace

void LoadScenario() {
  Game_File file(Scenario, false);
  file.Read(GameFileRecords.ScenarioHeader, sizeof GameFileRecords.ScenarioHeader, Header);
  file.Read(GameFileRecords.PlayerTable, sizeof GameFileRecords.PlayerTable, Players);
  file.Close();
}

void LoadEmailGame() {
  Game_File file(Email_Game, false);
  file.Read(GameFileRecords.EmlHead, sizeof GameFileRecords.EmlHead, Head);
  file.Read(&GameFileRecords.TurnState, sizeof GameFileRecords.TurnState, Turn);
  file.Read(GameFileRecords.ScenarioHeader, sizeof GameFileRecords.ScenarioHeader, Header);
  file.Read(GameFileRecords.PlayerTable, sizeof GameFileRecords.PlayerTable, Players);
  file.Seek(Eml_Prestige_Offset);
  file.Read(&GameFileRecords.TurnPrestige, sizeof GameFileRecords.TurnPrestige, Prestige);
  file.Close();
}

// A save runs with the ending signals held, so that none lands between two writes of a file;
// it reaches the disk before the file is closed.
void SaveScenario() {
  platform::Hold_Signals hold;
  Game_File file(Scenario, true);
  file.Write(GameFileRecords.ScenarioHeader, sizeof GameFileRecords.ScenarioHeader, Header);
  file.Write(GameFileRecords.PlayerTable, sizeof GameFileRecords.PlayerTable, Players);
  file.Flush();
  file.Close();
}

void SaveEmailGame() {
  platform::Hold_Signals hold;
  Game_File file(Email_Game, true);
  file.Write(GameFileRecords.EmlHead, sizeof GameFileRecords.EmlHead, Head);
  file.Write(&GameFileRecords.TurnState, sizeof GameFileRecords.TurnState, Turn);
  file.Write(GameFileRecords.ScenarioHeader, sizeof GameFileRecords.ScenarioHeader, Header);
  file.Write(GameFileRecords.PlayerTable, sizeof GameFileRecords.PlayerTable, Players);
  file.Seek(Eml_Prestige_Offset);
  file.Write(&GameFileRecords.TurnPrestige, sizeof GameFileRecords.TurnPrestige, Prestige);
  file.Flush();
  file.Close();
}
