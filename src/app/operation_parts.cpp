#include "app/operation_parts.h"

#include "app/records.h"
#include "screen/screen.h"

uint8_t PlayerCount() {
  uint8_t count = 0;
  for (const PlayerRecord& p : GameFileRecords.PlayerTable) count += p.code != 0;
  return count;
}

void ShowPlayerCount(uint8_t count) {
  Write_At(22, 9, 14, 1, "Scenario is a   player scenario.");
  Write_At(36, 9, 15, 1, Int_To_Str(count));
}

void DrawNumberBox(int top) {
  Draw_Box(33, top, 45, top + 2, 15, 1, 1);
  for (int column : {36, 39, 42}) Write_At(column, top, 15, 1, "┬"_cp);
  for (int column : {36, 39, 42}) Write_At(column, top + 2, 15, 1, "┴"_cp);
  for (int column : {36, 39, 42}) Write_At(column, top + 1, 15, 1, "│"_cp);
}

void WaitForEsc() {
  while (Get_Key() != keys::Esc) {
  }
}
