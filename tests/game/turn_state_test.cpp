// Make EML multi's change to the turn state, once its form has stored the values: players 3 and 4
// take part, and the start player sets who has finished this turn and, for player 1, the turn.
#include <gtest/gtest.h>

#include "game/operation_rules.h"
#include "game/records.h"

namespace {

class Turn_State : public ::testing::Test {
 protected:
  void SetUp() override { InitGameFileRecords(); }
  GameFileBlocks& r = GameFileRecords;
};

TEST_F(Turn_State, TheStartPlayerSetsWhoHasMovedAndPlayer1TheTurnBefore) {
  struct Case {
    const char* what;
    uint8_t start_player;
    uint16_t turn;
    uint8_t done[4];
    uint16_t turn_after;
  } cases[] = {
      {"player 1: the turn before, finished by all", 1, 5, {1, 1, 1, 1}, 4},
      {"player 2", 2, 5, {1, 0, 0, 0}, 5},
      {"player 3", 3, 5, {1, 1, 0, 0}, 5},
      {"player 4", 4, 5, {1, 1, 1, 0}, 5},
      {"player 1 on turn 1", 1, 1, {1, 1, 1, 1}, 0},
      {"player 1 on turn 0: it stays 0, never 65535", 1, 0, {1, 1, 1, 1}, 0},
      {"none (an empty field): nothing changes", 0, 5, {9, 9, 9, 9}, 5},
      {"out of range: nothing changes", 5, 5, {9, 9, 9, 9}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitGameFileRecords();
    for (TurnEntry& p : r.TurnState.players) p.done = 9;
    r.TurnPrestige.turn = c.turn;
    ApplyToTurnState(c.start_player);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.TurnState.players[p].done, c.done[p]) << p + 1;
    EXPECT_EQ(r.TurnPrestige.turn, c.turn_after);
  }
}

TEST_F(Turn_State, Players3And4TakePartOnlyWithACodeAndGetTheirFlagsCopied) {
  r.PlayerTable[2] = PlayerRecord{5, {}, 1, {}};
  r.PlayerTable[3] = PlayerRecord{0, {}, 1, {}};
  r.PlayerTable[0].flag = r.PlayerTable[1].flag = 1;
  ApplyToTurnState(0);
  const TurnEntry* t = r.TurnState.players;
  EXPECT_EQ(t[2].present, 1);
  EXPECT_EQ(t[3].present, 0) << "no code: player 4 stays out";
  EXPECT_EQ(t[2].flagCopy, 1);
  EXPECT_EQ(t[3].flagCopy, 1);
  for (int p : {0, 1}) EXPECT_EQ(t[p].present + t[p].flagCopy, 0) << "players 1 and 2 as loaded";
}

}  // namespace
