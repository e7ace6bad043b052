// An operation run on the fake console over the start screen, on a game file that the test writes
// into a temporary directory and loads as the pick would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "app/app_state.h"
#include "app/game_files.h"
#include "app_fixture.h"
#include "game/records.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

class Operation_Test : public App_Test {
 protected:
  Operation_Test() {
    InitGameFileRecords();
    Show_Start_Screen();
  }

  // The first turn of an e-mail game started from a prepared scenario: players 3 and 4 without
  // code; the turn-state bytes hold values the operation never writes, so that every write
  // shows; prestige modifiers 100, 200, 300, 400.
  static std::string First_Turn_Game(uint16_t turn) {
    auto unwritten = [](uint16_t prestige) {
      return samples::Turn_Player{
          .present = 0x55, .done = 0x77, .flag_copy = 0x66, .prestige = prestige};
    };
    return samples::File_Bytes(samples::Email_Game{
        .players = {{3, 0}, {5, 0}, {0, 0}, {0, 1}},
        .turn_players = {unwritten(100), unwritten(200), unwritten(300), unwritten(400)},
        .turn = turn,
        .size = 12000});
  }

  // Writes the file, names it as the pick does and loads it with the loader.
  void Load(const std::string& name, const std::string& bytes, void (*loader)()) {
    file_name = name;
    original = bytes;
    dir.Make_File(name, bytes);
    CurrentFileName = dir.Dos() + name;
    loader();
  }

  // Offset -> new byte of every byte of the file that differs from what the test wrote.
  std::map<size_t, int> Changes() const {
    const std::string now = dir.Read_File(file_name);
    EXPECT_EQ(now.size(), original.size()) << "the file keeps its length";
    std::map<size_t, int> changed;
    for (size_t i = 0; i < std::min(now.size(), original.size()); ++i)
      if (now[i] != original[i]) changed[i] = static_cast<uint8_t>(now[i]);
    return changed;
  }

  bool Row_Has(int row, const std::string& text) const {
    return console.Row_Text(row).find(text) != std::string::npos;
  }

  fake::Temp_Dir dir;
  std::string file_name, original;
};
