// The reports as a player and a script read them: players named by nation and side, the title,
// what an operation changes in the game's terms, and every shape of a failure in JSON.
#include "cli/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The third member stays empty, so the JSON of such a player has just code, nation, flag and side,
// and the text has no marks to show.
ShownPlayer Player(uint8_t code, uint8_t flag) {
  return {code, flag, {}};
}

ShowReport Scenario(std::array<ShownPlayer, 4> players) {
  return {"alex.scn", GameFileKind::Scenario, std::nullopt, 4,
          players,    {7, 1, 12, 0},          std::nullopt, std::nullopt};
}

// An e-mail game's player: present, done, flag copy and prestige.
ShownPlayer Eml_Player(uint8_t code, uint8_t flag, int present, int done, int copy, int prestige) {
  // The labels are not free text: a change report builds its lines from them, as in "done mark of
  // player 2", and the expected lines keep this order.
  return {code,
          flag,
          {{"present", present}, {"done", done}, {"flag copy", copy}, {"prestige", prestige}}};
}

TEST(Reports, PlayersByNationAndSideAndAScenarioByItsTitle) {
  // The four players cover the naming cases: two codes with a nation, code 0 and code 27 without
  // one, and flag 7, which is neither 0 (Axis) nor 1 (Allied) and so is printed as a number.
  ShowReport shown = Scenario({Player(8, 0), Player(23, 1), Player(0, 1), Player(27, 7)});
  shown.title = "Drive on Alexandria";
  EXPECT_EQ(ReportText(shown),
            "alex.scn: scenario \"Drive on Alexandria\", 4 players\n"
            "  player 1: 8 Germany, Axis\n"
            "  player 2: 23 United Kingdom, Allied\n"
            "  player 3: 0, Allied\n"
            "  player 4: 27, flag 7\n"
            "  numbers: 7 1 12 0\n");
  // JSON keeps the raw code and flag beside the names and puts null where there is no name, so a
  // script finds the same keys for each player.
  EXPECT_EQ(ReportJson(shown),
            "{\"file\":\"alex.scn\",\"kind\":\"scenario\",\"title\":\"Drive on Alexandria\","
            "\"players\":[{\"code\":8,\"nation\":\"Germany\",\"flag\":0,\"side\":\"Axis\"},"
            "{\"code\":23,\"nation\":\"United Kingdom\",\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":0,\"nation\":null,\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":27,\"nation\":null,\"flag\":7,\"side\":null}],"
            "\"player_count\":4,\"numbers\":[7,1,12,0]}\n");

  // A title is text from a file: no control reaches the terminal, JSON escapes it.
  shown.title = "Bad\x1b[2J\"title\"";
  // The escape byte 0x1b becomes "?", while the quotes inside the title stay as they are in text.
  EXPECT_NE(ReportText(shown).find("scenario \"Bad?[2J\"title\"\", 4"), std::string::npos);
  EXPECT_NE(ReportJson(shown).find("\"title\":\"Bad\\u001b[2J\\\"title\\\"\""), std::string::npos);
}

