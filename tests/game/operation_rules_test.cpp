// The operations' own steps on the records, which F1-F3 and the command line both run.
#include "game/operation_rules.h"

#include <gtest/gtest.h>

#include "game/records.h"

namespace {

// Checks the steps that take players 3 and 4 out of the records, judge whether they can be
// restored and bind the form's values, all on the global GameFileRecords. The records are
// initialised again before each test, so values set by one do not reach the next. The table counts
// from 0, so players[2] is player 3.
class Operation_Rules : public ::testing::Test {
 protected:
  void SetUp() override { InitGameFileRecords(); }
  PlayerRecord* players = GameFileRecords.PlayerTable;
};

TEST_F(Operation_Rules, PrepareTakesTheNumbersAsLoadedThenClearsTheCodes) {
  // Codes become 5, 6, 7 and 8, each with flag 1; the next line clears the last flag, which gives
  // the 7, 1, 8, 0 expected below.
  for (int p = 0; p < 4; ++p) players[p] = PlayerRecord{static_cast<uint8_t>(p + 5), {}, 1, {}};
  players[3].flag = 0;
  EXPECT_EQ(TakeOutPlayers3And4(), (FourNumbers{7, 1, 8, 0}));
  EXPECT_EQ(PlayerCount(), 2);
  EXPECT_EQ(NumbersOfPlayers3And4(), (FourNumbers{0, 1, 0, 0})) << "the flags stay";
}

TEST_F(Operation_Rules, RestoreTellsAMultiplayerScenarioFromAnUnpreparedOne) {
  const RestoreCheck by_count[5] = {RestoreCheck::Not_Prepared, RestoreCheck::Not_Prepared,
                                    RestoreCheck::Can_Restore, RestoreCheck::Already_Multiplayer,
                                    RestoreCheck::Already_Multiplayer};
  for (uint8_t count = 0; count <= 4; ++count) EXPECT_EQ(CheckRestore(count), by_count[count]);
}

// Each value of the form lands in its own place, and in no other.
TEST_F(Operation_Rules, MakeEmlValuesAreBoundInFormOrder) {
  uint8_t start_player = Form_Start_Player;
  const std::array<BoundValue, 10> values = MakeEmlValues(start_player);
  // The two entries with minimum 1 come last and get 2 (i = 8) and 3 (i = 9); the others get 10 to
  // 17. No two values are equal, so swapped bindings show.
  for (int i = 0; i < 10; ++i) values[i].Store(values[i].range.min == 1 ? 2 + i % 2 : 10 + i);
  const GameFileBlocks& r = GameFileRecords;
  EXPECT_EQ(NumbersOfPlayers3And4(), (FourNumbers{10, 11, 12, 13}));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(r.TurnPrestige.players[p].prestige, 14 + p);
  EXPECT_EQ(start_player, 2);
  EXPECT_EQ(r.TurnPrestige.turn, 3);
  EXPECT_EQ(values[1].range.max, Flag_Range.max);
  EXPECT_EQ(values[4].range.max, Prestige_Range.max);
}

}  // namespace
