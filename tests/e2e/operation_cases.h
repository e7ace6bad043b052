// Operations that every build's full-screen program runs alike, the Linux build in its terminal
// and the Windows build under wine: the file written before, the keys typed, and every byte the
// operation changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/samples.h"

namespace e2e {

// Offset -> new byte of every byte that differs between a file's bytes before and now.
using Byte_Changes = std::map<size_t, int>;
inline Byte_Changes Changed_Bytes(const std::string& before, const std::string& now) {
  Byte_Changes changed;
  for (size_t i = 0; i < std::min(now.size(), before.size()); ++i)
    if (now[i] != before[i]) changed[i] = static_cast<unsigned char>(now[i]);
  return changed;
}

namespace cases {

// The four numbers of a form, F10 to accept: 7, 1, 12 and 0 over whatever the fields held.
inline const std::vector<std::string> Numbers_Typed = {"7", "Tab", "1",      "Tab", "1",
                                                       "2", "Tab", "BSpace", "0",   "F10"};

// F1 on a four-player scenario: the codes of players 3 and 4 cleared, their numbers shown.
inline const std::string Four_Player_Scenario = samples::File_Bytes(
    samples::Scenario{.players = {{3, 0}, {5, 1}, {7, 1}, {12, 0}}, .size = 900});
inline const char* const Numbers_Shown = "│7 │1 │12│0 │";
inline const Byte_Changes Prepared = {{216, 0}, {313, 0}};

// F3 on an e-mail game whose turn-state bytes the operation never writes, so that every write
// shows, with Numbers_Typed.
inline const samples::Turn_Player Unwritten{.present = 0x55, .done = 0x77, .flag_copy = 0x66};
inline const std::string Email_Game = samples::File_Bytes(
    samples::Email_Game{.players = {{3, 0}, {5, 0}, {0, 0}, {0, 1}},
                        .turn_players = {Unwritten, Unwritten, Unwritten, Unwritten},
                        .turn = 5,
                        .size = 12000});
inline const Byte_Changes Made_Multi = {{508, 7}, {524, 1}, {605, 12}, {621, 0}, {280, 1},
                                        {286, 1}, {284, 1}, {290, 0},  {269, 1}, {275, 1},
                                        {281, 1}, {287, 1}, {11648, 4}};

}  // namespace cases
}  // namespace e2e