TEST(Reports, WhatAnOperationChangesInTheGamesTermsThenTheBytes) {
  ShowReport before{"g.eml",
                    GameFileKind::Email_Game,
                    std::nullopt,
                    2,
                    {Eml_Player(3, 0, 1, 1, 0, 300), Eml_Player(5, 1, 1, 0, 1, 100),
                     Eml_Player(0, 1, 0, 0, 0, 100), Eml_Player(0, 0, 0, 0, 0, 100)},
                    {0, 1, 0, 0},
                    5,
                    std::nullopt};
  ShowReport after = before;
  after.player_count = 4;
  after.players = {Eml_Player(3, 0, 1, 1, 0, 200), Eml_Player(5, 1, 1, 1, 1, 100),
                   Eml_Player(7, 1, 1, 1, 1, 100), Eml_Player(12, 1, 1, 1, 1, 100)};
  after.numbers = {7, 1, 12, 1};
  after.turn = 4;
  const OperationReport report{
      "g.eml", GameFileKind::Email_Game, 2, {7, 1, 12, 1}, 1, before, after, {{508, 0, 7}}};
  EXPECT_EQ(ReportText(report),
            "g.eml: e-mail game, 2 players\n"
            "  numbers: 7 1 12 1\n"
            "  prestige of player 1: 300 -> 200\n"
            "  done mark of player 2: 0 -> 1\n"
            "  player 3: 0 -> 7 France, Allied\n"
            "  present mark of player 3: 0 -> 1\n"
            "  done mark of player 3: 0 -> 1\n"
            "  flag copy of player 3: 0 -> 1\n"
            "  player 4: 0, Axis -> 12 Turkey, Allied\n"
            "  present mark of player 4: 0 -> 1\n"
            "  done mark of player 4: 0 -> 1\n"
            "  flag copy of player 4: 0 -> 1\n"
            "  turn: 5 -> 4\n"
            "  start player: 1\n"
            "  offset 508: 0 -> 7\n");

  // JSON: the keys as before, and "before" and "after" exactly as show gives each.
  const std::string json = ReportJson(report);
  std::string shown_before = ReportJson(before), shown_after = ReportJson(after);
  shown_before.pop_back();
  shown_after.pop_back();
  EXPECT_EQ(json,
            "{\"file\":\"g.eml\",\"kind\":\"email\",\"player_count\":2,"
            "\"numbers\":[7,1,12,1],\"start_player\":1,\"before\":" +
                shown_before + ",\"after\":" + shown_after +
                ",\"changes\":[{\"offset\":508,\"old\":0,\"new\":7}],");
}

TEST(Reports, EveryShapeOfAFailure) {
  const FileFailure file_error{"a.scn", 2, "file not found", "opening the file to load it"};
  const FileFailure refusal{"b.scn", 65, "a 2 player scenario can not be used", ""};
  // The status and step are added only when there is a step; a refusal with an empty step is its
  // message alone, and its 65 appears only in JSON.
  EXPECT_EQ(ReportText(file_error), "file not found (error 2, opening the file to load it)");
  EXPECT_EQ(ReportText(refusal), "a 2 player scenario can not be used");
  EXPECT_EQ(ReportJson(file_error),
            "{\"file\":\"a.scn\",\"error\":{\"status\":2,\"message\":\"file not found\","
            "\"step\":\"opening the file to load it\"}}\n");
  EXPECT_EQ(ReportJson(refusal),
            "{\"file\":\"b.scn\",\"error\":{\"status\":65,\"message\":\"a 2 player scenario can "
            "not be used\",\"step\":null}}\n");
  // The byte 0xff is not valid UTF-8, so the name shows U+FFFD in its place and "file_bytes"
  // carries the exact name in hex: ff, then 2e73636e for ".scn". The valid names above get no such
  // key.
  EXPECT_EQ(ReportJson(FileFailure{"\xff.scn", 64, "m", ""}),
            "{\"file\":\"\\ufffd.scn\",\"file_bytes\":\"ff2e73636e\",\"error\":{\"status\":64,"
            "\"message\":\"m\",\"step\":null}}\n");

  // After the report began: the end of its object, with the copy made and the failure.
  using Saved = FileResult::Saved;
  const OperationEnd copied_then_failed{Saved::Nothing, false, "a.scn~",
                                        FileFailure{"a.scn", 101, "disk full", "writing"}};
  // There is no opening brace and no file name, since the report's first part has already given
  // both.
  EXPECT_EQ(ReportJson(copied_then_failed),
            "\"backup\":\"a.scn~\",\"written\":false,\"error\":{\"status\":101,"
            "\"message\":\"disk full\",\"step\":\"writing\"}}\n");
  // The text end names the kept copy and says nothing was written, but leaves out the failure's
  // message.
  EXPECT_EQ(ReportText(copied_then_failed), "  old bytes kept in a.scn~\n  not written\n");
  EXPECT_EQ(ReportJson(OperationEnd{Saved::All, false, std::nullopt, std::nullopt}),
            "\"written\":true}\n");
  // The second member marks a dry run, which tells this "not written" from the failed one above.
  EXPECT_EQ(ReportText(OperationEnd{Saved::Nothing, true, std::nullopt, std::nullopt}),
            "  not written (dry run)\n");
}

}  // namespace
