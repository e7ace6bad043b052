// F3's operation on a loaded e-mail game: the four numbers, the prestige modifiers, the start
// player and the turn, written at their offsets on F10 only.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/operations.h"
#include "forms/forms.h"
#include "operations_fixture.h"

namespace {

using Keys = std::function<void(fake::Fake_Console&)>;
using Offsets = std::map<size_t, int>;

class Make_Eml : public Operation_Test {
 protected:
  // Every call loads a fresh game, so the cases of a loop do not build on each other's changes.
  void Load_Game(uint16_t turn = 5) { Load("X.EML", First_Turn_Game(turn), LoadEmailGame); }
  // The changes an accepted form makes with start player 1 and nothing typed: the flags
  // copied, everyone finished, the turn back by one (5 -> 4).
  static Offsets Plain_Accept(Offsets more = {}) {
    Offsets all = {{284, 0}, {290, 1}, {269, 1}, {275, 1}, {281, 1}, {287, 1}, {11648, 4}};
    // An entry in more replaces the plain one at the same offset: {11648, 98} takes the place of
    // the 4, and {290, 0} that of the copied flag 1.
    for (auto [offset, value] : more) all[offset] = value;
    return all;
  }
  // Runs the form with the keys and F10, through the confirmation box.
  void Accept(const Keys& keys) {
    const int hidden = console.cursor_first;
    keys(console);
    console.Press(keys::F10);
    // Queued after F10, so it runs while the confirmation box is up. The Esc below closes that
    // box, and without it the box would wait for a key that never comes.
    console.Then([&] {
      EXPECT_TRUE(Row_Has(9, "EML file saved."));
      EXPECT_TRUE(Row_Has(10, "EML file successful saved."));
      EXPECT_EQ(console.cursor_first, hidden) << "no cursor once the form is over";
    });
    console.Press(keys::Esc);
    MakeEmlMulti();
    // Keys left over would mean that the form or the box ended earlier than the script assumes.
    EXPECT_TRUE(console.Script_Empty());
  }
};

// From field 1 to field n along the previous links (1 -> 10 -> 9), the field then emptied.
Keys Back_To(int field, const char* typed) {
  return [=](fake::Fake_Console& c) {
    // Field 10 takes one step back and field 9 takes two, which is 11 - field.
    for (int f = 11; f > field; --f) c.Press(keys::Shift_Tab);
    c.Press(keys::Alt_D);
    c.Type(typed);
  };
}

TEST_F(Make_Eml, TheWindowAndTheFieldsAsLoaded) {
  Load_Game();
  const auto before = console.Snapshot();
  console.Then([&] {
    EXPECT_TRUE(Row_Has(7, " Make EML multi "));
    EXPECT_TRUE(Row_Has(20, "╚") && Row_Has(20, " ESC:Return F10:Use "));
    EXPECT_EQ(console.Text(22, 8, 20), "Input the 4 numbers.");
    EXPECT_EQ(console.Text(33, 9, 13), "┌──┬──┬──┬──┐");
    EXPECT_EQ(console.Text(33, 10, 13), "│··│··│··│1·│");
    EXPECT_EQ(console.Text(33, 11, 13), "└──┴──┴──┴──┘");
    // The loaded game gives player p a modifier of p * 100, so a row in the wrong place shows a
    // wrong number.
    for (int p = 1; p <= 4; ++p)
      EXPECT_EQ(console.Text(22, 12 + p, 34), "Prestige modifier player " + std::to_string(p) +
                                                  " : " + std::to_string(p) + "00··");
    EXPECT_EQ(console.Text(22, 18, 29), "Start player : 1·   Turn : 5·");
    EXPECT_EQ(console.Attr_At(22, 13), 0x1E);
    EXPECT_EQ(console.Attr_At(34, 10), 0x0E) << "the active field";
    EXPECT_EQ(console.Attr_At(51, 13), 0x1F) << "inactive fields white on blue";
    EXPECT_EQ(console.Attr_At(49, 18), 0x1F);
  });
  console.Press(keys::Esc);
  MakeEmlMulti();
  EXPECT_EQ(console.Snapshot(), before);
}

// The form's start player and turn reach the turn state (the rule case by case:
// tests/game/turn_state_test.cpp).
TEST_F(Make_Eml, TheStartPlayerSetsWhoHasMovedAndTheTurn) {
  struct Case {
    const char* name;
    uint16_t turn;
    Keys keys;
    Offsets changes;
  } cases[] = {
      {"start player 1: the turn before, finished by all", 5, [](auto&) {}, Plain_Accept()},
      {"start player 3",
       5,
       Back_To(9, "3"),
       {{284, 0}, {290, 1}, {269, 1}, {275, 1}, {281, 0}, {287, 0}}},
      {"start player left empty: no one's moves, nor the turn",
       5,
       Back_To(9, ""),
       {{284, 0}, {290, 1}}},
      {"the turn field emptied: 0, not 65535",
       5,
       Back_To(10, ""),
       {{284, 0}, {290, 1}, {269, 1}, {275, 1}, {281, 1}, {287, 1}, {11648, 0}}},
      {"turn 99 typed, start player 1", 5, Back_To(10, "99"), Plain_Accept({{11648, 98}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load_Game(c.turn);
    Accept(c.keys);
    EXPECT_EQ(Changes(), c.changes);
  }
}

TEST_F(Make_Eml, TheFourNumbersBringPlayers3And4Back) {
  // The numbers are code and flag of player 3, then code and flag of player 4, stored at 508, 524,
  // 605 and 621. A code other than 0 also sets the present byte (280 or 286), and each flag is
  // copied to 284 or 290 whatever the code is.
  struct Case {
    const char* name;
    Keys keys;
    Offsets changes;
  } cases[] = {
      {"7, 1, 12, 0",
       [](auto& c) {
         c.Type("7\t1\t12\t");
         c.Press(keys::Backspace);  // field 4 held the flag 1
         c.Type("0");
       },
       Plain_Accept(
           {{508, 7}, {524, 1}, {605, 12}, {621, 0}, {280, 1}, {286, 1}, {284, 1}, {290, 0}})},
      {"player 4 code left at 0: not present, its flag copied all the same",
       [](auto& c) { c.Type("7\t1\t"); },
       Plain_Accept({{508, 7}, {524, 1}, {280, 1}, {284, 1}, {290, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load_Game();
    Accept(c.keys);
    EXPECT_EQ(Changes(), c.changes);
  }
}

TEST_F(Make_Eml, PrestigeModifiersChangeOnlyTheirTwoBytes) {
  Load_Game();
  // The modifiers are stored low byte first: 65000 is 0xFDE8, so 0xE8 goes to 11668 and 0xFD to
  // 11669. The last value has no Tab behind it, which shows that F10 also takes a field that is
  // still being edited.
  Accept([](auto& c) {
    c.Type("\t\t\t\t");  // field 5
    for (const char* value : {"65000\t", "0\t", "1234\t", "4000"}) {
      c.Press(keys::Alt_D);
      c.Type(value);
    }
  });
  EXPECT_EQ(Changes(), Plain_Accept({{11668, 0xE8},
                                     {11669, 0xFD},  // 65000
                                     {11672, 0},     // 200 -> 0: the high byte was 0 already
                                     {11676, 0xD2},
                                     {11677, 0x04},  // 1234
                                     {11680, 0xA0},
                                     {11681, 0x0F}}));  // 4000
}

TEST_F(Make_Eml, ValuesOutOfRangeAreRefusedByTheForm) {
  // The range is checked when Tab leaves the field, so each script ends with one. The values lie
  // just outside their limits, such as 32 for 0 to 31 and 65001 for 0 to 65000.
  struct Case {
    Keys keys;
    const char* range;
  } cases[] = {
      {[](auto& c) { c.Type("32\t"); }, "0 to 31"},
      {[](auto& c) { c.Type("\t2\t"); }, "0 to 1"},
      {[](auto& c) {
         c.Type("\t\t\t\t");
         c.Press(keys::Alt_D);
         c.Type("65001\t");
       },
       "0 to 65000"},
      {Back_To(9, "5\t"), "1 to 4"},
      {Back_To(10, "0\t"), "1 to 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Load_Game();
    c.keys(console);
    console.Then([&] {
      EXPECT_TRUE(Row_Has(24, std::string("Error value must be in the range ") + c.range +
                                  " - press any key & correct"))
          << console.Row_Text(24);
      EXPECT_EQ(console.Attr_At(40, 24), 0x4F) << "white on red";
    });
    // The first key only dismisses the error line; the Esc after it then leaves the form without
    // saving.
    console.Type("x");
    console.Press(keys::Esc);
    MakeEmlMulti();
    EXPECT_TRUE(Changes().empty());
  }
}

TEST_F(Make_Eml, EscOrTheRightButtonWritesNothingAndShowsNoBox) {
  const Keys endings[] = {
      [](auto& c) { c.Press(keys::Esc); },
      [](auto& c) { c.Mouse_Click(platform::Button_Right); },
  };
  for (const auto& end : endings) {
    Load_Game();
    const auto before = console.Snapshot();
    // Fills three of the four numbers with valid values, so that leaving the form has something to
    // throw away.
    console.Type("7\t1\t12\t");
    console.Press(keys::Alt_D);  // stores into the records at once
    end(console);
    MakeEmlMulti();  // a confirmation box would wait for a key the script does not have
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(console.Snapshot(), before);
  }
}

}  // namespace
