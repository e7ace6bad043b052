#include "tools/samples.h"

#include <algorithm>
#include <random>

namespace samples {
namespace {

// Where the values stand, from the start of the file; all words little-endian.
constexpr size_t Scenario_Title_Line = 4;
constexpr size_t Scenario_Players = 22;   // four player records of 97 bytes
constexpr size_t Email_Turn_State = 268;  // four turn entries of 6 bytes
constexpr size_t Email_Players = 314;     // the scenario copy's player records
constexpr size_t Email_Scenario_Copy = 292;
constexpr size_t Scenario_Blocks = 410;  // header and player records
constexpr size_t Email_Turn = 11648;
constexpr size_t Email_Prestige = 11668;  // four words, 4 bytes apart
constexpr size_t Email_Blocks_End = 11684;

std::string Opaque(size_t size, uint32_t seed) {
  std::mt19937 stream(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(stream() & 0xFF);
  return s;
}

void Put(std::string& file, size_t offset, uint8_t value) {
  file[offset] = static_cast<char>(value);
}

void Put_Word(std::string& file, size_t offset, uint16_t value) {
  Put(file, offset, value & 0xFF);
  Put(file, offset + 1, value >> 8);
}

void Put_Players(std::string& file, size_t table, const Player (&players)[4]) {
  for (size_t p = 0; p < 4; ++p) {
    Put(file, table + 97 * p, players[p].code);
    Put(file, table + 97 * p + 16, players[p].flag);
  }
}

}  // namespace

std::string File_Bytes(const Scenario& scenario) {
  std::string file = Opaque(std::max(scenario.size, Scenario_Blocks), scenario.seed);
  Put_Players(file, Scenario_Players, scenario.players);
  if (scenario.title_line) Put_Word(file, Scenario_Title_Line, *scenario.title_line);
  file.resize(scenario.size);
  return file;
}

std::string File_Bytes(const Email_Game& game) {
  std::string file = Opaque(std::max(game.size, Email_Blocks_End), game.seed);
  Put_Players(file, Email_Players, game.players);
  for (size_t p = 0; p < 4; ++p) {
    const Turn_Player& t = game.turn_players[p];
    Put(file, Email_Turn_State + 6 * p, t.present);
    Put(file, Email_Turn_State + 6 * p + 1, t.done);
    Put(file, Email_Turn_State + 6 * p + 4, t.flag_copy);
    Put_Word(file, Email_Prestige + 4 * p, t.prestige);
  }
  Put_Word(file, Email_Turn, game.turn);
  file.resize(game.size);
  return file;
}

std::vector<Sample_File> Demo_Files() {
  const Scenario four{
      .players = {{3, 0}, {5, 1}, {7, 1}, {12, 0}}, .size = 2048, .seed = 41, .title_line = 1};
  // The game's texts: Windows-1252, lines ending in CR LF.
  const std::string four_texts =
      "Made-up scenarios of the KORVELIN demo\r\nFour Fronts\r\n"
      "Four players, two on each side.\r\n";
  const Scenario three{.players = {{2, 1}, {6, 0}, {9, 1}, {0, 0}}, .size = 2048, .seed = 31};
  const Scenario two{.players = {{4, 0}, {8, 1}, {0, 0}, {0, 0}}, .size = 2048, .seed = 21};

  // The game started from FOUR.SCN once prepared (players 3 and 4 without code, their flags
  // kept), player 1 has ended the first turn at once and saved it for player 2.
  Scenario prepared = four;
  prepared.players[2].code = prepared.players[3].code = 0;
  Email_Game game{.players = {},
                  .turn_players = {{.present = 1, .done = 1, .flag_copy = 0, .prestige = 100},
                                   {.present = 1, .done = 0, .flag_copy = 1, .prestige = 100},
                                   {.present = 0, .done = 0, .flag_copy = 0, .prestige = 100},
                                   {.present = 0, .done = 0, .flag_copy = 0, .prestige = 100}},
                  .turn = 1,
                  .size = 16384,
                  .seed = 42};
  std::string eml = File_Bytes(game);
  eml.replace(Email_Scenario_Copy, Scenario_Blocks,
              File_Bytes(prepared).substr(0, Scenario_Blocks));  // the game's copy of it

  return {
      {"FOUR.SCN", File_Bytes(four), "a four-player scenario"},
      {"FOUR.TXT", four_texts, "the texts of FOUR.SCN, its title among them"},
      {"THREE.SCN", File_Bytes(three), "a three-player scenario (player 4 empty)"},
      {"TWO.SCN", File_Bytes(two), "a two-player scenario"},
      {"FOUR.EML", eml, "the two-player e-mail game of FOUR.SCN prepared, after turn 1"},
  };
}

}  // namespace samples
