// Game files made up by this project, for the demo and for tests: the blocks the program reads,
// with the players, turn and prestige asked for, and every other byte drawn from a seeded stream,
// so that a write to a wrong place shows. Nothing in them comes from the game itself.
//
// The offsets are written out here from the file layouts, on purpose not taken from the
// program's own records: a file made here checks the program, it does not repeat it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace samples {

struct Player {
  uint8_t code = 0;  // 0: the slot is empty
  uint8_t flag = 0;
};

// One player's turn state and prestige modifier in an e-mail game.
struct Turn_Player {
  uint8_t present = 0;
  uint8_t done = 0;
  uint8_t flag_copy = 0;
  uint16_t prestige = 0;
};

struct Scenario {
  Player players[4];
  size_t size = 410;  // smaller: the file is cut short there
  uint32_t seed = 1;
  // The line of its title in the .txt of the same name (the header word at offset 4); unset:
  // whatever the seeded stream put there.
  std::optional<uint16_t> title_line = std::nullopt;
};

struct Email_Game {
  Player players[4];  // the scenario copy inside the e-mail game
  Turn_Player turn_players[4];
  uint16_t turn = 1;
  size_t size = 11684;  // smaller: the file is cut short there
  uint32_t seed = 2;
};

std::string File_Bytes(const Scenario& scenario);
std::string File_Bytes(const Email_Game& game);

// The demo's directory: a four-player, a three-player and a two-player scenario, the text file
// that gives the four-player one its title, and the two-player e-mail game saved after the
// first turn of the prepared four-player one.
struct Sample_File {
  std::string name;  // a plain 8.3 name
  std::string bytes;
  std::string what;  // one line for a listing
};
std::vector<Sample_File> Demo_Files();

}  // namespace samples
