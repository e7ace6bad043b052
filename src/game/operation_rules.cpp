#include "game/operation_rules.h"

#include "game/records.h"

namespace {

PlayerRecord& Player(int number) {
  return GameFileRecords.PlayerTable[number - 1];
}

// What the start player means for the turn state: the players before it have finished their
// moves. Start player 1 instead marks the turn before the entered one as finished by everyone.
struct Start_Setting {
  uint8_t done[4];
  bool turn_back;
};
constexpr Start_Setting Start_Settings[4] = {
    {{1, 1, 1, 1}, true},
    {{1, 0, 0, 0}, false},
    {{1, 1, 0, 0}, false},
    {{1, 1, 1, 0}, false},
};

}  // namespace

FourNumbers NumbersOfPlayers3And4() {
  return {Player(3).code, Player(3).flag, Player(4).code, Player(4).flag};
}

uint8_t PlayerCount(const GameFileBlocks& blocks) {
  uint8_t count = 0;
  for (const PlayerRecord& p : blocks.PlayerTable) count += p.code != 0;
  return count;
}

bool CanPrepare(uint8_t count) {
  return count >= 3;
}

FourNumbers TakeOutPlayers3And4() {
  const FourNumbers numbers = NumbersOfPlayers3And4();
  Player(3).code = 0;
  Player(4).code = 0;
  return numbers;
}

Prepare_Check Check_Prepare(uint8_t count) {
  if (CanPrepare(count)) return Prepare_Check::Can_Prepare;
  const bool empty = Player(3).code == 0 && Player(4).code == 0;
  return count == 2 && empty ? Prepare_Check::Already_Prepared : Prepare_Check::Too_Few_Players;
}

RestoreCheck CheckRestore(uint8_t count) {
  if (count >= 3) return RestoreCheck::Already_Multiplayer;
  return count == 2 ? RestoreCheck::Can_Restore : RestoreCheck::Not_Prepared;
}

bool Made_Multi_Before(const GameFileBlocks& blocks) {
  return blocks.PlayerTable[2].code != 0 || blocks.PlayerTable[3].code != 0;
}

void BoundValue::Store(int64_t value) const {
  if (byte != nullptr) *byte = static_cast<uint8_t>(value);
  if (word != nullptr) *word = static_cast<uint16_t>(value);
}

BoundValue Bound(const Form_Field& field, uint8_t& start_player) {
  PrestigeEntry* prestige = GameFileRecords.TurnPrestige.players;
  switch (field.value) {
    case Form_Value::Code3:
      return {&Player(3).code, nullptr, field.range};
    case Form_Value::Flag3:
      return {&Player(3).flag, nullptr, field.range};
    case Form_Value::Code4:
      return {&Player(4).code, nullptr, field.range};
    case Form_Value::Flag4:
      return {&Player(4).flag, nullptr, field.range};
    case Form_Value::Prestige1:
    case Form_Value::Prestige2:
    case Form_Value::Prestige3:
    case Form_Value::Prestige4: {
      const int p = static_cast<int>(field.value) - static_cast<int>(Form_Value::Prestige1);
      return {nullptr, &prestige[p].prestige, field.range};
    }
    case Form_Value::Start_Player:
      return {&start_player, nullptr, field.range};
    case Form_Value::Turn:
      break;
  }
  return {nullptr, &GameFileRecords.TurnPrestige.turn, field.range};
}

void ApplyToTurnState(uint8_t start_player) {
  GameFileBlocks& r = GameFileRecords;
  for (int p : {2, 3}) {
    if (r.PlayerTable[p].code != 0) r.TurnState.players[p].present = 1;
    r.TurnState.players[p].flagCopy = r.PlayerTable[p].flag;
  }
  // An empty start player field stores 0: the turn state is left alone.
  if (start_player < 1 || start_player > 4) return;
  const Start_Setting& s = Start_Settings[start_player - 1];
  for (int p = 0; p < 4; ++p) r.TurnState.players[p].done = s.done[p];
  // A turn of 0 (loaded, or the field left empty) has no turn before it; it stays 0 rather
  // than wrapping round to 65535.
  if (s.turn_back && r.TurnPrestige.turn > 0) --r.TurnPrestige.turn;
}
