// The operations' own steps on the records, which F1-F3 and the command line both run.
#include "game/operation_rules.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>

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

TEST_F(Operation_Rules, PrepareTellsAPreparedScenarioFromOneOfTooFewPlayers) {
  struct Case {
    uint8_t codes[4];
    Prepare_Check check;
  };
  const Case cases[] = {
      {{5, 6, 7, 8}, Prepare_Check::Can_Prepare},
      {{5, 6, 7, 0}, Prepare_Check::Can_Prepare},
      {{5, 6, 0, 0}, Prepare_Check::Already_Prepared},
      {{5, 0, 7, 0}, Prepare_Check::Too_Few_Players},  // player 3 is there: not a prepared one
      {{5, 0, 0, 0}, Prepare_Check::Too_Few_Players},
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 4; ++p) players[p].code = c.codes[p];
    EXPECT_EQ(Check_Prepare(PlayerCount()), c.check) << int{c.codes[2]} << int{c.codes[3]};
  }
}

// A game begun from a prepared scenario has no code for players 3 and 4; either one means the
// numbers went in before (a 3-player game keeps player 4's code 0).
TEST_F(Operation_Rules, AGameIsMadeMultiOnceAPlayer3Or4HasACode) {
  for (int p = 0; p < 4; ++p) players[p].code = static_cast<uint8_t>(p < 2 ? 5 : 0);
  GameFileRecords.TurnState.players[2].present = 1;  // not what it is told by
  EXPECT_FALSE(Made_Multi_Before());
  players[2].code = 7;
  EXPECT_TRUE(Made_Multi_Before());
  players[2].code = 0;
  players[3].code = 12;
  EXPECT_TRUE(Made_Multi_Before());
}

// Each field of a form lands in its own place, and in no other, within its range; the command
// line names the one it gives.
TEST_F(Operation_Rules, EachFieldIsBoundToWhatItNames) {
  uint8_t start_player = Form_Start_Player;
  for (size_t i = 0; i < std::size(Make_Eml_Fields); ++i) {
    const Form_Field& f = Make_Eml_Fields[i];
    Bound(f, start_player).Store(f.range.min == 1 ? 2 + i % 2 : 10 + i);
  }
  const GameFileBlocks& r = GameFileRecords;
  EXPECT_EQ(NumbersOfPlayers3And4(), (FourNumbers{10, 11, 12, 13}));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(r.TurnPrestige.players[p].prestige, 14 + p);
  EXPECT_EQ(start_player, 2);
  EXPECT_EQ(r.TurnPrestige.turn, 3);

  struct Named {
    Form_Value value;
    ValueRange range;
    std::string_view label, option;
  };
  const Named named[] = {
      {Form_Value::Code3, Code_Range, "CODE3", "CODE3"},
      {Form_Value::Flag4, Flag_Range, "FLAG4", "FLAG4"},
      {Form_Value::Prestige3, Prestige_Range, "the prestige of player 3", "--prestige"},
      {Form_Value::Start_Player, Start_Player_Range, "the start player", "--start-player"},
      {Form_Value::Turn, Turn_Range, "the turn", "--turn"},
  };
  for (const Named& n : named) {
    const Form_Field* f = nullptr;
    for (const Form_Field& field : Make_Eml_Fields)
      if (field.value == n.value) f = &field;
    ASSERT_NE(f, nullptr) << n.label;
    EXPECT_EQ(f->label, n.label);
    EXPECT_EQ(f->option, n.option);
    EXPECT_EQ(f->range.max, n.range.max) << n.label;
    EXPECT_EQ(Bound(*f, start_player).range.max, n.range.max) << n.label;
  }
  // Restore's four are the same numbers as make-eml's first four, on its own rows.
  for (size_t i = 0; i < std::size(Restore_Fields); ++i) {
    EXPECT_EQ(Restore_Fields[i].value, Make_Eml_Fields[i].value);
    EXPECT_EQ(Restore_Fields[i].option, Make_Eml_Fields[i].option);
    EXPECT_EQ(Restore_Fields[i].range.max, Make_Eml_Fields[i].range.max);
  }
}

}  // namespace
