// F2's operation on a loaded scenario: the four numbers typed into the form go back into the
// file on F10 only, and a scenario that does not have two players is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/operations.h"
#include "forms/forms.h"
#include "operations_fixture.h"

namespace {

class Restore : public Operation_Test {
 protected:
  // A prepared scenario: players 1 and 2, the flags of 3 and 4 still as they were.
  void Load_Prepared() {
    // With codes 0 for players 3 and 4 two players are left, the only count that opens the form.
    Load("X.SCN",
         samples::File_Bytes(
             samples::Scenario{.players = {{3, 1}, {5, 0}, {0, 0}, {0, 1}}, .size = 700}),
         LoadScenario);
  }
  // 7, 1, 12, 0 into the four fields, ending in field 4.
  void Type_Numbers() {
    // Each Tab moves on to the next field; fields 1 and 2 are player 3's code and flag, 3 and 4
    // player 4's. The cursor ends in field 4, so the key that follows acts on a field that no Tab
    // has left.
    console.Type("7\t1\t12\t");
    console.Press(keys::Backspace);  // field 4 held the flag 1
    console.Type("0");
  }
};

TEST_F(Restore, F10WritesTheFourNumbersAndConfirms) {
  Load_Prepared();
  const auto before = console.Snapshot();
  // Taken before the form opens, while the cursor is hidden.
  const int hidden = console.cursor_first;
  console.Then([&] {
    EXPECT_TRUE(Row_Has(7, " Restore scenario "));
    EXPECT_TRUE(Row_Has(19, " ESC:Return F10:Use "));
    EXPECT_EQ(console.Text(22, 9, 32), "Scenario is a 2 player scenario.");
    EXPECT_EQ(console.Text(22, 11, 20), "Input the 4 numbers.");
    EXPECT_EQ(console.Attr_At(22, 11), 0x1E);
    EXPECT_EQ(console.Text(33, 12, 13), "┌──┬──┬──┬──┐");
    EXPECT_EQ(console.Text(33, 13, 13), "│··│··│··│1·│") << "empty codes, the flags as loaded";
    EXPECT_EQ(console.Text(33, 14, 13), "└──┴──┴──┴──┘");
    // Each field is two cells between bars: the first bar is at 33, field 1 at 34, the next bar at
    // 36 and field 2 at 37.
    EXPECT_EQ(console.Attr_At(34, 13), 0x0E) << "field 1 active, yellow on black";
    EXPECT_EQ(console.Attr_At(37, 13), 0x1E) << "the others yellow on blue";
    EXPECT_EQ(console.Attr_At(36, 13), 0x1F);
  });
  Type_Numbers();
  console.Press(keys::F10);
  console.Then([&] {
    EXPECT_TRUE(Row_Has(9, "Scenario saved."));
    EXPECT_TRUE(Row_Has(10, "Scenario successful saved."));
    EXPECT_EQ(console.cursor_first, hidden) << "no cursor once the form is over";
    // A player's flag lies 16 bytes after the code: 232 = 216 + 16 and 329 = 313 + 16. The four
    // typed values all differ from the loaded 0, 0, 0, 1, so every write shows up as a change.
    EXPECT_EQ(Changes(), (std::map<size_t, int>{{216, 7}, {232, 1}, {313, 12}, {329, 0}}));
  });
  console.Press(keys::Esc);
  RestoreScenario();
  EXPECT_TRUE(console.Script_Empty());
  EXPECT_EQ(Changes(), (std::map<size_t, int>{{216, 7}, {232, 1}, {313, 12}, {329, 0}}));
  EXPECT_EQ(console.Snapshot(), before);
}

TEST_F(Restore, EscOrTheRightButtonWritesNothingAndShowsNoBox) {
  const std::function<void(fake::Fake_Console&)> endings[] = {
      [](auto& c) { c.Press(keys::Esc); },
      [](auto& c) { c.Mouse_Click(platform::Button_Right); },
  };
  for (const auto& end : endings) {
    Load_Prepared();
    const auto before = console.Snapshot();
    // Typed first so that there is something to lose: a form that wrote on leaving would show it
    // in Changes.
    Type_Numbers();
    end(console);
    RestoreScenario();  // a confirmation box would wait for a key the script does not have
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(console.Snapshot(), before);
  }
}

TEST_F(Restore, AScenarioWithoutExactlyTwoPlayersIsRefused) {
  struct Case {
    samples::Scenario file;
    const char* count_line;
    // True for three or four players, who get an explanation; below two the lines stay blank.
    bool already_multiplayer;
  } cases[] = {
      {{.players = {{1, 0}, {2, 0}, {3, 0}, {4, 0}}}, "Scenario is a 4 player scenario.", true},
      {{.players = {{1, 0}, {2, 0}, {3, 0}, {0, 0}}}, "Scenario is a 3 player scenario.", true},
      {{.players = {{0, 0}, {2, 0}, {0, 0}, {0, 0}}}, "Scenario is a 1 player scenario.", false},
      {{}, "Scenario is a 0 player scenario.", false},
  };
  const auto before = console.Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_line);
    Load("X.SCN", samples::File_Bytes(c.file), LoadScenario);
    // With the form open these two keys would enter a code and save it. The refusal must leave
    // them without effect and end on Esc.
    console.Type("7");
    console.Press(keys::F10);
    console.Then([&] {
      EXPECT_EQ(console.Text(22, 9, 32), c.count_line);
      EXPECT_EQ(console.Text(22, 11, 37), c.already_multiplayer
                                              ? "This scenario can not be restored, as"
                                              : std::string(37, ' '));
      EXPECT_EQ(console.Text(22, 12, 37), c.already_multiplayer
                                              ? "it is already a multiplayer scenario."
                                              : std::string(37, ' '));
      EXPECT_EQ(console.Text(33, 13, 13), std::string(13, ' ')) << "no number box, no form";
    });
    console.Press(keys::Esc);
    RestoreScenario();
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(console.Snapshot(), before);
  }
}

// Codes go from 0 to 31 and flags from 0 to 1. The keys walk to fields 1, 2 and 4; Backspace comes
// before the 2 because field 4 opens holding the flag 1, while in the empty field 2 it has nothing
// to delete.
TEST_F(Restore, ValuesOutOfRangeAreRefusedByTheForm) {
  struct Case {
    const char* keys;
    const char* line;
  } cases[] = {
      {"32\t", "Error value must be in the range 0 to 31 - press any key & correct"},
      {"\t\b2\t", "Error value must be in the range 0 to 1 - press any key & correct"},
      {"\t\t\t\b2\t", "Error value must be in the range 0 to 1 - press any key & correct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Load_Prepared();
    console.Type(c.keys);
    console.Then([&] { EXPECT_TRUE(Row_Has(24, c.line)) << console.Row_Text(24); });
    console.Type("x");  // answers the line; the field stays
    // The bad value is still in the field, so F10 has to check the current field itself before
    // saving; otherwise it would write a value that Tab had refused.
    console.Press(keys::F10);
    console.Then([&] { EXPECT_TRUE(Row_Has(24, c.line)) << "F10 is refused as well"; });
    console.Type("x");
    console.Press(keys::Esc);
    RestoreScenario();
    EXPECT_TRUE(Changes().empty());
  }
}

}  // namespace
