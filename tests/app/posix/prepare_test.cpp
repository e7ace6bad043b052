// F1's operation on a loaded scenario: the count, the four numbers, players 3 and 4 cleared in
// the file, and the refusal for fewer than three players.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/operations.h"
#include "app/operations_fixture.h"

namespace {

using Prepare = Operation_Test;

TEST_F(Prepare, ClearsPlayers3And4AndShowsTheirNumbersOrRefuses) {
  struct Case {
    const char* name;
    samples::Scenario file;
    const char* count_line;
    const char* numbers;  // row 17 of the number box; nullptr: refused, no box
    std::map<size_t, int> changes;
  } cases[] = {
      {"four players",
       {.players = {{3, 0}, {5, 1}, {7, 1}, {12, 0}}, .size = 600},
       "Scenario is a 4 player scenario.",
       "│7 │1 │12│0 │",
       {{216, 0}, {313, 0}}},
      {"player 4 empty",
       {.players = {{3, 0}, {5, 0}, {9, 0}, {0, 1}}, .size = 600},
       "Scenario is a 3 player scenario.",
       "│9 │0 │0 │1 │",
       {{216, 0}}},
      {"player 2 empty: 3 and 4 are cleared all the same",
       {.players = {{3, 1}, {0, 1}, {31, 1}, {4, 1}}, .size = 600},
       "Scenario is a 3 player scenario.",
       "│31│1 │4 │1 │",
       {{216, 0}, {313, 0}}},
      {"two players",
       {.players = {{3, 1}, {5, 1}, {0, 1}, {0, 1}}, .size = 600},
       "Scenario is a 2 player scenario.",
       nullptr,
       {}},
      {"only players 3 and 4: two, refused",
       {.players = {{0, 1}, {0, 1}, {7, 1}, {12, 0}}, .size = 600},
       "Scenario is a 2 player scenario.",
       nullptr,
       {}},
      {"no player", {.players = {}, .size = 600}, "Scenario is a 0 player scenario.", nullptr, {}},
  };
  const auto before = console.Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("X.SCN", samples::File_Bytes(c.file), LoadScenario);

    fake::Region shown;
    console.Then([&] {
      EXPECT_TRUE(Row_Has(7, "╔═") && Row_Has(7, " Prepare scenario "));
      EXPECT_TRUE(Row_Has(19, " ESC : Return "));
      EXPECT_EQ(console.Text(22, 9, 32), c.count_line);
      EXPECT_EQ(console.Attr_At(22, 9), 0x1E);
      EXPECT_EQ(console.Attr_At(36, 9), 0x1F);
      if (c.numbers != nullptr) {
        EXPECT_EQ(console.Text(22, 11, 9), "All done.");
        EXPECT_EQ(console.Text(22, 12, 32), "Remember these 4 numbers, if you");
        EXPECT_EQ(console.Text(22, 13, 25), "want to restore it again.");
        EXPECT_EQ(console.Text(22, 14, 36), "They are also to be used when making");
        EXPECT_EQ(console.Text(22, 15, 32), "the EML file - so remember them.");
        EXPECT_EQ(console.Text(33, 16, 13), "┌──┬──┬──┬──┐");
        EXPECT_EQ(console.Text(33, 17, 13), c.numbers);
        EXPECT_EQ(console.Text(33, 18, 13), "└──┴──┴──┴──┘");
        for (int column = 33; column <= 45; ++column) EXPECT_EQ(console.Attr_At(column, 17), 0x1F);
      } else {
        EXPECT_EQ(console.Text(22, 11, 33), "This scenario can not be used for");
        EXPECT_EQ(console.Text(22, 12, 33), "multiplayer, this requires 3 or 4");
        EXPECT_EQ(console.Text(22, 13, 17), "player scenarios.");
        EXPECT_EQ(console.Text(22, 16, 36), std::string(36, ' '));
        EXPECT_EQ(console.Attr_At(22, 11), 0x1E);
      }
      EXPECT_EQ(Changes(), c.changes) << "saved before the wait, no confirmation box";
      shown = console.Snapshot();
    });
    console.Type("x");
    for (uint8_t key : {keys::Enter, keys::F10, keys::Up}) console.Press(key);
    console.Mouse_Click(platform::Button_Right);
    console.Then([&] { EXPECT_EQ(console.Snapshot(), shown) << "only Esc closes the window"; });
    console.Press(keys::Esc);
    PrepareScenario();
    EXPECT_TRUE(console.Script_Empty());
    EXPECT_EQ(Changes(), c.changes);
    EXPECT_EQ(console.Snapshot(), before);
  }
}

TEST_F(Prepare, AFailedSaveStopsTheProgramWithTheWindowUp) {
  Load("X.SCN", samples::File_Bytes(samples::Scenario{.players = {{1, 0}, {2, 0}, {3, 0}, {4, 0}}}),
       LoadScenario);
  ASSERT_EQ(chmod(dir.Host("X.SCN").c_str(), 0444), 0);  // write-protected after the load
  try {
    PrepareScenario();
    ADD_FAILURE() << "the save did not fail";
  } catch (const fake::Exit_Called& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_EQ(console.Text(22, 9, 32), "Scenario is a 4 player scenario.");
  EXPECT_TRUE(Changes().empty());
}

}  // namespace
