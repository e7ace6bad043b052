// The game-file records: the fixed blocks of a scenario (*.scn) or e-mail game (*.eml) file,
// read into memory, changed there by the operations, and written back to their places. Every
// byte of a block that no operation touches is carried through unchanged; bytes outside the
// blocks keep their values (a save copies them as the file holds them), and the file keeps its
// length.
//
// All multi-byte values are little-endian, as the game writes them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

static_assert(std::endian::native == std::endian::little,
              "the blocks are kept as the file has them");

// One player of the scenario's player table.
struct PlayerRecord {
  uint8_t code;  // 0: the slot is empty; anything else: a player is present
  uint8_t opaque1[15];
  uint8_t flag;
  uint8_t opaque2[80];
};

// One player's part of the turn state of an e-mail game.
struct TurnEntry {
  uint8_t present;  // set to 1 for players 3 and 4 when they take part
  uint8_t done;     // 1: the player has finished its moves in this turn
  uint8_t opaque1[2];
  uint8_t flagCopy;  // a copy of the player's flag (players 3 and 4)
  uint8_t opaque2;
};

struct TurnStateBlock {
  uint8_t opaque[4];
  TurnEntry players[4];
};

struct PrestigeEntry {
  uint16_t prestige;  // the player's prestige modifier
  uint8_t opaque[2];
};

struct TurnPrestigeBlock {
  uint8_t opaque1[6];
  uint16_t turn;
  uint8_t opaque2[18];
  PrestigeEntry players[4];
};

// The five blocks; the scenario and the e-mail game share ScenarioHeader and PlayerTable.
struct GameFileBlocks {
  uint8_t ScenarioHeader[22];
  PlayerRecord PlayerTable[4];
  uint8_t EmlHead[264];
  TurnStateBlock TurnState;
  TurnPrestigeBlock TurnPrestige;
};

static_assert(sizeof(PlayerRecord) == 97 && offsetof(PlayerRecord, flag) == 16);
static_assert(sizeof(TurnEntry) == 6 && offsetof(TurnEntry, flagCopy) == 4);
static_assert(sizeof(TurnStateBlock) == 28);
static_assert(sizeof(TurnPrestigeBlock) == 42 && offsetof(TurnPrestigeBlock, turn) == 6 &&
              offsetof(TurnPrestigeBlock, players) == 26);
static_assert(sizeof(GameFileBlocks::PlayerTable) == 388);

// Where the turn and prestige block stands in an e-mail game; the other blocks lie one after
// the other from offset 0.
inline constexpr int64_t Eml_Prestige_Offset = 11642;

// Zero at start; a load overwrites the blocks it reads.
extern GameFileBlocks GameFileRecords;

void InitGameFileRecords();  // all blocks zero, nothing loaded

enum class GameFileKind { Scenario, Email_Game };

// How a load or save ended: code 0, or the DOS error number and the step that failed ("reading
// the player table of C:\GAMES\X.SCN").
struct FileResult {
  int code = platform::Dos_Ok;
  std::string step;
  // What the file holds after a save: a save is all or nothing, but a failure after the new
  // result took the file's place (flushing the directory, closing) leaves it there.
  enum class Saved : uint8_t { Nothing, Perhaps, All } saved = Saved::Nothing;
  bool Ok() const { return code == platform::Dos_Ok; }
};

// The file a load or save opens. By DOS path it is named by that path in the steps; by host
// path (the command line) it is opened by `mode` and named "the file".
struct GameFileName {
  std::string path;
  bool host_path = false;
  platform::Open_Mode mode = platform::Open_Mode::Read_Write;
};
inline GameFileName DosGameFile(std::string_view dos_path) {
  return {std::string(dos_path), false, platform::Open_Mode::Read_Write};
}
inline GameFileName HostGameFile(std::string_view host_path, platform::Open_Mode mode) {
  return {std::string(host_path), true, mode};
}

// Called at a failed step while the file is still open, before anything else is done: the
// full-screen program stops there at once. When there is none, or it returns, the file is
// closed and the failure returned.
using FailedStepStop = void (*)(const FileResult& failed);

// Every step of a load or save is checked; the first that fails ends it, and no step follows.
// A save writes into the very file the last load read, whatever its name opens now, so that
// the blocks of one file never land in another that has taken its name since; it opens `file`
// only when nothing was loaded. A save is all or nothing: under the file's lock it writes only
// if the file is still the one loaded (32 otherwise) and still reaches the blocks' end (100),
// and only if the bytes it changes still hold what was loaded (32); the file then holds every
// old byte or the whole new result, on the disk before the save ends (File_Service::Save). A
// failed save's step says which: "…, nothing written" or "…, may not be on the disk yet". It
// runs with the ending signals held.
[[nodiscard]] FileResult LoadGameFile(GameFileKind kind, const GameFileName& file,
                                      FailedStepStop stop = nullptr);
[[nodiscard]] FileResult SaveGameFile(GameFileKind kind, const GameFileName& file,
                                      FailedStepStop stop = nullptr);

// The blocks of a game file as they stand, for a look only: the file is opened for reading by its
// host path, without a lock, and closed at once; the loaded records, and what a save knows of
// the file it loaded, stay as they are. Nothing when a block cannot be read whole.
std::optional<GameFileBlocks> PeekGameFile(GameFileKind kind, std::string_view host_path);

// Where the blocks of a scenario or an e-mail game stand, in file order: the file offset, the
// offset of the same bytes in GameFileBlocks, and their count.
struct BlockPlace {
  int64_t file_offset;
  size_t records_offset;
  int size;
};
std::vector<BlockPlace> ScenarioLayout();
std::vector<BlockPlace> EmailGameLayout();
