// The game-file records: the fixed blocks of a scenario (*.scn) or e-mail game (*.eml) file,
// read into memory, changed there by the operations, and written back in place. Every byte of a
// block that no operation touches is carried through unchanged; bytes outside the blocks are
// never read or written, and the file keeps its length.
//
// All multi-byte values are little-endian, as the game writes them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/counted_string.h"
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
// The full DOS path of the file the last pick returned (the application keeps it).
extern CountedString CurrentFileName;

void InitGameFileRecords();  // all blocks zero

// Each reads or writes the file named by CurrentFileName. A failed step ends the program with
// "Runtime error N at <place>." on standard output and N as the exit code. A save whose name now
// opens another file than the last load read ends so too, with 2, and writes nothing.
void LoadScenario();
void LoadEmailGame();
void SaveScenario();
void SaveEmailGame();

// ---- for the command line, which names files by host path and has no screen ----

// From now until InitGameFileRecords, the loads and saves name the file by this host path
// instead of CurrentFileName; a load opens it by `mode` (a save always reads and writes, and
// goes back to the very file loaded). The reports then say "the file" where a path would stand.
void NameGameFileByHostPath(std::string host_path, platform::Open_Mode mode);

// Receives a failed file step instead of the run-time error report: the error number and the
// step ("reading the player table of the file"). It must not return: it throws or ends the
// program. A file it leaves open is closed as the step's load or save unwinds. Until
// InitGameFileRecords.
using FileErrorReport = void (*)(int code, const std::string& step);
void ReportFileErrorsTo(FileErrorReport report);

// Where the blocks of a scenario or an e-mail game stand, in file order: the file offset, the
// offset of the same bytes in GameFileBlocks, and their count.
struct BlockPlace {
  int64_t file_offset;
  size_t records_offset;
  int size;
};
std::vector<BlockPlace> ScenarioLayout();
std::vector<BlockPlace> EmailGameLayout();
